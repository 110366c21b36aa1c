/*
 * QtTest harness with no test slots; running it tests nothing.
 */
#include <QTest>

class Testmainwindow : public QObject
{
    Q_OBJECT
};

QTEST_MAIN(Testmainwindow)
#include "tst_mainwindow.moc"

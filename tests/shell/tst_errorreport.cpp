/*
 * QtTest harness with no test slots; running it tests nothing.
 */
#include <QTest>

class Testerrorreport : public QObject
{
    Q_OBJECT
};

QTEST_MAIN(Testerrorreport)
#include "tst_errorreport.moc"

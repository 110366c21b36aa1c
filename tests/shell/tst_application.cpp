/*
 * QtTest harness with no test slots; running it tests nothing.
 */
#include <QTest>

class Testapplication : public QObject
{
    Q_OBJECT
};

QTEST_MAIN(Testapplication)
#include "tst_application.moc"

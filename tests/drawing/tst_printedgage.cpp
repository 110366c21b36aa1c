/*
 * Builds a Qt Test program around a class that declares no test slots.
 */
#include <QTest>

class Testprintedgage : public QObject
{
    Q_OBJECT
};

QTEST_MAIN(Testprintedgage)
#include "tst_printedgage.moc"

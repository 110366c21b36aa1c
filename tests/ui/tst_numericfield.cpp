/*
 * Builds a Qt Test program around Testnumericfield, a QObject with no slots, so QTEST_MAIN finds
 * no test functions to run.
 */
#include <QTest>

class Testnumericfield : public QObject
{
    Q_OBJECT
};

QTEST_MAIN(Testnumericfield)
#include "tst_numericfield.moc"

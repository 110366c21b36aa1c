/*
 * Builds a Qt Test program around Testformscaling, a QObject with no slots, so QTEST_MAIN finds no
 * test functions to run.
 */
#include <QTest>

class Testformscaling : public QObject
{
    Q_OBJECT
};

QTEST_MAIN(Testformscaling)
#include "tst_formscaling.moc"

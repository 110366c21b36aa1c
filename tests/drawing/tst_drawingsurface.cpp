/*
 * Builds a Qt Test program around a class that declares no test slots.
 */
#include <QTest>

class Testdrawingsurface : public QObject
{
    Q_OBJECT
};

QTEST_MAIN(Testdrawingsurface)
#include "tst_drawingsurface.moc"

/*
 * Builds a Qt Test program around a class that declares no test slots.
 */
#include <QTest>

class Testgagepreview : public QObject
{
    Q_OBJECT
};

QTEST_MAIN(Testgagepreview)
#include "tst_gagepreview.moc"

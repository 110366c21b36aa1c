/*
 * Sets up a QTest program whose test object declares no test slots.
 */
#include <QTest>

class Testgagewindow : public QObject
{
    Q_OBJECT
};

QTEST_MAIN(Testgagewindow)
#include "tst_gagewindow.moc"

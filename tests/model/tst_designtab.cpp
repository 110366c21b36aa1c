/*
 * Sets up a QTest program whose test object declares no test slots.
 */
#include <QTest>

class Testdesigntab : public QObject
{
    Q_OBJECT
};

QTEST_MAIN(Testdesigntab)
#include "tst_designtab.moc"

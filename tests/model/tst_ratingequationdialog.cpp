/*
 * Sets up a QTest program whose test object declares no test slots.
 */
#include <QTest>

class Testratingequationdialog : public QObject
{
    Q_OBJECT
};

QTEST_MAIN(Testratingequationdialog)
#include "tst_ratingequationdialog.moc"

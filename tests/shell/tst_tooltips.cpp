/*
 * QtTest harness with no test slots; running it tests nothing.
 */
#include <QTest>

class Testtooltips : public QObject
{
    Q_OBJECT
};

QTEST_MAIN(Testtooltips)
#include "tst_tooltips.moc"

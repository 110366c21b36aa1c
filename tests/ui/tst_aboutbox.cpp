/*
 * Builds a Qt Test program around Testaboutbox, a QObject with no slots, so QTEST_MAIN finds no
 * test functions to run.
 */
#include <QTest>

class Testaboutbox : public QObject
{
    Q_OBJECT
};

QTEST_MAIN(Testaboutbox)
#include "tst_aboutbox.moc"

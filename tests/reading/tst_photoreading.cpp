// placeholder
#include <QTest>
class TestPhotoReading : public QObject { Q_OBJECT };
QTEST_GUILESS_MAIN(TestPhotoReading)
#include "tst_photoreading.moc"

// The QR code a machine-readable gage carries, painted from its module matrix
// and decoded again as a reader decodes it.
#include "core/gagemarkers.h"
#include "render/qrmatrix.h"

#include <QImage>
#include <QTest>

#include <ZXing/ReadBarcode.h>

namespace {

// Each module is painted as a 4 × 4 block of pixels.
constexpr int PixelsPerModule = 4;
// The quiet zone of light modules around the code, which QR readers need in order to find it.
constexpr int QuietModules = 4;

QString decoded(const QrMatrix &matrix)
{
    // For version 1 (21 modules) this gives (21 + 2·4)·4 = 116 pixels per side.
    const int side = (matrix.size + 2 * QuietModules) * PixelsPerModule;
    QImage image(side, side, QImage::Format_Grayscale8);
    // Starting all white means only dark modules need painting, and the quiet zone stays light.
    image.fill(255);
    for (int row = 0; row < matrix.size; ++row) {
        for (int column = 0; column < matrix.size; ++column) {
            if (!matrix.isDark(row, column))
                continue;
            for (int dy = 0; dy < PixelsPerModule; ++dy)
                for (int dx = 0; dx < PixelsPerModule; ++dx)
                    image.scanLine((row + QuietModules) * PixelsPerModule + dy)[(column + QuietModules) * PixelsPerModule + dx] = 0;
        }
    }
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::QRCode);
    // The row stride comes from the image rather than being assumed equal to the width.
    const ZXing::ImageView view(image.constBits(), image.width(), image.height(), ZXing::ImageFormat::Lum,
                                int(image.bytesPerLine()));
    const ZXing::Result result = ZXing::ReadBarcode(view, hints);
    // An unreadable code gives an empty string, which fails the comparison in readsBack.
    return result.isValid() ? QString::fromStdWString(result.text()) : QString();
}

} // namespace

class TestQrMatrix : public QObject
{
    Q_OBJECT

private slots:
    void readsBack_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("size");
        // A gage's code fits version 1 (21 modules), the size the layout keeps room for.
        QTest::newRow("gage identity") << GageQrText(QStringLiteral("0A1B2C3D")) << 21;
        // Too long for 21 modules, so the next size, 25 (version 2), is expected.
        QTest::newRow("longer text, next version") << QStringLiteral("RHEOMARK:1:0A1B2C3D:EXTRA-PART") << 25;
        // Lower-case letters fall outside QR's alphanumeric mode, so this row checks that the case
        // survives the round trip.
        QTest::newRow("lower case kept") << QStringLiteral("Rheomark gage") << 21;
    }

    void readsBack()
    {
        QFETCH(QString, text);
        QFETCH(int, size);
        const QrMatrix matrix = EncodeQrMatrix(text);
        QCOMPARE(matrix.size, size);
        // One entry per module, so 21 · 21 = 441 entries for version 1.
        QCOMPARE(matrix.dark.size(), qsizetype(size) * size);
        QCOMPARE(decoded(matrix), text);
    }
};

QTEST_MAIN(TestQrMatrix)
#include "tst_qrmatrix.moc"

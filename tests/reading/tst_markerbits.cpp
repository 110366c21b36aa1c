// The marker table against OpenCV's own dictionary: every identity drawn by
// the library and sampled cell by cell gives the bits the printer paints.
#include "core/markerbits.h"

#include <QTest>

#include <opencv2/aruco.hpp>

namespace {

// Each cell is drawn as a 6 by 6 pixel square, so sampling at its middle, 3 pixels in, stays clear
// of the cells beside it.
constexpr int PixelsPerCell = 6;

} // namespace

class TestMarkerBits : public QObject
{
    Q_OBJECT

private slots:
    void everyIdentityAsTheLibraryDrawsIt()
    {
        // DICT_4X4_1000 is the dictionary the marker table is compared against.
        const cv::Ptr<cv::aruco::Dictionary> dictionary
            = cv::aruco::getPredefinedDictionary(cv::aruco::DICT_4X4_1000);
        // The table must hold exactly as many identities as the library's dictionary has rows.
        QCOMPARE(dictionary->bytesList.rows, MarkerDictionarySize);
        // Two more than the data cells: drawMarker's border of 1 adds one black cell on each side.
        const int cells = MarkerDataCells + 2;
        for (int id = 0; id < MarkerDictionarySize; ++id) {
            cv::Mat image;
            cv::aruco::drawMarker(dictionary, id, cells * PixelsPerCell, image, 1);
            for (int row = 0; row < MarkerDataCells; ++row) {
                for (int column = 0; column < MarkerDataCells; ++column) {
                    // For row 0, y = 1 * 6 + 3 = 9: the middle of the first data cell after the
                    // border.
                    const int y = (row + 1) * PixelsPerCell + PixelsPerCell / 2;
                    const int x = (column + 1) * PixelsPerCell + PixelsPerCell / 2;
                    // Any grey level above 127 counts as white.
                    const bool white = image.at<uchar>(y, x) > 127;
                    if (white != MarkerCellWhite(id, row, column))
                        QFAIL(qPrintable(QStringLiteral("marker %1, cell %2,%3").arg(id).arg(row).arg(column)));
                }
            }
        }
    }

    // Identities outside 0 to the dictionary size minus one give no bits, and cell row 4 of
    // identity 0 must read black.
    void outsideTheDictionary()
    {
        QCOMPARE(MarkerBits(-1), quint16(0));
        QCOMPARE(MarkerBits(MarkerDictionarySize), quint16(0));
        QVERIFY(!MarkerCellWhite(0, 4, 0));
    }
};

QTEST_GUILESS_MAIN(TestMarkerBits)
#include "tst_markerbits.moc"

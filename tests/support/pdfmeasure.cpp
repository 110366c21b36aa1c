/*
 * Wraps poppler's command-line tools. pdftoppm renders a page, or a strip of one, as a grey PGM
 * under a scratch prefix; pdftotext gives a page's text or word boxes; pdfinfo gives the page
 * count and sizes. Strips are read back with a PGM reader of this file's own, and StripesDown or
 * StripesAcross scan the middle column or row, turning runs of dark pixels into stripes by their
 * grey-weighted centre and width. Lengths come back in millimetres. A failing tool yields a null
 * image, empty text or list, or 0.
 */
#include "support/pdfmeasure.h"

#include <QFile>
#include <QImageReader>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Darkness of a grey pixel, 0 for white to 1 for black; faint specks below
// 2 % do not count.
double darkness(QRgb pixel)
{
    // qGray weighs red, green and blue. Grey 128 gives 1 − 128/255 ≈ 0.498, while 252 gives about
    // 0.012, which counts as 0.
    const double dark = 1.0 - qGray(pixel) / 255.0;
    return dark > 0.02 ? dark : 0;
}

// Sums darkness as coverage, and darkness times pixel centre as moment, until a clear pixel closes
// the stretch. The centre is moment/coverage and the thickness is coverage, both divided by dots
// per mm. For pixels 10 and 11 fully dark and 12 half dark: coverage 2.5, moment 10.5 + 11.5 +
// 6.25 = 28.25, so the centre is at 11.3 px and the thickness is 2.5 px.
template <typename DarknessAt>
QList<Stripe> stripesAlong(int length, double dotsPerMm, DarknessAt darknessAt)
{
    QList<Stripe> stripes;
    double coverage = 0;
    double moment = 0;
    for (int i = 0; i <= length; ++i) {
        // The one step past the end reads as clear, so a stretch that runs to the last pixel is
        // still closed and kept.
        const double dark = i < length ? darknessAt(i) : 0;
        if (dark > 0) {
            coverage += dark;
            moment += dark * (i + 0.5);
        } else if (coverage > 0) {
            stripes.append({moment / coverage / dotsPerMm, coverage / dotsPerMm});
            coverage = moment = 0;
        }
    }
    return stripes;
}

} // namespace

// A grey picture as pdftoppm writes it (binary PGM). Qt's own reader refuses
// pictures taller than 32767 rows, which a column of a long page is.
static QImage readGreyPicture(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    // The magic P5, width, height and maxval 255, then the single whitespace byte before the
    // pixels.
    static const QRegularExpression header(QStringLiteral(R"re(^P5\s+(\d+)\s+(\d+)\s+255\s)re"));
    const QRegularExpressionMatch m = header.match(QString::fromLatin1(bytes.left(64)));
    // Anything other than an 8-bit binary PGM goes to Qt's own reader.
    if (!m.hasMatch())
        return QImage(path);
    const int width = m.captured(1).toInt();
    const int height = m.captured(2).toInt();
    const qsizetype start = m.capturedLength(0);
    // If fewer than width × height bytes follow the header, the result is a null image rather than
    // a partly filled one.
    if (width <= 0 || height <= 0 || bytes.size() - start < qsizetype(width) * height)
        return {};
    QImage image(width, height, QImage::Format_Grayscale8);
    for (int y = 0; y < height; ++y)
        std::memcpy(image.scanLine(y), bytes.constData() + start + qsizetype(y) * width, size_t(width));
    return image;
}

bool HasPoppler()
{
    return !QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty()
           && !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty();
}

QImage RenderPdfStrip(const QString &pdf, int page, int dpi, const QString &scratchPrefix, double xMm,
                      double widthMm, double rowMm)
{
    // Dots per millimetre: 1200 dpi gives about 47.24.
    const double dpmm = dpi / 25.4;
    QStringList arguments = {"-gray", "-r", QString::number(dpi), "-f", QString::number(page),
                             "-l", QString::number(page), "-singlefile"};
    // -x is the column's left edge in pixels and -W its width, never less than one pixel. At 1200
    // dpi, 0.1 mm rounds to 5 pixels.
    if (rowMm < 0) {
        arguments << "-x" << QString::number(qRound(xMm * dpmm)) << "-W"
                  << QString::number(std::max(1L, std::lround(widthMm * dpmm)));
    } else {
        // Three rows from rowMm, so the middle row that StripesAcross reads is the second of them.
        arguments << "-y" << QString::number(qRound(rowMm * dpmm)) << "-H" << "3";
    }
    arguments << pdf << scratchPrefix;
    const QString picture = scratchPrefix + QStringLiteral(".pgm");
    // The old picture is removed first, so a run that writes nothing cannot leave a stale file to
    // be read as this page.
    QFile::remove(picture);
    // -singlefile makes pdftoppm write scratchPrefix.pgm with no page number added.
    if (QProcess::execute(QStringLiteral("pdftoppm"), arguments) != 0)
        return {};
    return readGreyPicture(picture);
}

QList<Stripe> StripesDown(const QImage &image, double dotsPerMm)
{
    // Only the middle column is read: a strip 5 pixels wide gives x = 2.
    const int x = image.width() / 2;
    return stripesAlong(image.height(), dotsPerMm, [&](int y) { return darkness(image.pixel(x, y)); });
}

QList<Stripe> StripesAcross(const QImage &image, double dotsPerMm)
{
    const int y = image.height() / 2;
    return stripesAlong(image.width(), dotsPerMm, [&](int x) { return darkness(image.pixel(x, y)); });
}

QString PdfPageText(const QString &pdf, int page)
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"),
                  {"-f", QString::number(page), "-l", QString::number(page), pdf, QStringLiteral("-")});
    // Waits at most 30 s, then returns whatever was written. The text is empty when the tool is
    // missing or fails.
    process.waitForFinished(30000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

QImage RenderPdfPage(const QString &pdf, int page, int dpi, const QString &scratchPrefix)
{
    const QStringList arguments = {"-gray", "-r", QString::number(dpi), "-f", QString::number(page),
                                   "-l", QString::number(page), "-singlefile", pdf, scratchPrefix};
    const QString picture = scratchPrefix + QStringLiteral(".pgm");
    QFile::remove(picture);
    if (QProcess::execute(QStringLiteral("pdftoppm"), arguments) != 0)
        return {};
    // A whole sheet at 600 dpi is larger than Qt reads by default.
    QImageReader::setAllocationLimit(1024);
    return QImage(picture).convertToFormat(QImage::Format_Grayscale8);
}

QList<PdfWord> PdfPageWords(const QString &pdf, int page)
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {"-bbox", "-f", QString::number(page), "-l",
                                                QString::number(page), pdf, QStringLiteral("-")});
    process.waitForFinished(30000);
    const QString html = QString::fromUtf8(process.readAllStandardOutput());
    // The word elements of pdftotext -bbox output, with corners in points from the page's top-left
    // corner.
    static const QRegularExpression word(QStringLiteral(
        R"re(<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="([0-9.]+)" yMax="([0-9.]+)">([^<]*)</word>)re"));
    // 72 pt is 25.4 mm.
    constexpr double mmPerPoint = 25.4 / 72;
    QList<PdfWord> words;
    for (auto match = word.globalMatch(html); match.hasNext();) {
        const QRegularExpressionMatch m = match.next();
        const QPointF topLeft(m.captured(1).toDouble() * mmPerPoint, m.captured(2).toDouble() * mmPerPoint);
        const QPointF bottomRight(m.captured(3).toDouble() * mmPerPoint, m.captured(4).toDouble() * mmPerPoint);
        QString text = m.captured(5);
        // &amp; is turned back into &. The rest of the text is kept as pdftotext wrote it.
        text.replace(QLatin1String("&amp;"), QLatin1String("&"));
        words.append({text, QRectF(topLeft, bottomRight)});
    }
    return words;
}

int PdfPageCount(const QString &pdf)
{
    QProcess process;
    process.start(QStringLiteral("pdfinfo"), {pdf});
    process.waitForFinished(30000);
    static const QRegularExpression pages(QStringLiteral(R"re(Pages:\s+(\d+))re"));
    const QRegularExpressionMatch m = pages.match(QString::fromUtf8(process.readAllStandardOutput()));
    // With no Pages line, as when pdfinfo fails, the count is 0.
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

QList<QSizeF> PdfPageSizesMm(const QString &pdf)
{
    // The page count comes first, because pdfinfo prints a size line for every page only when it
    // is given a page range.
    const int pages = PdfPageCount(pdf);
    if (pages <= 0)
        return {};
    QProcess process;
    process.start(QStringLiteral("pdfinfo"), {"-f", "1", "-l", QString::number(pages), pdf});
    process.waitForFinished(30000);
    // One line per page. "Page 1 size: 595.276 x 841.89 pts" gives about 210 x 297 mm.
    static const QRegularExpression size(QStringLiteral(R"re(Page\s+\d+\s+size:\s+([0-9.]+) x ([0-9.]+) pts)re"));
    constexpr double mmPerPoint = 25.4 / 72;
    QList<QSizeF> sizes;
    const QString out = QString::fromUtf8(process.readAllStandardOutput());
    for (auto match = size.globalMatch(out); match.hasNext();) {
        const QRegularExpressionMatch m = match.next();
        sizes.append(QSizeF(m.captured(1).toDouble() * mmPerPoint, m.captured(2).toDouble() * mmPerPoint));
    }
    return sizes;
}

/*
 * Draws pages into PDF or SVG files so that output takes its final name only when the whole
 * document has succeeded. The PDF target paints into a QPdfWriter on a QSaveFile, committed by
 * endDocument and discarded by abortDocument or the destructor. The SVG target renders each page
 * into memory, writes it to a hidden temporary file beside the output, and at endDocument renames
 * every page to its final name; on any failure the files it made are removed. Both expect
 * beginDocument, then newPage between pages, then endDocument or abortDocument, and beginDocument
 * first aborts any unfinished document. CheckPaper rejects margins that leave too small a page.
 */
#include "render/printtarget.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QSaveFile>
#include <QSvgGenerator>
#include <QTemporaryFile>

#include <cmath>
#include <filesystem>
#include <system_error>

#include <sys/stat.h>

namespace {

// The permissions a new file gets (0666 less the umask), found once. A
// temporary file starts private (0600), which a finished page must not keep.
std::filesystem::perms newFilePermissions()
{
    // umask can only be read by setting it, so it is set to 0 and restored at once; the static
    // makes this happen on the first call only. A umask of 022 gives 0644.
    static const std::filesystem::perms perms = [] {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        return std::filesystem::perms(0666 & ~mask);
    }();
    return perms;
}

QString cannotWrite(const QString &path, const QString &reason)
{
    return QStringLiteral("%1 cannot be written: %2").arg(QDir::toNativeSeparators(path), reason);
}

// In device units, with the same margin on all four sides: 210 x 297 mm with a 10 mm margin at 10
// dots per mm gives (100, 100, 1900 x 2770).
QRectF printableRect(const PaperSpec &paper, double dotsPerMm)
{
    const double m = paper.marginMm * dotsPerMm;
    return QRectF(m, m, paper.sizeMm.width() * dotsPerMm - 2 * m,
                  paper.sizeMm.height() * dotsPerMm - 2 * m);
}

} // namespace

QStringList PrintTarget::fontFamilies() const
{
    return PrintableFontFamilies();
}

// Only scalable families are offered, since page text is drawn at arbitrary sizes.
QStringList PrintableFontFamilies()
{
    QStringList scalable;
    const QStringList families = QFontDatabase::families();
    for (const QString &family : families) {
        if (QFontDatabase::isScalable(family))
            scalable.append(family);
    }
    return scalable;
}

Status CheckPaper(const PaperSpec &paper)
{
    // The negated form also rejects NaN and infinity, which would pass a plain < 0 test.
    if (!std::isfinite(paper.marginMm) || paper.marginMm < 0)
        return Status::failure(QStringLiteral("the margin must be a number of millimetres, 0 or more"));
    // The gage page needs its 12 mm top and bottom bands and some room between.
    const double w = paper.sizeMm.width() - 2 * paper.marginMm;
    const double h = paper.sizeMm.height() - 2 * paper.marginMm;
    // A 210 x 297 mm sheet with a 90 mm margin leaves 30 x 117 mm and is refused; negative sides
    // are reported as 0.
    if (w < 50 || h < 100)
        return Status::failure(QStringLiteral("a margin of %1 mm leaves a printable area of %2 x %3 mm; "
                                              "at least 50 x 100 mm is needed")
                                   .arg(paper.marginMm)
                                   .arg(std::max(w, 0.0))
                                   .arg(std::max(h, 0.0)));
    return Status::success();
}

// PDF file

PdfFileTarget::PdfFileTarget(const QString &path, const PaperSpec &paper, int dotsPerInch)
    : m_path(path),
      m_layout(QPageSize(paper.sizeMm, QPageSize::Millimeter, QString(), QPageSize::ExactMatch),
               QPageLayout::Portrait,
               QMarginsF(paper.marginMm, paper.marginMm, paper.marginMm, paper.marginMm),
               QPageLayout::Millimeter),
      m_dpi(dotsPerInch)
{
}

// The given layout is used as is, orientation and margins included.
PdfFileTarget::PdfFileTarget(const QString &path, const QPageLayout &layout, int dotsPerInch)
    : m_path(path), m_layout(layout), m_dpi(dotsPerInch)
{
}

// Destroying an unfinished document discards it, so no half-written PDF takes the path.
PdfFileTarget::~PdfFileTarget()
{
    abortDocument();
}

QString PdfFileTarget::deviceName() const
{
    return QFileInfo(m_path).fileName();
}

QSizeF PdfFileTarget::printableSizeMm() const
{
    // paintRect is the page less its margins in the current orientation, so landscape swaps the
    // two sides.
    return m_layout.paintRect(QPageLayout::Millimeter).size();
}

void PdfFileTarget::setLandscape(bool landscape)
{
    m_layout.setOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
}

QPaintDevice *PdfFileTarget::device()
{
    // Null before beginDocument and after endDocument or abortDocument.
    return m_writer.get();
}

QRectF PdfFileTarget::printableAreaDevice() const
{
    // The painter of a PDF writer starts at the top-left of the margins.
    const QSizeF size = printableSizeMm();
    return QRectF(0, 0, size.width() * dotsPerMm(), size.height() * dotsPerMm());
}

// The order matters: the writer paints into the save file, and resolution, title and page layout
// are set before the painter begins, when the first page is laid out.
Status PdfFileTarget::beginDocument(const QString &title)
{
    abortDocument();
    m_file = std::make_unique<QSaveFile>(m_path);
    if (!m_file->open(QIODevice::WriteOnly)) {
        const Status failed = Status::failure(cannotWrite(m_path, m_file->errorString()));
        m_file.reset();
        return failed;
    }
    m_writer = std::make_unique<QPdfWriter>(m_file.get());
    m_writer->setResolution(m_dpi);
    m_writer->setTitle(title);
    m_writer->setCreator(QStringLiteral("Rheomark"));
    if (!m_writer->setPageLayout(m_layout)) {
        abortDocument();
        return Status::failure(cannotWrite(m_path, QStringLiteral("the page size or margins are not accepted")));
    }
    if (!m_painter.begin(m_writer.get())) {
        abortDocument();
        return Status::failure(cannotWrite(m_path, QStringLiteral("the PDF document cannot be started")));
    }
    return Status::success();
}

Status PdfFileTarget::newPage()
{
    if (!m_writer || !m_writer->newPage())
        return Status::failure(cannotWrite(m_path, QStringLiteral("a new page cannot be started")));
    return Status::success();
}

Status PdfFileTarget::endDocument()
{
    if (!m_writer)
        return Status::failure(cannotWrite(m_path, QStringLiteral("no document was started")));
    // The painter ends before the writer goes so that the PDF is completed into the save file;
    // only then is the file checked and committed onto the path.
    m_painter.end();
    m_writer.reset();
    const bool written = m_file->error() == QFileDevice::NoError && m_file->commit();
    // Read before the save file is destroyed, because the reason goes with it.
    const QString reason = m_file->errorString();
    m_file.reset();
    if (!written)
        return Status::failure(cannotWrite(m_path, reason));
    return Status::success();
}

void PdfFileTarget::abortDocument()
{
    if (m_painter.isActive())
        m_painter.end();
    m_writer.reset();
    if (m_file) {
        // After cancelWriting no commit can replace the output, and destroying the save file
        // discards what was written.
        m_file->cancelWriting();
        m_file.reset();  // the temporary file goes with it
    }
}

// SVG files

struct SvgFileTarget::Page
{
    // Declared before buffer and generator, so the buffer outlives the generator writing into it
    // and the bytes outlive the buffer.
    QByteArray bytes;
    QBuffer buffer{&bytes};
    QSvgGenerator generator;
};

SvgFileTarget::SvgFileTarget(const QString &path, const PaperSpec &paper, int dotsPerInch)
    : m_path(path), m_paper(paper), m_dpi(dotsPerInch)
{
}

SvgFileTarget::~SvgFileTarget()
{
    abortDocument();
}

QString SvgFileTarget::deviceName() const
{
    return QFileInfo(m_path).fileName();
}

QSizeF SvgFileTarget::printableSizeMm() const
{
    return QSizeF(m_paper.sizeMm.width() - 2 * m_paper.marginMm,
                  m_paper.sizeMm.height() - 2 * m_paper.marginMm);
}

QPaintDevice *SvgFileTarget::device()
{
    // A page exists only between startPage and finishPage, so between pages and outside a document
    // this is null.
    return m_page ? &m_page->generator : nullptr;
}

QRectF SvgFileTarget::printableAreaDevice() const
{
    // An SVG page is the whole sheet; the printable area lies within its margins.
    return printableRect(m_paper, dotsPerMm());
}

// One page keeps the path as given; with several, a ".svg" ending in any case is dropped and
// "-n.svg" added, so "gage.SVG" with 3 pages gives "gage-1.svg" to "gage-3.svg", n counting from
// 1.
QString SvgFileTarget::pagePath(int n, int count) const
{
    if (count <= 1)
        return m_path;
    // The folder part is kept as given, so a relative name stays relative.
    QString base = m_path;
    if (base.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive))
        base.chop(4);
    return QStringLiteral("%1-%2.svg").arg(base).arg(n);
}

void SvgFileTarget::startPage()
{
    m_page = std::make_unique<Page>();
    // The whole sheet in dots, with a view box of the same size, so one SVG unit is one device
    // dot.
    const QSize pixels(qRound(m_paper.sizeMm.width() * dotsPerMm()),
                       qRound(m_paper.sizeMm.height() * dotsPerMm()));
    m_page->generator.setOutputDevice(&m_page->buffer);
    m_page->generator.setResolution(m_dpi);
    m_page->generator.setSize(pixels);
    m_page->generator.setViewBox(QRectF(QPointF(0, 0), QSizeF(pixels)));
    m_page->generator.setTitle(m_title);
    // Callers check m_painter.isActive() afterwards to learn whether the page could start.
    m_painter.begin(&m_page->generator);
}

Status SvgFileTarget::finishPage()
{
    // Ending the painter makes the generator finish the SVG into the page's bytes before they are
    // written out.
    if (m_painter.isActive())
        m_painter.end();
    if (!m_page)
        return Status::success();
    // Moved into a local so the page is released on every return below.
    const std::unique_ptr<Page> page = std::move(m_page);
    // A hidden temporary file in the output's folder, so that taking its name
    // at the end is a rename within one file system.
    const QString folder = QFileInfo(m_path).absolutePath();
    QTemporaryFile file(folder + QStringLiteral("/.%1-XXXXXX.svg").arg(QFileInfo(m_path).completeBaseName()));
    // The file must outlive this QTemporaryFile to be renamed at endDocument.
    file.setAutoRemove(false);
    if (!file.open())
        return Status::failure(cannotWrite(m_path, file.errorString()));
    // Listed before writing, so a failed write still leaves the file where removeFinishedPages can
    // delete it.
    m_finished.append(file.fileName());
    if (file.write(page->bytes) != page->bytes.size() || !file.flush())
        return Status::failure(cannotWrite(m_path, file.errorString()));
    file.close();
    // Readable as the PDF is; a file system without permissions keeps its own.
    std::error_code ignored;
    std::filesystem::permissions(QFile::encodeName(file.fileName()).toStdString(), newFilePermissions(), ignored);
    return Status::success();
}

// Deletes temporary pages not yet renamed; pages already renamed are not in this list.
void SvgFileTarget::removeFinishedPages()
{
    for (const QString &path : std::as_const(m_finished))
        QFile::remove(path);
    m_finished.clear();
}

Status SvgFileTarget::beginDocument(const QString &title)
{
    abortDocument();
    m_title = title;
    // Holds the final paths of the last document that ended successfully; emptied for the new one.
    m_written.clear();
    startPage();
    if (!m_painter.isActive()) {
        abortDocument();
        return Status::failure(cannotWrite(m_path, QStringLiteral("the SVG document cannot be started")));
    }
    return Status::success();
}

Status SvgFileTarget::newPage()
{
    if (!m_page)
        return Status::failure(cannotWrite(m_path, QStringLiteral("no document was started")));
    // A page that cannot be saved aborts the whole document, removing its earlier pages too.
    if (Status finished = finishPage(); !finished) {
        abortDocument();
        return finished;
    }
    startPage();
    if (!m_painter.isActive())
        return Status::failure(cannotWrite(m_path, QStringLiteral("a new page cannot be started")));
    return Status::success();
}

Status SvgFileTarget::endDocument()
{
    if (!m_page)
        return Status::failure(cannotWrite(m_path, QStringLiteral("no document was started")));
    if (Status finished = finishPage(); !finished) {
        abortDocument();
        return finished;
    }
    // Only when every page is written do they take their names.
    const int count = int(m_finished.size());
    QStringList committed;
    // Renames in page order; if one fails, the pages already renamed are deleted along with the
    // remaining temporaries. With 3 pages and page 2 failing, page 1's final file goes, and mid(1)
    // leaves temporaries 2 and 3 to be removed.
    for (int n = 1; n <= count; ++n) {
        const QString target = pagePath(n, count);
        std::error_code error;
        std::filesystem::rename(QFile::encodeName(m_finished.at(n - 1)).toStdString(),
                                QFile::encodeName(target).toStdString(), error);
        if (error) {
            const Status failed = Status::failure(
                cannotWrite(target, QString::fromLocal8Bit(error.message().c_str())));
            for (const QString &path : std::as_const(committed))
                QFile::remove(path);
            m_finished = m_finished.mid(n - 1);
            removeFinishedPages();
            return failed;
        }
        committed.append(target);
    }
    m_finished.clear();
    m_written = committed;
    return Status::success();
}

// Ends painting, drops the open page and deletes the temporaries; final files from an earlier
// endDocument are left alone.
void SvgFileTarget::abortDocument()
{
    if (m_painter.isActive())
        m_painter.end();
    m_page.reset();
    removeFinishedPages();
}

#pragma once

#include "core/status.h"

#include <QByteArray>
#include <QList>
#include <QPageLayout>
#include <QPainter>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <memory>

class QPaintDevice;
class QPdfWriter;
class QSaveFile;

// Where printed pages go: a printer, a PDF file or SVG files. A document is
// begun, painted page by page through painter(), and then ended, which sends
// or writes it, or aborted, which discards it. While a document is open the
// painter's origin is the top-left corner of the printable area.
class PrintTarget
{
public:
    virtual ~PrintTarget() = default;

    virtual QString deviceName() const = 0;
    // The printable area of a page: the paper less the margins, millimetres.
    virtual QSizeF printableSizeMm() const = 0;
    // Font families this target can print with.
    virtual QStringList fontFamilies() const;
    // Turns the page before a document begins (a report too wide for portrait).
    virtual void setLandscape(bool) {}

    virtual Status beginDocument(const QString &title) = 0;
    virtual Status newPage() = 0;
    virtual Status endDocument() = 0;
    virtual void abortDocument() = 0;

    // Valid between beginDocument and endDocument or abortDocument.
    virtual QPainter &painter() = 0;
    virtual QPaintDevice *device() = 0;
    // The printable area in the painter's device coordinates.
    virtual QRectF printableAreaDevice() const = 0;
    virtual double dotsPerMm() const = 0;
};

// The scalable font families, which every target prints with.
QStringList PrintableFontFamilies();

// Paper: the sheet as printed on (turned already for landscape; the named
// sizes and custom ones are read by core/paper.h); the margin is the same on
// all four sides.
struct PaperSpec
{
    QSizeF sizeMm = QSizeF(210, 297);
    double marginMm = 6.35;
};

// The printable size left by the margin, or a failure when nothing is left.
Status CheckPaper(const PaperSpec &paper);

// A multi-page PDF file. The pages are written to a temporary file in the
// target's folder, which replaces the target only when the document ends
// well; an aborted or failed document leaves the target untouched.
class PdfFileTarget : public PrintTarget
{
public:
    PdfFileTarget(const QString &path, const PaperSpec &paper, int dotsPerInch = 1200);
    // Paper and margins as a printer's page layout has them.
    PdfFileTarget(const QString &path, const QPageLayout &layout, int dotsPerInch = 1200);
    ~PdfFileTarget() override;

    QString deviceName() const override;
    QSizeF printableSizeMm() const override;
    void setLandscape(bool landscape) override;
    Status beginDocument(const QString &title) override;
    Status newPage() override;
    Status endDocument() override;
    void abortDocument() override;
    QPainter &painter() override { return m_painter; }
    QPaintDevice *device() override;
    QRectF printableAreaDevice() const override;
    double dotsPerMm() const override { return m_dpi / 25.4; }

    QString path() const { return m_path; }

private:
    QString m_path;
    QPageLayout m_layout;
    int m_dpi;
    std::unique_ptr<QSaveFile> m_file;
    std::unique_ptr<QPdfWriter> m_writer;
    QPainter m_painter;
};

// SVG files, one per page: NAME.svg for a one-page document, NAME-1.svg,
// NAME-2.svg and so on when there are several. Each page goes to a temporary
// file beside the output as soon as it is finished, so memory stays the same
// however many pages there are; when the document ends well they take their
// names, and a failure or an abort leaves none of them behind.
class SvgFileTarget : public PrintTarget
{
public:
    // At 254 dots per inch a tenth of a millimetre is a whole unit, so a paper
    // size given in tenths is stated exactly.
    SvgFileTarget(const QString &path, const PaperSpec &paper, int dotsPerInch = 254);
    ~SvgFileTarget() override;

    QString deviceName() const override;
    QSizeF printableSizeMm() const override;
    Status beginDocument(const QString &title) override;
    Status newPage() override;
    Status endDocument() override;
    void abortDocument() override;
    QPainter &painter() override { return m_painter; }
    QPaintDevice *device() override;
    QRectF printableAreaDevice() const override;
    double dotsPerMm() const override { return m_dpi / 25.4; }

    // The files written by the last document that ended well.
    QStringList writtenFiles() const { return m_written; }
    // The file of page n (1-based) of a document of count pages.
    QString pagePath(int n, int count) const;

private:
    struct Page;
    void startPage();
    // Ends the page being painted and writes it to its temporary file.
    Status finishPage();
    void removeFinishedPages();

    QString m_path;
    PaperSpec m_paper;
    int m_dpi;
    QString m_title;
    std::unique_ptr<Page> m_page;   // the page being painted
    QStringList m_finished;         // temporary files of the pages painted
    QPainter m_painter;
    QStringList m_written;
};

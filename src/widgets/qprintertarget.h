#pragma once

#include "render/printtarget.h"

#include <QPainter>
#include <QString>

#include <memory>

class QPrinter;
class QWidget;

// The program's printer as a print target. A system printer gets one print
// job per document. Without one (Qt's PDF-file printer) every document asks
// for a file name through the program's dialogs and is written as a PDF file
// that replaces the chosen file only when it is complete.
class QPrinterTarget : public PrintTarget
{
public:
    QPrinterTarget(QPrinter &printer, QWidget *dialogParent = nullptr);
    ~QPrinterTarget() override;

    // True when the printer is Qt's PDF-file printer rather than a system one.
    bool printsToFile() const;
    // The file the save dialog offers first when printing to a file.
    void setSuggestedPath(const QString &path) { m_suggestedPath = path; }
    // True when the last beginDocument failed because the user cancelled the
    // file dialog: nothing to report.
    bool cancelled() const { return m_cancelled; }
    // The PDF file written by the last document, when printing to a file.
    QString filePath() const { return m_filePath; }

    QString deviceName() const override;
    QSizeF printableSizeMm() const override;
    Status beginDocument(const QString &title) override;
    Status newPage() override;
    Status endDocument() override;
    void abortDocument() override;
    QPainter &painter() override;
    QPaintDevice *device() override;
    QRectF printableAreaDevice() const override;
    double dotsPerMm() const override;

private:
    QPrinter &m_printer;
    QWidget *m_parent;
    QString m_suggestedPath;
    QString m_filePath;
    bool m_cancelled = false;
    std::unique_ptr<PdfFileTarget> m_file;  // while printing to a file
    QPainter m_painter;                     // while printing to a system printer
};

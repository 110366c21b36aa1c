#pragma once

#include "core/gagedesign.h"
#include "core/labelfit.h"
#include "core/status.h"
#include "render/printedgage.h"

#include <QImage>
#include <QRect>
#include <QStringList>
#include <QWidget>

// The gage tab's picture of the gage. It keeps an image of its last drawing,
// so the drawing survives being covered and is only redone when asked. The
// place and size it had at its first drawing are its extent for the rest of
// its life: every drawing fits the picture within that extent.
class GagePreviewWidget : public QWidget
{
public:
    explicit GagePreviewWidget(QWidget *parent = nullptr);

    // What a drawing needs besides the design.
    struct Settings
    {
        double pageWidth = 0;       // drawable width of a printed gage page, millimetres
        double printableHeight = 0; // of the printer's page, millimetres; 0 when unknown
        QString labelsFont = QStringLiteral("Arial");
        QString notesFont = QStringLiteral("Arial");
        int textSizeFactor = 86;    // the screen text-size factor
        double screenHeight = 0;    // twips; 0 for the screen the picture is on
    };

    // Draws the gage on a slope S (0 for a vertical gage) with the design's
    // decimals, label interval and first label. On failure the picture is
    // cleared and the message says why; the extent is recorded all the same.
    Status drawGage(const GageDesign &gage, float slope, const Settings &settings);

    // Clears the picture to white.
    void clear();

    // Gives the picture a new extent, in its parent's coordinates: the room
    // the window's layout gave it. The next drawing fits within it.
    void setExtent(const QRect &extent);

    bool hasInitialExtent() const { return m_extentRecorded; }
    QRect initialExtent() const { return m_extent; }

    // The last drawing, at the widget's size and the screen's pixel ratio.
    const QImage &image() const { return m_image; }

    // The label size of the last drawing, in points.
    double labelPointSize() const { return m_labelPointSize; }

    // The labels as the gage will print, which the picture shows in
    // proportion, and what would make the printed gage hard to read.
    const LabelFit &paperLabels() const { return m_paperLabels; }
    const QStringList &readabilityWarnings() const { return m_warnings; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage m_image;
    QRect m_extent;
    bool m_extentRecorded = false;
    double m_labelPointSize = 0;
    PaperLabelPlanner m_paperPlanner;
    LabelFit m_paperLabels;
    QStringList m_warnings;
};

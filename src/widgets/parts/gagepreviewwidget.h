#pragma once

#include "core/gagedesign.h"
#include "core/gageplan.h"
#include "core/labelfit.h"
#include "core/status.h"
#include "render/previewdrawing.h"
#include "render/printedgage.h"

#include <QAbstractScrollArea>
#include <QImage>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <QStringList>

// The gage tab's picture of the gage: the printed gage's own plan, its pages
// joined into one strip with dashed lines where they meet. It opens showing
// the whole gage and zooms about the pointer (Ctrl+wheel, + and −) so that
// labels can be read; 0 or fit() shows the whole gage again. The picture is
// kept as an image of the visible part, redrawn when the gage, the zoom or
// the scrolled place changes, so being covered costs nothing.
class GagePreviewWidget : public QAbstractScrollArea
{
    Q_OBJECT

public:
    explicit GagePreviewWidget(QWidget *parent = nullptr);

    // What a drawing needs besides the design: the paper it will print on.
    struct Settings
    {
        QSizeF printable;           // the printer's printable area, millimetres
        float ratio = 1;            // the printer's calibration ratio
        QString labelsFont = QStringLiteral("Arial");
        QString notesFont = QStringLiteral("Arial");
        QString name;               // names a gage saved nowhere yet
        int textSizeFactor = 86;    // the screen text-size factor
    };

    // The screen text-size factor at which labels show at their paper size.
    static constexpr int PaperTextSizeFactor = 86;

    // Plans the gage on a slope S (0 for a vertical gage) as it will print
    // and shows it. The zoom stays, about the middle of the picture, unless
    // the whole gage was shown, which it goes on showing. On failure the
    // picture is cleared and the message says why.
    Status drawGage(const GageDesign &gage, float slope, const Settings &settings);

    // Clears the picture.
    void clear();

    // Whether the last drawing failed because the gage would print longer
    // than any wall.
    bool refusedAsTooLong() const { return m_tooLong; }

    // The plan shown, and what it says of the printed gage.
    const GagePlan &plan() const { return m_plan; }
    const LabelFit &paperLabels() const { return m_plan.labels; }
    // What the printed gage would warn about, worst first.
    const QStringList &warnings() const { return m_plan.warnings; }
    // "Gage 1.23 m long; prints on 3 pages, joined at the dashed lines."
    QString summary() const { return m_summary; }

    // The visible part's last drawing, at the screen's pixel ratio.
    const QImage &image() const { return m_image; }

    // Where the strip stands in the visible part (its pixels).
    StripView view() const { return m_view; }
    double scale() const { return m_view.scale; }
    double fitScale() const;
    bool showsWholeGage() const { return m_fitted; }

    // Zooms by a factor keeping the strip point under pixel at pixel.
    void zoomAt(double factor, const QPointF &pixel);

public slots:
    void zoomIn();
    void zoomOut();
    void fit();

signals:
    // After each drawing, zoom or scroll.
    void viewChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    bool viewportEvent(QEvent *event) override;

private:
    double maxScale() const;
    QPointF zoomAnchor() const;
    void setScaleKeeping(double scale, const QPointF &strip, const QPointF &pixel);
    void updateScrollBars();
    void updateView();
    void render();
    QString describe() const;

    PaperGagePlanner m_planner;
    GagePlan m_plan;
    PlanRect m_extent;        // the strip shown, with a margin
    StripView m_view;
    bool m_fitted = true;
    bool m_tooLong = false;
    bool m_adjusting = false;  // scroll bars being set: one drawing at the end
    int m_labelFactor = PaperTextSizeFactor;
    double m_ratio = 1;
    QImage m_image;
    QString m_summary;
    QPointF m_pointer{-1, -1};  // the pointer over the picture; negative when away
    QPointF m_dragFrom{-1, -1};
};

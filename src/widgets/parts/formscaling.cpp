#include "widgets/parts/formscaling.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScreen>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QWidget>

#include <cmath>
#include <vector>

namespace {

constexpr double TwipsPerInch = 1440.0;

// The tab control parks the controls of hidden tabs this far to the left.
constexpr double ParkedOffset = 75000.0;
constexpr double ParkedLimit = -50000.0;

int roundPixels(double pixels)
{
    return static_cast<int>(std::lround(pixels));
}

// The sub-window that frames an MDI child, or nullptr.
QMdiSubWindow *subWindowOf(const QWidget *window)
{
    auto *sub = qobject_cast<QMdiSubWindow *>(window->parentWidget());
    return sub && sub->widget() == window ? sub : nullptr;
}

QWidget *frameOf(QWidget *window)
{
    if (QMdiSubWindow *sub = subWindowOf(window))
        return sub;
    return window;
}

// Title bar and borders around the window's inner area, in pixels.
QSize decorationOf(QWidget *window)
{
    if (QMdiSubWindow *sub = subWindowOf(window)) {
        const QMargins m = sub->contentsMargins();
        return {m.left() + m.right(), m.top() + m.bottom()};
    }
    if (window->isWindow())
        return window->frameGeometry().size() - window->size();
    return {0, 0};
}

// Position and size of the window with its frame: the sub-window's within its
// MDI area, a top-level window's on the desktop.
QRect outerGeometry(QWidget *window)
{
    QWidget *frame = frameOf(window);
    if (frame != window)
        return frame->geometry();
    return QRect(window->pos(), window->size() + decorationOf(window));
}

void setOuterGeometry(QWidget *window, const QRect &outer)
{
    QWidget *frame = frameOf(window);
    if (frame != window) {
        frame->setGeometry(outer);
        return;
    }
    // move() places a top-level window by its frame, resize() sizes its inside.
    const QSize inner = outer.size() - decorationOf(window);
    window->move(outer.topLeft());
    window->resize(qMax(inner.width(), 1), qMax(inner.height(), 1));
}

int clientHeight(QWidget *window)
{
    return outerGeometry(window).height() - decorationOf(window).height();
}

bool inLayout(const QLayout *layout, const QWidget *widget)
{
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem *item = layout->itemAt(i);
        if (item->widget() == widget)
            return true;
        if (item->layout() && inLayout(item->layout(), widget))
            return true;
    }
    return false;
}

bool managedByLayout(const QWidget *widget)
{
    const QWidget *parent = widget->parentWidget();
    return parent && parent->layout() && inLayout(parent->layout(), widget);
}

enum class Kind { Line, TextOrLabel, ComboBox, TabControl, Image, Other };

bool isLine(const QWidget *widget)
{
    const auto *frame = qobject_cast<const QFrame *>(widget);
    return frame && (frame->frameShape() == QFrame::HLine || frame->frameShape() == QFrame::VLine);
}

Kind kindOf(const QWidget *widget)
{
    if (isLine(widget))
        return Kind::Line;
    if (const auto *label = qobject_cast<const QLabel *>(widget))
        return label->pixmap().isNull() ? Kind::TextOrLabel : Kind::Image;
    if (qobject_cast<const QLineEdit *>(widget) || qobject_cast<const QTextEdit *>(widget)
        || qobject_cast<const QPlainTextEdit *>(widget)
        || qobject_cast<const QAbstractSpinBox *>(widget))
        return Kind::TextOrLabel;
    if (qobject_cast<const QComboBox *>(widget))
        return Kind::ComboBox;
    if (qobject_cast<const QTabWidget *>(widget))
        return Kind::TabControl;
    return Kind::Other;
}

// Menus and bars have no place of their own on the window.
bool leftAlone(const QWidget *widget)
{
    return widget->isWindow() || qobject_cast<const QMenuBar *>(widget)
           || qobject_cast<const QMenu *>(widget) || qobject_cast<const QStatusBar *>(widget);
}

// Widgets whose children are controls of the window.
bool isContainer(const QWidget *widget)
{
    const QMetaObject *meta = widget->metaObject();
    return meta == &QWidget::staticMetaObject || meta == &QFrame::staticMetaObject
           || qobject_cast<const QGroupBox *>(widget);
}

struct Control
{
    QWidget *widget;
    Kind kind;
    QFont font;  // before any font was changed: children inherit from parents
};

void collectControls(QWidget *container, std::vector<Control> &controls);

void collectPages(QWidget *widget, std::vector<Control> &controls)
{
    if (auto *tabs = qobject_cast<QTabWidget *>(widget)) {
        for (int i = 0; i < tabs->count(); ++i)
            collectControls(tabs->widget(i), controls);
    } else if (auto *stack = qobject_cast<QStackedWidget *>(widget)) {
        for (int i = 0; i < stack->count(); ++i)
            collectControls(stack->widget(i), controls);
    }
}

void collectControls(QWidget *container, std::vector<Control> &controls)
{
    for (QObject *object : container->children()) {
        auto *widget = qobject_cast<QWidget *>(object);
        if (!widget || leftAlone(widget))
            continue;
        controls.push_back({widget, kindOf(widget), widget->font()});
        if (isContainer(widget))
            collectControls(widget, controls);
        collectPages(widget, controls);
    }
}

void scaleGeometry(const Control &control, double sx, double sy, double f, double parkedPixels)
{
    QWidget *w = control.widget;
    double left = w->x();
    const bool parked = left < parkedPixels * (ParkedLimit / ParkedOffset);
    if (parked)
        left += parkedPixels;
    const double top = w->y();
    const double width = w->width();
    const double height = w->height();

    double newLeft = left * sx;
    double newTop = top * sy;
    double newWidth = width * sx;
    double newHeight = height * sy;
    switch (control.kind) {
    case Kind::Line: {
        // Both ends of the line move; its thickness is not a length of the line.
        const auto *frame = static_cast<const QFrame *>(w);
        if (frame->frameShape() == QFrame::HLine) {
            newTop = (top + height / 2) * sy - height / 2;
            newHeight = height;
        } else {
            newLeft = (left + width / 2) * sx - width / 2;
            newWidth = width;
        }
        break;
    }
    case Kind::ComboBox:
        newHeight = height;
        break;
    case Kind::TextOrLabel:
        newWidth = width * f;
        newHeight = height * f;
        newLeft = (left + width / 2) * sx - newWidth / 2;
        newTop = (top + height / 2) * sy - newHeight / 2;
        break;
    case Kind::TabControl:
    case Kind::Image:
    case Kind::Other:
        break;
    }
    if (parked)
        newLeft -= parkedPixels;
    w->setGeometry(roundPixels(newLeft), roundPixels(newTop), qMax(roundPixels(newWidth), 1),
                   qMax(roundPixels(newHeight), 1));
}

QFont scaledFont(QFont font, double factor, bool wholePoints)
{
    if (font.pointSizeF() > 0) {
        const double size = font.pointSizeF() * factor;
        font.setPointSizeF(wholePoints ? std::max(1.0, std::floor(size)) : size);
    } else if (font.pixelSize() > 0) {
        font.setPixelSize(qMax(1, roundPixels(font.pixelSize() * factor)));
    }
    return font;
}

void scaleFont(const Control &control, double f)
{
    switch (control.kind) {
    case Kind::Line:
    case Kind::Image:
        return;
    case Kind::TabControl:
        // Whole points; the tabs grow with the font by themselves.
        control.widget->setFont(scaledFont(control.font, f, true));
        return;
    case Kind::ComboBox:
    case Kind::TextOrLabel:
    case Kind::Other:
        control.widget->setFont(scaledFont(control.font, f, false));
        return;
    }
}

QRect areaFor(QWidget *window, const ScreenMetrics &screen)
{
    if (QMdiSubWindow *sub = subWindowOf(window)) {
        if (QMdiArea *area = sub->mdiArea())
            return QRect(QPoint(0, 0), area->viewport()->size());
    }
    return QRect(screen.origin, QSize(roundPixels(screen.width / screen.twipsPerPixelX),
                                      roundPixels(screen.height / screen.twipsPerPixelY)));
}

} // namespace

ScreenMetrics ScreenMetricsFor(const QWidget *widget)
{
    QScreen *screen = widget ? widget->screen() : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    ScreenMetrics metrics;
    if (!screen)
        return metrics;
    // Device-independent pixels at the logical DPI, as the system font setting
    // sizes everything else.
    const double dpiX = screen->logicalDotsPerInchX() > 0 ? screen->logicalDotsPerInchX() : 96.0;
    const double dpiY = screen->logicalDotsPerInchY() > 0 ? screen->logicalDotsPerInchY() : 96.0;
    metrics.twipsPerPixelX = TwipsPerInch / dpiX;
    metrics.twipsPerPixelY = TwipsPerInch / dpiY;
    const QRect geometry = screen->geometry();
    metrics.width = geometry.width() * metrics.twipsPerPixelX;
    metrics.height = geometry.height() * metrics.twipsPerPixelY;
    metrics.origin = geometry.topLeft();
    return metrics;
}

int TwipsToPixelsX(double twips, const QWidget *widget)
{
    return roundPixels(twips / ScreenMetricsFor(widget).twipsPerPixelX);
}

int TwipsToPixelsY(double twips, const QWidget *widget)
{
    return roundPixels(twips / ScreenMetricsFor(widget).twipsPerPixelY);
}

double PixelsToTwipsX(int pixels, const QWidget *widget)
{
    return pixels * ScreenMetricsFor(widget).twipsPerPixelX;
}

double PixelsToTwipsY(int pixels, const QWidget *widget)
{
    return pixels * ScreenMetricsFor(widget).twipsPerPixelY;
}

QRect TwipsToRect(double left, double top, double width, double height, const QWidget *widget)
{
    const ScreenMetrics screen = ScreenMetricsFor(widget);
    return QRect(roundPixels(left / screen.twipsPerPixelX), roundPixels(top / screen.twipsPerPixelY),
                 roundPixels(width / screen.twipsPerPixelX),
                 roundPixels(height / screen.twipsPerPixelY));
}

void SetFormSizeTwips(QWidget *window, double width, double height)
{
    SetFormSizeTwips(window, width, height, ScreenMetricsFor(window));
}

void SetFormSizeTwips(QWidget *window, double width, double height, const ScreenMetrics &screen)
{
    QRect outer = outerGeometry(window);
    outer.setSize(QSize(qMax(1, roundPixels(width / screen.twipsPerPixelX)),
                        qMax(1, roundPixels(height / screen.twipsPerPixelY))));
    setOuterGeometry(window, outer);
}

void ScaleFormToScreen(QWidget *window, double designScreenWidth, double designScreenHeight,
                       double designWidth, double designHeight, bool allowEnlarge)
{
    ScaleFormToScreen(window, designScreenWidth, designScreenHeight, designWidth, designHeight,
                      allowEnlarge, ScreenMetricsFor(window));
}

void ScaleFormToScreen(QWidget *window, double designScreenWidth, double designScreenHeight,
                       double designWidth, double designHeight, bool allowEnlarge,
                       const ScreenMetrics &screen)
{
    if (!window || designScreenWidth <= 0 || designScreenHeight <= 0)
        return;
    SetFormSizeTwips(window, designWidth, designHeight, screen);

    double sx = screen.width / designScreenWidth;
    double sy = screen.height / designScreenHeight;
    const int h0 = clientHeight(window);

    QWidget *frame = frameOf(window);
    frame->setWindowState(frame->windowState()
                          & ~(Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen));

    if (sx == 1.0 && sy == 1.0)
        return;
    if (sx > 1.0 && sy > 1.0) {
        if (!allowEnlarge)
            return;
        // A large screen gets a somewhat larger window, not a huge one.
        sx = 1.0 + (sx - 1.0) / 2.0;
        sy = 1.0 + (sy - 1.0) / 2.0;
    }
    const double f = sx;

    const QRect outer = outerGeometry(window);
    setOuterGeometry(window,
                     QRect(roundPixels(outer.left() * sx), roundPixels(outer.top() * sy),
                           qMax(1, roundPixels(designWidth * sx / screen.twipsPerPixelX)),
                           qMax(1, roundPixels(designHeight * sy / screen.twipsPerPixelY))));
    // The title bar and borders do not grow: the controls follow the inside.
    if (h0 > 0)
        sy = double(clientHeight(window)) / h0;

    std::vector<Control> controls;
    collectControls(window, controls);
    const double parkedPixels = ParkedOffset / screen.twipsPerPixelX;
    for (const Control &control : controls) {
        if (!managedByLayout(control.widget))
            scaleGeometry(control, sx, sy, f, parkedPixels);
        scaleFont(control, f);
    }
}

void CenterForm(QWidget *window)
{
    CenterForm(window, ScreenMetricsFor(window));
}

void CenterForm(QWidget *window, const ScreenMetrics &screen)
{
    if (!window)
        return;
    const QRect area = areaFor(window, screen);
    QRect outer = outerGeometry(window);
    const int left = area.left() + (area.width() - outer.width()) / 2;
    const int top = outer.height() < 0.9 * area.height()
                        ? area.top() + roundPixels(0.4 * (area.height() - outer.height()))
                        : area.top() + (area.height() - outer.height()) / 2;
    outer.moveTo(left, top);
    setOuterGeometry(window, outer);
}

void FitControlToReference(QWidget *control, double designWidth, double designHeight,
                           const QWidget *reference, double referenceDesignWidth,
                           double referenceDesignHeight)
{
    FitControlToReference(control, designWidth, designHeight, reference, referenceDesignWidth,
                          referenceDesignHeight, ScreenMetricsFor(control));
}

void FitControlToReference(QWidget *control, double designWidth, double designHeight,
                           const QWidget *reference, double referenceDesignWidth,
                           double referenceDesignHeight, const ScreenMetrics &screen)
{
    if (!control || !reference || designWidth <= 0 || designHeight <= 0
        || referenceDesignWidth <= 0 || referenceDesignHeight <= 0)
        return;
    const double rx = reference->width() * screen.twipsPerPixelX / referenceDesignWidth;
    const double ry = reference->height() * screen.twipsPerPixelY / referenceDesignHeight;
    const QSize wanted(qMax(1, roundPixels(designWidth * rx / screen.twipsPerPixelX)),
                       qMax(1, roundPixels(designHeight * ry / screen.twipsPerPixelY)));
    if (control->size() != wanted)
        control->setGeometry(QRect(control->pos(), wanted));
}

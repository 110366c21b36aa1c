/*
 * Shows a home-made tip label beside toolbar buttons, driven by event filters on the toolbar, the
 * buttons and the tip, and by two timers. An armed move over a button starts the 500 ms delay; its
 * timeout shows the tip and starts the 2000 ms show timer, whose timeout hides the tip and
 * disarms. A move or press over the toolbar background, or a button press, calls hideToolTip,
 * which hides the tip and arms again. A hidden phantom label holds the same text, and its adjusted
 * width sizes and places the tip.
 */
#include "widgets/parts/tooltips.h"

#include "widgets/parts/formscaling.h"

#include <QAbstractButton>
#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QWidget>

namespace {

void styleTip(QLabel *label)
{
    // Both labels get this small font and the palette's tooltip roles, and start hidden.
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(7.5);
    label->setFont(font);
    label->setFrameShape(QFrame::Box);
    label->setMargin(1);
    label->setAutoFillBackground(true);
    label->setForegroundRole(QPalette::ToolTipText);
    label->setBackgroundRole(QPalette::ToolTipBase);
    label->hide();
}

} // namespace

ToolbarTooltips::ToolbarTooltips(QWidget *toolbar, const QList<QWidget *> &buttons,
                                 const QStringList &tags, QObject *parent)
    : QObject(parent)
    , m_toolbar(toolbar)
    , m_buttons(buttons)
    , m_tags(tags)
    , m_tip(new QLabel(toolbar))
    , m_phantom(new QLabel(toolbar))
{
    m_tip->setObjectName(QStringLiteral("ToolTipTxt"));
    m_phantom->setObjectName(QStringLiteral("PhantomToolTipTxt"));
    styleTip(m_tip);
    styleTip(m_phantom);
    // The height is fixed at 285 twips in this toolbar's pixels; the width is set on each
    // placement.
    m_tip->setFixedHeight(TwipsToPixelsY(285, toolbar));
    // The tip is not part of the background: moves over it change nothing.
    m_tip->installEventFilter(this);

    m_delay.setInterval(500);
    m_shown.setInterval(2000);
    connect(&m_delay, &QTimer::timeout, this, &ToolbarTooltips::delayTimerFired);
    connect(&m_shown, &QTimer::timeout, this, &ToolbarTooltips::showTimerFired);

    m_toolbar->setMouseTracking(true);
    m_toolbar->installEventFilter(this);
    for (QWidget *button : m_buttons) {
        button->setMouseTracking(true);
        button->installEventFilter(this);
        // A press comes before the button's click handler runs.
        if (auto *b = qobject_cast<QAbstractButton *>(button))
            connect(b, &QAbstractButton::pressed, this, &ToolbarTooltips::hideToolTip);
    }
}

ToolbarTooltips::~ToolbarTooltips() = default;

void ToolbarTooltips::buttonMouseMove(int index)
{
    if (index < 0 || index >= m_buttons.size())
        return;
    // Moving onto a different button arms again, so a tip that timed out on one button can still
    // show on the next.
    if (index != m_lastButton)
        m_armed = true;
    m_lastButton = index;
    if (!m_armed)
        return;

    // value gives an empty text when there are fewer tags than buttons.
    const QString tag = m_tags.value(index);
    m_phantom->setText(tag);
    m_phantom->adjustSize();
    m_tip->setText(tag);
    // The tip is placed on every armed move, so a shown tip jumps at once to the new button.
    placeToolTip(index);
    // The tip's own flag: the toolbar may be off screen.
    if (!m_tip->isHidden())
        m_shown.start();       // a shown tip stays its full time from now
    else if (!m_delay.isActive())
        m_delay.start();       // the delay counts from the first move
}

void ToolbarTooltips::delayTimerFired()
{
    m_tip->show();
    m_tip->raise();
    m_shown.start();
    m_delay.stop();
}

void ToolbarTooltips::showTimerFired()
{
    m_tip->hide();
    // Disarming here is what keeps a timed-out tip from coming back while the mouse stays on the
    // same button.
    m_shown.stop();
    m_armed = false;
}

void ToolbarTooltips::hideToolTip()
{
    m_delay.stop();
    showTimerFired();
    // showTimerFired disarms, so arming comes after it: the next move over a button starts a new
    // delay.
    m_armed = true;
}

void ToolbarTooltips::placeToolTip(int index)
{
    QWidget *button = m_buttons.at(index);
    QWidget *first = m_buttons.at(0);
    const int buttonLeft = button->mapTo(m_toolbar, QPoint(0, 0)).x();
    const int width = m_phantom->width();
    // The tip sits to the right of the button by its width plus three quarters of the first
    // button's width. For a button at x 100, 24 wide, with a 24-wide first button, the offset is
    // 42 and the tip starts at 142; past the toolbar's right edge it goes left instead, at 100 -
    // 42 - the tip's width.
    const double offset = button->width() + 0.75 * first->width();
    double left = buttonLeft + offset;
    if (left > m_toolbar->width())
        left = buttonLeft - offset - width;
    // The top is the first button's top, so every tip shows at the same height.
    m_tip->setGeometry(qRound(left), first->mapTo(m_toolbar, QPoint(0, 0)).y(), width,
                       m_tip->height());
}

bool ToolbarTooltips::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    // Moves and presses on the tip are eaten so that they never reach the toolbar and count as
    // moves over the background.
    if (watched == m_tip)
        return type == QEvent::MouseMove || type == QEvent::MouseButtonPress;
    if (type != QEvent::MouseMove && type != QEvent::MouseButtonPress)
        return false;

    if (watched == m_toolbar) {
        // A move that a button passed on to its parent is not one over the
        // background.
        const QPoint pos = static_cast<QMouseEvent *>(event)->position().toPoint();
        // A point inside any visible button's rectangle is left to that button's own handling.
        for (QWidget *button : std::as_const(m_buttons)) {
            if (button->isVisibleTo(m_toolbar)
                && QRect(button->mapTo(m_toolbar, QPoint(0, 0)), button->size()).contains(pos))
                return false;
        }
        hideToolTip();
        return false;
    }
    if (type == QEvent::MouseMove) {
        // indexOf gives -1 for a watched widget that is not a listed button. Presses on buttons
        // are handled through the pressed signal instead.
        const int index = m_buttons.indexOf(static_cast<QWidget *>(watched));
        if (index >= 0)
            buttonMouseMove(index);
    }
    return false;
}

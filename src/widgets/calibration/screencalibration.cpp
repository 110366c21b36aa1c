#include "widgets/calibration/screencalibration.h"

#include "core/appsettings.h"
#include "core/settingsstore.h"
#include "widgets/parts/formscaling.h"
#include "widgets/parts/userdialogs.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFontMetricsF>
#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

namespace {

// The white square on which the "8" is tried against the blue box.
class SampleBox : public QWidget
{
public:
    SampleBox(const qint16 &size, QWidget *parent) : QWidget(parent), m_size(size)
    {
        setObjectName(QStringLiteral("Picture1"));
        setAutoFillBackground(true);
        QPalette p = palette();
        p.setColor(QPalette::Window, Qt::white);
        setPalette(p);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        const double w = width();
        const double h = height();
        painter.setPen(QColor(0, 0, 255));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRectF(QPointF(0.25 * w, 0.1 * h), QPointF(0.75 * w, 0.9 * h)));

        QFont font(QStringLiteral("Arial"));
        font.setPointSize(qMax<int>(m_size, CalibrateForm::SmallestTextSize));
        painter.setFont(font);
        const QFontMetricsF metrics(font, this);
        const double digitWidth = metrics.horizontalAdvance(QLatin1Char('8'));
        const double digitHeight = metrics.height();
        // The top of the text cell, as the digit is placed by its cell.
        const QPointF topLeft(0.5 * w - 0.5 * digitWidth, 0.52 * h - 0.5 * digitHeight);
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(QPointF(topLeft.x(), topLeft.y() + metrics.ascent()),
                         QStringLiteral("8"));
    }

private:
    const qint16 &m_size;
};

// A word-wrapping label whose text runs past its height with the usual UI
// font (large fonts, high DPI) gets a smaller font, so none of it is cut off.
void ShrinkFontToFit(QLabel *label)
{
    constexpr double SmallestPointSize = 6;
    QFont font = label->font();
    while (label->heightForWidth(label->width()) > label->height() && font.pointSizeF() > SmallestPointSize) {
        font.setPointSizeF(font.pointSizeF() - 0.5);
        label->setFont(font);
    }
}

} // namespace

CalibrateForm::CalibrateForm(SettingsStore &store, QWidget *parent)
    : QDialog(parent), m_store(store), m_trialTextSize(AppSettings.TextSizeFactor)
{
    setObjectName(QStringLiteral("CalibrateForm"));
    setWindowTitle(QStringLiteral("Calibrate Gage Display"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
    setModal(true);

    auto *picture2 = new QWidget(this);
    picture2->setObjectName(QStringLiteral("Picture2"));
    picture2->setAutoFillBackground(true);
    QPalette white = picture2->palette();
    white.setColor(QPalette::Window, Qt::white);
    picture2->setPalette(white);
    picture2->setGeometry(TwipsToRect(120, 120, 3780, 1500));
    auto *label1 = new QLabel(picture2);
    label1->setObjectName(QStringLiteral("Label1"));
    label1->setWordWrap(true);
    label1->setText(QStringLiteral(
        "To obtain the most realistic screen representation of the relative size of text on "
        "printed wall gages, adjust the text below so that the \"8\" fills the blue box, then "
        "press OK.  THIS DOES NOT AFFECT THE ACTUAL SIZE OF TEXT ON THE PRINTED GAGE."));
    label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label1->setGeometry(TwipsToRect(60, 40, 3660, 1420));
    ShrinkFontToFit(label1);

    auto *frame = new QFrame(this);
    frame->setFrameShape(QFrame::Box);
    frame->setGeometry(TwipsToRect(120, 1740, 3780, 1860));
    m_sample = new SampleBox(m_trialTextSize, frame);
    m_sample->setGeometry(TwipsToRect(120, 144, 1572, 1572));

    auto *larger = new QPushButton(QStringLiteral("&Larger Text"), frame);
    larger->setObjectName(QStringLiteral("CmdSizeText0"));
    larger->setGeometry(TwipsToRect(1920, 420, 1700, 420));
    auto *smaller = new QPushButton(QStringLiteral("&Smaller Text"), frame);
    smaller->setObjectName(QStringLiteral("CmdSizeText1"));
    smaller->setGeometry(TwipsToRect(1920, 1020, 1700, 420));
    for (QPushButton *b : {larger, smaller})
        b->setAutoDefault(false);

    auto *cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cancel->setObjectName(QStringLiteral("CmdCancel"));
    cancel->setGeometry(TwipsToRect(480, 3840, 1300, 420));
    cancel->setAutoDefault(false);
    auto *ok = new QPushButton(QStringLiteral("&OK"), this);
    ok->setObjectName(QStringLiteral("CmdOK"));
    ok->setGeometry(TwipsToRect(2220, 3840, 1300, 420));
    ok->setDefault(true);

    connect(larger, &QPushButton::clicked, this, [this] { changeSize(+1); });
    connect(smaller, &QPushButton::clicked, this, [this] { changeSize(-1); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    SetFormSizeTwips(this, 4140, 5070);
    CenterForm(this);
}

void CalibrateForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Every showing starts again from the setting in use.
    m_trialTextSize = AppSettings.TextSizeFactor;
    QCoreApplication::processEvents();
    m_sample->update();
}

void CalibrateForm::changeSize(int step)
{
    // Below the smallest size Qt cannot draw the sample; the size stops there.
    const int size = qBound<int>(SmallestTextSize, m_trialTextSize + step, 32767);
    m_trialTextSize = qint16(size);
    m_sample->update();
}

void CalibrateForm::accept()
{
    AppSettings.TextSizeFactor = m_trialTextSize;
    const Status saved = m_store.apply(
        {SettingsChange::save(QStringLiteral("DaduDizoTextSizeFactor"),
                              QString::number(m_trialTextSize)),
         SettingsChange::erase(QStringLiteral("ZazoRirudTextSizeFactor"))});
    if (!saved.ok)
        Dialogs().message(this, AppTitle, saved.message, UserDialogs::Buttons::Ok,
                          UserDialogs::Icon::Warning);
    QDialog::accept();
}

bool CalibrateForm::userCloseRequested()
{
    if (m_trialTextSize == AppSettings.TextSizeFactor)
        return true;
    return Dialogs().message(this, AppTitle, QStringLiteral("Do you want to discard your changes?"),
                             UserDialogs::Buttons::YesNo, UserDialogs::Icon::None,
                             UserDialogs::Answer::No)
        == UserDialogs::Answer::Yes;
}

void CalibrateForm::closeEvent(QCloseEvent *event)
{
    // Only a close the user asked for (the close box, the window menu) asks
    // first; the program ending or a close by code does not.
    if (event->spontaneous() && !userCloseRequested()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

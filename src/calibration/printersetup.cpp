#include "calibration/printersetup.h"

#include "drawing/qprintertarget.h"
#include "shell/appsettings.h"
#include "shell/mainwindow.h"
#include "shell/settingsstore.h"
#include "ui/formscaling.h"
#include "ui/userdialogs.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

namespace {

QLabel *BorderedLabel(const QString &name, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    label->setFrameShape(QFrame::Box);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

std::array<QString, 3> StoredFonts()
{
    return {AppSettings.GageLabelsFont, AppSettings.GageNotesFont, AppSettings.ReportsFont};
}

} // namespace

PrinterSetupHooks MainWindowPrinterSetupHooks(MainWindow &main)
{
    PrinterSetupHooks hooks;
    hooks.printerName = [&main] { return QPrinterTarget(main.printer()).deviceName(); };
    hooks.changePrinter = [&main] { main.ChangePrinter(); };
    hooks.fontFamilies = [&main] { return QPrinterTarget(main.printer()).fontFamilies(); };
    return hooks;
}

PrnSetupForm::PrnSetupForm(PrinterSetupHooks hooks, SettingsStore &store, QWidget *parent)
    : QDialog(parent), m_hooks(std::move(hooks)), m_store(store)
{
    setObjectName(QStringLiteral("PrnSetupForm"));
    setWindowTitle(QStringLiteral("Printer Setup"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
    setModal(true);

    auto *printerCaption = new QLabel(QStringLiteral("Printer"), this);
    printerCaption->setObjectName(QStringLiteral("Label1_3"));
    printerCaption->setGeometry(TwipsToRect(120, 180, 900, 300));
    m_printerLabel = BorderedLabel(QStringLiteral("PrinterLabel"), this);
    m_printerLabel->setGeometry(TwipsToRect(1080, 120, 3900, 400));
    auto *changePrinter = new QPushButton(QStringLiteral("Change &Printer"), this);
    changePrinter->setObjectName(QStringLiteral("CmdChangePrinter"));
    changePrinter->setGeometry(TwipsToRect(5160, 120, 1600, 400));

    auto *frame = new QGroupBox(QStringLiteral("Fonts"), this);
    frame->setGeometry(TwipsToRect(120, 720, 6640, 1980));
    const QString captions[] = {QStringLiteral("Dadu Dizo Labels"),
                                QStringLiteral("Dadu Dizo Annotations"),
                                QStringLiteral("Reports, Rating Tables, etc.")};
    const QString buttons[] = {QStringLiteral("Change &Font"), QStringLiteral("Change Fo&nt"),
                               QStringLiteral("Change Fon&t")};
    for (int i = 0; i < 3; ++i) {
        const double top = 330 + i * 540;
        auto *caption = new QLabel(captions[i], frame);
        caption->setObjectName(QStringLiteral("Label1_%1").arg(i));
        caption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // Wide enough for "Reports, Rating Tables, etc." in the usual UI fonts.
        caption->setGeometry(TwipsToRect(60, top, 2700, 400));
        m_fontLabels[size_t(i)] = BorderedLabel(QStringLiteral("FontLabel%1").arg(i), frame);
        m_fontLabels[size_t(i)]->setGeometry(TwipsToRect(2820, top, 2060, 400));
        auto *change = new QPushButton(buttons[i], frame);
        change->setObjectName(QStringLiteral("CmdFontChange%1").arg(i));
        change->setGeometry(TwipsToRect(4960, top, 1560, 400));
        change->setAutoDefault(false);
        connect(change, &QPushButton::clicked, this, [this, i] { changeFont(i); });
    }

    auto *cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("CmdCancel"));
    cancel->setGeometry(TwipsToRect(1800, 2940, 1300, 420));
    cancel->setAutoDefault(false);
    auto *ok = new QPushButton(QStringLiteral("&OK"), this);
    ok->setObjectName(QStringLiteral("CmdOK"));
    ok->setGeometry(TwipsToRect(3900, 2940, 1300, 420));
    ok->setDefault(true);
    changePrinter->setAutoDefault(false);

    connect(changePrinter, &QPushButton::clicked, this, [this] {
        if (m_hooks.changePrinter)
            m_hooks.changePrinter();
        QCoreApplication::processEvents();
        if (m_hooks.printerName)
            m_printerLabel->setText(m_hooks.printerName());
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    ScaleFormToScreen(this, 9600, 7200, 7000, 3980, true);
    CenterForm(this);
    fill();
}

QString PrnSetupForm::fontName(int i) const
{
    return i >= 0 && i < 3 ? m_fontLabels[size_t(i)]->text() : QString();
}

void PrnSetupForm::fill()
{
    const auto fonts = StoredFonts();
    for (int i = 0; i < 3; ++i)
        m_fontLabels[size_t(i)]->setText(fonts[size_t(i)]);
    if (m_hooks.printerName)
        m_printerLabel->setText(m_hooks.printerName());
}

void PrnSetupForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        fill();
}

void PrnSetupForm::changeFont(int i)
{
    const QStringList allowed = m_hooks.fontFamilies ? m_hooks.fontFamilies() : QStringList();
    QLabel *label = m_fontLabels[size_t(i)];
    // Only the family is chosen here; sizes belong to the printed output.
    const std::optional<QString> chosen =
        Dialogs().fontFamily(this, QStringLiteral("Font"), label->text(), i == 2, allowed);
    // Cancelled, or no name: the previous name stays.
    if (chosen && !chosen->trimmed().isEmpty())
        label->setText(chosen->trimmed());
}

void PrnSetupForm::accept()
{
    AppSettings.GageLabelsFont = fontName(0);
    AppSettings.GageNotesFont = fontName(1);
    AppSettings.ReportsFont = fontName(2);
    const Status saved = m_store.apply(
        {SettingsChange::save(QStringLiteral("GageLabelsFont"), AppSettings.GageLabelsFont),
         SettingsChange::save(QStringLiteral("GageNotesFont"), AppSettings.GageNotesFont),
         SettingsChange::erase(QStringLiteral("GaugeLabelsFont")),
         SettingsChange::erase(QStringLiteral("GaugeNotesFont")),
         SettingsChange::save(QStringLiteral("ReportsFont"), AppSettings.ReportsFont)});
    if (!saved.ok)
        Dialogs().message(this, AppTitle, saved.message, UserDialogs::Buttons::Ok,
                          UserDialogs::Icon::Warning);
    QDialog::accept();
}

bool PrnSetupForm::userCloseRequested()
{
    const auto fonts = StoredFonts();
    bool same = true;
    for (int i = 0; i < 3; ++i)
        same = same && fontName(i) == fonts[size_t(i)];
    if (same)
        return true;
    return Dialogs().message(this, AppTitle, QStringLiteral("Do you want to discard your changes?"),
                             UserDialogs::Buttons::YesNo, UserDialogs::Icon::None,
                             UserDialogs::Answer::No)
        == UserDialogs::Answer::Yes;
}

void PrnSetupForm::closeEvent(QCloseEvent *event)
{
    // Only a close the user asked for (the close box, the window menu) asks
    // first; the program ending or a close by code does not.
    if (event->spontaneous() && !userCloseRequested()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

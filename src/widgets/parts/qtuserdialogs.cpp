/*
 * Carries out the program's UserDialogs requests with Qt's standard dialogs, each run modally with
 * exec() or a static getter. Message boxes turn the Buttons, Icon and Answer enums into
 * QMessageBox values and then rename some standard buttons, so that a renamed button's click still
 * comes back as its standard answer. The text, font, printer, structure and flume pickers return
 * an empty optional when the user backs out. Progress is reported through an object that makes its
 * dialog only at the first step and removes it when the object is destroyed.
 */
#include "widgets/parts/qtuserdialogs.h"

#include "widgets/dialogs/flumedialog.h"
#include "widgets/dialogs/structuredialog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QElapsedTimer>
#include <QProgressDialog>
#include <QPushButton>

namespace {

// The return after the switch is reached only by a value outside the listed answers.
QMessageBox::StandardButton standardButton(UserDialogs::Answer answer)
{
    switch (answer) {
    case UserDialogs::Answer::Ok: return QMessageBox::Ok;
    case UserDialogs::Answer::Cancel: return QMessageBox::Cancel;
    case UserDialogs::Answer::Yes: return QMessageBox::Yes;
    case UserDialogs::Answer::No: return QMessageBox::No;
    }
    return QMessageBox::Ok;
}

// Three sets borrow standard buttons whose text message() replaces: PrintAnywayCancel and
// OpenCancel use Ok and Cancel, RebuildOpenCancel uses Yes, No and Cancel; so clicking "Rebuild"
// comes back as Answer::Yes.
QMessageBox::StandardButtons standardButtons(UserDialogs::Buttons buttons)
{
    switch (buttons) {
    case UserDialogs::Buttons::Ok: return QMessageBox::Ok;
    case UserDialogs::Buttons::OkCancel: return QMessageBox::Ok | QMessageBox::Cancel;
    case UserDialogs::Buttons::YesNo: return QMessageBox::Yes | QMessageBox::No;
    case UserDialogs::Buttons::YesNoCancel: return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case UserDialogs::Buttons::PrintAnywayCancel: return QMessageBox::Ok | QMessageBox::Cancel;
    case UserDialogs::Buttons::RebuildOpenCancel: return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case UserDialogs::Buttons::OpenCancel: return QMessageBox::Ok | QMessageBox::Cancel;
    }
    return QMessageBox::Ok;
}

QMessageBox::Icon messageIcon(UserDialogs::Icon icon)
{
    switch (icon) {
    case UserDialogs::Icon::None: return QMessageBox::NoIcon;
    case UserDialogs::Icon::Information: return QMessageBox::Information;
    case UserDialogs::Icon::Question: return QMessageBox::Question;
    case UserDialogs::Icon::Warning: return QMessageBox::Warning;
    case UserDialogs::Icon::Critical: return QMessageBox::Critical;
    }
    return QMessageBox::NoIcon;
}

// Example: folder "docs" and file name "gage.txt" give "docs/gage.txt"; an empty file name gives
// the folder alone, and an absolute file name or an empty folder gives the file name unchanged.
QString startPath(const QString &folder, const QString &fileName)
{
    if (fileName.isEmpty())
        return folder;
    if (folder.isEmpty() || QDir::isAbsolutePath(fileName))
        return fileName;
    return QDir(folder).filePath(fileName);
}

} // namespace

UserDialogs::Answer QtUserDialogs::message(QWidget *parent, const QString &title,
                                           const QString &text, Buttons buttons, Icon icon,
                                           Answer defaultAnswer)
{
    // The box lives on the stack for the length of exec(), so nothing outlives the call.
    QMessageBox box(messageIcon(icon), title, text, standardButtons(buttons), parent);
    if (buttons == Buttons::PrintAnywayCancel)
        box.button(QMessageBox::Ok)->setText(QStringLiteral("Print &anyway"));
    if (buttons == Buttons::RebuildOpenCancel) {
        box.button(QMessageBox::Yes)->setText(QStringLiteral("&Rebuild"));
        box.button(QMessageBox::No)->setText(QStringLiteral("&Open As It Is"));
    }
    if (buttons == Buttons::OpenCancel)
        box.button(QMessageBox::Ok)->setText(QStringLiteral("&Open As It Is"));
    box.setDefaultButton(standardButton(defaultAnswer));
    // exec() returns the standard button clicked; Cancel and closing the box fall to the default
    // case, so YesNoCancel closed by its close box answers Cancel.
    switch (box.exec()) {
    case QMessageBox::Yes: return Answer::Yes;
    case QMessageBox::No: return Answer::No;
    case QMessageBox::Ok: return Answer::Ok;
    default:
        // The close box of a box without Cancel gives its only sensible answer.
        return buttons == Buttons::Ok ? Answer::Ok : buttons == Buttons::YesNo ? Answer::No
                                                                                : Answer::Cancel;
    }
}

std::optional<QString> QtUserDialogs::input(QWidget *parent, const QString &title,
                                            const QString &prompt, const QString &defaultText)
{
    // A dialog object is built, rather than using a static getter, so that its prompt label can be
    // reached and set to wrap.
    QInputDialog dialog(parent);
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setWindowTitle(title);
    dialog.setLabelText(prompt);
    dialog.setTextValue(defaultText);
    // A long prompt wraps instead of stretching the box across the screen.
    if (auto *label = dialog.findChild<QLabel *>())
        label->setWordWrap(true);
    // A rejected dialog gives no value at all, which keeps cancelling apart from accepting an
    // empty text.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.textValue();
}

QString QtUserDialogs::openFile(QWidget *parent, const QString &title, const QString &folder,
                                const QString &fileName, const QString &filter)
{
    return QFileDialog::getOpenFileName(parent, title, startPath(folder, fileName), filter);
}

QStringList QtUserDialogs::openFiles(QWidget *parent, const QString &title, const QString &folder,
                                     const QString &filter)
{
    // With several files there is no single name to start from, so the folder is passed straight
    // through.
    return QFileDialog::getOpenFileNames(parent, title, folder, filter);
}

QString QtUserDialogs::saveFile(QWidget *parent, const QString &title, const QString &folder,
                                const QString &fileName, const QString &filter,
                                bool confirmOverwrite)
{
    // With confirmOverwrite false the dialog returns an existing file's name without asking first.
    const QFileDialog::Options options =
        confirmOverwrite ? QFileDialog::Options() : QFileDialog::DontConfirmOverwrite;
    return QFileDialog::getSaveFileName(parent, title, startPath(folder, fileName), filter, nullptr, options);
}

// Keeps the allowed families that are scalable, and fixed-pitch when asked, drops duplicates and
// sorts them ignoring case; selected is left as FontChoices sets it when nothing is listed,
// current is empty, or current cannot be matched.
FontChoices FontChoicesFor(const QString &current, bool fixedPitchOnly, const QStringList &allowed)
{
    const auto suitable = [fixedPitchOnly](const QString &family) {
        return QFontDatabase::isScalable(family) && (!fixedPitchOnly || QFontDatabase::isFixedPitch(family));
    };
    FontChoices choices;
    for (const QString &family : allowed) {
        if (suitable(family))
            choices.families.append(family);
    }
    choices.families.removeDuplicates();
    choices.families.sort(Qt::CaseInsensitive);
    if (choices.families.isEmpty() || current.isEmpty())
        return choices;

    // An exact, case-sensitive match of the stored name selects it in place.
    const int listed = int(choices.families.indexOf(current));
    if (listed >= 0) {
        choices.selected = listed;
        return choices;
    }
    // A name the font system substitutes, e.g. "Courier New" for a
    // metric-compatible family installed under another name. A name it does
    // not know at all falls back to the same family as nonsense does.
    const QString resolved = QFontInfo(QFont(current)).family();
    // The family chosen for a name no font can have; a current name that resolves to this same
    // family is unknown to the font system.
    const QString fallback = QFontInfo(QFont(QStringLiteral("No Such Family \u0001"))).family();
    // Example: current "A" resolves to the listed "B"; the list becomes "A" followed by the sorted
    // families, "B" still among them, and "A" is selected, so the dialog offers the stored name
    // first.
    if (resolved != fallback && choices.families.contains(resolved)) {
        choices.families.prepend(current);
        choices.selected = 0;
    }
    return choices;
}

std::optional<QString> QtUserDialogs::fontFamily(QWidget *parent, const QString &title,
                                                 const QString &current, bool fixedPitchOnly,
                                                 const QStringList &allowed)
{
    const FontChoices choices = FontChoicesFor(current, fixedPitchOnly, allowed);
    // The warning is shown here, so a caller that gets no value cannot tell an impossible choice
    // from a cancelled one.
    if (choices.families.isEmpty()) {
        message(parent, title, QStringLiteral("No suitable font is available for this printer."),
                Buttons::Ok, Icon::Warning, Answer::Ok);
        return std::nullopt;
    }
    bool ok = false;
    // The list is not editable (false), so only a listed family can come back.
    const QString chosen = QInputDialog::getItem(parent, title, QStringLiteral("&Font:"), choices.families,
                                                 choices.selected, false, &ok);
    if (!ok)
        return std::nullopt;
    return chosen;
}

std::optional<StructureChoice> QtUserDialogs::standardStructure(QWidget *parent,
                                                               const StructureChoice &current)
{
    StructureDialog dialog(parent);
    dialog.setChoice(current);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.choice();
}

std::optional<FlumeDimensions> QtUserDialogs::flumeDimensions(QWidget *parent, const FlumeChoice &current)
{
    FlumeDialog dialog(parent);
    dialog.setChoice(current);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.dimensions();
}

std::optional<QString> QtUserDialogs::choosePrinter(QWidget *parent, const QStringList &printers,
                                                    const QString &current)
{
    bool ok = false;
    // indexOf gives -1 for a printer not in the list; qMax turns that into 0, so the first printer
    // is preselected.
    const qsizetype shown = printers.indexOf(current);
    const QString chosen = QInputDialog::getItem(parent, QStringLiteral("Change Printer"),
                                                 QStringLiteral("&Print on:"), printers,
                                                 int(qMax<qsizetype>(shown, 0)), false, &ok);
    // An empty printer list yields an empty choice, treated like Cancel.
    if (!ok || chosen.isEmpty())
        return std::nullopt;
    return chosen;
}

namespace {

// Made at the first step, so that nothing shows while a file dialog of the
// same work is still open; the dialog shows itself after half a second.
class QtProgress : public UserDialogs::Progress
{
public:
    QtProgress(QWidget *parent, const QString &title, const QString &label)
        : m_parent(parent), m_title(title), m_label(label)
    {
    }
    // m_dialog is a QPointer: if the parent already destroyed the dialog it reads null and the
    // delete does nothing.
    ~QtProgress() override { delete m_dialog; }

    bool step(int done, int total) override
    {
        if (!m_dialog) {
            // The maximum is at least 1, because a range of 0 to 0 means the busy bar, which is
            // kept for total <= 0.
            m_dialog = new QProgressDialog(m_label, QStringLiteral("Cancel"), 0, qMax(total, 1), m_parent);
            m_dialog->setWindowTitle(m_title);
            m_dialog->setWindowModality(Qt::WindowModal);
            // With autoClose and autoReset off, reaching the maximum neither hides nor resets the
            // dialog; it stays until this object goes.
            m_dialog->setMinimumDuration(500);
            m_dialog->setAutoClose(false);
            m_dialog->setAutoReset(false);
            m_started.start();
        }
        // The dialog's own delayed showing is driven by setValue, which this branch never calls,
        // so the half second is timed here with m_started.
        if (total <= 0) {
            // A wait of unknown length: a busy bar, shown once it lasts.
            m_dialog->setRange(0, 0);
            if (!m_dialog->isVisible() && m_started.elapsed() >= 500)
                m_dialog->show();
        } else {
            m_dialog->setMaximum(qMax(total, 1));
            // done is clamped into the range: 7 of 5 shows 5, and -1 shows 0.
            m_dialog->setValue(qBound(0, done, qMax(total, 1)));
        }
        // Until the box shows (and blocks the window behind it), clicks and
        // keys wait: the work must not run into itself.
        QCoreApplication::processEvents(m_dialog->isVisible() ? QEventLoop::AllEvents
                                                              : QEventLoop::ExcludeUserInputEvents);
        // Returns false once Cancel has been pressed, for the caller to stop its work.
        return !m_dialog->wasCanceled();
    }

    void setLabel(const QString &label) override
    {
        // The label is kept so that a dialog made at a later first step starts with it.
        m_label = label;
        if (m_dialog)
            m_dialog->setLabelText(label);
    }

private:
    // If the parent is destroyed before the first step, the dialog is made with no parent.
    QPointer<QWidget> m_parent;
    QString m_title;
    QString m_label;
    QPointer<QProgressDialog> m_dialog;
    QElapsedTimer m_started;
};

} // namespace

// Nothing appears until the returned object's first step.
std::unique_ptr<UserDialogs::Progress> QtUserDialogs::progress(QWidget *parent, const QString &title,
                                                               const QString &label)
{
    return std::make_unique<QtProgress>(parent, title, label);
}

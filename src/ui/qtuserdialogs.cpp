/*
 * Carries out UserDialogs with Qt's standard dialogs. message maps the program's answers, button
 * sets and icons onto a QMessageBox and back. input and fontFamily use QInputDialog and give
 * nothing when cancelled. The file choosers open QFileDialog at a folder joined with a suggested
 * file name. Each call blocks until the user closes its dialog.
 */
#include "ui/qtuserdialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QFontDatabase>
#include <QInputDialog>
#include <QMessageBox>

namespace {

QMessageBox::StandardButton standardButton(UserDialogs::Answer answer)
{
    switch (answer) {
    case UserDialogs::Answer::Ok: return QMessageBox::Ok;
    case UserDialogs::Answer::Cancel: return QMessageBox::Cancel;
    case UserDialogs::Answer::Yes: return QMessageBox::Yes;
    case UserDialogs::Answer::No: return QMessageBox::No;
    }
    // Reached only for a value outside the enumeration; Ok is the fallback.
    return QMessageBox::Ok;
}

QMessageBox::StandardButtons standardButtons(UserDialogs::Buttons buttons)
{
    switch (buttons) {
    case UserDialogs::Buttons::Ok: return QMessageBox::Ok;
    case UserDialogs::Buttons::OkCancel: return QMessageBox::Ok | QMessageBox::Cancel;
    case UserDialogs::Buttons::YesNo: return QMessageBox::Yes | QMessageBox::No;
    case UserDialogs::Buttons::YesNoCancel: return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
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

QString startPath(const QString &folder, const QString &fileName)
{
    // Example: folder "docs" with "a.txt" starts at "docs/a.txt". An absolute file name or an
    // empty folder uses the file name alone, and an empty file name uses the folder alone.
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
    QMessageBox box(messageIcon(icon), title, text, standardButtons(buttons), parent);
    // The default answer's button is the one Return presses.
    box.setDefaultButton(standardButton(defaultAnswer));
    switch (box.exec()) {
    case QMessageBox::Yes: return Answer::Yes;
    case QMessageBox::No: return Answer::No;
    case QMessageBox::Ok: return Answer::Ok;
    // Any other result, Cancel among them, maps by the button set: Ok for Ok alone, No for YesNo,
    // otherwise Cancel.
    default:
        // The close box of a box without Cancel gives its only sensible answer.
        return buttons == Buttons::Ok ? Answer::Ok : buttons == Buttons::YesNo ? Answer::No
                                                                                : Answer::Cancel;
    }
}

std::optional<QString> QtUserDialogs::input(QWidget *parent, const QString &title,
                                            const QString &prompt, const QString &defaultText)
{
    bool ok = false;
    // ok is false only when the user cancels, so an empty text that was accepted still comes back
    // as a value.
    const QString text = QInputDialog::getText(parent, title, prompt, QLineEdit::Normal, defaultText, &ok);
    if (!ok)
        return std::nullopt;
    return text;
}

QString QtUserDialogs::openFile(QWidget *parent, const QString &title, const QString &folder,
                                const QString &fileName, const QString &filter)
{
    return QFileDialog::getOpenFileName(parent, title, startPath(folder, fileName), filter);
}

QString QtUserDialogs::saveFile(QWidget *parent, const QString &title, const QString &folder,
                                const QString &fileName, const QString &filter,
                                bool confirmOverwrite)
{
    // Qt asks before overwriting by default; DontConfirmOverwrite turns that question off.
    const QFileDialog::Options options =
        confirmOverwrite ? QFileDialog::Options() : QFileDialog::DontConfirmOverwrite;
    return QFileDialog::getSaveFileName(parent, title, startPath(folder, fileName), filter, nullptr, options);
}

std::optional<QString> QtUserDialogs::fontFamily(QWidget *parent, const QString &title,
                                                 const QString &current, bool fixedPitchOnly,
                                                 const QStringList &allowed)
{
    QStringList families;
    for (const QString &family : allowed) {
        if (QFontDatabase::isScalable(family)
            && (!fixedPitchOnly || QFontDatabase::isFixedPitch(family)))
            families.append(family);
    }
    families.removeDuplicates();
    families.sort(Qt::CaseInsensitive);
    // With no family to offer, a warning is shown instead of an empty list.
    if (families.isEmpty()) {
        message(parent, title, QStringLiteral("No suitable font is available for this printer."),
                Buttons::Ok, Icon::Warning, Answer::Ok);
        return std::nullopt;
    }
    bool ok = false;
    const QString chosen = QInputDialog::getItem(parent, title, QStringLiteral("&Font:"), families,
                                                 qMax(0, int(families.indexOf(current))), false, &ok);
    if (!ok)
        return std::nullopt;
    return chosen;
}

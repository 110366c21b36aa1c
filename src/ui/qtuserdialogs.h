/*
 * Declares the UserDialogs implementation that shows Qt's own dialogs; Dialogs() falls back to it
 * when no other is installed.
 */
#pragma once

#include "ui/userdialogs.h"

// The program's dialogs: QMessageBox, QInputDialog and QFileDialog.
class QtUserDialogs : public UserDialogs
{
public:
    Answer message(QWidget *parent, const QString &title, const QString &text, Buttons buttons,
                   Icon icon, Answer defaultAnswer) override;
    std::optional<QString> input(QWidget *parent, const QString &title, const QString &prompt,
                                 const QString &defaultText) override;
    // Offers only the scalable families of allowed, only fixed-pitch ones when asked; gives
    // nothing when cancelled or when none fits.
    std::optional<QString> fontFamily(QWidget *parent, const QString &title, const QString &current,
                                      bool fixedPitchOnly, const QStringList &allowed) override;
    QString openFile(QWidget *parent, const QString &title, const QString &folder,
                     const QString &fileName, const QString &filter) override;
    // With confirmOverwrite false the dialog does not ask about an existing file.
    QString saveFile(QWidget *parent, const QString &title, const QString &folder,
                     const QString &fileName, const QString &filter, bool confirmOverwrite) override;
};

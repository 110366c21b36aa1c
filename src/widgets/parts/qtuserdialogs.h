#pragma once

#include "widgets/parts/userdialogs.h"

#include <QStringList>

// What the font chooser offers: the allowed families that are scalable (and
// fixed pitch when asked), sorted, with the one to select first. A current
// name that is not a family itself but stands for an allowed one (a font
// alias such as "Arial") is offered too, at the top, so that OK without a
// change keeps the name; otherwise the first entry is selected.
struct FontChoices
{
    QStringList families;
    int selected = 0;
};
FontChoices FontChoicesFor(const QString &current, bool fixedPitchOnly, const QStringList &allowed);

// The program's dialogs: QMessageBox, QInputDialog and QFileDialog.
class QtUserDialogs : public UserDialogs
{
public:
    Answer message(QWidget *parent, const QString &title, const QString &text, Buttons buttons,
                   Icon icon, Answer defaultAnswer) override;
    std::optional<QString> input(QWidget *parent, const QString &title, const QString &prompt,
                                 const QString &defaultText) override;
    std::optional<QString> fontFamily(QWidget *parent, const QString &title, const QString &current,
                                      bool fixedPitchOnly, const QStringList &allowed) override;
    QString openFile(QWidget *parent, const QString &title, const QString &folder,
                     const QString &fileName, const QString &filter) override;
    QString saveFile(QWidget *parent, const QString &title, const QString &folder,
                     const QString &fileName, const QString &filter, bool confirmOverwrite) override;
    QStringList openFiles(QWidget *parent, const QString &title, const QString &folder,
                          const QString &filter) override;
    std::optional<StructureChoice> standardStructure(QWidget *parent,
                                                     const StructureChoice &current) override;
    std::optional<FlumeDimensions> flumeDimensions(QWidget *parent, const FlumeChoice &current) override;
    std::optional<QString> choosePrinter(QWidget *parent, const QStringList &printers,
                                         const QString &current) override;
    std::unique_ptr<Progress> progress(QWidget *parent, const QString &title, const QString &label) override;
};

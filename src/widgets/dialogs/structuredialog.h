#pragma once

#include "widgets/parts/userdialogs.h"

#include <QDialog>

class NumericField;
class QComboBox;
class QLabel;
class QTextBrowser;

// "Standard Structure": picks a flume or weir from the catalogue (family, then
// size, and the crest length of a weir rated per length) and the units to rate
// it in, and shows its rating in those units, the valid head range, the
// discharges it proposes, the accuracy, the conditions of use and the published
// reference. A family opens on its usual size. OK hands the choice back; the
// rating equation dialog fills itself from it.
//
// Controls carry object names: FamilyList, SizeList, CrestLengthTxt,
// CrestLengthUnits, HUnitsList, QUnitsList, StructureDetails, CmdOK, CmdCancel.
class StructureDialog : public QDialog
{
    Q_OBJECT

public:
    explicit StructureDialog(QWidget *parent = nullptr);

    // Opens on this structure and these units; an empty or unknown id opens on
    // the first entry of the catalogue.
    void setChoice(const StructureChoice &choice);
    StructureChoice choice() const;

    // What the details box shows now.
    QString detailsText() const;

public slots:
    void CmdOK_Click();

private:
    void fillSizes();
    void showDetails();
    void showCrestLength();
    QString currentId() const;

    QComboBox *m_familyList = nullptr;
    QComboBox *m_sizeList = nullptr;
    NumericField *m_crestLength = nullptr;
    QLabel *m_crestLengthCaption = nullptr;
    QLabel *m_crestLengthUnits = nullptr;
    QComboBox *m_headUnitsList = nullptr;
    QComboBox *m_flowUnitsList = nullptr;
    QTextBrowser *m_details = nullptr;
    double m_crestLengthValue = 0;
    // What the field was given for m_crestLengthValue: while it shows that,
    // the length stays exactly as it is.
    QString m_crestLengthShown;
};

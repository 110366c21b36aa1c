#pragma once

// The parts of the gage window, shared by the files that build it:
// gagewindow.cpp (the window and its document life), gagewindowratingtab.cpp
// (the rating table tab), gagewindowplottab.cpp (the wall gage plot tab and its
// preview) and gagewindowprint.cpp (the printing buttons below the tabs).
// Only those files include it.

#include "widgets/gagewindow/gagewindow.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QObject>
#include <QPointer>

struct GagePrintOutcome;
#include "widgets/printing/programprinter.h"
#include <QString>

#include <array>
#include <memory>

class GagePreviewWidget;
class GageWindowHost;
class MainWindow;
class NumericField;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTimer;
class QTableView;
class QUndoStack;
class RatingEquationDialog;
class RatingTableModel;

namespace GageWindowParts {

// What a handler of the plot tab remembers before its first call.
constexpr int NoneApplied = -99;

// Lets queued paints and layout run; clicks and keys wait until the routine
// that asked has finished, so that it never runs into itself.
inline void letEventsRun()
{
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

class WaitCursor
{
public:
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};

// A push button that is never the default, named name.
QPushButton *button(const QString &caption, const char *name, QWidget *parent);
QLabel *label(const QString &caption, const char *name, QWidget *parent);

} // namespace GageWindowParts

class GageWindow::Private : public QObject
{
public:
    Private(GageWindow *window, GageWindowHost &host);

    // The window and its document life (gagewindow.cpp).
    void setupControls();
    void setupTabs();
    void layOutWindow();
    void load();
    void FillForm();
    void SSTab1_Click();
    void showTabButtons(int tab);
    void CmdClose_Click();
    MainWindow *mainWindow() const;

    GageWindow *q;
    GageWindowHost &host;
    GageDesign design;
    QTabWidget *tabs = nullptr;
    std::array<QWidget *, 2> pages{};
    QPushButton *cmdClose = nullptr;
    bool closing = false;

    // The gage's history, for undo and redo (gagewindowhistory.cpp). Every
    // change the user makes ends in recordChange, which keeps the gage as it
    // was before and after; the stack's clean state is the saved state.
    void setupHistory();
    // One undoable step from the gage as last recorded to the gage as it is
    // now, nothing when they hold the same; steps with the same merge id in a
    // row become one (typing a description).
    void recordChange(const QString &what, int mergeId = -1);
    // The gage as a step left it, keeping its file name and saved state.
    void restoreDesign(const GageDesign &kept);
    // A gage just opened (saved) or made new (unsaved) starts a new history.
    void startHistory(bool saved);
    QUndoStack *history = nullptr;
    GageDesign recorded;  // the gage as the history last saw it
    bool restoring = false;

    // A damaged file opened as it is: what it lacks, and the rows it held.
    QString damageNote;
    RatingTable damagedRows;

    // The rating table tab: the grid, and a table computed or loaded
    // (gagewindowratingtab.cpp).
    void setupRatingTab();
    void FillRatingGrid();
    void placeGrid();
    void sizeGridColumns();
    void copyRatingRows();
    void ComputeRatingButton_Click();
    void offerStructureDescription(GageDesign &gage, const QString &structureName);
    void keepLeastSize();
    void equationDialogHidden(RatingEquationDialog *dialog);
    void LoadTextFileButton_Click();
    bool eventFilter(QObject *watched, QEvent *event) override;

    QTableView *grid = nullptr;
    RatingTableModel *gridModel = nullptr;
    QPointer<RatingEquationDialog> equationDialog;

    // The wall gage plot tab: the design controls and the preview
    // (gagewindowplottab.cpp).
    void setupPlotTab();
    // Why a redraw of the preview did not happen.
    struct Redraw
    {
        enum class Outcome { Done, Failed, TooLong } outcome = Outcome::Done;
        QString message;
    };
    Redraw RefreshPreview();
    Redraw DrawGagePreview(float slope);
    // Tells the user why a redraw failed; nothing when it did not.
    void reportRedraw(const Redraw &redraw);
    // A redraw asked for by a control of the plot tab.
    void refreshAndReport();
    void TickIntervalList_Click(int index);
    void selectSlopeOption(int index);
    void SlopeOption_Click(int index);
    void GageZTxt_Commit();
    void LabelSizeTxt_Commit();
    void LblSizeSpin(bool up);
    void DecimalsTxt_Commit();
    void DecSpin(bool up);
    void FirstLabelSpin(bool up);
    void CmdRoundLabels_Click();
    // The machine-readable choice (gagewindowmarkers.cpp).
    QWidget *setupMarkersOption(QWidget *page);
    void MachineReadable_Click(bool on);
    void showMachineReadable();
    void showReadability();
    void showPreviewNotice(const QString &notice);

    void showDescriptionFit();
    void showFirstLabel();

    QLabel *descriptionLabel = nullptr;
    QLabel *descriptionFitLabel = nullptr;  // how much of the description prints
    QWidget *previewArea = nullptr;         // the room the picture may take
    QWidget *zoomBar = nullptr;             // the picture's zoom buttons
    QLabel *previewSummary = nullptr;       // the printed gage's length and pages
    QLabel *firstLabelNumber = nullptr;
    QLabel *ratingSourceLabel = nullptr;  // what the rating rows come from
    void showRatingSource();
    QLineEdit *descriptionText = nullptr;
    QLabel *noDataLabel = nullptr;
    QLabel *readabilityLabel = nullptr;
    QPushButton *cmdRoundLabels = nullptr;
    QCheckBox *machineReadableCheck = nullptr;
    GagePreviewWidget *picture = nullptr;
    std::array<QRadioButton *, 2> slopeOptions{};
    NumericField *gageZTxt = nullptr;
    QComboBox *tickIntervalList = nullptr;
    QLabel *firstLabeledLbl = nullptr;
    QWidget *firstLabelSpin = nullptr;
    NumericField *labelSizeTxt = nullptr;
    NumericField *decimalsTxt = nullptr;
    int tickIntervalIndex = 0;
    bool previewCurrent = false;
    // What each handler of the plot tab applied last.
    int tickIntervalApplied = GageWindowParts::NoneApplied;
    int slopeApplied = GageWindowParts::NoneApplied;
    int decimalsApplied = GageWindowParts::NoneApplied;
    bool labelSizeSeen = false;
    float labelSizeApplied = 0;

    // The buttons below the tabs: printing, its setup and calibration
    // (gagewindowprint.cpp).
    void setupButtons();
    void CmdPrintSetup_Click();
    void CmdCalibrateScreen_Click();
    void CmdPrint_Click();
    void printGage();
    void printOnePiece();
    void reportPrintOutcome(const GagePrintOutcome &outcome, bool cancelled);
    void printReport();
    void CmdPrintToDisk_Click();
    void CmdExportTable_Click();
    bool OpenReportFile(QString &path, bool &append);
    void enablePrintButtons();
    ProgramPrinter &printer();
    QString gageFolder() const;

    QPushButton *cmdPrintSetup = nullptr;
    QPushButton *cmdCalibratePrinter = nullptr;
    QPushButton *cmdCalibrateScreen = nullptr;
    QPushButton *cmdPrintToDisk = nullptr;
    QPushButton *cmdExportTable = nullptr;
    QPushButton *cmdPrint = nullptr;
    ProgramPrinter *printerOverride = nullptr;
    std::unique_ptr<ProgramPrinter> ownPrinter;
};

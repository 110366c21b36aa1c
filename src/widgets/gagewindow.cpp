#include "widgets/gagewindow.h"

#include "core/appsettings.h"
#include "core/gagfile.h"
#include "core/numberformat.h"
#include "core/paths.h"
#include "core/ratingcomputation.h"
#include "core/ratingimport.h"
#include "core/ratingreport.h"
#include "core/structures.h"
#include "core/units.h"
#include "render/printedgage.h"
#include "render/reportprinter.h"
#include "widgets/calibration/paperchoice.h"
#include "widgets/calibration/printercalibration.h"
#include "widgets/calibration/printersetup.h"
#include "widgets/calibration/screencalibration.h"
#include "widgets/errorreport.h"
#include "widgets/formscaling.h"
#include "widgets/gagepreviewwidget.h"
#include "widgets/gagewindowhost.h"
#include "widgets/mainwindow.h"
#include "widgets/numericfield.h"
#include "widgets/overwriteform.h"
#include "widgets/qprintertarget.h"
#include "widgets/ratingequationdialog.h"
#include "widgets/ratingtablemodel.h"
#include "widgets/resampleoffer.h"
#include "widgets/userdialogs.h"

#include <QAction>
#include <QButtonGroup>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPageLayout>
#include <QPointer>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>

#include <algorithm>
#include <array>
#include <cmath>
#include <exception>
#include <limits>
#include <memory>

namespace {

// The window was laid out in twips for a 9600 x 7200 twip screen.
constexpr double DesignScreenWidth = 9600;
constexpr double DesignScreenHeight = 7200;
constexpr double DesignWidth = 9492;
constexpr double DesignHeight = 6500;
constexpr double TabsDesignWidth = 9132;
constexpr double TabsDesignHeight = 5412;
constexpr double PageDesignWidth = 8952;
constexpr double GridDesignWidth = 4575;
constexpr double GridTop = 60;
constexpr double GridMargin = 120;  // the grid leaves this much of the page's height free

// The label intervals behind the entries of the tick interval list.
constexpr std::array<qint16, 5> TickIntervalValues{1, 2, 4, 5, 10};

// What a handler of the plot tab remembers before its first call.
constexpr int NoneApplied = -99;

const QString NoPrinterMessage = QStringLiteral(
    "Rheomark is unable to produce wall gage previews.  Please verify that you have installed "
    "at least one Windows printer driver.");

// A printed gage page gives up this much of the printable width (millimetres).
constexpr double PageWidthReserve = 11;

// The steps of the label-size spin arrows.
constexpr float LabelSizeStep = 0.05f;

// Lets queued paints and layout run; clicks and keys wait until the routine
// that asked has finished, so that it never runs into itself.
void letEventsRun()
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

QPushButton *button(const QString &caption, const char *name, QWidget *parent)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    return b;
}

QLabel *label(const QString &caption, const char *name, QWidget *parent)
{
    auto *l = new QLabel(caption, parent);
    l->setObjectName(QLatin1String(name));
    return l;
}

// A spin button without a text box: an up arrow above a down arrow, named
// name + "Up" and name + "Down" inside a container called name.
struct SpinButton
{
    QWidget *box = nullptr;
    QToolButton *up = nullptr;
    QToolButton *down = nullptr;
};

SpinButton spinButton(const char *name, const QRect &rect, QWidget *parent)
{
    SpinButton spin;
    spin.box = new QWidget(parent);
    spin.box->setObjectName(QLatin1String(name));
    spin.box->setGeometry(rect);
    const int half = rect.height() / 2;
    const auto arrow = [&](Qt::ArrowType type, const char *suffix, int top, int height) {
        auto *b = new QToolButton(spin.box);
        b->setObjectName(QLatin1String(name) + QLatin1String(suffix));
        b->setArrowType(type);
        b->setAutoRepeat(true);
        b->setFocusPolicy(Qt::NoFocus);
        b->setGeometry(0, top, rect.width(), height);
        return b;
    };
    spin.up = arrow(Qt::UpArrow, "Up", 0, half);
    spin.down = arrow(Qt::DownArrow, "Down", half, rect.height() - half);
    return spin;
}

} // namespace

class GageWindow::Private : public QObject
{
public:
    Private(GageWindow *window, GageWindowHost &host);

    void setupControls();
    void load();

    void FillForm();
    void FillRatingGrid();
    void placeGrid();
    void sizeGridColumns();
    void SSTab1_Click();
    void showTabButtons(int tab);
    void copyRatingRows();

    // Why a redraw of the preview did not happen.
    struct Redraw
    {
        enum class Outcome { Done, NoPrinter, Failed } outcome = Outcome::Done;
        QString message;
    };
    Redraw RefreshPreview();
    Redraw DrawGagePreview(float slope);
    // Tells the user why a redraw failed; nothing when it did not.
    void reportRedraw(const Redraw &redraw);
    // A redraw asked for by a control of the plot tab.
    void refreshAndReport();

    // The plot tab's design handlers.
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
    void showReadability();
    void CmdPrintSetup_Click();
    void CmdCalibrateScreen_Click();
    void CmdPrint_Click();
    void printGage();
    void printReport();
    void CmdPrintToDisk_Click();
    bool OpenReportFile(QString &path, bool &append);
    void enablePrintButtons();

    QPrinter &printer();
    MainWindow *mainWindow() const { return dynamic_cast<MainWindow *>(&host); }

    void ComputeRatingButton_Click();
    void equationDialogHidden(RatingEquationDialog *dialog);
    void LoadTextFileButton_Click();
    void CmdClose_Click();

    bool eventFilter(QObject *watched, QEvent *event) override;

    GageWindow *q;
    GageWindowHost &host;
    GageDesign design;

    QTabWidget *tabs = nullptr;
    std::array<QWidget *, 2> pages{};
    QTableView *grid = nullptr;
    RatingTableModel *gridModel = nullptr;
    QLabel *descriptionLabel = nullptr;
    QLineEdit *descriptionText = nullptr;
    QLabel *noDataLabel = nullptr;
    QLabel *readabilityLabel = nullptr;
    QPushButton *cmdRoundLabels = nullptr;
    GagePreviewWidget *picture = nullptr;
    std::array<QRadioButton *, 2> slopeOptions{};
    NumericField *gageZTxt = nullptr;
    QComboBox *tickIntervalList = nullptr;
    QLabel *firstLabeledLbl = nullptr;
    QWidget *firstLabelSpin = nullptr;
    NumericField *labelSizeTxt = nullptr;
    NumericField *decimalsTxt = nullptr;
    QPushButton *cmdPrintSetup = nullptr;
    QPushButton *cmdCalibratePrinter = nullptr;
    QPushButton *cmdCalibrateScreen = nullptr;
    QPushButton *cmdPrintToDisk = nullptr;
    QPushButton *cmdPrint = nullptr;
    QPushButton *cmdClose = nullptr;
    QPointer<RatingEquationDialog> equationDialog;
    QPrinter *printerOverride = nullptr;
    std::unique_ptr<QPrinter> ownPrinter;

    int tickIntervalIndex = 0;
    bool previewCurrent = false;
    bool closing = false;

    // What each handler of the plot tab applied last.
    int tickIntervalApplied = NoneApplied;
    int slopeApplied = NoneApplied;
    int decimalsApplied = NoneApplied;
    bool labelSizeSeen = false;
    float labelSizeApplied = 0;
};

GageWindow::Private::Private(GageWindow *window, GageWindowHost &host)
    : q(window)
    , host(host)
{
}

void GageWindow::Private::setupControls()
{
    tabs = new QTabWidget(q);
    tabs->setObjectName(QStringLiteral("SSTab1"));
    tabs->setGeometry(TwipsToRect(120, 180, TabsDesignWidth, TabsDesignHeight, q));

    for (int i = 0; i < 2; ++i) {
        pages[i] = new QWidget;
        pages[i]->setObjectName(QStringLiteral("Picture1_%1").arg(i));
    }
    tabs->addTab(pages[0], QStringLiteral("&Rating Table"));
    tabs->addTab(pages[1], QStringLiteral("Wall &Gage Plot"));

    // Rating table tab: the grid on the left, the two ways to a table on the right.
    grid = new QTableView(pages[0]);
    grid->setObjectName(QStringLiteral("QGageGrid"));
    gridModel = new RatingTableModel(grid);
    grid->setModel(gridModel);
    grid->setGeometry(TwipsToRect(180, GridTop, GridDesignWidth, 4695, q));
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Rows can be chosen for the clipboard; Copy takes them, or every row
    // when none is chosen, as text for a spreadsheet.
    grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    auto *copyRows = new QAction(QStringLiteral("&Copy"), grid);
    copyRows->setObjectName(QStringLiteral("CopyRatingRows"));
    copyRows->setShortcut(QKeySequence::Copy);
    copyRows->setShortcutContext(Qt::WidgetShortcut);
    grid->addAction(copyRows);
    grid->setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(copyRows, &QAction::triggered, this, [this] { copyRatingRows(); });
    grid->verticalHeader()->hide();
    // Rows of one height, set once: measuring 32,000 rows would cost more
    // than the rest of opening the gage.
    grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid->setWordWrap(false);
    // A narrow face, so that the three-line headings fit their columns.
    QFont gridFont(QStringLiteral("Arial"));
    gridFont.setPointSizeF(8.25);
    grid->setFont(gridFont);
    grid->hide();

    auto *compute = button(QStringLiteral("&Compute rating table from &equation..."),
                           "ComputeRatingButton", pages[0]);
    compute->setGeometry(TwipsToRect(5100, 1500, 3600, 500, q));
    auto *load = button(QStringLiteral("&Load rating table from text file..."),
                        "LoadTextFileButton", pages[0]);
    load->setGeometry(TwipsToRect(5100, 2400, 3600, 500, q));
    connect(compute, &QPushButton::clicked, this, [this] { ComputeRatingButton_Click(); });
    connect(load, &QPushButton::clicked, this, [this] { LoadTextFileButton_Click(); });

    // Gage plot tab.
    descriptionLabel = new QLabel(QStringLiteral("G&age Description"), pages[1]);
    descriptionLabel->setObjectName(QStringLiteral("Label6"));
    descriptionLabel->setGeometry(TwipsToRect(180, 120, 2400, 255, q));
    descriptionText = new QLineEdit(pages[1]);
    descriptionText->setObjectName(QStringLiteral("GageDescriptionText"));
    descriptionText->setGeometry(TwipsToRect(180, 390, 8580, 315, q));
    descriptionLabel->setBuddy(descriptionText);
    // Only the user's editing changes the gage; FillForm showing it does not.
    connect(descriptionText, &QLineEdit::textEdited, this, [this](const QString &text) {
        design.Description = text;
        design.UnSavedGage = true;
    });

    // The picture of the gage on the left; the notice stands in its place when
    // there is nothing to draw.
    picture = new GagePreviewWidget(pages[1]);
    picture->setObjectName(QStringLiteral("QGagePic"));
    picture->setGeometry(TwipsToRect(180, 840, 4860, 4020, q));
    picture->hide();

    noDataLabel = new QLabel(QStringLiteral("No head-discharge data provided"), pages[1]);
    noDataLabel->setObjectName(QStringLiteral("Label_NoData"));
    noDataLabel->setAlignment(Qt::AlignCenter);
    noDataLabel->setWordWrap(true);
    QFont noDataFont(QStringLiteral("Arial"));
    noDataFont.setPointSizeF(14.25);
    noDataLabel->setFont(noDataFont);
    noDataLabel->setGeometry(TwipsToRect(180, 2460, 4860, 780, q));

    // Under the picture, what would make the printed gage hard to read.
    readabilityLabel = new QLabel(pages[1]);
    readabilityLabel->setObjectName(QStringLiteral("ReadabilityNotice"));
    readabilityLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    readabilityLabel->setGeometry(TwipsToRect(180, 4868, 4860, 255, q));
    readabilityLabel->hide();

    // The design controls on the right.
    constexpr double column = 5340;
    auto *slopeGroup = new QButtonGroup(q);
    slopeOptions[0] = new QRadioButton(QStringLiteral("&Vertical Gage"), pages[1]);
    slopeOptions[1] = new QRadioButton(QStringLiteral("Gage o&n Slope"), pages[1]);
    for (int i = 0; i < 2; ++i) {
        slopeOptions[i]->setObjectName(QStringLiteral("SlopeOption%1").arg(i));
        slopeOptions[i]->setGeometry(TwipsToRect(column, 870 + 330 * i, 3000, 300, q));
        slopeGroup->addButton(slopeOptions[i], i);
        // Runs whenever the choice changes, by a click or by the program.
        connect(slopeOptions[i], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on) {
                SlopeOption_Click(i);
            }
        });
    }
    slopeOptions[0]->setChecked(true);

    auto *zLabel = label(QStringLiteral("&Z ="), "Label_Z", pages[1]);
    zLabel->setGeometry(TwipsToRect(column + 300, 1560, 420, 300, q));
    zLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    gageZTxt = new NumericField(pages[1]);
    gageZTxt->setObjectName(QStringLiteral("GageZTxt"));
    gageZTxt->setGeometry(TwipsToRect(column + 780, 1545, 780, 315, q));
    zLabel->setBuddy(gageZTxt);
    auto *zHint = label(QStringLiteral("(Z horizontal : 1 vertical)"), "Label_ZHint", pages[1]);
    // Below the field: beside it the words would not fit the page's width.
    zHint->setGeometry(TwipsToRect(column + 780, 1890, 2700, 270, q));
    connect(gageZTxt, &NumericField::committed, this, [this] { GageZTxt_Commit(); });

    auto *intervalLabel = label(QStringLiteral("Lab&eled Tick Interval"), "Label_Interval", pages[1]);
    intervalLabel->setGeometry(TwipsToRect(column, 2250, 3420, 255, q));
    tickIntervalList = new QComboBox(pages[1]);
    tickIntervalList->setObjectName(QStringLiteral("TickIntervalList"));
    tickIntervalList->setGeometry(TwipsToRect(column, 2520, 3420, 315, q));
    tickIntervalList->addItems({QStringLiteral("Label every tick mark"),
                                QStringLiteral("Label every other tick"),
                                QStringLiteral("Label every 4th tick"),
                                QStringLiteral("Label every 5th tick"),
                                QStringLiteral("Label every 10th tick")});
    intervalLabel->setBuddy(tickIntervalList);
    // A choice by the user, even of the entry already shown.
    connect(tickIntervalList, &QComboBox::activated, this,
            [this](int index) { TickIntervalList_Click(index); });

    firstLabeledLbl = label(QStringLiteral("First Labeled Tick Position  "), "FirstLabeledLbl", pages[1]);
    firstLabeledLbl->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    firstLabeledLbl->setGeometry(TwipsToRect(column, 2970, 2940, 420, q));
    const SpinButton first = spinButton("FirstLabelSpin", TwipsToRect(column + 3000, 2970, 255, 420, q),
                                        pages[1]);
    firstLabelSpin = first.box;
    connect(first.up, &QToolButton::clicked, this, [this] { FirstLabelSpin(true); });
    connect(first.down, &QToolButton::clicked, this, [this] { FirstLabelSpin(false); });

    const auto numberRow = [&](const QString &caption, const char *labelName, const char *fieldName,
                               const char *spinName, double top) {
        // The caption gets the room of the widest ("Decimal Precision for
        // Labels") in the usual interface fonts; the field holds a few digits.
        auto *l = label(caption, labelName, pages[1]);
        l->setGeometry(TwipsToRect(column, top + 30, 2700, 255, q));
        auto *field = new NumericField(pages[1]);
        field->setObjectName(QLatin1String(fieldName));
        field->setGeometry(TwipsToRect(column + 2760, top, 600, 315, q));
        l->setBuddy(field);
        const SpinButton spin = spinButton(spinName, TwipsToRect(column + 3375, top - 45, 255, 405, q),
                                           pages[1]);
        return std::make_pair(field, spin);
    };
    const auto [sizeField, sizeSpin] = numberRow(QStringLiteral("&Label Text-Size Factor"),
                                                 "Label_TextSize", "LabelSizeTxt", "LblSizeSpin", 3570);
    labelSizeTxt = sizeField;
    labelSizeTxt->setMinusAllowed(false);
    labelSizeTxt->setOnFocus(NumericField::OnFocus::CommitThenSelectAll);
    connect(labelSizeTxt, &NumericField::committed, this, [this] { LabelSizeTxt_Commit(); });
    connect(sizeSpin.up, &QToolButton::clicked, this, [this] { LblSizeSpin(true); });
    connect(sizeSpin.down, &QToolButton::clicked, this, [this] { LblSizeSpin(false); });

    const auto [decimalsField, decimalsSpin] = numberRow(QStringLiteral("Deci&mal Precision for Labels"),
                                                         "Label_Decimals", "DecimalsTxt", "DecSpin", 4080);
    decimalsTxt = decimalsField;
    decimalsTxt->setMinusAllowed(false);
    decimalsTxt->setOnFocus(NumericField::OnFocus::SelectAllThenCommit);
    connect(decimalsTxt, &NumericField::committed, this, [this] { DecimalsTxt_Commit(); });
    connect(decimalsSpin.up, &QToolButton::clicked, this, [this] { DecSpin(true); });
    connect(decimalsSpin.down, &QToolButton::clicked, this, [this] { DecSpin(false); });

    cmdRoundLabels = button(QStringLiteral("R&ound Labels"), "CmdRoundLabels", pages[1]);
    cmdRoundLabels->setGeometry(TwipsToRect(column, 4590, 1800, 360, q));
    cmdRoundLabels->setToolTip(QStringLiteral("Put the labels on whole multiples of the labeled step"));
    connect(cmdRoundLabels, &QPushButton::clicked, this, [this] { CmdRoundLabels_Click(); });

    // The buttons below the tabs: each tab shows its own set, the first one
    // from the start. "Print to Disk" shows only where the calibration buttons
    // do not, so it shares their room.
    const auto place = [&](QPushButton *b, double left, double width) {
        b->setGeometry(TwipsToRect(left, 5760, width, 420, q));
    };
    cmdPrintSetup = button(QStringLiteral("Prin&ter Setup"), "CmdPrintSetup", q);
    place(cmdPrintSetup, 120, 1500);
    cmdCalibratePrinter = button(QStringLiteral("Cal&ibrate Printer"), "CmdCalibratePrinter", q);
    place(cmdCalibratePrinter, 1686, 1800);
    cmdCalibrateScreen =
        button(QStringLiteral("Calibrate On-&Screen Text Size"), "CmdCalibrateScreen", q);
    place(cmdCalibrateScreen, 3552, 3000);
    cmdPrintToDisk = button(QStringLiteral("Print to &Disk"), "CmdPrintToDisk", q);
    place(cmdPrintToDisk, 5634, 1440);
    cmdPrint = button(QStringLiteral("&Print"), "CmdPrint", q);
    place(cmdPrint, 7140, 960);
    cmdClose = button(QStringLiteral("&Close"), "CmdClose", q);
    place(cmdClose, 8166, 960);
    for (QPushButton *b : {cmdPrintSetup, cmdCalibratePrinter, cmdCalibrateScreen, cmdPrintToDisk,
                           cmdPrint}) {
        b->setEnabled(false);
        b->hide();
    }
    connect(cmdClose, &QPushButton::clicked, this, [this] { CmdClose_Click(); });
    connect(cmdPrintSetup, &QPushButton::clicked, this, [this] { CmdPrintSetup_Click(); });
    connect(cmdCalibrateScreen, &QPushButton::clicked, this, [this] { CmdCalibrateScreen_Click(); });
    connect(cmdCalibratePrinter, &QPushButton::clicked, this, [this] {
        // The preview does not depend on the printer's scale: no redraw.
        if (MainWindow *main = mainWindow()) {
            PrnCalForm form(MainWindowPrinterHooks(*main), q);
            form.exec();
        }
    });
    connect(cmdPrint, &QPushButton::clicked, this, [this] { CmdPrint_Click(); });
    connect(cmdPrintToDisk, &QPushButton::clicked, this, [this] { CmdPrintToDisk_Click(); });
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), q);
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, this, [this] { CmdClose_Click(); });

    pages[0]->installEventFilter(this);
}

// What the window does once, when it is created.
void GageWindow::Private::load()
{
    tabs->setCurrentIndex(0);
    connect(tabs, &QTabWidget::currentChanged, this, [this](int) { SSTab1_Click(); });

    ScaleFormToScreen(q, DesignScreenWidth, DesignScreenHeight, DesignWidth, DesignHeight, true);
    CenterForm(q);
    // A fixed border: the window keeps the size its load gave it.
    q->setFixedSize(q->size());
    // The tab pages follow the tab control by themselves; the grid follows its
    // page (placeGrid) whenever the page changes size.

    tickIntervalIndex = 0;
    tickIntervalList->setCurrentIndex(tickIntervalIndex);
    TickIntervalList_Click(tickIntervalIndex);
    // A fresh window's slope field holds no number yet: Z becomes 0.
    GageZTxt_Commit();
    showTabButtons(0);
}

void GageWindow::Private::FillForm()
{
    q->setWindowTitle(GageName(design.Filename));
    descriptionText->setText(design.Description);
    gageZTxt->setText(FormatTrim(design.Z, u"###0.###"));
    labelSizeTxt->setText(FormatTrim(design.TextSize, u"##0.000"));
    decimalsTxt->setText(QString::number(design.Decimals));

    // A layout file may hold any number here; all but 1 stand for a vertical gage.
    const int slope = design.SlopeChoice == 1 ? 1 : 0;
    if (design.SlopeChoice != slope)
        slopeApplied = NoneApplied;
    {
        const QSignalBlocker quiet0(slopeOptions[0]);
        const QSignalBlocker quiet1(slopeOptions[1]);
        slopeOptions[slope]->setChecked(true);
    }
    SlopeOption_Click(slope);

    int index = 0;
    for (int i = 0; i < int(TickIntervalValues.size()); ++i) {
        if (TickIntervalValues[i] == design.LabeledTickInterval) {
            index = i;
            break;
        }
    }
    // An interval that the list does not offer takes the value of the entry
    // shown, even when that entry was the one chosen last.
    if (TickIntervalValues[index] != design.LabeledTickInterval)
        tickIntervalApplied = NoneApplied;
    tickIntervalList->setCurrentIndex(index);
    TickIntervalList_Click(index);

    letEventsRun();
    FillRatingGrid();
}

void GageWindow::Private::FillRatingGrid()
{
    grid->hide();
    if (design.rating.size() < 2)
        return;

    // Fixed-pitch digits, so that the blanks after each number line up the
    // decimal separators of a column.
    QFont cellFont = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    if (grid->font().pointSizeF() > 0)
        cellFont.setPointSizeF(grid->font().pointSizeF());
    gridModel->setCellFont(cellFont);
    gridModel->setGage(design);
    grid->verticalHeader()->setDefaultSectionSize(QFontMetrics(cellFont).height() + 6);
    QHeaderView *header = grid->horizontalHeader();
    const int headingHeight = qRound(2.4 * descriptionLabel->height());
    header->setFixedHeight(qMax(headingHeight, header->sizeHint().height()));

    placeGrid();
    letEventsRun();
    // The current cell without a selection: Copy then takes the whole table.
    grid->selectionModel()->setCurrentIndex(grid->model()->index(0, 1), QItemSelectionModel::NoUpdate);
    grid->scrollToTop();
    grid->show();
}

// The grid keeps its design width in proportion to the page, stands 60 twips
// below the page's top and leaves 120 twips of its height free.
void GageWindow::Private::placeGrid()
{
    const QRect page = pages[0]->rect();
    const double pageWidthTwips = PixelsToTwipsX(page.width(), q);
    const int width = TwipsToPixelsX(GridDesignWidth * pageWidthTwips / PageDesignWidth, q);
    const int top = TwipsToPixelsY(GridTop, q);
    const int height = page.height() - TwipsToPixelsY(GridMargin, q);
    grid->setGeometry(grid->x(), top, qMax(width, 1), qMax(height, 1));
    sizeGridColumns();
}

void GageWindow::Private::sizeGridColumns()
{
    const double w = 0.98 * grid->width();
    if (gridModel->columnCount() == 2) {
        grid->setColumnWidth(0, qRound(0.42 * w));
        grid->setColumnWidth(1, qRound(0.53 * w));
    } else if (gridModel->columnCount() == 3) {
        grid->setColumnWidth(0, qRound(0.25 * w));
        grid->setColumnWidth(1, qRound(0.30 * w));
        grid->setColumnWidth(2, qRound(0.40 * w));
    }
}

bool GageWindow::Private::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == pages[0] && event->type() == QEvent::Resize)
        placeGrid();
    return QObject::eventFilter(watched, event);
}

void GageWindow::Private::copyRatingRows()
{
    QList<qsizetype> rows;
    for (const QModelIndex &index : grid->selectionModel()->selectedRows())
        rows.append(index.row() + 1);
    std::sort(rows.begin(), rows.end());
    // The table as the grid shows it.
    QGuiApplication::clipboard()->setText(RatingTableClipboardText(gridModel->gage(), rows));
}

void GageWindow::Private::SSTab1_Click()
{
    const int tab = tabs->currentIndex();
    // Every error of a tab change is caught here: a preview the printer cannot
    // give, a rating table that cannot be drawn, anything unforeseen.
    try {
        pages[tab]->setEnabled(true);
        pages[1 - tab]->setEnabled(false);
        letEventsRun();

        showTabButtons(tab);
        if (tab == 0) {
            WaitCursor wait;
            FillRatingGrid();
        } else {
            if (design.Z == 0)
                selectSlopeOption(0);
            Redraw redraw;
            {
                WaitCursor wait;
                redraw = RefreshPreview();
            }
            reportRedraw(redraw);
        }
    } catch (const std::exception &e) {
        if (auto *shutdown = dynamic_cast<ShutdownHost *>(&host)) {
            ReportTrappedError(q, *shutdown, QStringLiteral("GageTabsErrorTrap"), 0,
                               QString::fromLocal8Bit(e.what()));
        } else {
            Dialogs().message(q, AppTitle,
                              TrappedErrorMessage(QStringLiteral("GageTabsErrorTrap"), 0,
                                                  QString::fromLocal8Bit(e.what())));
        }
    }
}

void GageWindow::Private::showTabButtons(int tab)
{
    cmdPrint->show();
    cmdPrintSetup->show();
    cmdPrintToDisk->setVisible(tab == 0);
    cmdCalibratePrinter->setVisible(tab == 1);
    cmdCalibrateScreen->setVisible(tab == 1);
    enablePrintButtons();
}

// Redraws the picture when it is out of date; the notice and the picture show
// whether there is enough of a rating table to draw.
GageWindow::Private::Redraw GageWindow::Private::RefreshPreview()
{
    const qsizetype n = qMax<qsizetype>(design.rating.size() - 1, 0);
    noDataLabel->setVisible(n < 2);
    picture->setVisible(n > 1);
    readabilityLabel->setVisible(n > 1 && !readabilityLabel->text().isEmpty());
    if (previewCurrent)
        return {};

    // Drawing the picture changes nothing of the gage.
    Redraw redraw;
    {
        WaitCursor wait;
        const float slope = design.SlopeChoice == 1 ? design.Z : 0.0f;
        if (n > 1)
            redraw = DrawGagePreview(slope);
    }
    if (redraw.outcome == Redraw::Outcome::Done)
        previewCurrent = true;
    return redraw;
}

GageWindow::Private::Redraw GageWindow::Private::DrawGagePreview(float slope)
{
    QPrinter &device = printer();
    // The preview is drawn for the printer's page; a printer that has gone
    // away has no page to give.
    if (!device.isValid()) {
        picture->clear();
        return {Redraw::Outcome::NoPrinter, NoPrinterMessage};
    }
    const QRectF printable = device.pageLayout().paintRect(QPageLayout::Millimeter);

    GagePreviewWidget::Settings settings;
    settings.pageWidth = printable.width() - PageWidthReserve;
    settings.labelsFont = AppSettings.GageLabelsFont;
    settings.textSizeFactor = AppSettings.TextSizeFactor;
    settings.printableHeight = printable.height();
    settings.notesFont = AppSettings.GageNotesFont;
    const Status drawn = picture->drawGage(design, slope, settings);
    showReadability();
    if (!drawn)
        return {Redraw::Outcome::Failed, drawn.message};
    return {};
}

void GageWindow::Private::reportRedraw(const Redraw &redraw)
{
    switch (redraw.outcome) {
    case Redraw::Outcome::Done:
        break;
    case Redraw::Outcome::NoPrinter:
        Dialogs().message(q, AppTitle, redraw.message);
        break;
    case Redraw::Outcome::Failed:
        Dialogs().message(q, AppTitle, redraw.message, UserDialogs::Buttons::Ok,
                          UserDialogs::Icon::Warning);
        break;
    }
}

void GageWindow::Private::refreshAndReport()
{
    reportRedraw(RefreshPreview());
}

void GageWindow::Private::TickIntervalList_Click(int index)
{
    if (index < 0 || index >= int(TickIntervalValues.size()) || index == tickIntervalApplied)
        return;
    tickIntervalIndex = index;
    if (design.LabeledTickInterval != TickIntervalValues[index])
        design.UnSavedGage = true;
    design.LabeledTickInterval = TickIntervalValues[index];
    if (design.FirstLabelOffset >= design.LabeledTickInterval) {
        design.FirstLabelOffset = 0;
        design.UnSavedGage = true;
    }
    firstLabeledLbl->setEnabled(index != 0);
    firstLabelSpin->setEnabled(index != 0);
    cmdRoundLabels->setEnabled(index != 0);
    previewCurrent = false;
    refreshAndReport();
    tickIntervalApplied = index;
}

// Selects a mounting option as the program does: its handler runs only when
// the choice changes.
void GageWindow::Private::selectSlopeOption(int index)
{
    slopeOptions[index]->setChecked(true);
}

void GageWindow::Private::SlopeOption_Click(int index)
{
    if (index == slopeApplied)
        return;
    if (design.SlopeChoice != index)
        design.UnSavedGage = true;
    design.SlopeChoice = qint16(index);
    previewCurrent = false;
    refreshAndReport();
    slopeApplied = index;
}

void GageWindow::Private::GageZTxt_Commit()
{
    const float v = ParseNumber(gageZTxt->text());
    if (!gageZTxt->holdsNumber() || v < 0) {
        gageZTxt->refuse(QStringLiteral("The slope Z must be a number of 0 or more: 0 for a vertical "
                                        "gage, or Z horizontal to 1 vertical for a gage on a slope."),
                         FormatTrim(design.Z, u"###0.###"));
        return;
    }
    if (design.Z != v)
        design.UnSavedGage = true;
    previewCurrent = false;
    design.Z = v;
    gageZTxt->setText(FormatTrim(design.Z, u"###0.###"));
    if (design.Z != 0)
        selectSlopeOption(1);
    refreshAndReport();
}

void GageWindow::Private::LabelSizeTxt_Commit()
{
    float v = ParseNumber(labelSizeTxt->text());
    if (!labelSizeSeen) {
        labelSizeSeen = true;
        labelSizeApplied = v;
        return;
    }
    // Outside 0.25 to 4 the last valid factor comes back.
    if (!labelSizeTxt->holdsNumber() || !(v >= 0.25f && v <= 4)) {
        if (v != labelSizeApplied || !labelSizeTxt->holdsNumber()) {
            labelSizeTxt->refuse(QStringLiteral("The label text-size factor must be a number from 0.25 to 4."),
                                 FormatTrim(labelSizeApplied, u"##0.000"));
            return;
        }
        v = labelSizeApplied;
    }
    labelSizeTxt->setText(FormatTrim(v, u"##0.000"));
    if (v == labelSizeApplied)
        return;
    if (design.TextSize != v)
        design.UnSavedGage = true;
    design.TextSize = v;
    previewCurrent = false;
    refreshAndReport();
    labelSizeApplied = v;
}

void GageWindow::Private::LblSizeSpin(bool up)
{
    const float v = ParseNumber(labelSizeTxt->text());
    const float next = up ? v + LabelSizeStep : v - LabelSizeStep;
    // The arrows stop at the ends of the range rather than be refused there.
    if (labelSizeTxt->holdsNumber() && !(next >= 0.25f && next <= 4))
        return;
    labelSizeTxt->setText(GeneralText(next));
    labelSizeTxt->commit();
}

void GageWindow::Private::DecimalsTxt_Commit()
{
    const double whole = std::floor(double(ParseNumber(decimalsTxt->text())));
    // A negative count, or one beyond what a label could ever show, brings
    // back the last one applied.
    const bool usable = decimalsTxt->holdsNumber() && whole >= 0 && whole <= std::numeric_limits<qint16>::max();
    if (!usable && decimalsApplied != NoneApplied) {
        decimalsTxt->refuse(QStringLiteral("The decimal precision for labels must be a whole number "
                                           "of 0 or more."),
                            QString::number(decimalsApplied));
        return;
    }
    const int d = usable ? int(whole) : decimalsApplied;
    if (d == decimalsApplied) {
        if (d != NoneApplied)
            decimalsTxt->setText(QString::number(d));
        return;
    }
    if (design.Decimals != d)
        design.UnSavedGage = true;
    design.Decimals = qint16(d);
    decimalsTxt->setText(QString::number(d));
    previewCurrent = false;
    refreshAndReport();
    decimalsApplied = d;
}

void GageWindow::Private::DecSpin(bool up)
{
    const double v = ParseNumber(decimalsTxt->text());
    if (up) {
        decimalsTxt->setText(QString::number(std::floor(v + 1), 'f', 0));
    } else {
        // Below none there is nothing to take away.
        if (!(v > 0))
            return;
        decimalsTxt->setText(QString::number(std::floor(v - 1), 'f', 0));
    }
    decimalsTxt->commit();
}

void GageWindow::Private::FirstLabelSpin(bool up)
{
    const int interval = design.LabeledTickInterval;
    int offset = design.FirstLabelOffset;
    if (up) {
        ++offset;
        if (offset >= interval)
            offset = 0;
    } else {
        --offset;
        if (offset < 0)
            offset = interval - 1;
    }
    if (design.FirstLabelOffset != qMax(offset, 0))
        design.UnSavedGage = true;
    design.FirstLabelOffset = qint16(qMax(offset, 0));
    previewCurrent = false;
    refreshAndReport();
}

// Labels on round discharges: 1, 2, 3 rather than 0.2, 1.2, 2.2.
void GageWindow::Private::CmdRoundLabels_Click()
{
    const std::optional<qint16> round = RoundLabelOffset(design);
    if (!round) {
        Dialogs().message(q, AppTitle,
                          QStringLiteral("The discharges of this rating table do not fall on whole "
                                         "multiples of the labeled step, so the labels stay where they are."));
        return;
    }
    if (*round == design.FirstLabelOffset)
        return;
    design.FirstLabelOffset = *round;
    design.UnSavedGage = true;
    previewCurrent = false;
    refreshAndReport();
}

// The first of the readability warnings on one line under the picture, all
// of them whole in its tooltip.
void GageWindow::Private::showReadability()
{
    const QStringList &warnings = picture->readabilityWarnings();
    const QString first = warnings.isEmpty() ? QString() : warnings.first();
    readabilityLabel->setText(
        readabilityLabel->fontMetrics().elidedText(first, Qt::ElideRight, readabilityLabel->width()));
    readabilityLabel->setToolTip(warnings.join(QLatin1Char('\n')));
    readabilityLabel->setVisible(!warnings.isEmpty() && !picture->isHidden());
}

void GageWindow::Private::CmdPrintSetup_Click()
{
    if (MainWindow *main = mainWindow()) {
        PrnSetupForm form(MainWindowPrinterSetupHooks(*main), main->settingsStore(), q);
        form.exec();
    }
    previewCurrent = false;
    refreshAndReport();
}

// The preview sizes its labels by the screen factor: redraw only when the
// calibration changed it.
void GageWindow::Private::CmdCalibrateScreen_Click()
{
    MainWindow *main = mainWindow();
    if (!main)
        return;
    const qint16 before = AppSettings.TextSizeFactor;
    {
        CalibrateForm form(main->settingsStore(), q);
        form.exec();
    }
    if (AppSettings.TextSizeFactor == before)
        return;
    QCoreApplication::processEvents();
    previewCurrent = false;
    refreshAndReport();
}

// The plot tab prints the wall gage, the rating table tab the report.
void GageWindow::Private::CmdPrint_Click()
{
    if (tabs->currentIndex() == 0)
        printReport();
    else
        printGage();
}

// Prints the wall gage at true scale on the program's printer.
void GageWindow::Private::printGage()
{
    letEventsRun();

    QPrinterTarget target(printer(), q);
    QString folder = FolderOfPath(design.Filename);
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = host.lastDirectory();
    target.setSuggestedPath(QDir(folder).filePath(GageName(design.Filename) + QStringLiteral(".pdf")));

    GagePrintOutcome outcome;
    if (target.printsToFile()) {
        // The file dialog comes first; no wait cursor over it.
        outcome = PrintGage(target, design, GageSlope(design), GagePrintSettingsFromApp());
    } else {
        WaitCursor wait;
        outcome = PrintGage(target, design, GageSlope(design), GagePrintSettingsFromApp());
    }

    if (!outcome.status) {
        if (target.cancelled())
            return;
        const bool tooFewRows = outcome.status.message == CannotPrintGageText();
        Dialogs().message(q, AppTitle, outcome.status.message, UserDialogs::Buttons::Ok,
                          tooFewRows ? UserDialogs::Icon::None : UserDialogs::Icon::Warning);
        return;
    }
    if (outcome.misleadingLabels) {
        Dialogs().message(q, AppTitle, RoundingWarningText(), UserDialogs::Buttons::Ok,
                          UserDialogs::Icon::Warning);
    }
    if (!outcome.readabilityWarnings.isEmpty()) {
        Dialogs().message(q, AppTitle,
                          QStringLiteral("The wall gage was printed, but it may be hard to read:\n\n")
                              + outcome.readabilityWarnings.join(QStringLiteral("\n\n")),
                          UserDialogs::Buttons::Ok, UserDialogs::Icon::Warning);
    }
}

// The rating table report on the program's printer, in the reports font.
void GageWindow::Private::printReport()
{
    letEventsRun();
    if (const Status available = ReportAvailable(design); !available) {
        Dialogs().message(q, AppTitle, available.message);
        return;
    }
    if (design.rating.size() > LongReportRows) {
        const UserDialogs::Answer answer =
            Dialogs().message(q, AppTitle, LongReportQuestion(), UserDialogs::Buttons::YesNo,
                              UserDialogs::Icon::Question, UserDialogs::Answer::No);
        if (answer != UserDialogs::Answer::Yes)
            return;
    }

    QPrinter &device = printer();
    QPrinterTarget target(device, q);
    QString folder = FolderOfPath(design.Filename);
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = host.lastDirectory();
    target.setSuggestedPath(QDir(folder).filePath(GageName(design.Filename) + QStringLiteral(".pdf")));

    ReportPrintOptions options;
    options.fontFamily = AppSettings.ReportsFont;
    options.landscape = device.pageLayout().orientation() == QPageLayout::Landscape;
    options.setLandscape = [&device](bool landscape) {
        device.setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    };
    options.askLandscape = [this] {
        return Dialogs().message(q, AppTitle, LandscapeQuestion(), UserDialogs::Buttons::YesNo,
                                 UserDialogs::Icon::Question)
               == UserDialogs::Answer::Yes;
    };

    ReportPrintOutcome outcome;
    if (target.printsToFile()) {
        outcome = PrintRatingReport(target, design, QDateTime::currentDateTime(), options);
    } else {
        WaitCursor wait;
        outcome = PrintRatingReport(target, design, QDateTime::currentDateTime(), options);
    }
    // The orientation may have changed: the preview follows the printer's page.
    previewCurrent = false;
    if (!outcome.status && !target.cancelled())
        Dialogs().message(q, AppTitle, outcome.status.message, UserDialogs::Buttons::Ok,
                          UserDialogs::Icon::Warning);
}

// Writes the report into a text file of the user's choice.
void GageWindow::Private::CmdPrintToDisk_Click()
{
    if (tabs->currentIndex() != 0)
        return;
    // Without a table no file is chosen, created or emptied.
    if (const Status available = ReportAvailable(design); !available) {
        Dialogs().message(q, AppTitle, available.message);
        return;
    }
    QString path;
    bool append = false;
    if (!OpenReportFile(path, append))
        return;
    const Status written = WriteRatingReport(design, path, append, QDateTime::currentDateTime());
    if (!written)
        Dialogs().message(q, AppTitle,
                          QStringLiteral("The report cannot be written to ") + path
                              + QStringLiteral(" due to the following error:\n\n") + written.message,
                          UserDialogs::Buttons::Ok, UserDialogs::Icon::Warning);
}

// Asks for the report file; false when nothing is to be written. The file
// itself is written afterwards, whole, so that a failure leaves it as it was.
bool GageWindow::Private::OpenReportFile(QString &path, bool &append)
{
    // The gage's name up to its first full stop, even one in a folder name.
    const QString filename = design.Filename;
    const qsizetype stop = filename.indexOf(QLatin1Char('.'));
    const QString suggested = (stop < 0 ? filename : filename.left(stop)) + QStringLiteral(".Txt");
    const QString chosen = AskSaveFileName(q, QStringLiteral("Save Rating Table"), host.lastDirectory(),
                                           suggested,
                                           QStringLiteral("Text Files (*.Txt *.Prn *.Dat);;All Files (*)"),
                                           false);
    if (chosen.isEmpty())
        return false;
    host.setLastDirectory(FolderOfPath(chosen));

    const OverwriteChoice choice = FileExists(chosen) ? AskFileExists(q, chosen) : OverwriteChoice::Overwrite;
    if (choice == OverwriteChoice::Cancel)
        return false;
    path = chosen;
    append = choice == OverwriteChoice::Append;
    return true;
}

// Printing is there on both tabs and Print to Disk on the rating table tab.
// The setup and calibration dialogs work on the main window's printer and
// settings store, so a window without one leaves their buttons disabled.
void GageWindow::Private::enablePrintButtons()
{
    cmdPrint->setEnabled(true);
    cmdPrintToDisk->setEnabled(tabs->currentIndex() == 0);
    cmdPrintSetup->setEnabled(mainWindow() != nullptr);
    cmdCalibrateScreen->setEnabled(mainWindow() != nullptr);
    cmdCalibratePrinter->setEnabled(mainWindow() != nullptr);
}

QPrinter &GageWindow::Private::printer()
{
    if (printerOverride)
        return *printerOverride;
    if (MainWindow *main = mainWindow())
        return main->printer();
    if (!ownPrinter) {
        ownPrinter = std::make_unique<QPrinter>(QPrinter::HighResolution);
        ApplyPaperSettings(*ownPrinter);
    }
    return *ownPrinter;
}

void GageWindow::Private::ComputeRatingButton_Click()
{
    if (equationDialog) {
        equationDialog->raise();
        equationDialog->activateWindow();
        return;
    }
    auto *dialog = new RatingEquationDialog(q);
    dialog->setEquation(EquationOf(design));
    // A refused equation or range keeps the dialog open on what was typed;
    // the gage changes only when a table comes of it.
    dialog->setCheck([this, dialog](const RatingEquation &equation) {
        GageDesign trial = design;
        const qint16 headUnit = CurrentHeadUnit;
        const qint16 flowUnit = CurrentFlowUnit;
        const Status status = ApplyEquationOrStructure(trial, equation, dialog->structureRating());
        CurrentHeadUnit = headUnit;
        CurrentFlowUnit = flowUnit;
        return status;
    });
    equationDialog = dialog;
    // Modal for the whole program; the rest of the handler runs when the dialog
    // has hidden itself.
    dialog->setWindowModality(Qt::ApplicationModal);
    connect(dialog, &QDialog::finished, this, [this, dialog] { equationDialogHidden(dialog); });
    dialog->show();
}

void GageWindow::Private::equationDialogHidden(RatingEquationDialog *dialog)
{
    equationDialog = nullptr;
    const bool cancelled = dialog->Cancelled();
    const RatingEquation equation = dialog->equation();
    const std::optional<StructureRating> structure = dialog->structureRating();
    dialog->deleteLater();
    if (cancelled)
        return;

    const Status computed = ApplyEquationOrStructure(design, equation, structure);
    if (!computed) {
        Dialogs().message(q, AppTitle, computed.message, UserDialogs::Buttons::Ok,
                          UserDialogs::Icon::Warning);
        return;
    }
    descriptionText->setText(design.Description);
    decimalsTxt->setText(QString::number(design.Decimals));
    grid->hide();
    previewCurrent = false;
    letEventsRun();
    FillRatingGrid();
    design.UnSavedGage = true;
}

void GageWindow::Private::LoadTextFileButton_Click()
{
    QString folder = FolderOfPath(design.Filename);
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = host.lastDirectory();
    const QString chosen = Dialogs().openFile(q, QStringLiteral("Load Rating Table"), folder,
                                              design.hQDataFile,
                                              QStringLiteral("Text Files (*.txt);;All Files (*)"));
    // A cancelled dialog leaves the gage with the file it named before.
    if (chosen.isEmpty())
        return;

    // The table is read into a copy: a file that is refused leaves the gage,
    // its units and the file it names as they were.
    GageDesign loaded = design;
    loaded.hQDataFile = chosen;
    const Status status = LoadRatingTextFile(loaded);
    if (!status) {
        Dialogs().message(q, AppTitle,
                          QStringLiteral("The rating table cannot be loaded from %1:\n\n%2")
                              .arg(QDir::toNativeSeparators(chosen), status.message),
                          UserDialogs::Buttons::Ok, UserDialogs::Icon::Warning);
        return;
    }
    design = std::move(loaded);
    if (OfferResample(q, design))
        decimalsTxt->setText(QString::number(design.Decimals));
    previewCurrent = false;
    letEventsRun();
    FillRatingGrid();
}

// The window goes through its close request, which may refuse. When the close
// goes through and this was the last gage window, the close request itself has
// put the main window in its no-document state.
void GageWindow::Private::CmdClose_Click()
{
    if (auto *sub = qobject_cast<QMdiSubWindow *>(q->parentWidget()))
        sub->close();
    else
        q->close();
}

GageWindow::GageWindow(GageWindowHost &host, QWidget *parent)
    : QWidget(parent)
    , d(new Private(this, host))
{
    setObjectName(QStringLiteral("DaduDizoForm"));
    setWindowTitle(QStringLiteral("Dadu Dizo Design"));
    d->setupControls();
    d->load();
}

GageWindow::~GageWindow()
{
    delete d;
}

GageDesign &GageWindow::design()
{
    return d->design;
}

const GageDesign &GageWindow::design() const
{
    return d->design;
}

void GageWindow::startNewGage(int n)
{
    setWindowTitle(QStringLiteral("Gage%1").arg(n));
    const RatingTable rows = d->design.rating;
    const float lf = d->design.LF;
    d->design = NewGageDesign(n);
    // New sets the gage's own fields; the table and LF stay as the load left them.
    d->design.rating = rows;
    d->design.LF = lf;
    FillForm();
    d->design.UnSavedGage = true;
}

Status GageWindow::OpenGAGFile(const QString &filespec)
{
    const Status read = ::OpenGAGFile(d->design, filespec);
    if (!read) {
        Dialogs().message(this, AppTitle, OpenFailureMessage(filespec, read.message),
                          UserDialogs::Buttons::Ok, UserDialogs::Icon::Warning);
        return read;
    }
    // Just read, the gage is what its file holds.
    d->design.UnSavedGage = false;
    setWindowTitle(filespec);
    return read;
}

QString OpenFailureMessage(const QString &filespec, const QString &reason)
{
    return QStringLiteral("%1 cannot be opened.\n\n%2").arg(QDir::toNativeSeparators(filespec), reason);
}

Status GageWindow::SaveGAGFile()
{
    return ::SaveGAGFile(d->design);
}

void GageWindow::FillForm()
{
    d->FillForm();
}

void GageWindow::SSTab1_Click(int previousTab)
{
    Q_UNUSED(previousTab);
    d->SSTab1_Click();
}

int GageWindow::currentTab() const
{
    return d->tabs->currentIndex();
}

void GageWindow::activated()
{
    d->host.gageWindowActivated(this);
    d->LabelSizeTxt_Commit();
    d->previewCurrent = false;
}

QString GageWindow::caption() const
{
    return windowTitle();
}

void GageWindow::setPrinter(QPrinter *printer)
{
    d->printerOverride = printer;
    d->previewCurrent = false;
}

QPrinter &GageWindow::printer()
{
    return d->printer();
}

void GageWindow::closeEvent(QCloseEvent *event)
{
    // A window whose close already went through is not asked again.
    if (d->closing) {
        event->accept();
        return;
    }
    if (d->design.UnSavedGage) {
        const UserDialogs::Answer answer = Dialogs().message(
            this, AppTitle, QStringLiteral("Save ") + d->design.Filename + QLatin1Char('?'),
            UserDialogs::Buttons::YesNoCancel, UserDialogs::Icon::Question,
            UserDialogs::Answer::Yes);
        if (answer == UserDialogs::Answer::Cancel) {
            event->ignore();
            return;
        }
        // Whatever became of the save, the close goes on.
        if (answer == UserDialogs::Answer::Yes)
            d->host.saveGageWindow(this);
    }
    d->closing = true;
    if (d->host.gageWindowCount() == 1)
        d->host.lastGageWindowClosing();
    event->accept();
}

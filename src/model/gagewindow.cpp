#include "model/gagewindow.h"

#include "layoutfile/gagfile.h"
#include "model/ratingcomputation.h"
#include "model/ratingequationdialog.h"
#include "model/ratingimport.h"
#include "model/units.h"
#include "reports/ratingreport.h"
#include "shell/gagewindowhost.h"
#include "ui/formscaling.h"
#include "ui/numberformat.h"
#include "ui/paths.h"
#include "ui/userdialogs.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QTabWidget>
#include <QTableWidget>

#include <array>
#include <cmath>

namespace {

const QString AppTitle = QStringLiteral("Rheomark");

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
    void RefreshPreview();

    // The plot tab's design handlers. Its controls arrive with the preview; until
    // then the handlers keep the design and the texts those controls show.
    void TickIntervalList_Click(int index);
    void selectSlopeOption(int index);
    void SlopeOption_Click(int index);
    void GageZTxt_Commit();
    void LabelSizeTxt_Commit();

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
    QTableWidget *grid = nullptr;
    QLabel *descriptionLabel = nullptr;
    QLineEdit *descriptionText = nullptr;
    QLabel *noDataLabel = nullptr;
    QPushButton *cmdPrintSetup = nullptr;
    QPushButton *cmdCalibratePrinter = nullptr;
    QPushButton *cmdCalibrateScreen = nullptr;
    QPushButton *cmdPrintToDisk = nullptr;
    QPushButton *cmdPrint = nullptr;
    QPushButton *cmdClose = nullptr;
    QPointer<RatingEquationDialog> equationDialog;

    int tickIntervalIndex = 0;
    bool previewCurrent = false;
    bool closing = false;

    // The plot tab's fields and choices as they stand, and what each handler
    // applied last.
    QString zText;
    QString labelSizeText;
    QString decimalsText;
    int slopeOptionSelected = 0;
    int tickIntervalApplied = NoneApplied;
    int slopeApplied = NoneApplied;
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
    grid = new QTableWidget(pages[0]);
    grid->setObjectName(QStringLiteral("QGageGrid"));
    grid->setGeometry(TwipsToRect(180, GridTop, GridDesignWidth, 4695, q));
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionMode(QAbstractItemView::NoSelection);
    grid->verticalHeader()->hide();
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
    connect(descriptionText, &QLineEdit::textChanged, this, [this](const QString &text) {
        design.Description = text;
        design.UnSavedGage = true;
    });

    noDataLabel = new QLabel(QStringLiteral("No head-discharge data provided"), pages[1]);
    noDataLabel->setObjectName(QStringLiteral("Label_NoData"));
    noDataLabel->setAlignment(Qt::AlignCenter);
    QFont noDataFont(QStringLiteral("Arial"));
    noDataFont.setPointSizeF(14.25);
    noDataLabel->setFont(noDataFont);
    noDataLabel->setGeometry(TwipsToRect(180, 2100, 8580, 480, q));

    // The buttons below the tabs. Each tab shows its own set once it has been
    // chosen; printing, the report and the calibrations are not available yet,
    // so their buttons stay disabled. "Print to Disk" shows only where the
    // calibration buttons do not, so it shares their room.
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
    TickIntervalList_Click(tickIntervalIndex);
    // A fresh window's slope field holds no number yet: Z becomes 0.
    GageZTxt_Commit();
}

void GageWindow::Private::FillForm()
{
    q->setWindowTitle(GageName(design.Filename));
    descriptionText->setText(design.Description);
    zText = FormatTrim(design.Z, u"###0.###");
    labelSizeText = FormatTrim(design.TextSize, u"##0.000");
    decimalsText = QString::number(design.Decimals);

    // A layout file may hold any number here; all but 1 stand for a vertical gage.
    const int slope = design.SlopeChoice == 1 ? 1 : 0;
    if (design.SlopeChoice != slope)
        slopeApplied = NoneApplied;
    slopeOptionSelected = slope;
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
    TickIntervalList_Click(index);

    letEventsRun();
    FillRatingGrid();
}

void GageWindow::Private::FillRatingGrid()
{
    grid->hide();
    if (design.rating.size() < 2)
        return;

    const int columns = design.Z == 0 ? 2 : 3;
    grid->clear();
    grid->setRowCount(0);
    grid->setColumnCount(columns);

    QStringList heading = RatingGridHeading(design).split(QLatin1Char('\t'));
    for (QString &cell : heading)
        cell.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    grid->setHorizontalHeaderLabels(heading);
    QHeaderView *header = grid->horizontalHeader();
    const int headingHeight = qRound(2.4 * descriptionLabel->height());
    header->setFixedHeight(qMax(headingHeight, header->sizeHint().height()));

    // Fixed-pitch digits, so that the blanks after each number line up the
    // decimal separators of a column.
    QFont cellFont = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    if (grid->font().pointSizeF() > 0)
        cellFont.setPointSizeF(grid->font().pointSizeF());
    const qsizetype rows = design.rating.size();
    grid->setRowCount(int(rows));
    for (qsizetype row = 1; row <= rows; ++row) {
        const QStringList cells = RatingTableRow(design, 0, row).split(QLatin1Char('\t'));
        for (int column = 0; column < columns && column < cells.size(); ++column) {
            auto *item = new QTableWidgetItem(cells.at(column));
            item->setTextAlignment(Qt::AlignCenter);
            item->setFont(cellFont);
            grid->setItem(int(row - 1), column, item);
        }
    }
    grid->resizeRowsToContents();

    placeGrid();
    letEventsRun();
    grid->setCurrentCell(0, 1);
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
    if (grid->columnCount() == 2) {
        grid->setColumnWidth(0, qRound(0.42 * w));
        grid->setColumnWidth(1, qRound(0.53 * w));
    } else if (grid->columnCount() == 3) {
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

void GageWindow::Private::SSTab1_Click()
{
    const int tab = tabs->currentIndex();
    pages[tab]->setEnabled(true);
    pages[1 - tab]->setEnabled(false);
    letEventsRun();

    if (tab == 0) {
        cmdPrint->show();
        cmdPrintToDisk->show();
        cmdPrintSetup->show();
        cmdCalibratePrinter->hide();
        cmdCalibrateScreen->hide();
        WaitCursor wait;
        FillRatingGrid();
    } else {
        cmdPrint->show();
        cmdPrintSetup->show();
        cmdCalibratePrinter->show();
        cmdCalibrateScreen->show();
        cmdPrintToDisk->hide();
        if (design.Z == 0)
            selectSlopeOption(0);
        WaitCursor wait;
        RefreshPreview();
    }
}

// The drawing of the gage comes with the preview; until then the tab shows
// whether there is anything to draw.
void GageWindow::Private::RefreshPreview()
{
    const qsizetype n = qMax<qsizetype>(design.rating.size() - 1, 0);
    noDataLabel->setVisible(n < 2);
}

void GageWindow::Private::TickIntervalList_Click(int index)
{
    if (index < 0 || index >= int(TickIntervalValues.size()) || index == tickIntervalApplied)
        return;
    design.UnSavedGage = true;
    tickIntervalIndex = index;
    design.LabeledTickInterval = TickIntervalValues[index];
    if (design.FirstLabelOffset >= design.LabeledTickInterval)
        design.FirstLabelOffset = 0;
    previewCurrent = false;
    RefreshPreview();
    tickIntervalApplied = index;
}

void GageWindow::Private::selectSlopeOption(int index)
{
    if (slopeOptionSelected == index)
        return;
    slopeOptionSelected = index;
    SlopeOption_Click(index);
}

void GageWindow::Private::SlopeOption_Click(int index)
{
    if (index == slopeApplied)
        return;
    design.UnSavedGage = true;
    design.SlopeChoice = qint16(index);
    previewCurrent = false;
    RefreshPreview();
    slopeApplied = index;
}

void GageWindow::Private::GageZTxt_Commit()
{
    const float v = ParseNumber(zText);
    if (v < 0)
        return;
    design.UnSavedGage = true;
    previewCurrent = false;
    design.Z = v;
    zText = FormatTrim(design.Z, u"###0.###");
    if (design.Z != 0)
        selectSlopeOption(1);
    RefreshPreview();
}

void GageWindow::Private::LabelSizeTxt_Commit()
{
    float v = ParseNumber(labelSizeText);
    if (!labelSizeSeen) {
        labelSizeSeen = true;
        labelSizeApplied = v;
        return;
    }
    if (v < 0.25f || v > 4)
        v = labelSizeApplied;
    labelSizeText = FormatTrim(v, u"##0.000");
    if (v == labelSizeApplied)
        return;
    design.UnSavedGage = true;
    design.TextSize = v;
    previewCurrent = false;
    RefreshPreview();
    labelSizeApplied = v;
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
    dialog->deleteLater();
    if (cancelled)
        return;

    const Status computed = ApplyRatingEquation(design, equation);
    decimalsText = QString::number(design.Decimals);
    grid->hide();
    previewCurrent = false;
    if (!computed)
        Dialogs().message(q, AppTitle, computed.message, UserDialogs::Buttons::Ok,
                          UserDialogs::Icon::Warning);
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
    design.hQDataFile = chosen;
    if (!FileExists(design.hQDataFile))
        return;

    const Status loaded = LoadRatingTextFile(design);
    if (!loaded)
        Dialogs().message(q, AppTitle, loaded.message, UserDialogs::Buttons::Ok,
                          UserDialogs::Icon::Warning);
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
        Dialogs().message(this, AppTitle, read.message, UserDialogs::Buttons::Ok,
                          UserDialogs::Icon::Warning);
        return read;
    }
    setWindowTitle(filespec);
    return read;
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

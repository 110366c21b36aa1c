#include "widgets/gagewindow/gagewindow.h"

#include "core/appsettings.h"
#include "core/gagfile.h"
#include "core/layoutdamage.h"
#include "core/numberformat.h"
#include "core/paths.h"
#include "widgets/gagewindow/damagedfile.h"
#include "widgets/gagewindow/gagewindow_p.h"
#include "widgets/gagewindow/gagewindowhost.h"
#include "widgets/parts/formscaling.h"
#include "widgets/parts/numericfield.h"
#include "widgets/parts/userdialogs.h"
#include "widgets/shell/errorreport.h"
#include "widgets/shell/mainwindow.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QBoxLayout>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QUndoStack>

#include <exception>

// The window and its document life: its controls and load, the form filled
// from the gage, the tab changes, open, save and close. Each tab and the
// printing buttons have a file of their own (see gagewindow_p.h).

using namespace GageWindowParts;

namespace {

// The size the window opens at, in twips, on the screen it was laid out for.
constexpr double DesignScreenWidth = 9600;
constexpr double DesignScreenHeight = 7200;
constexpr double DesignWidth = 9492;
constexpr double DesignHeight = 6500;

} // namespace

QPushButton *GageWindowParts::button(const QString &caption, const char *name, QWidget *parent)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    return b;
}

QLabel *GageWindowParts::label(const QString &caption, const char *name, QWidget *parent)
{
    auto *l = new QLabel(caption, parent);
    l->setObjectName(QLatin1String(name));
    return l;
}

GageWindow::Private::Private(GageWindow *window, GageWindowHost &host)
    : q(window)
    , host(host)
{
}

MainWindow *GageWindow::Private::mainWindow() const
{
    return dynamic_cast<MainWindow *>(&host);
}

// The tabs, then each tab's controls and the buttons below them, in the order
// the keyboard visits them.
void GageWindow::Private::setupControls()
{
    setupHistory();
    setupTabs();
    setupRatingTab();
    setupPlotTab();
    setupButtons();
    layOutWindow();
    // The grid's columns follow its width whenever it changes size.
    grid->installEventFilter(this);
}

void GageWindow::Private::setupTabs()
{
    tabs = new QTabWidget(q);
    tabs->setObjectName(QStringLiteral("SSTab1"));

    for (int i = 0; i < 2; ++i) {
        pages[i] = new QWidget;
        pages[i]->setObjectName(QStringLiteral("Picture1_%1").arg(i));
    }
    tabs->addTab(pages[0], QStringLiteral("&Rating Table"));
    tabs->addTab(pages[1], QStringLiteral("Wall &Gage Plot"));
}

// The tabs take whatever room the window has; the buttons stay in one row
// below them, printing on the left, Print and Close on the right.
void GageWindow::Private::layOutWindow()
{
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {cmdPrintSetup, cmdCalibratePrinter, cmdCalibrateScreen, cmdPrintToDisk, cmdExportTable})
        buttons->addWidget(b);
    // No button is narrowed past its caption.
    for (QPushButton *b : {cmdPrintSetup, cmdCalibratePrinter, cmdCalibrateScreen, cmdPrintToDisk, cmdExportTable,
                           cmdPrint, cmdClose})
        b->setMinimumWidth(b->sizeHint().width());
    buttons->addStretch(1);
    buttons->addWidget(cmdPrint);
    buttons->addWidget(cmdClose);

    auto *layout = new QVBoxLayout(q);
    layout->addWidget(tabs, 1);
    layout->addLayout(buttons);
}

// Resizing and tiling stop where the controls would run over each other: the
// frame of a window in the work area takes the least size the layout needs
// now (a top-level window has it from its layout).
void GageWindow::Private::keepLeastSize()
{
    auto *frame = qobject_cast<QMdiSubWindow *>(q->parentWidget());
    if (!frame)
        return;
    const QMargins margins = frame->contentsMargins();
    const QSize least = q->minimumSizeHint().grownBy(margins);
    if (frame->minimumSize() != least)
        frame->setMinimumSize(least);
}

// What the window does once, when it is created.
void GageWindow::Private::load()
{
    tabs->setCurrentIndex(0);
    connect(tabs, &QTabWidget::currentChanged, this, [this](int) { SSTab1_Click(); });

    // The window opens at its design size, enlarged by half the extra on a
    // larger screen, and never smaller than its controls need; the user may
    // then resize or maximise it.
    const ScreenMetrics screen = ScreenMetricsFor(q);
    const double larger = qMin(screen.width / DesignScreenWidth, screen.height / DesignScreenHeight);
    const double scale = larger > 1 ? 1 + (larger - 1) / 2 : 1;
    q->resize(TwipsToRect(0, 0, DesignWidth * scale, DesignHeight * scale, q).size().expandedTo(q->minimumSizeHint()));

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
    showDescriptionFit();
    gageZTxt->setText(FieldText(design.Z));
    labelSizeTxt->setText(FieldText(design.TextSize));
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
    showMachineReadable();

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
    cmdExportTable->setVisible(tab == 0);
    cmdCalibratePrinter->setVisible(tab == 1);
    cmdCalibrateScreen->setVisible(tab == 1);
    enablePrintButtons();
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
    setWindowTitle(QStringLiteral("Gage Design"));
    d->setupControls();
    d->load();
}

GageWindow::~GageWindow()
{
    // The history goes with the window: whoever follows its changes (the
    // main window's status line) hears nothing of it being taken apart.
    disconnect(d->history, &QUndoStack::indexChanged, nullptr, nullptr);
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
    d->startHistory(false);
}

Status GageWindow::OpenGAGFile(const QString &filespec, bool quiet)
{
    LayoutDamage damage;
    const Status read = ::OpenGAGFile(d->design, filespec, &damage);
    if (!read && quiet)
        return read;
    if (!read) {
        Dialogs().message(this, AppTitle, OpenFailureMessage(filespec, read.message),
                          UserDialogs::Buttons::Ok, UserDialogs::Icon::Warning);
        return read;
    }
    bool rebuilt = false;
    if (damage) {
        // A question, not a refusal: it is asked however quietly the caller opens.
        switch (AskAboutDamagedFile(this, filespec, damage)) {
        case DamagedFileChoice::Cancel:
            return Status::failure(QString());
        case DamagedFileChoice::Rebuild:
            rebuilt = rebuildDamagedTable(filespec);
            break;
        case DamagedFileChoice::OpenAsItIs:
            break;
        }
        if (!rebuilt) {
            d->damageNote = LayoutDamageNote(damage);
            d->damagedRows = d->design.rating;
        }
    }
    // Just read, the gage is what its file holds; rebuilt, it is a change
    // the user has not saved yet.
    d->startHistory(!rebuilt);
    setWindowTitle(filespec);
    return read;
}

bool GageWindow::rebuildDamagedTable(const QString &filespec)
{
    const Status status = RebuildRatingTable(d->design);
    if (!status) {
        Dialogs().message(this, AppTitle,
                          QStringLiteral("The rating table of %1 cannot be made again.\n\n%2\n\nIt opens as it is.")
                              .arg(QFileInfo(filespec).fileName(), status.message),
                          UserDialogs::Buttons::Ok, UserDialogs::Icon::Warning);
    }
    return status.ok;
}

QString GageWindow::damageNote() const
{
    // The note goes once the cut table has been replaced, and comes back
    // with an undo to it.
    if (d->damageNote.isEmpty() || !SameRatingTable(d->design.rating, d->damagedRows))
        return QString();
    return d->damageNote;
}

QString OpenFailureMessage(const QString &filespec, const QString &reason)
{
    return QStringLiteral("%1 cannot be opened.\n\n%2").arg(QDir::toNativeSeparators(filespec), reason);
}

Status GageWindow::SaveGAGFile()
{
    const Status saved = ::SaveGAGFile(d->design);
    if (saved)
        d->history->setClean();
    return saved;
}

void GageWindow::FillForm()
{
    // Showing the gage is no change of the user's: whatever the controls
    // settle (an interval the list does not offer) is where the history starts.
    d->restoring = true;
    d->FillForm();
    d->restoring = false;
    d->recorded = d->design;
}

QUndoStack *GageWindow::undoStack() const
{
    return d->history;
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
    return QString(windowTitle()).remove(QLatin1String("[*]"));
}

void GageWindow::changeEvent(QEvent *event)
{
    // Every title keeps the place where an unsaved gage shows its mark.
    if (event->type() == QEvent::WindowTitleChange && !windowTitle().contains(QLatin1String("[*]")))
        setWindowTitle(windowTitle() + QStringLiteral("[*]"));
    QWidget::changeEvent(event);
}

void GageWindow::print()
{
    d->CmdPrint_Click();
}

void GageWindow::printRatingTable()
{
    d->printReport();
}

void GageWindow::setPrinter(ProgramPrinter *printer)
{
    d->printerOverride = printer;
    d->previewCurrent = false;
}

ProgramPrinter &GageWindow::printer()
{
    return d->printer();
}

void GageWindow::printerChanged()
{
    d->previewCurrent = false;
    d->refreshAndReport();
}

void GageWindow::bringToFront()
{
    auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget());
    if (!sub)
        return;
    if (sub->isMinimized())
        sub->showNormal();
    if (QMdiArea *area = sub->mdiArea())
        area->setActiveSubWindow(sub);
    sub->raise();
}

bool GageWindow::event(QEvent *event)
{
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::LayoutRequest)
        d->keepLeastSize();
    return handled;
}

void GageWindow::closeEvent(QCloseEvent *event)
{
    // A window whose close already went through is not asked again.
    if (d->closing) {
        event->accept();
        return;
    }
    if (d->design.UnSavedGage) {
        // The window asked about comes to the front first, so that the user
        // sees which gage the question means.
        bringToFront();
        const UserDialogs::Answer answer = Dialogs().message(
            this, AppTitle, QStringLiteral("Save ") + d->design.Filename + QLatin1Char('?'),
            UserDialogs::Buttons::YesNoCancel, UserDialogs::Icon::Question,
            UserDialogs::Answer::Yes);
        if (answer == UserDialogs::Answer::Cancel) {
            event->ignore();
            return;
        }
        // A save that did not happen (its file dialog cancelled, or the write
        // failed and said so) keeps the window and its gage: closing now
        // would throw away the work the user just asked to keep.
        if (answer == UserDialogs::Answer::Yes && !d->host.saveGageWindow(this)) {
            event->ignore();
            return;
        }
    }
    d->closing = true;
    if (d->host.gageWindowCount() == 1)
        d->host.lastGageWindowClosing();
    event->accept();
}

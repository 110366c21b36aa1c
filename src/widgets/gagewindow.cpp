#include "widgets/gagewindow.h"

#include "core/appsettings.h"
#include "core/gagfile.h"
#include "core/numberformat.h"
#include "core/paths.h"
#include "widgets/errorreport.h"
#include "widgets/formscaling.h"
#include "widgets/gagewindow_p.h"
#include "widgets/gagewindowhost.h"
#include "widgets/mainwindow.h"
#include "widgets/numericfield.h"
#include "widgets/userdialogs.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QUndoStack>

#include <exception>

// The window and its document life: its controls and load, the form filled
// from the gage, the tab changes, open, save and close. Each tab and the
// printing buttons have a file of their own (see gagewindow_p.h).

using namespace GageWindowParts;

namespace {

// The window was laid out in twips for a 9600 x 7200 twip screen.
constexpr double DesignScreenWidth = 9600;
constexpr double DesignScreenHeight = 7200;
constexpr double DesignWidth = 9492;
constexpr double DesignHeight = 6500;
constexpr double TabsDesignWidth = 9132;
constexpr double TabsDesignHeight = 5412;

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
    // The grid follows its page whenever the page changes size.
    pages[0]->installEventFilter(this);
}

void GageWindow::Private::setupTabs()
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
    d->startHistory(false);
}

Status GageWindow::OpenGAGFile(const QString &filespec, bool quiet)
{
    const Status read = ::OpenGAGFile(d->design, filespec);
    if (!read && quiet)
        return read;
    if (!read) {
        Dialogs().message(this, AppTitle, OpenFailureMessage(filespec, read.message),
                          UserDialogs::Buttons::Ok, UserDialogs::Icon::Warning);
        return read;
    }
    // Just read, the gage is what its file holds.
    d->startHistory(true);
    setWindowTitle(filespec);
    return read;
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

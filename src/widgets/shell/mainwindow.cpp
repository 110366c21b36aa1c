/*
 * Builds the main frame: a toolbar strip of three drawn buttons, a work area of gage sub-windows,
 * a status label and the menus. Commands are sent on to the active gage window. Settings go
 * through m_store: loadSettings reads them after construction, "Save Current Settings as Defaults"
 * writes them, and closeEvent writes them before closing gage windows newest first. An
 * application-wide event filter keeps Ctrl+A for text fields and gives it to Save As elsewhere in
 * this window. Closing is refused until setStartupComplete(true) has been called.
 */
#include "widgets/shell/mainwindow.h"

#include "core/appsettings.h"
#include "core/gagfile.h"
#include "core/paths.h"
#include "widgets/calibration/paperchoice.h"
#include "widgets/calibration/printercalibration.h"
#include "widgets/calibration/printersetup.h"
#include "widgets/calibration/screencalibration.h"
#include "widgets/dialogs/aboutbox.h"
#include "widgets/dialogs/guidewindow.h"
#include "widgets/gagewindow/gagewindow.h"
#include "widgets/parts/formscaling.h"
#include "widgets/parts/tooltips.h"
#include "widgets/parts/userdialogs.h"
#include "widgets/shell/application.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QUndoGroup>
#include <QUndoStack>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Put between a message's lead sentence and the error text it reports.
const QString LineBreaks = QStringLiteral("\r\n\r\n");

// Toolbar geometry, in screen pixels and twips.
constexpr int ToolBarHeight = 28;
constexpr int ToolButtonWidth = 25;
constexpr int ToolButtonHeight = 24;
// The first button's offset is given in twips and converted to pixels per axis in createToolBar.
constexpr double FirstButtonLeftTwips = 120;
constexpr double FirstButtonTopTwips = 12;

// The order matches the buttons: index 0 New, 1 Open, 2 Save. The trailing blanks are part of each
// text.
const char *const ToolTipTexts[] = {
    "Create a new flume  ",
    "Open an existing flume  ",
    "Save the current flume  ",
};

void ShowMessage(QWidget *parent, const QString &text)
{
    Dialogs().message(parent, AppTitle, text, UserDialogs::Buttons::Ok);
}

// The tool button pictures, drawn rather than shipped: a sheet, a folder and a
// disk, 16 x 16 device-independent pixels.
QIcon ToolIcon(int kind)
{
    // The pixmap is drawn at twice the size with a device pixel ratio of 2. It stays sharp on
    // dense screens while it still measures 16 x 16.
    const qreal scale = 2;
    QPixmap pixmap(QSize(16, 16) * scale);
    pixmap.setDevicePixelRatio(scale);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(40, 40, 40), 1));
    switch (kind) {
    case 0: {  // a new sheet with a folded corner
        QPolygonF sheet{{3.5, 1.5}, {10.5, 1.5}, {13.5, 4.5}, {13.5, 14.5}, {3.5, 14.5}};
        p.setBrush(Qt::white);
        p.drawPolygon(sheet);
        p.drawPolyline(QPolygonF{{10.5, 1.5}, {10.5, 4.5}, {13.5, 4.5}});
        p.setPen(QPen(QColor(30, 90, 170), 1));
        // Three rule lines, at y 7.5, 9.5 and 11.5.
        for (double y = 7.5; y < 13; y += 2)
            p.drawLine(QPointF(5.5, y), QPointF(11.5, y));
        break;
    }
    case 1: {  // an open folder
        p.setBrush(QColor(230, 190, 80));
        p.drawPolygon(QPolygonF{{1.5, 3.5}, {6, 3.5}, {7.5, 5}, {13.5, 5}, {13.5, 13.5}, {1.5, 13.5}});
        p.setBrush(QColor(250, 215, 110));
        p.drawPolygon(QPolygonF{{1.5, 13.5}, {4, 7.5}, {15.5, 7.5}, {13.5, 13.5}});
        break;
    }
    // Kind 2, and any kind other than 0 or 1, gives the disk.
    default: {  // a disk
        p.setBrush(QColor(40, 70, 140));
        p.drawRoundedRect(QRectF(1.5, 1.5, 13, 13), 1.5, 1.5);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(4, 1.5, 8, 5));
        p.setBrush(QColor(200, 200, 200));
        p.drawRect(QRectF(4.5, 9.5, 7, 5));
        break;
    }
    }
    return QIcon(pixmap);
}

// The toolbar strip: light grey with a raised edge, holding the tool buttons.
class ToolBarPicture : public QWidget
{
public:
    explicit ToolBarPicture(QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("ToolBarPic"));
        setFixedHeight(ToolBarHeight);
        // With mouse tracking on, move events over the strip arrive without a button held.
        setMouseTracking(true);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        const QRect r = rect();
        // A vertical shade from lighter to darker grey, with a white top line and a dark bottom
        // line, makes the edge look raised.
        QLinearGradient shade(r.topLeft(), r.bottomLeft());
        shade.setColorAt(0, QColor(0xD4, 0xD4, 0xD4));
        shade.setColorAt(1, QColor(0xC0, 0xC0, 0xC0));
        p.fillRect(r, shade);
        p.setPen(Qt::white);
        p.drawLine(r.topLeft(), r.topRight());
        p.setPen(QColor(0x80, 0x80, 0x80));
        p.drawLine(r.bottomLeft(), r.bottomRight());
    }
};

// A field the user types text into, where Ctrl+A selects all.
bool IsTextField(const QWidget *widget)
{
    // The widgets that take typed text. An editable combo box counts, but a plain one does not.
    if (qobject_cast<const QLineEdit *>(widget) || qobject_cast<const QAbstractSpinBox *>(widget)
        || qobject_cast<const QTextEdit *>(widget) || qobject_cast<const QPlainTextEdit *>(widget))
        return true;
    const auto *combo = qobject_cast<const QComboBox *>(widget);
    return combo && combo->isEditable();
}

} // namespace

MainWindow::MainWindow(const QString &settingsPath, QWidget *parent)
    : QMainWindow(parent), m_store(settingsPath), m_lastDirectory(QDir::currentPath())
{
    setObjectName(QStringLiteral("MDIForm1"));
    setWindowTitle(AppTitle);

    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The toolbar must exist before createMenus and EnableDocumentCommands run, because the latter
    // hides the third button and m_tips is made here.
    createToolBar();
    layout->addWidget(m_toolBar);
    m_workArea = new QMdiArea(central);
    m_workArea->setObjectName(QStringLiteral("WorkArea"));
    m_workArea->setBackground(palette().brush(QPalette::Dark));
    layout->addWidget(m_workArea, 1);
    setCentralWidget(central);
    // The status label and Save state follow the active sub-window through subWindowActivated.
    connect(m_workArea, &QMdiArea::subWindowActivated, this, &MainWindow::subWindowActivated);

    // The status line names the active gage's file.
    m_gageFileLabel = new QLabel(this);
    m_gageFileLabel->setObjectName(QStringLiteral("GageFileLabel"));
    statusBar()->addWidget(m_gageFileLabel, 1);

    createMenus();
    // A filter on the whole application sees ShortcutOverride from every child widget. eventFilter
    // ignores widgets in other top-level windows.
    qApp->installEventFilter(this);
    // Layout files dropped anywhere on the window open as Open opens them.
    setAcceptDrops(true);

    // Until a gage opens there is nothing for Save, Save As and Close to act on.
    EnableDocumentCommands(false);
    m_tips->setArmed(true);
    startPrinterListing();
}

MainWindow::~MainWindow()
{
    // QWidget's destructor closes the gage windows, and the work area then
    // reports activations to this window, whose own part is already gone.
    disconnect(m_workArea, nullptr, this, nullptr);
}

// The object names let actions be found by name as well as through their members.
QAction *MainWindow::addCommand(QMenu *menu, const QString &name, const QString &caption)
{
    QAction *action = menu->addAction(caption);
    action->setObjectName(name);
    return action;
}

void MainWindow::createMenus()
{
    QMenu *file = menuBar()->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("mnuFile"));
    QAction *newAction = addCommand(file, QStringLiteral("mnuNew"), QStringLiteral("&New Gage"));
    newAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    connect(newAction, &QAction::triggered, this, &MainWindow::newGage);
    QAction *open = addCommand(file, QStringLiteral("mnuOpen"),
                               QStringLiteral("&Open Gage Layout…"));
    open->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    connect(open, &QAction::triggered, this, &MainWindow::openGage);
    file->addSeparator();
    m_saveAction = addCommand(file, QStringLiteral("mnuSave"), QStringLiteral("&Save Gage Layout"));
    m_saveAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    // Save and Save As call the same functions as the toolbar and the shutdown flow, so every path
    // behaves alike.
    connect(m_saveAction, &QAction::triggered, this, [this] { DoMenuSave(); });
    m_saveAsAction = addCommand(file, QStringLiteral("mnuSaveAs"), QStringLiteral("Save &As…"));
    // Ctrl+A as well, where no text field has the focus (eventFilter).
    m_saveAsAction->setShortcuts({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), QKeySequence(Qt::CTRL | Qt::Key_A)});
    connect(m_saveAsAction, &QAction::triggered, this, [this] { DoMenuSaveAs(); });
    file->addSeparator();
    // Print prints what the active gage's tab shows: the rating table report
    // or the wall gage.
    m_printAction = addCommand(file, QStringLiteral("mnuPrint"), QStringLiteral("&Print…"));
    m_printAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    connect(m_printAction, &QAction::triggered, this, [this] {
        if (m_activeGage)
            m_activeGage->print();
    });
    m_printReportAction = addCommand(file, QStringLiteral("mnuPrintReport"),
                                     QStringLiteral("Print &Rating Table…"));
    connect(m_printReportAction, &QAction::triggered, this, [this] {
        if (m_activeGage)
            m_activeGage->printRatingTable();
    });
    // The printer and font setup, from here and from the Options menu.
    const auto showPrinterSetup = [this] {
        PrnSetupForm form(MainWindowPrinterSetupHooks(*this), m_store, this);
        form.exec();
    };
    QAction *printerSetup = addCommand(file, QStringLiteral("mnuPrinterSetup"), QStringLiteral("&Printer Setup"));
    connect(printerSetup, &QAction::triggered, this, showPrinterSetup);
    m_onePieceAction = addCommand(file, QStringLiteral("mnuPrintOnePiece"),
                                  QStringLiteral("Print to One &Long Page..."));
    connect(m_onePieceAction, &QAction::triggered, this, [this] {
        if (GageWindow *gage = activeGageWindow())
            gage->printOnePiece();
    });
    file->addSeparator();
    QAction *readPhotos = addCommand(file, QStringLiteral("mnuReadPhotos"), QStringLiteral("Read &Gage Photos…"));
    connect(readPhotos, &QAction::triggered, this, &MainWindow::readGagePhotos);
    file->addSeparator();
    m_closeAction = addCommand(file, QStringLiteral("mnuClose"), QStringLiteral("&Close"));
    // The keys that close a document window on every desktop.
    m_closeAction->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_W), QKeySequence(Qt::CTRL | Qt::Key_F4)});
    connect(m_closeAction, &QAction::triggered, this, &MainWindow::closeActiveGage);
    file->addSeparator();
    // RecentFileCount fixed slots, hidden until ListRecentFiles fills them. Each carries its
    // 1-based number into openRecentFile.
    for (int i = 1; i <= RecentFileCount; ++i) {
        QAction *recent = addCommand(file, QStringLiteral("mnuRecent%1").arg(i),
                                     RecentFileCaption(i, QString()));
        recent->setVisible(false);
        connect(recent, &QAction::triggered, this, [this, i] { openRecentFile(i); });
        m_recentActions.append(recent);
    }
    // Hidden until there is at least one recent file; ListRecentFiles decides.
    m_recentSeparator = file->addSeparator();
    m_recentSeparator->setObjectName(QStringLiteral("mnuRecentSeparator"));
    m_recentSeparator->setVisible(false);
    QAction *exit = addCommand(file, QStringLiteral("mnuExit"), QStringLiteral("E&xit"));
    // Exit calls close(), so it takes the same path through closeEvent as the window's own close
    // button.
    connect(exit, &QAction::triggered, this, &QWidget::close);

    // Undo and Redo of the active gage window's changes.
    m_undoGroup = new QUndoGroup(this);
    QMenu *edit = menuBar()->addMenu(QStringLiteral("&Edit"));
    edit->setObjectName(QStringLiteral("mnuEdit"));
    QAction *undo = m_undoGroup->createUndoAction(this, QStringLiteral("&Undo"));
    undo->setObjectName(QStringLiteral("mnuUndo"));
    undo->setShortcuts(QKeySequence::Undo);
    edit->addAction(undo);
    QAction *redo = m_undoGroup->createRedoAction(this, QStringLiteral("&Redo"));
    redo->setObjectName(QStringLiteral("mnuRedo"));
    redo->setShortcuts({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    edit->addAction(redo);

    QMenu *options = menuBar()->addMenu(QStringLiteral("&Options"));
    options->setObjectName(QStringLiteral("mnuOptions"));
    QAction *printerSetup2 = addCommand(options, QStringLiteral("mnuPrinterSetup2"), QStringLiteral("Printer Setup"));
    connect(printerSetup2, &QAction::triggered, this, showPrinterSetup);
    options->addSeparator();
    QAction *calibrateScreen = addCommand(options, QStringLiteral("mnuCalibrateScreen"),
                                          QStringLiteral("Calibrate Screen for Gage &Preview…"));
    connect(calibrateScreen, &QAction::triggered, this, [this] {
        CalibrateForm form(m_store, this);
        form.exec();
    });
    QAction *calibratePrinter = addCommand(options, QStringLiteral("mnuCalibratePrinter"),
                                           QStringLiteral("Calibrate Printer for Gage &Output…"));
    connect(calibratePrinter, &QAction::triggered, this, [this] {
        PrnCalForm form(MainWindowPrinterHooks(*this), this);
        form.exec();
    });
    options->addSeparator();
    QAction *saveNow = addCommand(options, QStringLiteral("mnuSaveSettingsNow"),
                                  QStringLiteral("&Save Current Settings as Defaults"));
    connect(saveNow, &QAction::triggered, this, [this] { saveSettings(true); });
    m_saveOnExitAction = addCommand(options, QStringLiteral("mnuSaveSettingsOnExit"),
                                    QStringLiteral("Save Settings On E&xit"));
    m_saveOnExitAction->setCheckable(true);
    // The check reflects AppSettings as they stand now. loadSettings sets it again once the stored
    // settings are read.
    m_saveOnExitAction->setChecked(AppSettings.SaveSettingsOnExit);
    // The check mark is the setting; it reaches the store at the next save.
    connect(m_saveOnExitAction, &QAction::toggled, this,
            [](bool checked) { AppSettings.SaveSettingsOnExit = checked; });

    m_windowMenu = menuBar()->addMenu(QStringLiteral("&Window"));
    m_windowMenu->setObjectName(QStringLiteral("mnuWindow"));
    const QString arrangeCaptions[] = {QStringLiteral("&Cascade"), QStringLiteral("Tile &Horizontal"),
                                       QStringLiteral("Tile &Vertical"), QStringLiteral("&Arrange")};
    // Each index 0 to 3 goes to arrangeWindows in the order of the captions.
    for (int i = 0; i < 4; ++i) {
        QAction *arrange = addCommand(m_windowMenu, QStringLiteral("mnuArrange%1").arg(i), arrangeCaptions[i]);
        connect(arrange, &QAction::triggered, this, [this, i] { arrangeWindows(i); });
        m_arrangeActions.append(arrange);
    }
    // "&Cascade" carries a check mark that no command changes.
    m_arrangeActions[0]->setCheckable(true);
    m_arrangeActions[0]->setChecked(true);
    // Any toggle sets the check back. setChecked(true) on an action already checked emits no
    // toggled, so this does not loop.
    connect(m_arrangeActions[0], &QAction::toggled, m_arrangeActions[0], [action = m_arrangeActions[0]] {
        action->setChecked(true);
    });
    // The Window menu is refilled each time it opens, so its list of windows is current.
    connect(m_windowMenu, &QMenu::aboutToShow, this, &MainWindow::fillWindowMenu);

    QMenu *help = menuBar()->addMenu(QStringLiteral("&Help"));
    help->setObjectName(QStringLiteral("mnuHelp"));
    QAction *guide = addCommand(help, QStringLiteral("mnuHelpGuide"), QStringLiteral("Rheomark &Guide"));
    guide->setShortcut(QKeySequence(Qt::Key_F1));
    connect(guide, &QAction::triggered, this, &MainWindow::showGuide);
    QAction *about = addCommand(help, QStringLiteral("mnuHelpAbout"), QStringLiteral("&About Rheomark"));
    connect(about, &QAction::triggered, this, &MainWindow::aboutCommand);
}

void MainWindow::createToolBar()
{
    m_toolBar = new ToolBarPicture(this);
    const int left = TwipsToPixelsX(FirstButtonLeftTwips, this);
    const int top = TwipsToPixelsY(FirstButtonTopTwips, this);
    for (int i = 0; i < 3; ++i) {
        auto *button = new QToolButton(m_toolBar);
        button->setObjectName(QStringLiteral("SSCommand1_%1").arg(i));
        button->setIcon(ToolIcon(i));
        button->setIconSize(QSize(16, 16));
        button->setAutoRaise(false);
        button->setFocusPolicy(Qt::NoFocus);
        // The tooltip text is also kept on the button as its "tag" property.
        button->setProperty("tag", QString::fromLatin1(ToolTipTexts[i]));
        // Neighbours overlap by one pixel.
        button->setGeometry(left + i * (ToolButtonWidth - 1), top, ToolButtonWidth, ToolButtonHeight);
        connect(button, &QToolButton::clicked, this, [this, i] { toolButtonClicked(i); });
        m_toolButtons.append(button);
    }
    QStringList tags;
    for (const char *text : ToolTipTexts)
        tags.append(QString::fromLatin1(text));
    // The tags follow the same order as m_toolButtons, so each button gets its own text.
    m_tips = new ToolbarTooltips(m_toolBar, m_toolButtons, tags, this);
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    // ShortcutOverride comes before a shortcut fires. Accepting it sends the key to the widget as
    // an ordinary key press, and returning true keeps the widget's own handling from changing that
    // choice.
    if (event->type() == QEvent::ShortcutOverride) {
        // Ctrl+A selects all in a text field; elsewhere in the frame it is
        // Save As. The field is given the key here, whatever it would say
        // itself: a field that does not claim Ctrl+A (a number field drops
        // control keys) would otherwise pass it on to Save As.
        auto *key = static_cast<QKeyEvent *>(event);
        const auto *widget = qobject_cast<QWidget *>(watched);
        // Only plain Ctrl+A (no Shift or other modifier) counts, and only for a widget inside this
        // window. Ctrl+A outside a text field is left unaccepted, so the Save As shortcut fires.
        if (key->key() == Qt::Key_A && key->modifiers() == Qt::ControlModifier && widget
            && widget->window() == this) {
            if (IsTextField(widget))
                key->accept();
            return true;
        }
        // Other overrides pass untouched to the widget and the shortcut map.
        return false;
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::toolButtonClicked(int index)
{
    HideToolTip();
    // The tooltip is hidden and pending events are handled before the command runs, since it may
    // open a modal dialog.
    QCoreApplication::processEvents();
    switch (index) {
    case 0: newGage(); break;
    case 1: openGage(); break;
    // Index 2, and any other index, saves.
    default: DoMenuSave(); break;
    }
}

void MainWindow::HideToolTip()
{
    m_tips->hideToolTip();
}

void MainWindow::EnableDocumentCommands(bool enabled)
{
    m_saveAction->setEnabled(enabled);
    m_saveAsAction->setEnabled(enabled);
    m_closeAction->setEnabled(enabled);
    m_printAction->setEnabled(enabled);
    m_printReportAction->setEnabled(enabled);
    m_onePieceAction->setEnabled(enabled);
    // The Save button is hidden rather than disabled while no gage is open.
    m_toolButtons[2]->setVisible(enabled);
    // Kept in step with the actions, so other code can ask whether a document is open.
    m_anyDocumentOpen = enabled;
}

void MainWindow::loadSettings()
{
    LoadAppSettings(AppSettings, m_store);
    // The check mark is set from the settings just read. Its toggled handler writes the same value
    // back to AppSettings.
    m_saveOnExitAction->setChecked(AppSettings.SaveSettingsOnExit);
    // The printer made before the settings were read takes their paper now.
    ApplyPaperSettings(m_printer);
    ListRecentFiles();
}

void MainWindow::ListRecentFiles()
{
    const QStringList &files = AppSettings.RecentFiles;
    // value() gives an empty text past the end of the list. With fewer files than slots, the extra
    // slots hide, and the separator shows only when there is a first file.
    m_recentSeparator->setVisible(!files.value(0).isEmpty());
    for (int i = 0; i < m_recentActions.size(); ++i) {
        const QString path = files.value(i);
        QAction *entry = m_recentActions[i];
        if (path.isEmpty()) {
            entry->setVisible(false);
            continue;
        }
        // Captions are numbered from 1, while the slots are indexed from 0.
        entry->setText(RecentFileCaption(i + 1, path));
        entry->setVisible(true);
    }
}

bool MainWindow::saveSettings(bool saveAll)
{
    // saveAll is true from the Options command and is SaveSettingsOnExit when closing. A failure
    // is shown to the user, and the result is also returned to the caller.
    const Status saved = SaveAppSettings(AppSettings, m_store, saveAll);
    if (!saved)
        ShowMessage(this, QStringLiteral("The settings cannot be saved due to the following error:")
                              + LineBreaks + saved.message);
    return saved.ok;
}

void MainWindow::setStartupComplete(bool complete)
{
    // closeEvent refuses to close until this is set to true.
    m_startupComplete = complete;
}

bool MainWindow::startupComplete() const
{
    return m_startupComplete;
}

// The gage windows, the File commands on them and the Window menu are in
// mainwindowdocuments.cpp.

// The printer and the print service's queues are in mainwindowprinter.cpp.

// --- about box -------------------------------------------------------------

void MainWindow::showAboutBox()
{
    // The box is made on first use and then kept as a child of this window.
    if (!m_aboutBox)
        m_aboutBox = new AboutBox(this);
    // A box already on screen stays as it is, brought forward.
    m_aboutBox->show();
    m_aboutBox->raise();
}

void MainWindow::aboutCommand()
{
    // An exception while showing the box goes to the trapped-error flow under this command's
    // handler name.
    try {
        showAboutBox();
    } catch (const std::exception &error) {
        ReportTrappedError(this, *this, QStringLiteral("mnuHelpAbout_Click"), 0,
                           QString::fromLocal8Bit(error.what()));
    }
}

void MainWindow::unloadAboutBox()
{
    // closeEvent calls this only after every gage window has closed.
    delete m_aboutBox;
}

bool MainWindow::aboutBoxShown() const
{
    // False when the box was never made, as well as when it is hidden.
    return m_aboutBox && m_aboutBox->isVisible();
}

// --- guide ---------------------------------------------------------------

void MainWindow::showGuide()
{
    // The guide is made once and reused, then brought forward and activated each time.
    if (!m_guide)
        m_guide = new GuideWindow(this);
    m_guide->show();
    m_guide->raise();
    m_guide->activateWindow();
}

GuideWindow *MainWindow::guideWindow() const
{
    return m_guide;
}

// --- shutdown --------------------------------------------------------------

void MainWindow::saveActiveGageAs()
{
    // The ShutdownHost save takes the same path as File > Save As.
    DoMenuSaveAs();
}

void MainWindow::exitProgram()
{
    // The ShutdownHost exit goes through close(), so it passes through closeEvent and its checks.
    close();
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // A close during startup (the about box, the startup files) is refused, so the program cannot
    // end half-built.
    if (!m_startupComplete) {
        event->ignore();
        return;
    }
    // The settings are written before any gage window is asked, and stay
    // written if one of them stops the exit.
    saveSettings(AppSettings.SaveSettingsOnExit);

    // Set while the gage windows are closed and cleared again when one of them stops the exit.
    m_shuttingDown = true;
    const QList<QMdiSubWindow *> windows = m_workArea->subWindowList(QMdiArea::CreationOrder);
    // Windows close newest first, in reverse creation order. Hidden ones are skipped.
    for (auto it = windows.crbegin(); it != windows.crend(); ++it) {
        if ((*it)->isHidden())
            continue;
        // A gage window that refuses stops the whole exit. The main window stays open, but the
        // settings written above stay written.
        if (!(*it)->close()) {
            m_shuttingDown = false;
            event->ignore();
            return;
        }
    }
    unloadAboutBox();
    event->accept();
}

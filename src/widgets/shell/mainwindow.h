#pragma once

#include "core/settingsstore.h"
#include "widgets/gagewindow/gagewindowhost.h"
#include "widgets/printing/programprinter.h"
#include "widgets/shell/errorreport.h"

#include <QList>
#include <QMainWindow>
#include <QPointer>

class AboutBox;
class GageWindow;
class GuideWindow;
class QAction;
class QLabel;
class QMdiArea;
class QUndoGroup;
class QMdiSubWindow;
class QMenu;
class PrinterListing;
class ToolbarTooltips;

// The program's frame window: the gage windows live in its work area; it owns
// the menus, the toolbar, the document commands, the recent-file entries and
// the shutdown. Every action carries the name of its command as objectName
// ("mnuNew", "mnuRecent3", ...), every tool button "SSCommand1_0" to "_2".
class MainWindow : public QMainWindow, public GageWindowHost, public ShutdownHost
{
    Q_OBJECT

public:
    // Loads the window (hidden until the caller shows it); settings are kept
    // in the store at settingsPath.
    explicit MainWindow(const QString &settingsPath, QWidget *parent = nullptr);
    ~MainWindow() override;

    // Start-up: the settings and the recent-file entries.
    void loadSettings();
    // Start-up: the layout file of the command line. False when it was not
    // opened (the reason has been shown).
    bool openStartupFile(const QString &path);
    // Start-up: the layout files of the command line, each in its own window.
    // The number opened; those that were not are named in one message.
    int openStartupFiles(const QStringList &paths);
    void setStartupComplete(bool complete);
    bool startupComplete() const;

    // The commands.
    void newGage();
    void openGage();
    bool openGageFile(const QString &path);  // Open without its dialog
    // Each path opened as Open does, in its own window: files dropped on the
    // window or handed over by a second start of the program. One that is not
    // opened is named with its reason; several are named in one message.
    void openGageFiles(const QStringList &paths);
    // A second start of the program handed these over: they open once no
    // dialog is waiting for an answer, and the window comes forward.
    void openHandedFiles(const QStringList &paths);
    void openRecentFile(int entry);          // 1 to 10
    bool DoMenuSave();
    bool DoMenuSaveAs();
    void closeActiveGage();
    // File > Read Gage Photos: the photo reading window of the active gage,
    // which must be machine-readable.
    void readGagePhotos();
    void arrangeWindows(int how);            // 0 cascade ... 3 icons
    bool saveSettings(bool saveAll);
    // Printer Setup's "Change Printer": a chooser of the system's printers
    // and a PDF file (PdfPrinterName).
    void ChangePrinter();
    static QString PdfPrinterName();
    // The queues listed: the service's default becomes the printer until
    // the user chooses one, and the chosen queue takes its margins.
    void printersListed();
    void startPrinterListing();

    void EnableDocumentCommands(bool enabled);
    void ListRecentFiles();
    void HideToolTip();

    void showAboutBox();
    void aboutCommand();  // Help > About, with its error trap
    void unloadAboutBox();
    bool aboutBoxShown() const;
    // Help > Guide (F1): the one guide window, shown and brought forward.
    void showGuide();
    GuideWindow *guideWindow() const;

    // Shell state.
    bool anyDocumentOpen() const { return m_anyDocumentOpen; }
    GageWindow *activeGageWindow() const;
    int gageCounter() const { return m_gageCounter; }
    QList<GageWindow *> gageWindows() const;
    QMdiArea *workArea() const { return m_workArea; }
    // The undo stacks of the gage windows; Undo and Redo act on the active one.
    QUndoGroup *undoGroup() const { return m_undoGroup; }
    SettingsStore &settingsStore() { return m_store; }
    // The printer chosen in Printer Setup: what all printing uses.
    ProgramPrinter &printer() { return m_printer; }
    // The print service's queues as last asked for.
    PrinterListing &printerListing() { return *m_printerListing; }
    // Makes a queue (or "PDF file") the program's printer: its margins, as
    // the service gave them, and the calibration last used with it come with
    // it; the gage windows lay their previews out again.
    void selectPrinter(const QString &name);
    // The printer's name as dialogs show it: "(not found)" after a queue the
    // service no longer lists.
    QString printerCaption() const;

    // What a gage window needs of its host.
    void gageWindowActivated(GageWindow *window) override;
    bool saveGageWindow(GageWindow *window) override;
    void lastGageWindowClosing() override;
    int gageWindowCount() const override;
    QString lastDirectory() const override { return m_lastDirectory; }
    void setLastDirectory(const QString &folder) override { m_lastDirectory = folder; }

    // What the trapped-error box needs when the user chooses to leave.
    void saveActiveGageAs() override;
    void exitProgram() override;

    ToolbarTooltips *toolTips() const { return m_tips; }
    // What the status line says of the active gage's file.
    QString gageFileShown() const;

protected:
    void closeEvent(QCloseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void createMenus();
    void createToolBar();
    QAction *addCommand(QMenu *menu, const QString &name, const QString &caption);
    QMdiSubWindow *addGageWindow(GageWindow *window);
    void placeGageWindow(QMdiSubWindow *sub, int n);
    QString showOpenGageDialog();
    // Why a file was not opened: the message it gets on its own, and the
    // reason alone for a list of several.
    struct OpenFailure
    {
        QString message;
        QString reason;
        bool warning = false;  // a file the reader refused, as its window warns
        bool cancelled = false;  // the user chose not to open it: nothing to say
    };
    // failure, when given, takes what would otherwise be shown.
    bool openNamedFile(const QString &path, bool fromStartup, OpenFailure *failure = nullptr);
    bool openInNewWindow(const QString &path, bool fromStartup, OpenFailure *failure = nullptr);
    int openNamedFiles(const QStringList &paths, bool fromStartup);
    bool saveGage(GageWindow *window);
    bool saveGageAs(GageWindow *window);
    void subWindowActivated(QMdiSubWindow *sub);
    void fillWindowMenu();
    void toolButtonClicked(int index);
    QMdiSubWindow *subWindowOf(GageWindow *window) const;
    void openPendingHandedFiles();
    void showGageFile(const GageWindow *window);
    int nextNewGageNumber() const;
    void rememberRecentFile(const QString &path);

    SettingsStore m_store;
    QMdiArea *m_workArea = nullptr;
    QUndoGroup *m_undoGroup = nullptr;
    QWidget *m_toolBar = nullptr;
    QLabel *m_gageFileLabel = nullptr;
    QList<QWidget *> m_toolButtons;
    QMenu *m_windowMenu = nullptr;
    QList<QAction *> m_arrangeActions;
    QList<QAction *> m_windowListActions;
    QAction *m_saveAction = nullptr;
    QAction *m_saveAsAction = nullptr;
    QAction *m_closeAction = nullptr;
    QAction *m_printAction = nullptr;
    QAction *m_printReportAction = nullptr;
    QAction *m_onePieceAction = nullptr;
    QAction *m_saveOnExitAction = nullptr;
    QAction *m_recentSeparator = nullptr;
    QList<QAction *> m_recentActions;
    QList<QPointer<QMdiSubWindow>> m_gageSubWindows;
    QPointer<GageWindow> m_activeGage;
    QPointer<QMdiSubWindow> m_lastActivated;
    QPointer<AboutBox> m_aboutBox;
    QPointer<GuideWindow> m_guide;
    ProgramPrinter m_printer;
    PrinterListing *m_printerListing = nullptr;
    bool m_printerSelected = false;  // by the user; else the service's default
    ToolbarTooltips *m_tips = nullptr;

    bool m_anyDocumentOpen = false;
    bool m_startupComplete = false;
    bool m_shuttingDown = false;
    int m_gageCounter = 0;
    QString m_lastDirectory;
    QStringList m_handedFiles;  // handed over while a dialog was open
};

#include "widgets/shell/mainwindow.h"

#include "core/appsettings.h"
#include "core/gagfile.h"
#include "core/paths.h"
#include "core/startup.h"
#include "widgets/gagewindow/gagewindow.h"
#include "widgets/parts/formscaling.h"
#include "widgets/parts/userdialogs.h"
#include "widgets/shell/application.h"

#include <QAction>
#include <QCoreApplication>
#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QUndoGroup>
#include <QUndoStack>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <QUrl>

#include <utility>

// The main window's documents: the gage windows in the work area, the File
// commands that open, save and close them, and the Window menu.

namespace {

const QString CaptionSuffix = QStringLiteral(" - Rheomark");
const QString LineBreaks = QStringLiteral("\r\n\r\n");

QString MissingFileMessage(const QString &path)
{
    return QStringLiteral("%1 cannot be found.").arg(QDir::toNativeSeparators(path));
}

void ShowMessage(QWidget *parent, const QString &text, UserDialogs::Icon icon = UserDialogs::Icon::None)
{
    Dialogs().message(parent, AppTitle, text, UserDialogs::Buttons::Ok, icon);
}

// What was dropped, split into local layout files and everything else (other
// files, folders not named .gag, web addresses), the latter as shown to the
// user.
struct DroppedFiles
{
    QStringList gages;
    QStringList others;
};

DroppedFiles SortDrop(const QMimeData *mime)
{
    DroppedFiles dropped;
    if (!mime || !mime->hasUrls())
        return dropped;
    for (const QUrl &url : mime->urls()) {
        const QString path = url.isLocalFile() ? url.toLocalFile() : QString();
        if (!path.isEmpty() && IsGagePath(path))
            dropped.gages << path;
        else
            dropped.others << (path.isEmpty() ? url.toDisplayString() : QDir::toNativeSeparators(path));
    }
    return dropped;
}

QString NotGageFilesMessage(const QStringList &others)
{
    // A long list is cut short: the box must fit on the screen.
    constexpr int Shown = 10;
    QStringList lines = others.mid(0, Shown);
    if (others.size() > Shown)
        lines << QStringLiteral("and %1 more").arg(others.size() - Shown);
    return QStringLiteral("Only gage layout files (.gag) can be opened here. Not opened:") + LineBreaks
           + lines.join(QStringLiteral("\r\n"));
}

// Several files that were not opened, in one message: a second start handing
// over thousands of missing files must not stack thousands of boxes.
QString NotOpenedMessage(const QStringList &lines)
{
    constexpr int Shown = 10;
    QStringList listed = lines.mid(0, Shown);
    if (lines.size() > Shown)
        listed << QStringLiteral("and %1 more").arg(lines.size() - Shown);
    return QStringLiteral("%1 files were not opened:").arg(lines.size()) + LineBreaks
           + listed.join(QStringLiteral("\r\n"));
}

} // namespace

// --- gage windows --------------------------------------------------------

QMdiSubWindow *MainWindow::addGageWindow(GageWindow *window)
{
    // The gage window's layout lets it grow, shrink and fill the work area.
    auto *sub = new QMdiSubWindow;
    sub->setAttribute(Qt::WA_DeleteOnClose);
    // Ctrl+W and Ctrl+F4 belong to File > Close. The window's own menu has
    // them too, and a key two actions claim is dead in both.
    for (QAction *action : sub->systemMenu()->actions()) {
        const QList<QKeySequence> keys = action->shortcuts();
        if (keys.contains(QKeySequence(Qt::CTRL | Qt::Key_W)) || keys.contains(QKeySequence(Qt::CTRL | Qt::Key_F4)))
            action->setShortcuts({});
    }
    const QSize inner = window->size();
    sub->setWidget(window);
    m_workArea->addSubWindow(sub);
    m_undoGroup->addStack(window->undoStack());
    // The status line's reminder of a damaged file goes once its table is replaced.
    connect(window->undoStack(), &QUndoStack::indexChanged, this, [this, window] {
        if (window == m_activeGage)
            showGageFile(window);
    });
    sub->resize(inner.grownBy(sub->contentsMargins()));
    // Resizing and tiling stop where the controls would run over each other.
    sub->setMinimumSize(window->minimumSizeHint().grownBy(sub->contentsMargins()));
    return sub;
}

void MainWindow::placeGageWindow(QMdiSubWindow *sub, int n)
{
    // Each window 250 twips further right and down than the one before.
    const double twips = 250.0 * n - 250.0;
    sub->move(TwipsToPixelsX(twips, this), TwipsToPixelsY(twips, this));
}

QMdiSubWindow *MainWindow::subWindowOf(GageWindow *window) const
{
    for (const QPointer<QMdiSubWindow> &sub : m_gageSubWindows) {
        if (sub && sub->widget() == window)
            return sub;
    }
    return nullptr;
}

QList<GageWindow *> MainWindow::gageWindows() const
{
    QList<GageWindow *> windows;
    for (const QPointer<QMdiSubWindow> &sub : m_gageSubWindows) {
        if (sub && !sub->isHidden()) {
            if (auto *window = qobject_cast<GageWindow *>(sub->widget()))
                windows.append(window);
        }
    }
    return windows;
}

GageWindow *MainWindow::activeGageWindow() const
{
    return m_activeGage;
}

int MainWindow::gageWindowCount() const
{
    return static_cast<int>(gageWindows().size());
}

void MainWindow::subWindowActivated(QMdiSubWindow *sub)
{
    // The area also reports the frame window losing and regaining focus; only
    // a change of child window is an activation.
    if (!sub || sub == m_lastActivated)
        return;
    m_lastActivated = sub;
    if (auto *window = qobject_cast<GageWindow *>(sub->widget()))
        window->activated();
}

void MainWindow::gageWindowActivated(GageWindow *window)
{
    m_activeGage = window;
    m_undoGroup->setActiveStack(window->undoStack());
    setWindowTitle(window->caption() + CaptionSuffix);
    showGageFile(window);
    EnableDocumentCommands(true);
}

// The status line names the active gage's file with its folder; the captions
// name only the gage.
void MainWindow::showGageFile(const GageWindow *window)
{
    if (!window) {
        m_gageFileLabel->clear();
        return;
    }
    const GageDesign &gage = window->design();
    QString shown = gage.UntitledGage ? QStringLiteral("%1 has not been saved yet").arg(window->caption())
                                      : QDir::toNativeSeparators(QFileInfo(gage.Filename).absoluteFilePath());
    if (const QString note = window->damageNote(); !note.isEmpty())
        shown += QStringLiteral(" \u2014 ") + note;
    m_gageFileLabel->setText(shown);
}

QString MainWindow::gageFileShown() const
{
    return m_gageFileLabel->text();
}

// The lowest number that no open gage window is called by: Gage1, Gage2, ...
// without gaps, whatever was opened or closed before.
int MainWindow::nextNewGageNumber() const
{
    QSet<QString> taken;
    for (const GageWindow *window : gageWindows())
        taken.insert(window->caption());
    int n = 1;
    while (taken.contains(QStringLiteral("Gage%1").arg(n)))
        ++n;
    return n;
}

// Every gage opened or saved goes to the top of the recent list.
void MainWindow::rememberRecentFile(const QString &path)
{
    if (UpdateRecentFiles(QFileInfo(path).absoluteFilePath(), AppSettings.RecentFiles))
        ListRecentFiles();
}

void MainWindow::lastGageWindowClosing()
{
    EnableDocumentCommands(false);
    setWindowTitle(AppTitle);
    m_undoGroup->setActiveStack(nullptr);
    showGageFile(nullptr);
    m_activeGage = nullptr;
    m_lastActivated = nullptr;
    if (!m_shuttingDown)
        showAboutBox();
}

bool MainWindow::saveGageWindow(GageWindow *window)
{
    // The window asking is saved, whichever window is active.
    return saveGage(window);
}

// --- commands -----------------------------------------------------------

void MainWindow::newGage()
{
    unloadAboutBox();
    const int place = ++m_gageCounter;
    const int n = nextNewGageNumber();
    auto *window = new GageWindow(*this);
    QMdiSubWindow *sub = addGageWindow(window);
    placeGageWindow(sub, place);
    window->startNewGage(n);
    m_gageSubWindows.append(sub);
    sub->show();
    m_workArea->setActiveSubWindow(sub);
    QCoreApplication::processEvents();
    EnableDocumentCommands(true);
    window->design().UnSavedGage = true;
}

QString MainWindow::showOpenGageDialog()
{
    const QString path = Dialogs().openFile(this, QStringLiteral("Open Gage Layout"), m_lastDirectory,
                                            QString(),
                                            QStringLiteral("Flume Files (*.gag);;All Files (*)"));
    if (path.isEmpty())
        return QString();
    m_lastDirectory = FolderOfPath(path);
    if (const QString reason = UnreadablePathReason(path); !reason.isEmpty()) {
        ShowMessage(this, QStringLiteral("File cannot be opened due to the following error:") + LineBreaks + reason);
        return QString();
    }
    if (!FileExists(path)) {
        ShowMessage(this, MissingFileMessage(path));
        return QString();
    }
    return path;
}

void MainWindow::openGage()
{
    const QString path = showOpenGageDialog();
    if (!path.isEmpty())
        openInNewWindow(path, false);
}

bool MainWindow::openGageFile(const QString &path)
{
    return openNamedFile(path, false);
}

// A path that did not come through the Open dialog: one that cannot be read,
// or is not there, is named with the reason before any window is made.
bool MainWindow::openNamedFile(const QString &path, bool fromStartup, OpenFailure *failure)
{
    const auto refuse = [&](const QString &message, const QString &reason) {
        if (failure)
            *failure = {message, reason};
        else
            ShowMessage(this, message);
        return false;
    };
    if (const QString reason = UnreadablePathReason(path); !reason.isEmpty())
        return refuse(QStringLiteral("File cannot be opened due to the following error:") + LineBreaks + reason,
                      reason);
    if (!QFileInfo::exists(path))
        return refuse(MissingFileMessage(path), QStringLiteral("cannot be found"));
    return openInNewWindow(path, fromStartup, failure);
}

// A single file not opened gets its own message, as Open gives it; several
// are listed in one.
int MainWindow::openNamedFiles(const QStringList &paths, bool fromStartup)
{
    int opened = 0;
    QList<OpenFailure> failures;
    QStringList notOpened;
    for (const QString &path : paths) {
        OpenFailure failure;
        if (openNamedFile(path, fromStartup, &failure)) {
            ++opened;
            continue;
        }
        if (failure.cancelled)
            continue;
        failures << failure;
        notOpened << QDir::toNativeSeparators(path) + QStringLiteral(": ") + failure.reason.simplified();
    }
    if (failures.size() == 1) {
        const OpenFailure &only = failures.constFirst();
        ShowMessage(this, only.message, only.warning ? UserDialogs::Icon::Warning : UserDialogs::Icon::None);
    }
    else if (!failures.isEmpty())
        ShowMessage(this, NotOpenedMessage(notOpened));
    return opened;
}

void MainWindow::openGageFiles(const QStringList &paths)
{
    openNamedFiles(paths, false);
}

int MainWindow::openStartupFiles(const QStringList &paths)
{
    return openNamedFiles(paths, true);
}

void MainWindow::openHandedFiles(const QStringList &paths)
{
    m_handedFiles << paths;
    openPendingHandedFiles();
}

void MainWindow::openPendingHandedFiles()
{
    // A dialog waiting for an answer (a question, a file dialog) comes first:
    // the files open when it has gone.
    if (QApplication::activeModalWidget() || !m_startupComplete) {
        QTimer::singleShot(250, this, &MainWindow::openPendingHandedFiles);
        return;
    }
    const QStringList paths = std::exchange(m_handedFiles, {});
    if (isMinimized())
        showNormal();
    raise();
    activateWindow();
    openGageFiles(paths);
}

void MainWindow::dragEnterEvent(QDragEnterEvent *event)
{
    // Only a drop holding a layout file is taken; anything else shows the
    // "no drop" cursor.
    if (!SortDrop(event->mimeData()).gages.isEmpty())
        event->acceptProposedAction();
}

void MainWindow::dragMoveEvent(QDragMoveEvent *event)
{
    if (!SortDrop(event->mimeData()).gages.isEmpty())
        event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent *event)
{
    const DroppedFiles dropped = SortDrop(event->mimeData());
    if (dropped.gages.isEmpty())
        return;
    event->acceptProposedAction();
    // The drag ends first: the program the files came from does not wait on
    // the messages that opening may show.
    QTimer::singleShot(0, this, [this, dropped] {
        if (!dropped.others.isEmpty())
            ShowMessage(this, NotGageFilesMessage(dropped.others));
        openGageFiles(dropped.gages);
    });
}

void MainWindow::openRecentFile(int entry)
{
    const QString path = AppSettings.RecentFiles.value(entry - 1);
    if (const QString reason = UnreadablePathReason(path); !reason.isEmpty()) {
        ShowMessage(this, QStringLiteral("File cannot be opened due to the following error:") + LineBreaks + reason);
        return;
    }
    // A file that has gone is named, and its entry offered for removal.
    if (!FileExists(path)) {
        const UserDialogs::Answer answer = Dialogs().message(
            this, AppTitle,
            MissingFileMessage(path) + LineBreaks + QStringLiteral("Remove it from the list of recent files?"),
            UserDialogs::Buttons::YesNo, UserDialogs::Icon::Question, UserDialogs::Answer::Yes);
        if (answer == UserDialogs::Answer::Yes) {
            AppSettings.RecentFiles.removeAt(entry - 1);
            AppSettings.RecentFiles.resize(RecentFileCount);
            ListRecentFiles();
        }
        return;
    }
    openInNewWindow(path, false);
}

bool MainWindow::openStartupFile(const QString &path)
{
    return openNamedFile(path, true);
}

bool MainWindow::openInNewWindow(const QString &path, bool fromStartup, OpenFailure *failure)
{
    unloadAboutBox();
    const int n = ++m_gageCounter;
    auto *window = new GageWindow(*this);
    const QPointer<GageWindow> previous = m_activeGage;
    m_activeGage = window;
    if (const Status read = window->OpenGAGFile(path, failure != nullptr); !read) {
        // A refusal without a message is the user's own Cancel.
        if (failure)
            *failure = {OpenFailureMessage(path, read.message), read.message, true, read.message.isEmpty()};
        // The reader has said what went wrong. The window was never shown; it
        // goes at once, and the commands act on the window active before.
        delete window;
        m_activeGage = previous;
        return false;
    }

    QMdiSubWindow *sub = addGageWindow(window);
    placeGageWindow(sub, n);
    m_gageSubWindows.append(sub);
    if (fromStartup) {
        // A gage named on the command line is filled before it shows, so
        // that its activation puts the gage's name, not the path the reader
        // left, into the main caption.
        EnableDocumentCommands(true);
        window->FillForm();
        sub->show();
        m_workArea->setActiveSubWindow(sub);
        rememberRecentFile(path);
        return true;
    }
    window->FillForm();
    EnableDocumentCommands(true);
    sub->show();
    m_workArea->setActiveSubWindow(sub);
    // Saved as its file holds it, unless its table was rebuilt on opening.
    window->design().UnSavedGage = !window->undoStack()->isClean();
    window->SSTab1_Click(window->currentTab());
    rememberRecentFile(path);
    return true;
}

bool MainWindow::DoMenuSave()
{
    if (!m_activeGage)
        return false;
    return saveGage(m_activeGage);
}

bool MainWindow::DoMenuSaveAs()
{
    if (!m_activeGage)
        return false;
    return saveGageAs(m_activeGage);
}

bool MainWindow::saveGage(GageWindow *window)
{
    if (window->design().UntitledGage)
        return saveGageAs(window);
    // A gage with a name of the user's choosing is written where it came from,
    // without a dialog; caption, folder and recent list stay.
    const Status saved = window->SaveGAGFile();
    if (!saved) {
        ShowMessage(this, QStringLiteral("File cannot be saved due to the following error:") + LineBreaks
                              + saved.message);
    }
    return saved.ok;
}

bool MainWindow::saveGageAs(GageWindow *window)
{
    GageDesign &gage = window->design();
    const QString path = AskSaveFileName(this, QStringLiteral("Save Gage Layout"), m_lastDirectory,
                                         gage.Filename,
                                         QStringLiteral("Gage Files (*.gag);;All Files (*)"), true);
    if (path.isEmpty())
        return false;
    m_lastDirectory = FolderOfPath(path);

    // A failed save keeps the name the gage had, so that a later Save does
    // not write to a file the user never saw written.
    const QString previousName = gage.Filename;
    gage.Filename = path;
    const Status saved = window->SaveGAGFile();
    if (!saved) {
        gage.Filename = previousName;
        ShowMessage(this, QStringLiteral("File cannot be saved due to the following error:") + LineBreaks
                              + saved.message);
        return false;
    }
    // The gage's own window takes the new name, and the captions read as
    // after Open: the gage's name, its folder in the status line.
    window->setWindowTitle(GageName(path));
    if (window == m_activeGage) {
        setWindowTitle(window->caption() + CaptionSuffix);
        showGageFile(window);
    }
    rememberRecentFile(path);
    return true;
}

void MainWindow::closeActiveGage()
{
    if (!m_anyDocumentOpen || !m_activeGage)
        return;
    if (QMdiSubWindow *sub = subWindowOf(m_activeGage))
        sub->close();
    if (gageWindowCount() == 0) {
        EnableDocumentCommands(false);
        setWindowTitle(AppTitle);
        showGageFile(nullptr);
        m_activeGage = nullptr;
        showAboutBox();
    }
}

void MainWindow::arrangeWindows(int how)
{
    switch (how) {
    case 0:
        m_workArea->cascadeSubWindows();
        break;
    case 1:
    case 2: {
        // Each window gets its own band of the work area, one above the other
        // or side by side, as far as its smallest size allows.
        QList<QMdiSubWindow *> windows;
        for (QMdiSubWindow *sub : m_workArea->subWindowList(QMdiArea::CreationOrder)) {
            if (!sub->isHidden() && !sub->isMinimized())
                windows.append(sub);
        }
        if (windows.isEmpty())
            return;
        const QSize area = m_workArea->viewport()->size();
        const int count = static_cast<int>(windows.size());
        for (int i = 0; i < count; ++i) {
            QMdiSubWindow *sub = windows[i];
            if (sub->isMaximized())
                sub->showNormal();
            const QRect band = how == 1
                ? QRect(0, area.height() * i / count, area.width(), area.height() * (i + 1) / count - area.height() * i / count)
                : QRect(area.width() * i / count, 0, area.width() * (i + 1) / count - area.width() * i / count, area.height());
            sub->setGeometry(band);
        }
        break;
    }
    default: {
        // Line up the minimised windows along the bottom of the work area.
        int x = 0;
        const int bottom = m_workArea->viewport()->height();
        for (QMdiSubWindow *sub : m_workArea->subWindowList(QMdiArea::CreationOrder)) {
            if (!sub->isMinimized() || sub->isHidden())
                continue;
            sub->move(x, bottom - sub->height());
            x += sub->width();
        }
        break;
    }
    }
}

void MainWindow::fillWindowMenu()
{
    for (QAction *action : std::as_const(m_windowListActions)) {
        m_windowMenu->removeAction(action);
        delete action;
    }
    m_windowListActions.clear();
    const QList<QMdiSubWindow *> windows = m_workArea->subWindowList(QMdiArea::CreationOrder);
    int number = 0;
    for (QMdiSubWindow *sub : windows) {
        if (sub->isHidden())
            continue;
        if (number == 0)
            m_windowListActions.append(m_windowMenu->addSeparator());
        ++number;
        QString title = sub->windowTitle();
        title.replace(QLatin1String("[*]"), sub->isWindowModified() ? QStringLiteral("*") : QString());
        title.replace(QLatin1Char('&'), QStringLiteral("&&"));
        QAction *action = m_windowMenu->addAction(
            number < 10 ? QStringLiteral("&%1 %2").arg(number).arg(title) : QStringLiteral("%1 %2").arg(number).arg(title));
        // The active window carries the check mark; the others no box at all.
        const bool active = sub == m_workArea->activeSubWindow();
        action->setCheckable(active);
        action->setChecked(active);
        connect(action, &QAction::triggered, this, [this, sub = QPointer<QMdiSubWindow>(sub)] {
            if (sub)
                m_workArea->setActiveSubWindow(sub);
        });
        m_windowListActions.append(action);
    }
}

#include "cli/commands.h"

#include "core/units.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <cstring>
#include <memory>

namespace {

QtMessageHandler defaultHandler = nullptr;

// The offscreen platform warns about a missing runtime folder it never uses;
// that would only clutter the command's own messages.
void filterMessages(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR")))
        return;
    if (defaultHandler)
        defaultHandler(type, context, message);
}

// Only print draws: it needs fonts and painting, though never a window. The
// other verbs read and write files, and a plain core application starts in a
// fraction of the time a graphical one takes.
bool needsPainting(int argc, char *argv[])
{
    return argc > 1 && std::strcmp(argv[1], "print") == 0;
}

} // namespace

int main(int argc, char *argv[])
{
    defaultHandler = qInstallMessageHandler(filterMessages);
    std::unique_ptr<QCoreApplication> app;
    if (needsPainting(argc, argv)) {
        // The offscreen platform serves when the caller has chosen none.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    QCoreApplication::setApplicationName(QStringLiteral("rheomark-cli"));
    InitUnitTables();
    return RunCli(QCoreApplication::arguments().mid(1), stdout, stderr);
}

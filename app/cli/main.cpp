#include "cli/commands.h"

#include "core/units.h"

#include <QGuiApplication>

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

} // namespace

int main(int argc, char *argv[])
{
    // The printed gage needs fonts and painting but never a window: the
    // offscreen platform serves when the caller has chosen none.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    defaultHandler = qInstallMessageHandler(filterMessages);
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("rheomark-cli"));
    InitUnitTables();
    return RunCli(QGuiApplication::arguments().mid(1), stdout, stderr);
}

#include "cli/commands.h"

#include "model/units.h"

#include <QCoreApplication>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("rheomark-cli"));
    InitUnitTables();
    return RunCli(QCoreApplication::arguments().mid(1), stdout, stderr);
}

#include "widgets/shell/appicon.h"
#include "widgets/shell/application.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Rheomark"));
    // Ties the windows to the installed menu entry, whose icon is the same.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.rheomark.Rheomark"));
    QApplication::setWindowIcon(RheomarkIcon());
    return RunRheomark();
}

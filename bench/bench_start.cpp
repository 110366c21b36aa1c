// One start of a program with an MDI main window, timed as a whole process by
// bench/time-open:
//
//   rheomark-bench-start minimal     a bare Qt main window with an MDI area
//                                    and one empty sub-window: the floor
//   rheomark-bench-start open FILE   the same with FILE opened in a gage
//                                    window, as File > Open fills it
//
// Each shows its window, lets the events run once and quits.
#include "quiethost.h"
#include "widgets/gagewindow/gagewindow.h"

#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>

#include <cstdio>
#include <cstring>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const bool open = argc == 3 && std::strcmp(argv[1], "open") == 0;
    if (!open && !(argc == 2 && std::strcmp(argv[1], "minimal") == 0)) {
        std::fprintf(stderr, "usage: rheomark-bench-start minimal | open FILE.gag\n");
        return 2;
    }
    QApplication app(argc, argv);
    QMainWindow main;
    auto *area = new QMdiArea;
    main.setCentralWidget(area);
    QuietHost host;
    if (open) {
        auto *window = new GageWindow(host);
        if (!window->OpenGAGFile(QString::fromLocal8Bit(argv[2]), true)) {
            std::fprintf(stderr, "rheomark-bench-start: %s was not opened\n", argv[2]);
            return 1;
        }
        window->FillForm();
        area->addSubWindow(window)->showMaximized();
    } else {
        area->addSubWindow(new QWidget)->showMaximized();
    }
    main.show();
    QApplication::processEvents();
    return 0;
}

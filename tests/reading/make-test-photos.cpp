// rheomark-make-test-photos DIR: writes the reading tests' photos to DIR, with
// the gage they show (test-gage.gag) and the truth of each (truth.csv), so the
// command line and the window can be tried on them.

#include "support/syntheticphoto.h"

#include "core/gagemarkers.h"
#include "core/gagfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTextStream>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: rheomark-make-test-photos DIR\n");
        return 2;
    }
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    if (!QDir().mkpath(dir.path())) {
        std::fprintf(stderr, "cannot make %s\n", argv[1]);
        return 1;
    }
    GageDesign gage = SyntheticTestGage();
    gage.Filename = dir.filePath(QStringLiteral("test-gage.gag"));
    if (!SaveGAGFile(gage)) {
        std::fprintf(stderr, "cannot write the test gage\n");
        return 1;
    }
    QFile truth(dir.filePath(QStringLiteral("truth.csv")));
    if (!truth.open(QIODevice::WriteOnly | QIODevice::Text))
        return 1;
    QTextStream out(&truth);
    out << "photo,category,water_y_mm,head_cm\n";
    for (const SyntheticPhoto &photo : SyntheticTestSet()) {
        const QString name = photo.name + QStringLiteral(".jpg");
        if (!WriteSyntheticPhoto(gage, photo.scene, dir.filePath(name))) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(name));
            return 1;
        }
        out << name << ',' << CategoryName(photo.category) << ',' << photo.scene.waterY << ','
            << HeadAtMarkedY(gage, 0, photo.scene.waterY) << '\n';
        std::printf("%s\n", qPrintable(name));
    }
    return 0;
}

#include "widgets/shell/appicon.h"

void InitPictureResources()
{
    Q_INIT_RESOURCE(rheomark);
}

QIcon RheomarkIcon()
{
    InitPictureResources();
    QIcon icon;
    // The small sizes are drawn apart on the pixel grid, so each size is
    // given rather than scaled from the largest.
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/rheomark/icons/%1.png").arg(size), QSize(size, size));
    return icon;
}

#pragma once

#include <QIcon>

// The program's icon, a wall gage on a flume wall, in every size drawn for it
// (16 to 256 pixels): the window icon of every window and the picture in the
// about box. The desktop's menu entry and file type use the same drawings.
QIcon RheomarkIcon();

// The program's pictures (the icon, the maker's emblem) are resources of the
// widgets library, which is static: they are registered by this call before use.
void InitPictureResources();

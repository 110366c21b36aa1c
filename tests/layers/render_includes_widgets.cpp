// Must not build: drawing and printing know nothing of windows.
#include "widgets/parts/userdialogs.h"

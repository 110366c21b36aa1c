// Must not build: the core knows nothing of windows.
#include "widgets/parts/userdialogs.h"

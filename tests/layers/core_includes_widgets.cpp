// Must not build: the core knows nothing of windows.
#include "widgets/userdialogs.h"

// Must not build: the core knows nothing of drawing or printing.
#include "render/printtarget.h"

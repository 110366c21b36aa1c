#pragma once

#include "core/gagedesign.h"

#include <cstdio>

// One gage as a JSON object: every field a layout file holds, under its own
// name, plus LF and rows, the [h, Q] pairs with h in metres as stored. Reals
// are written in the shortest text that reads back as the same float (0.1f
// as 0.1); infinity and NaN, which JSON cannot hold, as null. Written to out.
void WriteGageJson(const GageDesign &gage, std::FILE *out);

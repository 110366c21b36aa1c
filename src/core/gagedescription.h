#pragma once

#include <QString>

// The printed gage shows at most this many characters of the description.
constexpr int PrintedDescriptionLength = 60;

// The description as the printed gage shows it: whole when it fits, else cut
// at the last word boundary within the first PrintedDescriptionLength
// characters (or there, within a word longer than that); no blanks at its
// ends. Empty for an empty or blank description.
QString PrintedDescription(const QString &description);

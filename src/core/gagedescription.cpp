#include "core/gagedescription.h"

QString PrintedDescription(const QString &description)
{
    const QString text = description.trimmed();
    if (text.size() <= PrintedDescriptionLength)
        return text;
    QString cut = text.left(PrintedDescriptionLength);
    // A word that runs on past the cut is left out whole.
    if (!text.at(PrintedDescriptionLength).isSpace()) {
        qsizetype blank = cut.size() - 1;
        while (blank > 0 && !cut.at(blank).isSpace())
            --blank;
        if (blank > 0)
            cut.truncate(blank);
    }
    return cut.trimmed();
}

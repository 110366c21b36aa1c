#pragma once

#include <QString>

// Who makes Rheomark and where to reach them: the about box, its Details text
// and the trapped-error message all take these from here.
namespace Maker {

// The about box names the program once, in its title: these do not name it.
inline const QString Organisation = QStringLiteral("Open flow measurement software");
inline const QString Laboratory = QStringLiteral("Flume and weir gage tools");

inline const QString Author = QStringLiteral("Its contributors");
inline const QString ParentBody = QStringLiteral("Free software");
inline const QString Group = QStringLiteral("Wall gages for flumes and weirs");
inline const QString City = QStringLiteral("Worldwide");

inline const QString SupportEmail = QStringLiteral("support@rheomark.org");

// The web page as the about box shows it, and the fixed address it opens: the
// shown text is never turned into what is opened.
inline const QString WebAddressShown = QStringLiteral("rheomark.org");
inline const QString WebAddress = QStringLiteral("https://rheomark.org/");
inline const QString DownloadAddress = QStringLiteral("https://rheomark.org/download/");

} // namespace Maker

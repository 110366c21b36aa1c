// The start-up command line on any text: the first byte is the most arguments
// kept, the rest the command line in UTF-8.

#include "fuzzsupport.h"

#include "core/startup.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    const int maximum = int(std::int8_t(data[0]));
    const QString commandLine = QString::fromUtf8(reinterpret_cast<const char *>(data + 1),
                                                  qsizetype(size - 1));

    const QString path = ParseCommandLine(commandLine, maximum);
    FUZZ_CHECK(!path.contains(QLatin1Char('"')));
    if (maximum <= 0)
        FUZZ_CHECK(path.isEmpty());
    // One argument more only adds to the end.
    FUZZ_CHECK(ParseCommandLine(commandLine, maximum + 1).startsWith(path));

    const QString startup = FindStartupFile(commandLine);
    if (!startup.isEmpty()) {
        FUZZ_CHECK(startup == ParseCommandLine(commandLine, 30));
        FUZZ_CHECK(startup.endsWith(QLatin1String(".gag"), Qt::CaseInsensitive));
    }
    return 0;
}

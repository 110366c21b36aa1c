// The request a second start sends the running program, on any bytes: the
// reader never takes more than it allows or a path it should not open, and
// whatever it takes writes back to the same bytes.

#include "fuzzsupport.h"

#include "core/openrequest.h"
#include "core/startup.h"

#include <QDir>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    QStringList paths;
    const RequestState state = DecodeOpenRequest(bytes, &paths);
    if (state != RequestState::Complete) {
        FUZZ_CHECK(paths.isEmpty());
        // A request that cannot be complete yet stays within what is allowed.
        if (state == RequestState::Incomplete)
            FUZZ_CHECK(bytes.size() <= MaxOpenRequestHeaderBytes + 1 + MaxOpenRequestBytes);
        return 0;
    }
    for (const QString &path : paths) {
        FUZZ_CHECK(QDir::isAbsolutePath(path));
        FUZZ_CHECK(IsGagePath(path));
    }
    const std::optional<QByteArray> again = EncodeOpenRequest(paths);
    FUZZ_CHECK(again && *again == bytes);
    return 0;
}

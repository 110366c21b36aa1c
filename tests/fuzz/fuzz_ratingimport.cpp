// The rating-table text import on any bytes. A failed import leaves the gage
// as it was; a good one gives a gage that can be saved.

#include "fuzzsupport.h"

#include "core/gagedesign.h"
#include "core/gagfile.h"
#include "core/ratingimport.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    UseFuzzLocale(size > 0 && (data[0] & 1));
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));

    GageDesign gage = NewGageDesign(1);
    gage.LF = 3.28084f;
    gage.rating = {{0.5f, 1.5f}, {1, 4}};
    gage.hQDataFile = WriteFuzzFile("table.txt", bytes);
    const GageDesign before = gage;

    const Status status = LoadRatingTextFile(gage);
    if (!status) {
        FUZZ_CHECK(!status.message.isEmpty());
        FUZZ_CHECK(gage.Hunits == before.Hunits);
        FUZZ_CHECK(gage.Qunits == before.Qunits);
        FUZZ_CHECK(gage.LF == before.LF);
        FUZZ_CHECK(gage.rating == before.rating);
        return 0;
    }
    FUZZ_CHECK(gage.LF > 0);
    FUZZ_CHECK(gage.rating.size() <= MaxRatingRows);
    FUZZ_CHECK(!LayoutFileBytes(gage).isEmpty());
    return 0;
}

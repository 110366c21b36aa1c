// The layout file reader (and the line reader and text decoding under it) on
// any bytes. A file it reads whose head units it knows must save and read back
// to the same gage.

#include "fuzzsupport.h"

#include "core/gagedesign.h"
#include "core/gagfile.h"
#include "core/numberformat.h"
#include "core/textfiles.h"

#include <cstddef>
#include <cstdint>

namespace {

void CheckDecodeText(const QByteArray &bytes)
{
    const QString text = DecodeText(bytes);
    // UTF-16 (known by its mark) gives at most a character for two bytes.
    // Valid UTF-8 comes back unchanged but for the byte order marks at the
    // start, which all go; anything else is one character a byte.
    FUZZ_CHECK(!text.startsWith(QChar::ByteOrderMark));
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        FUZZ_CHECK(text.size() <= bytes.size() / 2);
        return;
    }
    QByteArray utf8 = bytes;
    while (utf8.startsWith("\xEF\xBB\xBF"))
        utf8.remove(0, 3);
    if (text.toUtf8() != utf8)
        FUZZ_CHECK(text.size() == bytes.size());
}

void CheckReadBack(const GageDesign &gage)
{
    GageDesign copy;
    const QString path = WriteFuzzFile("copy.gag", LayoutFileBytes(gage));
    const Status status = OpenGAGFile(copy, path);
    FUZZ_CHECK(status.ok);

    FUZZ_CHECK(copy.Qunits == gage.Qunits);
    FUZZ_CHECK(copy.Hunits == gage.Hunits);
    FUZZ_CHECK(copy.LF == gage.LF);
    FUZZ_CHECK(copy.Description == gage.Description);
    FUZZ_CHECK(copy.hQDataFile == gage.hQDataFile);
    for (auto field : {&GageDesign::K1, &GageDesign::K2, &GageDesign::U, &GageDesign::Qmin,
                       &GageDesign::Qmax, &GageDesign::Qinc, &GageDesign::Z,
                       &GageDesign::TextSize})
        FUZZ_CHECK(CloseFloats(copy.*field, gage.*field));
    FUZZ_CHECK(copy.Decimals == gage.Decimals);
    FUZZ_CHECK(copy.SlopeChoice == gage.SlopeChoice);
    FUZZ_CHECK(copy.FirstLabelOffset == gage.FirstLabelOffset);
    FUZZ_CHECK(copy.LabeledTickInterval == gage.LabeledTickInterval);
    FUZZ_CHECK(copy.ratingSource.kind == gage.ratingSource.kind);
    FUZZ_CHECK(copy.ratingSource.structureId == gage.ratingSource.structureId);
    FUZZ_CHECK(CloseFloats(copy.ratingSource.crestLength, gage.ratingSource.crestLength));

    FUZZ_CHECK(copy.rating.size() == gage.rating.size());
    for (qsizetype i = 0; i < gage.rating.size(); ++i) {
        FUZZ_CHECK(CloseFloats(copy.rating[i].h, gage.rating[i].h, 2e-6));
        FUZZ_CHECK(CloseFloats(copy.rating[i].Q, gage.rating[i].Q));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    UseFuzzLocale(size > 0 && (data[0] & 1));
    CheckDecodeText(bytes);

    GageDesign gage;
    const Status status = OpenGAGFile(gage, WriteFuzzFile("input.gag", bytes));
    if (!status) {
        FUZZ_CHECK(!status.message.isEmpty());
        return 0;
    }
    FUZZ_CHECK(gage.rating.size() <= MaxRatingRows);
    if (gage.LF != 0)
        CheckReadBack(gage);
    return 0;
}

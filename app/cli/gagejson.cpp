#include "cli/gagejson.h"

#include "core/flumekeys.h"
#include "core/ratingsource.h"
#include "core/units.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <utility>

namespace {

// The JSON is written by hand: a 32,767-row table built as QJsonArray values
// first takes several times as long as reading the gage.

void appendString(QByteArray &out, const QString &text)
{
    out += '"';
    for (const char c : text.toUtf8()) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", unsigned(c));
                out += escaped;
            } else {
                out += c;
            }
        }
    }
    out += '"';
}

// The shortest text that reads back as the same float (0.1f as 0.1); null
// for infinity and NaN, which JSON cannot hold. Returns the end of the text
// written at text, which has room for 32 characters.
char *writeFloat(char *text, float value)
{
    if (!std::isfinite(value))
        return std::copy_n("null", 4, text);
    return std::to_chars(text, text + 32, value).ptr;
}

void appendFloat(QByteArray &out, float value)
{
    char text[32];
    out.append(text, writeFloat(text, value) - text);
}

// Members of an object, indented by depth levels of four blanks, with the
// commas between them.
class Members
{
public:
    Members(QByteArray &out, int depth) : m_out(out), m_indent(depth * 4, ' ') {}

    QByteArray &key(const char *name)
    {
        m_out += m_first ? "\n" : ",\n";
        m_first = false;
        m_out += m_indent;
        m_out += '"';
        m_out += name;
        m_out += "\": ";
        return m_out;
    }
    void string(const char *name, const QString &value) { appendString(key(name), value); }
    void number(const char *name, float value) { appendFloat(key(name), value); }
    void integer(const char *name, int value) { key(name) += QByteArray::number(value); }

private:
    QByteArray &m_out;
    QByteArray m_indent;
    bool m_first = true;
};

// A flume's dimensions by the names its file gives them, numbers as numbers.
void appendFlume(QByteArray &out, const FlumeDimensions &flume)
{
    out += '{';
    Members members(out, 3);
    for (const FlumeDimensionValue &value : FlumeDimensionValues(flume)) {
        const QByteArray key = value.jsonKey.toLatin1();
        if (value.measure == FlumeDimensionValue::Measure::Text)
            members.string(key.constData(), value.text);
        else
            members.number(key.constData(), value.number);
    }
    out += "\n        }";
}

void appendRatingSource(QByteArray &out, const GageDesign &gage)
{
    out += '{';
    Members source(out, 2);
    // Where the rows come from: as recorded, as shown, and in words.
    source.string("recorded", RatingSourceKeyValue(gage.ratingSource));
    source.string("kind", RatingSourceKindName(ShownRatingSource(gage)));
    if (gage.ratingSource.kind == RatingSource::Kind::Structure) {
        source.string("structure", gage.ratingSource.structureId);
        if (gage.ratingSource.crestLength > 0)
            source.number("crestLength", gage.ratingSource.crestLength);
        else
            source.key("crestLength") += "null";
    }
    if (gage.ratingSource.kind == RatingSource::Kind::Flume)
        appendFlume(source.key("Flume"), gage.ratingSource.flume);
    // The lines in words too, but with "." like every number of the object,
    // so that the JSON reads the same in every locale.
    const auto lines = [&gage] {
        const FileDecimalPoint fullStop;
        return RatingSourceLines(gage);
    }();
    QByteArray &list = source.key("lines");
    list += '[';
    for (qsizetype i = 0; i < lines.size(); ++i) {
        list += i == 0 ? "\n            " : ",\n            ";
        appendString(list, QStringLiteral("%1: %2").arg(lines.at(i).first, lines.at(i).second));
    }
    list += lines.isEmpty() ? "]" : "\n        ]";
    out += "\n    }";
}

} // namespace

void WriteGageJson(const GageDesign &gage, std::FILE *out)
{
    QByteArray text;
    text.reserve(64 * 1024);
    text += '{';
    Members object(text, 1);
    object.string("Qunits", gage.Qunits);
    object.string("Hunits", gage.Hunits);
    object.string("Description", gage.Description);
    object.string("hQDataFile", gage.hQDataFile);
    object.number("K1", gage.K1);
    object.number("K2", gage.K2);
    object.number("U", gage.U);
    object.number("Qmin", gage.Qmin);
    object.number("Qmax", gage.Qmax);
    object.number("Qinc", gage.Qinc);
    object.number("Z", gage.Z);
    object.number("TextSize", gage.TextSize);
    object.integer("Decimals", gage.Decimals);
    object.integer("SlopeChoice", gage.SlopeChoice);
    object.integer("FirstLabelOffset", gage.FirstLabelOffset);
    object.integer("LabeledTickInterval", gage.LabeledTickInterval);
    object.key("MachineReadable") += gage.MachineReadable ? "true" : "false";
    object.number("LF", gage.LF);
    appendRatingSource(object.key("RatingSource"), gage);
    QByteArray &rows = object.key("rows");
    rows += '[';
    // The rows go out a piece at a time: a buffer of the whole table would
    // cost more in fresh memory than the writing itself.
    const auto flush = [&text, out] {
        std::fwrite(text.constData(), 1, std::size_t(text.size()), out);
        text.clear();
    };
    for (qsizetype i = 0; i < gage.rating.size(); ++i) {
        // One append a row: ",\n        [h, Q]".
        char line[96];
        char *end = std::copy_n(",\n        [", 11, line);
        end = writeFloat(end, gage.rating.at(i).h);
        end = std::copy_n(", ", 2, end);
        end = writeFloat(end, gage.rating.at(i).Q);
        *end++ = ']';
        const qsizetype skip = i == 0 ? 1 : 0;
        rows.append(line + skip, end - line - skip);
        if (text.size() > 60 * 1024)
            flush();
    }
    rows += gage.rating.isEmpty() ? "]" : "\n    ]";
    text += "\n}\n";
    flush();
}

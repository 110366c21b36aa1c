/*
 * Loads the compiled-in catalogue of gauging structures from JSON, turns a chosen entry into a
 * rating in the user's head and discharge units, and derives from it the texts, warnings, proposed
 * discharge range and gage changes the program shows or stores. ReadStructureCatalogue checks each
 * entry through readEntry and EntryReader, stops at the first that fails, and replaces the
 * catalogue only when all pass; Structures() does this once and keeps the result for the whole
 * run. StructureRating::make converts an entry's coefficients and head range and keeps a pointer
 * to the entry, so the entry must outlive the rating. ProposeDischargeRange, StructureWarnings and
 * ApplyStructure then all work from such a rating.
 */
#include "core/structures.h"

#include "core/numberformat.h"
#include "core/units.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <limits>

// The compiled-in data file; a static library must register its resources.
static void initStructureResource()
{
    // Structures() calls this before opening the resource path, so the embedded file is registered
    // by the time it is read.
    Q_INIT_RESOURCE(structures);
}

namespace {

// The NaN headAt returns for a discharge it cannot reach, or one that is negative or not a finite
// number.
constexpr double NotFinite = std::numeric_limits<double>::quiet_NaN();

const QStringList &tags()
{
    // A function-local static, built once on first use and shared by figure() and by readEntry's
    // check of the entry's own tag.
    static const QStringList list{QStringLiteral("quoted"), QStringLiteral("secondary"),
                                  QStringLiteral("derived"), QStringLiteral("gap")};
    return list;
}

// Reads one entry; a message naming the entry and the field says what is wrong.
class EntryReader
{
public:
    // Each reading method records at most one failure in error and returns an empty or absent
    // value instead of stopping, so readEntry can read every field and report once at the end.
    explicit EntryReader(const QJsonObject &object) : m_object(object) {}

    // Empty while everything read so far is valid; fail never overwrites it, so the message names
    // the first faulty field in reading order.
    QString error;

    // A required text must be a non-empty string. An optional one may be absent or null and then
    // reads as empty; present but not a string (a number, say) it fails as well.
    QString text(const char *key, bool required = true)
    {
        const QJsonValue value = m_object.value(QLatin1String(key));
        if (value.isString() && (!required || !value.toString().isEmpty()))
            return value.toString();
        if (!required && (value.isUndefined() || value.isNull()))
            return {};
        fail(key, "a text");
        return {};
    }

    // A figure: {"value": number, "tag": ..., "source": ...}.
    std::optional<double> figure(const char *key, bool required = true)
    {
        // A missing optional figure is no error and gives no value. Anything else must be an
        // object whose "value" is a finite number, whose "tag" is one of tags() and whose "source"
        // is non-empty; otherwise the key fails and nothing comes back.
        const QJsonValue value = m_object.value(QLatin1String(key));
        if (!required && (value.isUndefined() || value.isNull()))
            return std::nullopt;
        const QJsonObject figure = value.toObject();
        const QJsonValue number = figure.value(QLatin1String("value"));
        if (!value.isObject() || !number.isDouble() || !std::isfinite(number.toDouble())
            || !tags().contains(figure.value(QLatin1String("tag")).toString())
            || figure.value(QLatin1String("source")).toString().isEmpty()) {
            fail(key, "a figure with a value, a tag and a source");
            return std::nullopt;
        }
        return number.toDouble();
    }

    // An empty object when the key is absent or not an object, so reading "per" or "units" from it
    // simply yields empty text.
    QJsonObject object(const char *key) const { return m_object.value(QLatin1String(key)).toObject(); }

    void fail(const char *key, const char *what)
    {
        if (error.isEmpty())
            error = QStringLiteral("\"%1\" must be %2").arg(QLatin1String(key), QLatin1String(what));
    }

private:
    QJsonObject m_object;
};

// Only text IsKnownFlowUnit accepts is handed to RecogniseFlowUnit; anything else gives no unit.
std::optional<qint16> flowUnitOf(const QString &text)
{
    if (!IsKnownFlowUnit(text))
        return std::nullopt;
    return RecogniseFlowUnit(text);
}

// The head, in the entry's own unit, of a range figure that may name its own unit.
std::optional<double> rangeFigure(EntryReader &reader, const char *key, qint16 headUnit)
{
    // An optional "units" on the figure names the unit it is written in; the value is rescaled by
    // the ratio of the two units' metres, so 6 written in a unit twice as long as the entry's head
    // unit comes back as 12. An unrecognised unit records a failure and gives no end.
    const std::optional<double> value = reader.figure(key, false);
    if (!value)
        return value;
    const QString units = reader.object(key).value(QLatin1String("units")).toString();
    if (units.isEmpty())
        return value;
    const std::optional<qint16> unit = RecogniseHeadUnit(units);
    if (!unit) {
        reader.fail(key, "in a known head unit");
        return std::nullopt;
    }
    return *value * HeadUnitTable()[*unit].metres / HeadUnitTable()[headUnit].metres;
}

// Fills entry field by field while the reader collects failures, so on failure entry may be partly
// filled; ReadStructureCatalogue then discards it. Checks run in field order, so the reported
// field is the earliest faulty one.
Status readEntry(const QJsonObject &object, Structure &entry)
{
    EntryReader reader(object);
    entry.id = reader.text("id");
    entry.family = reader.text("family");
    entry.size = reader.text("size");
    const QString form = reader.text("form");
    if (form == QLatin1String("power"))
        entry.form = Structure::Form::PowerLaw;
    else if (form == QLatin1String("francis-contracted"))
        entry.form = Structure::Form::FrancisContracted;
    else
        reader.fail("form", "power or francis-contracted");

    // An unknown unit records a failure and falls back to unit 0 only so that the remaining fields
    // can still be read; such an entry always fails in the end.
    const std::optional<qint16> headUnit = RecogniseHeadUnit(reader.text("head_units"));
    const std::optional<qint16> flowUnit = flowUnitOf(reader.text("flow_units"));
    if (!headUnit)
        reader.fail("head_units", "a known head unit");
    if (!flowUnit)
        reader.fail("flow_units", "a known discharge unit");
    entry.headUnit = headUnit.value_or(0);
    entry.flowUnit = flowUnit.value_or(0);

    // A missing or faulty figure reads as 0 here, its own failure already recorded.
    entry.K1 = reader.figure("K1").value_or(0);
    entry.K2 = reader.figure("K2").value_or(0);
    entry.u = reader.figure("u").value_or(0);
    // Checked only when nothing failed before, so a missing K1 is reported as missing rather than
    // as not positive.
    if (reader.error.isEmpty() && !(entry.K1 > 0 && entry.u > 0))
        reader.fail("K1", "positive, and so must u");
    // K1 given "per" crest length makes the entry ask for a crest length; the contracted form
    // always needs one, as its formula holds the length itself.
    entry.needsCrestLength = reader.object("K1").value(QLatin1String("per")).toString()
                             == QLatin1String("crest_length");
    if (entry.form == Structure::Form::FrancisContracted) {
        entry.contraction = reader.figure("contraction").value_or(0);
        entry.needsCrestLength = true;
    }

    entry.hMin = rangeFigure(reader, "h_min", entry.headUnit);
    entry.hMax = rangeFigure(reader, "h_max", entry.headUnit);
    const auto perCrestLength = [&reader](const char *key) {
        return reader.object(key).value(QLatin1String("per")).toString() == QLatin1String("crest_length");
    };
    // Each end may be a head or a share of the crest length ("per": "crest_length"); make later
    // multiplies a share by the crest length.
    entry.hMinPerCrestLength = perCrestLength("h_min");
    entry.hMaxPerCrestLength = perCrestLength("h_max");
    if (entry.rangePerCrestLength() && !entry.needsCrestLength)
        reader.fail("h_max", "a head, as the entry has no crest length");
    // Ends of one kind compare; a head against a share of the crest length
    // depends on the length.
    if (entry.hMin && entry.hMax && entry.hMinPerCrestLength == entry.hMaxPerCrestLength
        && !(*entry.hMin >= 0 && *entry.hMin < *entry.hMax))
        reader.fail("h_min", "at least 0 and below h_max");
    // Catches a negative h_min also when the two ends are of different kinds and the comparison
    // above was skipped.
    if (entry.hMin && *entry.hMin < 0)
        reader.fail("h_min", "at least 0");

    // Accuracy is optional and taken as free text from its "value" field.
    if (const QJsonValue accuracy = object.value(QLatin1String("accuracy")); accuracy.isObject())
        entry.accuracy = accuracy.toObject().value(QLatin1String("value")).toString();
    entry.reference = reader.text("reference");
    entry.advice = reader.text("advice", false);
    entry.familyDefault = object.value(QLatin1String("family_default")).toBool(false);
    entry.source = reader.text("source");
    entry.tag = reader.text("tag");
    if (!tags().contains(entry.tag))
        reader.fail("tag", "quoted, secondary, derived or gap");
    entry.note = reader.text("note", false);
    entry.extrapolated = object.value(QLatin1String("extrapolated")).toBool(false);

    // An item without "K1" is skipped; an item in unknown units fails the entry and ends the loop,
    // so later items are not read.
    for (const QJsonValue &value : object.value(QLatin1String("published")).toArray()) {
        const QJsonObject form = value.toObject();
        if (!form.contains(QLatin1String("K1")))
            continue;  // a figure other than a coefficient, kept in the file only
        PublishedRating published;
        published.K1 = form.value(QLatin1String("K1")).toDouble();
        published.u = form.value(QLatin1String("u")).toDouble();
        const std::optional<qint16> h = RecogniseHeadUnit(form.value(QLatin1String("head_units")).toString());
        const std::optional<qint16> q = flowUnitOf(form.value(QLatin1String("flow_units")).toString());
        if (!h || !q) {
            reader.fail("published", "in known units");
            break;
        }
        published.headUnit = *h;
        published.flowUnit = *q;
        published.tag = form.value(QLatin1String("tag")).toString();
        published.source = form.value(QLatin1String("source")).toString();
        entry.published.append(published);
    }

    // The message begins with the entry's id, or "an entry" when the id itself is missing,
    // followed by the first failure.
    if (!reader.error.isEmpty()) {
        const QString name = entry.id.isEmpty() ? QStringLiteral("an entry") : entry.id;
        return Status::failure(QStringLiteral("%1: %2").arg(name, reader.error));
    }
    return Status::success();
}

// Heads of entry units per head unit asked.
double headRatio(qint16 entryUnit, qint16 askedUnit)
{
    // Metres of the asked unit over metres of the entry's unit: a head h' in asked units is r h'
    // in entry units. An asked unit twice as long gives r = 2.
    return HeadUnitTable()[askedUnit].metres / HeadUnitTable()[entryUnit].metres;
}

// Discharge units asked per discharge unit of the entry.
double flowRatio(qint16 entryUnit, qint16 askedUnit)
{
    // A discharge in entry units times this reads in asked units; an entry unit ten times the
    // asked one gives 10.
    return FlowUnitTable()[entryUnit].cubicMetresPerSecond
           / FlowUnitTable()[askedUnit].cubicMetresPerSecond;
}

// A round step: 1, 2 or 5 times a power of ten, as mantissa and exponent so
// that its multiples are worked out without binary fractions piling up.
struct RoundStep
{
    int mantissa;
    int exponent;

    // The power of ten is formed as a whole number and divided by for negative exponents: mantissa
    // 2, exponent -2 and k = 7 give 7 × 2 / 100 = 0.14, where multiplying by 0.01 would carry its
    // binary error into every tick.
    double times(double k) const
    {
        const double power = std::pow(10.0, std::abs(exponent));
        return exponent < 0 ? k * mantissa / power : k * mantissa * power;
    }
};

QString headText(double h, qint16 unit)
{
    return QStringLiteral("%1 %2").arg(GeneralText(float(h)), HeadUnitTable()[unit].abbreviation);
}

QString flowText(double q, qint16 unit)
{
    return QStringLiteral("%1 %2").arg(GeneralText(float(q)), FlowUnitTable()[unit].label);
}

} // namespace

// Blank after trimming, or exactly the old default text (compared case-sensitively and untrimmed).
bool DescriptionUnset(const GageDesign &gage)
{
    // Older versions gave every new gage this text.
    return gage.Description.trimmed().isEmpty()
           || gage.Description == QLatin1String("default gage description");
}

// Replace when the description is unset, Keep when it already is the structure's name (trimmed,
// any letter case), Ask when it names some catalogue family, and Keep for any other text the user
// wrote.
DescriptionChange StructureDescriptionChange(const GageDesign &gage, const QString &structureName)
{
    if (DescriptionUnset(gage))
        return DescriptionChange::Replace;
    const QString text = gage.Description.trimmed();
    if (text.compare(structureName, Qt::CaseInsensitive) == 0)
        return DescriptionChange::Keep;
    // A family named anywhere in it ("1-ft Parshall flume, free flow") is
    // a structure's description, very likely the one the gage was before.
    for (const QString &family : Structures().families()) {
        // "Rectangular weir, contracted" is named as "rectangular weir" too.
        if (text.contains(family.section(QLatin1Char(','), 0, 0), Qt::CaseInsensitive))
            return DescriptionChange::Ask;
    }
    return DescriptionChange::Keep;
}

QString ReplaceDescriptionQuestion(const QString &description, const QString &structureName)
{
    return QStringLiteral("Replace the description \"%1\" with \"%2\"?").arg(description.trimmed(), structureName);
}

// With a crest length the size is left out; StructureRating::name appends the crest length
// instead.
QString Structure::name() const
{
    return needsCrestLength ? family : QStringLiteral("%1 %2").arg(family, size);
}

// Linear search; the pointer points into structures and stays valid while that list is unchanged,
// which for the catalogue of Structures() is the whole run.
const Structure *StructureCatalogue::find(const QString &id) const
{
    for (const Structure &structure : structures) {
        if (structure.id == id)
            return &structure;
    }
    return nullptr;
}

// Families in order of first appearance, each once.
QStringList StructureCatalogue::families() const
{
    QStringList list;
    for (const Structure &structure : structures) {
        if (!list.contains(structure.family))
            list << structure.family;
    }
    return list;
}

// The first entry flagged family_default, else the family's first entry, else nullptr when no
// entry has that family.
const Structure *StructureCatalogue::familyDefault(const QString &family) const
{
    const Structure *first = nullptr;
    for (const Structure &structure : structures) {
        if (structure.family != family)
            continue;
        if (structure.familyDefault)
            return &structure;
        if (!first)
            first = &structure;
    }
    return first;
}

// ids is comma-separated; each id is trimmed and empty items skipped. A known id becomes "id:
// text", an unknown one shows alone, one per line.
QString StructureCatalogue::sourceText(const QString &ids) const
{
    QStringList lines;
    for (const QString &id : ids.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString key = id.trimmed();
        const auto found = std::find_if(sources.cbegin(), sources.cend(),
                                        [&key](const auto &source) { return source.first == key; });
        lines << (found == sources.cend() ? key : QStringLiteral("%1: %2").arg(key, found->second));
    }
    return lines.join(QLatin1Char('\n'));
}

// Reads into a local catalogue and moves it into catalogue only after every entry passed, so on
// any failure the caller's catalogue is left as it was.
Status ReadStructureCatalogue(const QByteArray &json, StructureCatalogue &catalogue)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return Status::failure(QStringLiteral("The catalogue of structures is not valid JSON "
                                              "(at character %1: %2).")
                                   .arg(parseError.offset)
                                   .arg(parseError.errorString()));
    // A root that is not an object reads as an empty object here, and the document then fails
    // below as holding no entry.
    const QJsonObject root = document.object();

    StructureCatalogue read;
    // QJsonObject iterates its keys in sorted order, so sources end up sorted by id rather than in
    // file order.
    const QJsonObject sources = root.value(QLatin1String("sources")).toObject();
    for (auto it = sources.begin(); it != sources.end(); ++it)
        read.sources.append({it.key(), it.value().toString()});

    QSet<QString> ids;
    for (const QJsonValue &value : root.value(QLatin1String("structures")).toArray()) {
        Structure entry;
        if (Status status = readEntry(value.toObject(), entry); !status)
            return status;
        // Ids must be unique, as find returns only the first match.
        if (ids.contains(entry.id))
            return Status::failure(QStringLiteral("%1: the id is used twice").arg(entry.id));
        ids.insert(entry.id);
        read.structures.append(entry);
    }
    if (read.structures.isEmpty())
        return Status::failure(QStringLiteral("The catalogue of structures holds no entry."));
    catalogue = std::move(read);
    return Status::success();
}

const StructureCatalogue &Structures()
{
    // A function-local static: built once on the first call, never changed afterwards, so pointers
    // into it stay valid.
    static const StructureCatalogue catalogue = [] {
        initStructureResource();
        StructureCatalogue read;
        QFile file(QStringLiteral(":/data/structures.json"));
        // The file is part of the program: a fault in it is a fault of the build,
        // which the tests catch. The program then offers an empty catalogue.
        if (!file.open(QIODevice::ReadOnly)) {
            qWarning("The catalogue of structures is missing from the program.");
            return read;
        }
        if (Status status = ReadStructureCatalogue(file.readAll(), read); !status)
            qWarning("%s", qPrintable(status.message));
        return read;
    }();
    return catalogue;
}

// Unit numbers outside the tables are clamped to the nearest valid one rather than rejected. A
// structure needing a crest length fails without one, or with one not finite or not above 0. The
// result is built locally and copied into rating only on success.
Status StructureRating::make(const Structure &structure, qint16 headUnit, qint16 flowUnit,
                             std::optional<double> crestLength, StructureRating &rating)
{
    headUnit = qBound(qint16(0), headUnit, qint16(HeadUnitCount - 1));
    flowUnit = qBound(qint16(0), flowUnit, qint16(FlowUnitCount - 1));
    if (structure.needsCrestLength && !(crestLength && std::isfinite(*crestLength) && *crestLength > 0))
        return Status::failure(QStringLiteral("The %1 needs a crest length greater than 0.")
                                   .arg(structure.family));

    StructureRating made;
    made.m_structure = &structure;
    made.m_headUnit = headUnit;
    made.m_flowUnit = flowUnit;
    const double r = headRatio(structure.headUnit, headUnit);
    const double f = flowRatio(structure.flowUnit, flowUnit);
    // The crest length arrives in the asked head unit; times r it is in entry units, like K1 and
    // the ranges: r = 2 and a crest of 1.5 give 3. m_crestLength keeps the asked-unit value, which
    // dischargeAt uses with heads in that unit.
    const double crest = structure.needsCrestLength ? *crestLength * r : 1;  // in entry units
    if (structure.needsCrestLength)
        made.m_crestLength = *crestLength;

    // Q' = f Q and h = r h': K1' = K1 f r^u, K2' = K2 / r. The contracted weir's
    // own length term (L - c h) carries one more power of r.
    made.m_u = structure.u;
    // The crest length is folded into K1 before conversion, so a K1 per unit length becomes the K1
    // of this weir.
    if (structure.form == Structure::Form::PowerLaw) {
        const PowerLawCoefficients converted = ConvertPowerLaw(
            structure.K1 * crest, structure.K2, structure.u, structure.headUnit, structure.flowUnit,
            headUnit, flowUnit);
        made.m_K1 = converted.K1;
        made.m_K2 = converted.K2;
    } else {
        // Heads and the crest length both scale by r: K1 (r h')^u (r L' - c r h') = K1 r^(u+1)
        // h'^u (L' - c h'), and f turns the discharge into asked units; this form has no K2.
        made.m_K1 = structure.K1 * f * std::pow(r, structure.u + 1);
        made.m_K2 = 0;
    }
    // A share of the crest length becomes share × crest / r; a plain head is divided by r. With r
    // = 2 and a crest of 3 entry units, a share of 0.5 gives 0.75, a head of 1 gives 0.5.
    const auto scale = [crest, r](bool perCrestLength) { return perCrestLength ? crest / r : 1 / r; };
    if (structure.hMin)
        made.m_hMin = *structure.hMin * scale(structure.hMinPerCrestLength);
    if (structure.hMax)
        made.m_hMax = *structure.hMax * scale(structure.hMaxPerCrestLength);
    rating = made;
    return Status::success();
}

QString StructureRating::name() const
{
    if (!m_crestLength)
        return m_structure->name();
    return QStringLiteral("%1, crest length %2").arg(m_structure->name(), headText(*m_crestLength, m_headUnit));
}

// Power law: Q = K1 (h + K2)^u. Contracted: Q = K1 h^u (L - c h), 0 at or below zero head; past
// the peak head this formula falls again.
double StructureRating::dischargeAt(double h) const
{
    if (isPowerLaw())
        return m_K1 * std::pow(h + m_K2, m_u);
    if (h <= 0)
        return 0;
    return m_K1 * std::pow(h, m_u) * (*m_crestLength - m_structure->contraction * h);
}

// q must be finite and at least 0 (NaN fails the first test), or NaN comes back. The power law is
// inverted directly; the contracted form is solved by bisection on its rising branch.
double StructureRating::headAt(double q) const
{
    if (!(q >= 0) || !std::isfinite(q))
        return NotFinite;
    if (isPowerLaw())
        return std::pow(q / m_K1, 1 / m_u) - m_K2;
    if (q == 0)
        return 0;

    // The contracted weir rises from h = 0 to its peak at h = u L / ((u + 1) c).
    double low = 0;
    // From dQ/dh = K1 h^(u-1) (u (L - c h) - c h) = 0. A discharge above the peak has no head on
    // the rising branch and gives NaN.
    double high = m_u * *m_crestLength / ((m_u + 1) * m_structure->contraction);
    if (q > dischargeAt(high))
        return NotFinite;
    // Stops when the interval is narrower than 1e-13 of the peak head or after 200 halvings; the
    // midpoint of the last interval is returned.
    for (int i = 0; i < 200 && high - low > high * 1e-13; ++i) {
        const double middle = (low + high) / 2;
        (dischargeAt(middle) < q ? low : high) = middle;
    }
    return (low + high) / 2;
}

double StructureRating::peakDischarge() const
{
    if (isPowerLaw())
        return std::numeric_limits<double>::infinity();
    return dischargeAt(m_u * *m_crestLength / ((m_u + 1) * m_structure->contraction));
}

// The lesser of the peak and the discharge at the published top head; infinite for a power law
// without h_max.
double StructureRating::capacity() const
{
    double top = peakDischarge();
    if (m_hMax)
        top = std::min(top, dischargeAt(*m_hMax));
    return top;
}

namespace {

// Whole steps from the first above qlo (at least one step) to the last below qhi.
std::optional<DischargeRange> wholeSteps(double qlo, double qhi, const RoundStep &step)
{
    // first is at least 1, so a range from 0 starts one step up. qlo 0, qhi 100 and a step of 0.5
    // give first 1, last 200: 0.5 to 100. last must exceed first, so at least two ticks.
    const double size = step.times(1);
    const double first = std::max(1.0, std::ceil(qlo / size));
    const double last = std::floor(qhi / size);
    if (!(last > first))
        return std::nullopt;
    return DischargeRange{float(step.times(first)), float(step.times(last)), float(size)};
}

// 1 → 2 → 5 → 10 of the same decade: each call moves to the next round size.
RoundStep coarser(RoundStep step)
{
    if (step.mantissa == 1)
        return {2, step.exponent};
    if (step.mantissa == 2)
        return {5, step.exponent};
    return {1, step.exponent + 1};
}

} // namespace

// The first step lies a decade under span/300 and is coarsened, nine times at most, until 300
// steps cover the span. Span 100: 100/300 ≈ 0.33, floor(log10) = -1, exponent -2, step 0.01; then
// 0.02, 0.05, 0.1, 0.2, 0.5, and 0.5 × 300 = 150 ≥ 100 ends it.
std::optional<DischargeRange> ProposeDischargeRange(double qlo, double qhi, const HeadAtDischarge &headMetres)
{
    qlo = std::max(qlo, 0.0);
    // Negative qlo is first raised to 0; an empty, inverted or infinite span gives no range.
    if (!(qhi > qlo) || !std::isfinite(qhi))
        return std::nullopt;
    const double span = qhi - qlo;
    constexpr double MostTicks = 300;
    RoundStep step{1, int(std::floor(std::log10(span / MostTicks))) - 1};
    for (int i = 0; step.times(1) * MostTicks < span && i < 9; ++i)
        step = coarser(step);
    std::optional<DischargeRange> range = wholeSteps(qlo, qhi, step);
    if (!range || !headMetres)
        return range;

    // Where the heads rise ever more slowly the top ticks stand closest: the
    // step grows until they stand far enough apart to be read, as long as the
    // range still holds two ticks.
    const auto topSpacingMm = [&](RoundStep s, double last) {
        // The head rise between the top tick and the one below it, in millimetres, as headMetres
        // returns metres.
        return 1000 * (headMetres(s.times(last)) - headMetres(s.times(last - 1)));
    };
    // Up to 60 coarsenings; stops at the first step whose top spacing reaches
    // ProposedTopTickSpacingMm, or when the next coarser step would leave fewer than two ticks. A
    // NaN spacing also stops it, as the < test fails.
    for (int i = 0; i < 60; ++i) {
        const double last = std::floor(qhi / step.times(1));
        if (!(topSpacingMm(step, last) < ProposedTopTickSpacingMm))
            break;
        const std::optional<DischargeRange> wider = wholeSteps(qlo, qhi, coarser(step));
        if (!wider)
            break;
        step = coarser(step);
        range = wider;
    }
    return range;
}

// The rating is captured by value; heads come out in metres so the spacing test reads the same for
// every head unit.
HeadAtDischarge HeadMetresOf(const StructureRating &rating)
{
    const double metres = HeadUnitTable()[rating.headUnit()].metres;
    return [rating, metres](double q) { return rating.headAt(q) * metres; };
}

// Needs a published top head; the bottom is the discharge at h_min, else 0.
std::optional<DischargeRange> ProposeDischargeRange(const StructureRating &rating)
{
    if (!rating.hMax())
        return std::nullopt;
    const double qlo = rating.hMin() ? rating.dischargeAt(*rating.hMin()) : 0;
    return ProposeDischargeRange(qlo, rating.dischargeAt(*rating.hMax()), HeadMetresOf(rating));
}

QString ReadableHead(double h, qint16 unit)
{
    unit = qBound(qint16(0), unit, qint16(HeadUnitCount - 1));
    // Steps of at most 5 mm: 0.01 ft, 0.1 in, 0.1 cm, 1 mm, 0.001 m.
    const double metres = HeadUnitTable()[unit].metres;
    // A unit of 1 metre gives 1 / 0.005 = 200, log10 ≈ 2.3, so 3 decimals; the while loop adds
    // decimals until a positive head rounds to at least one unit of the last digit, up to 9.
    int decimals = std::max(0, int(std::ceil(std::log10(metres / 0.005))));
    // A head too small for that still shows a digit.
    while (h > 0 && std::round(h * std::pow(10.0, decimals)) < 1 && decimals < 9)
        ++decimals;
    const QString pattern = QStringLiteral("###0.") + QString(decimals, QLatin1Char('0'));
    return QStringLiteral("%1 %2").arg(FormatTrim(h, pattern), HeadUnitTable()[unit].abbreviation);
}

QString HeadRangeText(const StructureRating &rating)
{
    if (!rating.hMin() && !rating.hMax())
        return QStringLiteral("not published");
    const auto end = [&rating](std::optional<double> h) {
        return h ? ReadableHead(*h, rating.headUnit()) : QStringLiteral("(not published)");
    };
    // Possible when one end is a head and the other a share of the crest length: with r = 1, h_min
    // 0.2 and h_max half the crest length, a crest of 0.3 gives h_max 0.15.
    if (rating.hMin() && rating.hMax() && !(*rating.hMin() < *rating.hMax()))
        return QStringLiteral("none at this crest length (heads from %1 reach past its top, %2): "
                              "a longer crest is needed")
            .arg(end(rating.hMin()), end(rating.hMax()));
    return QStringLiteral("%1 to %2").arg(end(rating.hMin()), end(rating.hMax()));
}

// Decimals start from the step's decade and grow until step × 10^decimals is whole within 1e-4
// relative, at most 12: 0.25 gives 2.5 at 1 decimal, 25 at 2; 20 gives 0. The 1e-9 keeps a log10
// landing a hair under a whole number from counting one decade lower.
QString DischargeRangeText(const DischargeRange &range, qint16 flowUnit)
{
    // As many decimals as the step needs to read exactly.
    int decimals = std::max(0, -int(std::floor(std::log10(double(range.Qinc)) + 1e-9)));
    for (; decimals < 12; ++decimals) {
        const double scaled = double(range.Qinc) * std::pow(10.0, decimals);
        if (std::fabs(scaled - std::round(scaled)) <= 1e-4 * scaled)
            break;
    }
    const QString pattern = QStringLiteral("###0.") + QString(decimals, QLatin1Char('0'));
    const QString unit = FlowUnitTable()[qBound(qint16(0), flowUnit, qint16(FlowUnitCount - 1))].label;
    // %4 appears twice and both take the unit.
    return QStringLiteral("%1 to %2 %4 in steps of %3 %4")
        .arg(FormatTrim(range.Qmin, pattern), FormatTrim(range.Qmax, pattern),
             FormatTrim(range.Qinc, pattern), unit);
}

// Each "{number unit}" loses its braces: in the asked unit it is reshown with GeneralText and the
// table abbreviation, in another known unit converted by ReadableHead, otherwise kept as written.
// The search resumes after the replacement, so inserted text is never matched again.
QString StructureAdvice(const Structure &structure, qint16 headUnit)
{
    // The catalogue marks each length of its conditions of use: "{3 ft}".
    static const QRegularExpression length(QStringLiteral("\\{([0-9.]+) ([a-z.]+)\\}"));
    QString text = structure.advice;
    for (qsizetype at = 0;;) {
        const QRegularExpressionMatch match = length.match(text, at);
        if (!match.hasMatch())
            break;
        bool number = false;
        const double value = match.captured(1).toDouble(&number);
        const std::optional<qint16> written = RecogniseHeadUnit(match.captured(2));
        QString shown = match.captured(1) + QLatin1Char(' ') + match.captured(2);
        if (number && written && *written == headUnit)
            shown = GeneralText(float(value)) + QLatin1Char(' ') + HeadUnitTable()[*written].abbreviation;
        else if (number && written && headUnit >= 0 && headUnit < HeadUnitCount)
            shown = ReadableHead(value * HeadUnitTable()[*written].metres / HeadUnitTable()[headUnit].metres, headUnit);
        text.replace(match.capturedStart(), match.capturedLength(), shown);
        at = match.capturedStart() + shown.size();
    }
    return text;
}

// Reader lines in the entry's own head unit.
QStringList StructureReaderLines(const Structure &structure)
{
    return StructureReaderLines(structure, structure.headUnit);
}

// Extrapolation notice, accuracy and conditions of use when present, then the reference, which is
// always added.
QStringList StructureReaderLines(const Structure &structure, qint16 headUnit)
{
    QStringList lines;
    if (structure.extrapolated)
        lines << QStringLiteral("Outside the range its rating method was fitted on: the rating is "
                                "extrapolated.");
    if (!structure.accuracy.isEmpty())
        lines << QStringLiteral("Accuracy: %1").arg(structure.accuracy);
    if (!structure.advice.isEmpty())
        lines << QStringLiteral("Conditions of use: %1").arg(StructureAdvice(structure, headUnit));
    lines << QStringLiteral("Reference: %1").arg(structure.reference);
    return lines;
}

QStringList StructureWarnings(const StructureRating &rating, float qmin, float qmax)
{
    const Structure &structure = rating.structure();
    const QString name = rating.name();
    QStringList warnings;
    if (structure.extrapolated)
        warnings << QStringLiteral("The %1 lies outside the range its rating method was fitted "
                                   "on: its rating is extrapolated.")
                        .arg(name);
    if (!rating.hMin() && !rating.hMax())
        warnings << QStringLiteral("No valid head range is published for the %1: check that "
                                   "discharges from %2 to %3 suit the structure.")
                        .arg(name, flowText(qmin, rating.flowUnit()), flowText(qmax, rating.flowUnit()));
    // A thousandth of a percent of slack for the rounding of the stored range.
    if (rating.hMin()) {
        const double lowest = rating.dischargeAt(*rating.hMin());
        // Only a shortfall beyond 1e-5 relative warns: with lowest 2.0, a qmin down to 1.99998
        // passes.
        if (double(qmin) < lowest * (1 - 1e-5))
            warnings << QStringLiteral("Discharges below %1 (a head of %2) are outside the "
                                       "published valid head range of the %3.")
                            .arg(flowText(lowest, rating.flowUnit()),
                                 ReadableHead(*rating.hMin(), rating.headUnit()), name);
    }
    if (rating.hMax()) {
        const double highest = rating.dischargeAt(*rating.hMax());
        if (double(qmax) > highest * (1 + 1e-5))
            warnings << QStringLiteral("Discharges above %1 (a head of %2) are outside the "
                                       "published valid head range of the %3.")
                            .arg(flowText(highest, rating.flowUnit()),
                                 ReadableHead(*rating.hMax(), rating.headUnit()), name);
    }
    return warnings;
}

// Values are narrowed to float. For the contracted form K2 is 0 and K1 and u describe no power
// law, so ApplyStructure clears them on the gage.
RatingEquation StructureEquation(const StructureRating &rating, const DischargeRange &range)
{
    RatingEquation equation;
    equation.K1 = float(rating.K1());
    equation.K2 = float(rating.K2());
    equation.U = float(rating.u());
    equation.Qmin = range.Qmin;
    equation.Qmax = range.Qmax;
    equation.Qinc = range.Qinc;
    equation.headUnit = rating.headUnit();
    equation.flowUnit = rating.flowUnit();
    equation.Hunits = HeadUnitTable()[rating.headUnit()].abbreviation;
    equation.Qunits = FlowUnitTable()[rating.flowUnit()].abbreviation;
    return equation;
}

// A crest length of 0 stands for none.
RatingSource SourceOf(const StructureRating &rating)
{
    return RatingSource{RatingSource::Kind::Structure, rating.structure().id,
                        rating.crestLength() ? float(*rating.crestLength()) : 0.0f};
}

// Works on a copy, so gage changes only on success. Power-law ratings go through
// ApplyRatingEquation; the contracted form through ApplyRatingFunction, with headAt giving the
// head for each discharge.
Status ApplyStructure(GageDesign &gage, const StructureRating &rating, const DischargeRange &range)
{
    const RatingEquation equation = StructureEquation(rating, range);
    // The two globals are read before the apply call and written back on failure, whatever that
    // call left in them.
    const qint16 headUnit = CurrentHeadUnit;
    const qint16 flowUnit = CurrentFlowUnit;
    GageDesign made = gage;
    const Status status = rating.isPowerLaw()
                              ? ApplyRatingEquation(made, equation)
                              : ApplyRatingFunction(made, equation,
                                                    [&rating](float q) { return rating.headAt(q); });
    if (!status) {
        // Nothing of the gage changes, the program's unit pair included.
        CurrentHeadUnit = headUnit;
        CurrentFlowUnit = flowUnit;
        return status;
    }
    // A rating solved point by point has no K1, K2 and u: none of an earlier
    // equation stays with the gage, in its file or in the equation dialog.
    if (!rating.isPowerLaw()) {
        made.K1 = 0;
        made.K2 = 0;
        made.U = 0;
    }
    if (DescriptionUnset(made))
        made.Description = rating.name();
    made.ratingSource = SourceOf(rating);
    gage = std::move(made);
    return status;
}

// A contracted structure takes only its range from equation and goes through ApplyStructure.
// Otherwise the equation is applied to gage directly and, on success with a structure, an unset
// description and the rating source are set.
Status ApplyEquationOrStructure(GageDesign &gage, const RatingEquation &equation,
                                const std::optional<StructureRating> &structure)
{
    if (structure && !structure->isPowerLaw())
        return ApplyStructure(gage, *structure, {equation.Qmin, equation.Qmax, equation.Qinc});
    const Status status = ApplyRatingEquation(gage, equation);
    if (status && structure) {
        if (DescriptionUnset(gage))
            gage.Description = structure->name();
        gage.ratingSource = SourceOf(*structure);
    }
    return status;
}

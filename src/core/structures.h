#pragma once

#include "core/gagedesign.h"
#include "core/ratingcomputation.h"
#include "core/status.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <functional>
#include <optional>

// The catalogue of standard flumes and weirs with their published free-flow
// ratings, read from the program's own data file (data/structures.json). Every
// entry keeps where its figures come from and how sure they are.

// The same rating as printed in other units, kept for checking the catalogue.
struct PublishedRating
{
    double K1 = 0;
    double u = 0;
    qint16 headUnit = 0;
    qint16 flowUnit = 0;
    QString tag;
    QString source;
};

struct Structure
{
    enum class Form {
        PowerLaw,           // Q = K1 (h + K2)^u
        FrancisContracted,  // Q = K1 h^u (L - contraction h)
    };

    QString id;        // e.g. "parshall-9in"
    QString family;    // e.g. "Parshall flume"
    QString size;      // e.g. "9 in"
    Form form = Form::PowerLaw;
    // In the entry's own units; K1 per unit of crest length (in headUnit) where
    // the structure needs one.
    double K1 = 0;
    double K2 = 0;
    double u = 0;
    double contraction = 0;
    qint16 headUnit = 0;  // index into HeadUnitTable()
    qint16 flowUnit = 0;  // index into FlowUnitTable()
    bool needsCrestLength = false;
    // The valid head range in headUnit, each end a head or a share of the
    // crest length; nothing where none is published.
    std::optional<double> hMin;
    std::optional<double> hMax;
    bool hMinPerCrestLength = false;
    bool hMaxPerCrestLength = false;
    bool extrapolated = false;  // outside the range its method was fitted on
    bool familyDefault = false; // the size a chooser opens its family on
    QString accuracy;           // empty where none is published
    // What users read: the published reference in plain words, and conditions
    // of use. The source ids, tags and note are for maintainers of the data.
    QString reference;
    QString advice;
    QString source;             // source ids, e.g. "S10, S26"
    QString tag;                // quoted, secondary, derived or gap
    QString note;
    QList<PublishedRating> published;

    bool rangePerCrestLength() const { return hMinPerCrestLength || hMaxPerCrestLength; }

    // "Parshall flume 9 in"; the family alone where the size is a crest length.
    QString name() const;
};

struct StructureCatalogue
{
    QList<Structure> structures;
    QList<std::pair<QString, QString>> sources;  // id and citation, in file order

    const Structure *find(const QString &id) const;
    QStringList families() const;  // in file order
    // The entry a chooser opens the family on: the one marked so, else its first.
    const Structure *familyDefault(const QString &family) const;
    // The citations of a source list such as "S10, S26", one per line.
    QString sourceText(const QString &ids) const;
};

// Reads a catalogue from JSON text; a malformed entry is refused with a message
// naming it, and nothing is kept.
Status ReadStructureCatalogue(const QByteArray &json, StructureCatalogue &catalogue);

// The program's catalogue, read once from its compiled-in data file.
const StructureCatalogue &Structures();

// A catalogue entry in a gage's units, with its crest length where it needs one.
class StructureRating
{
public:
    // Refused when the entry needs a crest length and none, or one that is not
    // positive, is given; crestLength is in the head unit asked.
    static Status make(const Structure &structure, qint16 headUnit, qint16 flowUnit,
                       std::optional<double> crestLength, StructureRating &rating);

    const Structure &structure() const { return *m_structure; }
    qint16 headUnit() const { return m_headUnit; }
    qint16 flowUnit() const { return m_flowUnit; }
    bool isPowerLaw() const { return m_structure->form == Structure::Form::PowerLaw; }
    std::optional<double> crestLength() const { return m_crestLength; }

    // The coefficients in the units asked (K1 with the crest length in it); for
    // a power law they are Q = K1 (h + K2)^u exactly.
    double K1() const { return m_K1; }
    double K2() const { return m_K2; }
    double u() const { return m_u; }

    std::optional<double> hMin() const { return m_hMin; }
    std::optional<double> hMax() const { return m_hMax; }

    // Discharge at head h, both in the units asked.
    double dischargeAt(double h) const;
    // The head at which the rating gives discharge q, or not finite when it
    // gives none: the inverse of a power law, or the rating function solved by
    // bisection to well past single precision.
    double headAt(double q) const;
    // The largest discharge the rating can give at all: where a rating function
    // stops rising; infinite for a power law.
    double peakDischarge() const;
    // The largest discharge the structure passes within its rating: the peak,
    // or the discharge at the top of the published head range when lower.
    double capacity() const;

    // The structure's name, with the crest length where it needs one.
    QString name() const;

private:
    const Structure *m_structure = nullptr;
    qint16 m_headUnit = 0;
    qint16 m_flowUnit = 0;
    std::optional<double> m_crestLength;             // in the head unit asked
    double m_K1 = 0;
    double m_K2 = 0;
    double m_u = 0;
    std::optional<double> m_hMin;
    std::optional<double> m_hMax;
};

struct DischargeRange
{
    float Qmin = 0;
    float Qmax = 0;
    float Qinc = 0;
};

// The head in metres at which a rating gives a discharge; not finite where it
// gives none.
using HeadAtDischarge = std::function<double(double)>;

// Ticks a proposed step puts at least this far apart (mm) at the top of a
// vertical gage printed at true scale, where a rising rating sets them closest.
constexpr double ProposedTopTickSpacingMm = 1.5;

// Round numbers for a gage over the published head range: a step of 1, 2 or 5
// times a power of ten giving about 100 to 300 ticks, coarser where the top
// ticks would stand closer than ProposedTopTickSpacingMm, Qmin and Qmax whole
// steps inside the range (Qmin one step where no lowest head is published).
// Nothing where no highest head is published.
std::optional<DischargeRange> ProposeDischargeRange(const StructureRating &rating);
// The same between two discharges of the user's choosing; the step is judged
// by the top ticks' spacing only when the heads are known.
std::optional<DischargeRange> ProposeDischargeRange(double qlo, double qhi,
                                                    const HeadAtDischarge &headMetres = {});
// The rating's heads in metres, for ProposeDischargeRange.
HeadAtDischarge HeadMetresOf(const StructureRating &rating);

// A head as people read it: in the unit's abbreviation, rounded to what a
// gage can show (a hundredth of a foot, a tenth of an inch or a centimetre's
// millimetre), in the user's locale.
QString ReadableHead(double h, qint16 unit);

// "0.05 ft to 0.69 ft", the valid head range in the rating's units; "not
// published" without one.
QString HeadRangeText(const StructureRating &rating);

// "0.0002 to 0.0052 m^3/s in steps of 0.00002 m^3/s": plain decimals, as many
// as the step has.
QString DischargeRangeText(const DischargeRange &range, qint16 flowUnit);

// What users read about an entry beside its rating: the published reference,
// the accuracy, the conditions of use and whether the rating is extrapolated.
// The conditions of use with their lengths in headUnit, as the chooser shows
// them; StructureReaderLines(structure) keeps the entry's own unit.
QStringList StructureReaderLines(const Structure &structure);
QStringList StructureReaderLines(const Structure &structure, qint16 headUnit);
QString StructureAdvice(const Structure &structure, qint16 headUnit);

// What to tell the user before computing: an extrapolated entry, a discharge
// range reaching outside the published head range, no published head range.
QStringList StructureWarnings(const StructureRating &rating, float qmin, float qmax);

// The equation a power-law entry gives the gage: coefficients, units and range.
RatingEquation StructureEquation(const StructureRating &rating, const DischargeRange &range);

// Makes the gage's rating table from the entry over the range, as the equation
// dialog's OK does: a power law through the rating equation, a rating function
// by solving for each head. The description takes the structure's name when
// the gage has none of its own (DescriptionUnset).
Status ApplyStructure(GageDesign &gage, const StructureRating &rating,
                      const DischargeRange &range);

// The rating source a gage made from the entry records.
RatingSource SourceOf(const StructureRating &rating);

// True when the gage has no description of the user's own: empty, or still the
// text older versions gave a new gage. A structure's name then becomes the
// description.
bool DescriptionUnset(const GageDesign &gage);

// What choosing the structure named structureName does to the gage's
// description: none of the user's own (DescriptionUnset) is replaced; one that
// names a catalogue structure other than the chosen one is offered for
// replacement; the chosen one's name, or any other text the user wrote, stays.
enum class DescriptionChange { Keep, Replace, Ask };
DescriptionChange StructureDescriptionChange(const GageDesign &gage, const QString &structureName);
// The question that offers it.
QString ReplaceDescriptionQuestion(const QString &description, const QString &structureName);

// What OK in the rating equation dialog makes of the gage: the equation, or
// the structure in effect when its rating is not a single power law; the
// description takes the structure's name when the gage has none of its own.
Status ApplyEquationOrStructure(GageDesign &gage, const RatingEquation &equation,
                                const std::optional<StructureRating> &structure);

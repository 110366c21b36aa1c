#include "cli/designoptions.h"

#include "cli/verbline.h"

#include "core/labelfit.h"

#include <cmath>

namespace {

const QString Description = QStringLiteral("description");
const QString TextSize = QStringLiteral("text-size");
const QString Decimals = QStringLiteral("decimals");
const QString LabelEvery = QStringLiteral("label-every");
const QString FirstLabel = QStringLiteral("first-label");
const QString Slope = QStringLiteral("slope");
const QString Vertical = QStringLiteral("vertical");
const QString Markers = QStringLiteral("markers");
const QString NoMarkers = QStringLiteral("no-markers");

DesignOptionError usage(const QString &message)
{
    return {true, message};
}

DesignOptionError refused(const QString &option, const QString &message)
{
    return {false, QStringLiteral("--%1: %2").arg(option, message)};
}

DesignOptionError notANumber(const QString &option, const QString &refusal)
{
    return usage(QStringLiteral("--%1: %2").arg(option, refusal));
}

} // namespace

QList<QCommandLineOption> DesignOptions(bool newGage)
{
    const auto help = [newGage](const char *text, const char *newDefault) {
        QString description = QString::fromUtf8(text);
        if (newGage && newDefault)
            description += QStringLiteral(" Default: %1.").arg(QString::fromUtf8(newDefault));
        return description;
    };
    QList<QCommandLineOption> options{
        {Description,
         help("The gage description: the title of its report, and a note on the printed gage "
              "(its first 60 characters).",
              "none (from a structure: its name)"),
         QStringLiteral("TEXT")},
        {TextSize,
         help("The label text-size factor, from 0.25 to 4: 1 asks for labels of the usual "
              "height, which grows with the length of the gage.",
              "1"),
         QStringLiteral("N")},
        {Decimals,
         help("Decimal places of the tick labels: a whole number of 0 or more.",
              "as many as the discharge range and step show (compute, import --resample), else 0"),
         QStringLiteral("N")},
        {LabelEvery, help("Label every Nth tick: 1, 2, 4, 5 or 10.", "10"), QStringLiteral("N")},
        {FirstLabel,
         help(
             "The first labelled tick, counted from 0 at the lowest tick: a whole number below the "
             "--label-every interval.",
             "the first tick on a round discharge where the steps allow, else 0"),
         QStringLiteral("N")},
        {Slope,
         help("A gage fixed on a slope of Z horizontal to 1 vertical (0 makes it vertical).",
              nullptr),
         QStringLiteral("Z")},
        {Vertical,
         help("A gage fixed vertically; any slope Z is kept for later.", "vertical, Z 1.5")},
        {Markers,
         help("Machine-readable: the printed gage carries square markers down both edges and a header "
              "with a QR code above the top tick, so that 'read' finds the water level in a photo of it. "
              "It needs a printable area at least 190 mm wide.",
              "off")},
    };
    if (!newGage)
        options.append({NoMarkers, QStringLiteral("Prints the gage without markers again.")});
    return options;
}

std::optional<DesignOptionError> ReadDesignChoices(const VerbLine &line, DesignChoices &choices)
{
    if (line.isSet(Slope) && line.isSet(Vertical))
        return usage(
            QStringLiteral("--slope and --vertical do not go together: a gage is fixed one way"));
    const bool noMarkers = line.offers(NoMarkers) && line.isSet(NoMarkers);
    if (line.isSet(Markers) && noMarkers)
        return usage(QStringLiteral("--markers and --no-markers do not go together"));
    if (line.isSet(Markers) || noMarkers)
        choices.markers = line.isSet(Markers);
    if (line.isSet(Description))
        choices.description = line.value(Description);

    // Each number: present, a number, then within what the design field takes.
    struct NumberOption
    {
        const QString &name;
        std::optional<float> value;
    };
    NumberOption numbers[] = {
        {TextSize, {}}, {Decimals, {}}, {LabelEvery, {}}, {FirstLabel, {}}, {Slope, {}}};
    for (NumberOption &option : numbers) {
        if (!line.isSet(option.name))
            continue;
        QString refusal;
        option.value = ParseOptionNumber(line.value(option.name), &refusal);
        if (!option.value)
            return notANumber(option.name, refusal);
    }
    const auto &[textSize, decimals, labelEvery, firstLabel, slope] = numbers;
    if (textSize.value) {
        if (!IsTextSize(*textSize.value))
            return refused(TextSize, TextSizeMessage());
        choices.textSize = *textSize.value;
    }
    if (decimals.value) {
        if (!IsDecimals(*decimals.value))
            return refused(Decimals, DecimalsMessage());
        choices.decimals = qint16(*decimals.value);
    }
    if (labelEvery.value) {
        // Bounded while still a float: a value such as 1e10 has no int to
        // convert to.
        const float every = *labelEvery.value;
        const bool inRange = every >= TickIntervalValues.front() && every <= TickIntervalValues.back();
        if (!inRange || every != std::floor(every) || !IsTickInterval(int(every)))
            return refused(LabelEvery, TickIntervalMessage());
        choices.labelEvery = qint16(every);
    }
    // Whether the first label falls within the interval is known once the
    // gage is (CheckFirstLabel).
    choices.firstLabel = firstLabel.value;
    if (slope.value) {
        if (!IsSlopeZ(*slope.value))
            return refused(Slope, SlopeZMessage());
        choices.slope = *slope.value;
    }
    choices.vertical = line.isSet(Vertical);
    return std::nullopt;
}

std::optional<DesignOptionError> CheckFirstLabel(const DesignChoices &choices,
                                                 const GageDesign &gage)
{
    if (!choices.firstLabel)
        return std::nullopt;
    const int interval = qMax<int>(1, choices.labelEvery.value_or(gage.LabeledTickInterval));
    if (!IsFirstLabelOffset(*choices.firstLabel, interval))
        return refused(FirstLabel, FirstLabelOffsetMessage(interval));
    return std::nullopt;
}

void ApplyLayoutChoices(GageDesign &gage, const DesignChoices &choices)
{
    if (choices.description)
        gage.Description = *choices.description;
    if (choices.textSize)
        gage.TextSize = *choices.textSize;
    // A first label given with the interval wins over the round one (ApplyLabelChoices).
    if (choices.labelEvery)
        SetLabeledTickInterval(gage, *choices.labelEvery);
    if (choices.slope) {
        // A slope of 0 is a vertical gage, as the plot tab shows one.
        gage.Z = *choices.slope;
        gage.SlopeChoice = gage.Z == 0 ? 0 : 1;
    }
    if (choices.vertical)
        gage.SlopeChoice = 0;
    if (choices.markers)
        gage.MachineReadable = *choices.markers;
    gage.UnSavedGage = true;
}

void ApplyLabelChoices(GageDesign &gage, const DesignChoices &choices)
{
    if (choices.decimals)
        gage.Decimals = *choices.decimals;
    if (choices.firstLabel)
        gage.FirstLabelOffset = qint16(*choices.firstLabel);
    gage.UnSavedGage = true;
}

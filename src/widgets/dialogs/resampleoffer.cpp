/*
 * Offers to resample a gage's rating table at round discharges through an input box. OfferResample
 * takes the range from the rating's flowing rows and asks ProposeDischargeRange for a suggestion.
 * It then loops: it shows the prompt, reads the answer with ParseResampleRange and passes the
 * range to ResampleRatingTable. An answer that can't be read, or a range the resampling refuses,
 * gets a warning and the box opens again with the first suggestion. The loop ends only on Cancel
 * or on a successful resample.
 */
#include "widgets/dialogs/resampleoffer.h"

#include "core/numberformat.h"
#include "core/resampling.h"
#include "core/structures.h"
#include "core/typednumber.h"
#include "core/units.h"
#include "widgets/parts/userdialogs.h"

#include <QRegularExpression>


bool ParseResampleRange(const QString &text, float &qmin, float &qmax, float &qinc, QString *refusal)
{
    // Built once and shared by every call. SkipEmptyParts drops the empty pieces that leading or
    // trailing separators would leave, so " 1; 2  3 " still gives three parts.
    static const QRegularExpression separators(QStringLiteral("[\\s;]+"));
    const QStringList parts = text.split(separators, Qt::SkipEmptyParts);
    // Any count other than three fails without a refusal text, so the caller shows only its
    // general request.
    if (parts.size() != 3)
        return false;
    float values[3];
    for (int i = 0; i < 3; ++i) {
        const TypedNumber number = ReadTypedNumber(parts[i], NumberConvention::currentOrPoint());
        if (!number.isNumber()) {
            if (refusal)
                *refusal = number.refusal;
            return false;
        }
        values[i] = number.value;
    }
    // The outputs are written only after all three numbers have been read, so a failed parse
    // leaves them as they were.
    qmin = values[0];
    qmax = values[1];
    qinc = values[2];
    return true;
}

bool OfferResample(QWidget *parent, GageDesign &gage)
{
    // Rows of zero discharge are never resampled over: the offer is within
    // the flowing ones.
    const RatingTable flowing = FlowingRows(gage.rating);
    // The prompt quotes the second flowing row, so fewer than two rows means no offer and no
    // dialog at all.
    if (flowing.size() < 2)
        return false;
    const float lowest = flowing.first().Q;
    const float highest = flowing.last().Q;
    const std::optional<DischargeRange> proposed = ProposeDischargeRange(
        lowest, highest, [&gage](double q) { return MeasuredHeadAt(gage.rating, q); });
    // Without a proposed range, the input box opens empty.
    const QString suggestion =
        proposed ? QStringLiteral("%1 %2 %3").arg(FieldText(proposed->Qmin, FieldNotation::Plain),
                                                  FieldText(proposed->Qmax, FieldNotation::Plain),
                                                  FieldText(proposed->Qinc, FieldNotation::Plain))
                 : QString();
    const QString prompt =
        QStringLiteral("This table puts a tick at each measured head, at discharges such as %1 and %2.  "
                       "To put the ticks at round discharges instead, enter the lowest discharge, the "
                       "highest and the step (%3), separated by blanks, within the measured %4 to %5.  "
                       "Cancel keeps the measured ticks.")
            .arg(GeneralText(flowing.at(0).Q), GeneralText(flowing.at(1).Q), GageFlowUnitLabel(gage.Qunits),
                 GeneralText(lowest), GeneralText(highest));

    for (;;) {
        const std::optional<QString> answer =
            Dialogs().input(parent, QStringLiteral("Resample Rating Table"), prompt, suggestion);
        if (!answer)
            return false;
        DischargeRange range;
        QString refusal;
        if (!ParseResampleRange(*answer, range.Qmin, range.Qmax, range.Qinc, &refusal)) {
            // Two spaces separate a refusal from the request, which matches the prompt's own
            // sentence spacing.
            const QString why = refusal.isEmpty() ? QString() : refusal + QStringLiteral("  ");
            Dialogs().message(parent, AppTitle,
                              why + QStringLiteral("Please enter three numbers: the lowest discharge, the "
                                                   "highest and the step."),
                              UserDialogs::Buttons::Ok, UserDialogs::Icon::Warning);
            continue;
        }
        // On failure the Status message is shown and the loop reopens the box with the original
        // suggestion, not the user's last answer.
        const Status resampled = ResampleRatingTable(gage, range);
        if (resampled)
            return true;
        Dialogs().message(parent, AppTitle, resampled.message, UserDialogs::Buttons::Ok,
                          UserDialogs::Icon::Warning);
    }
}

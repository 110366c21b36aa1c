#pragma once

#include <QString>

#include <array>
#include <optional>

struct DischargeRange;

// --qmin, --qmax and --qinc as given, in that order; nothing for one not given.
using RangeValues = std::array<std::optional<float>, 3>;

// The names of --qmin, --qmax and --qinc, in the order RangeValues holds them.
extern const char *const RangeNames[3];

// Why a discharge range that options gave (given[i] for --qmin, --qmax, --qinc)
// cannot make a rating table; nothing when it can, or when no option gave
// any of the values a check reads (what the program proposes is its own to
// answer for). A value not known yet is left out; those not given are named
// as what stands for them: "the default", "the proposed", "the gage's".
std::optional<QString> RangeProblem(const RangeValues &values, const std::array<bool, 3> &given,
                                    const QString &otherwise);
std::optional<QString> RangeProblem(const DischargeRange &range, const std::array<bool, 3> &given,
                                    const QString &otherwise);

// Which of the three a range holds: what the options gave.
std::array<bool, 3> GivenIn(const RangeValues &values);

// The range the options give, what they leave out taken from otherwise.
DischargeRange GivenOr(const RangeValues &values, const DischargeRange &otherwise);

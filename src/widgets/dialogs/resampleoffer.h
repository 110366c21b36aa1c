#pragma once

#include "core/gagedesign.h"

class QWidget;

// After a measured rating table is loaded: its ticks stand at the measured
// heads, at odd discharges. The user is offered, through an input box, to
// resample it at round discharges (Qmin, Qmin + Qinc, ... up to Qmax, within the
// measured ones; a round range is proposed). True when the gage's table was
// resampled; Cancel, or a refused range after its message, keeps the measured
// table.
bool OfferResample(QWidget *parent, GageDesign &gage);

// The three numbers of the input box's answer, separated by blanks or ";", in
// the user's number format or with "." as the decimal point (read as the
// command line reads numbers: one that reads two ways is refused). When a
// number is refused, why it was goes to refusal.
bool ParseResampleRange(const QString &text, float &qmin, float &qmax, float &qinc,
                        QString *refusal = nullptr);

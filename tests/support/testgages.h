#pragma once

// Gages that several tests print, plan and preview.

#include "core/gagedesign.h"
#include "core/gagfile.h"
#include "core/ratingcomputation.h"
#include "core/ratingimport.h"

#include <QString>
#include <QtGlobal>

#include <cmath>

// One of the examples shipped with the program.
inline GageDesign ExampleGage(const QString &name)
{
    GageDesign gage = NewGageDesign(1);
    const Status opened = OpenGAGFile(gage, QStringLiteral(RHEOMARK_EXAMPLES "/") + name);
    if (!opened)
        qFatal("cannot open %s: %s", qPrintable(name), qPrintable(opened.message));
    return gage;
}

// A gage computed from Q = K1 h^u as the equation dialog computes it.
inline GageDesign EquationGage(float k1, float u, float qmin, float qmax, float qinc, const QString &head,
                               const QString &flow)
{
    GageDesign gage = NewGageDesign(1);
    RatingEquation equation;
    equation.K1 = k1;
    equation.U = u;
    equation.Qmin = qmin;
    equation.Qmax = qmax;
    equation.Qinc = qinc;
    equation.headUnit = RecogniseHeadUnit(head).value();
    equation.flowUnit = RecogniseFlowUnit(flow);
    equation.Hunits = head;
    equation.Qunits = flow;
    if (!ApplyRatingEquation(gage, equation))
        qFatal("cannot compute the test gage");
    return gage;
}

// Ticks every `spacing` metres up to `length`, in cm and L/s (discharges
// 1, 2, 3 …), a label on every 10th.
inline GageDesign EvenGage(double spacing, double length)
{
    GageDesign gage = NewGageDesign(1);
    gage.Hunits = QStringLiteral("cm");
    gage.LF = 100;
    gage.Qunits = QStringLiteral("L/s");
    gage.Decimals = 0;
    gage.LabeledTickInterval = 10;
    gage.FirstLabelOffset = 0;
    const int rows = int(std::lround(length / spacing));
    for (int i = 1; i <= rows; ++i)
        gage.rating.append({float(spacing * i), float(i)});
    return gage;
}

#pragma once

#include "core/paper.h"

#include <QLocale>
#include <QPageLayout>
#include <QPageSize>
#include <QString>

class ProgramPrinter;

// The paper the program prints on: chosen in Printer Setup from the papers
// of core/paper.h (the same list rheomark-cli's --paper reads) and kept in the
// settings (PaperSize, PaperOrientation); until the user chooses, the paper
// of the user's country.

// Letter in the United States and Canada (and wherever US measures are the
// norm), A4 elsewhere; portrait.
Paper LocalePaper(const QLocale &locale = QLocale());

// The paper stored settings name: PaperSize a named size (by its name or key,
// in any letter case) or a custom "WxHmm", PaperOrientation "Landscape" or
// not. An empty or unknown size is the locale's paper.
Paper PaperOfSettings(const QString &size, const QString &orientation, const QLocale &locale = QLocale());

// The texts stored for a paper: PaperSizeSetting (core/paper.h) and this.
QString PaperOrientationSetting(const Paper &paper);

// Qt's page size for a paper: a named one by Qt's own size, so that a
// printer recognises it; a custom one by its millimetres.
QPageSize PageSizeOf(const Paper &paper);
QPageLayout::Orientation OrientationOf(const Paper &paper);

// The paper a printer's page layout holds: named where Qt's size is one of the
// list, custom where its size is within a custom size's bounds; nothing else.
std::optional<Paper> PaperOfPageLayout(const QPageLayout &layout);

// Puts the paper of the program's settings on a printer.
void ApplyPaperSettings(ProgramPrinter &printer);

#pragma once

#include <QList>
#include <QLocale>
#include <QPageLayout>
#include <QPageSize>
#include <QString>

class QPrinter;

// The paper the program prints on: chosen in Printer Setup and kept in the
// settings (PaperSize, PaperOrientation); until the user chooses, the paper
// of the user's country.

// The sizes Printer Setup offers, in the order of its list.
const QList<QPageSize::PageSizeId> &OfferedPaperSizes();

// Letter in the United States and Canada (and wherever US measures are the
// norm), A4 elsewhere.
QPageSize::PageSizeId LocalePaperSize(const QLocale &locale = QLocale());

// The size a stored PaperSize text names (a key such as "A4" or "Letter", in
// any letter case); the locale's paper for an empty or unknown text.
QPageSize::PageSizeId PaperSizeOfSetting(const QString &setting, const QLocale &locale = QLocale());

// The text stored for a size.
QString PaperSizeSetting(QPageSize::PageSizeId id);

// The orientation a stored PaperOrientation text names; portrait unless it
// says "Landscape".
QPageLayout::Orientation PaperOrientationOfSetting(const QString &setting);
QString PaperOrientationSetting(QPageLayout::Orientation orientation);

// Puts the paper of the program's settings on a printer; its margins stay.
void ApplyPaperSettings(QPrinter &printer);

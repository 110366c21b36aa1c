#include "widgets/calibration/paperchoice.h"

#include "core/appsettings.h"

#include <QPrinter>

const QList<QPageSize::PageSizeId> &OfferedPaperSizes()
{
    static const QList<QPageSize::PageSizeId> sizes{
        QPageSize::A4, QPageSize::Letter, QPageSize::Legal, QPageSize::A3,
        QPageSize::Tabloid, QPageSize::A5, QPageSize::B5, QPageSize::Executive,
    };
    return sizes;
}

QPageSize::PageSizeId LocalePaperSize(const QLocale &locale)
{
    const QLocale::Territory territory = locale.territory();
    if (territory == QLocale::UnitedStates || territory == QLocale::Canada
        || locale.measurementSystem() == QLocale::ImperialUSSystem)
        return QPageSize::Letter;
    return QPageSize::A4;
}

QPageSize::PageSizeId PaperSizeOfSetting(const QString &setting, const QLocale &locale)
{
    const QString text = setting.trimmed();
    for (const QPageSize::PageSizeId id : OfferedPaperSizes()) {
        if (!text.isEmpty() && text.compare(QPageSize::key(id), Qt::CaseInsensitive) == 0)
            return id;
    }
    return LocalePaperSize(locale);
}

QString PaperSizeSetting(QPageSize::PageSizeId id)
{
    return QPageSize::key(id);
}

QPageLayout::Orientation PaperOrientationOfSetting(const QString &setting)
{
    return setting.trimmed().compare(QLatin1String("Landscape"), Qt::CaseInsensitive) == 0
               ? QPageLayout::Landscape
               : QPageLayout::Portrait;
}

QString PaperOrientationSetting(QPageLayout::Orientation orientation)
{
    return orientation == QPageLayout::Landscape ? QStringLiteral("Landscape") : QStringLiteral("Portrait");
}

void ApplyPaperSettings(QPrinter &printer)
{
    printer.setPageSize(QPageSize(PaperSizeOfSetting(AppSettings.PaperSize)));
    printer.setPageOrientation(PaperOrientationOfSetting(AppSettings.PaperOrientation));
}

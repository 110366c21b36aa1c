/*
 * Shows a gage's rating table in a Qt view. setGage keeps a copy of the gage, the decimals chosen
 * for it and the split headings, and data then builds each cell's text only when the view asks for
 * it, using the report's own row function.
 */
#include "widgets/parts/ratingtablemodel.h"

#include "core/ratingreport.h"

RatingTableModel::RatingTableModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

void RatingTableModel::setGage(const GageDesign &gage)
{
    // The reset brackets the member changes so that views drop their old indices and ask for the
    // row and column counts again.
    beginResetModel();
    m_gage = gage;
    m_decimals = RatingTableDecimals(gage);
    // The report gives one tab-separated string of headings; its CRLF breaks become plain newlines
    // so that each header shows on several lines.
    m_headings = RatingGridHeading(gage).split(QLatin1Char('\t'));
    for (QString &heading : m_headings)
        heading.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    endResetModel();
}

int RatingTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_gage.rating.size());
}

int RatingTableModel::columnCount(const QModelIndex &parent) const
{
    // A gage with Z of zero gets two columns; any other Z adds the third.
    return parent.isValid() ? 0 : (m_gage.Z == 0 ? 2 : 3);
}

QVariant RatingTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_gage.rating.size() || index.column() >= columnCount())
        return {};
    switch (role) {
    case Qt::DisplayRole: {
        // Row numbers are passed one-based. The whole row is formatted for each cell asked for, so
        // a three-column row is formatted three times.
        const QStringList cells = RatingTableRow(m_gage, m_decimals, 0, index.row() + 1).split(QLatin1Char('\t'));
        return cells.value(index.column());
    }
    case Qt::TextAlignmentRole:
        return int(Qt::AlignCenter);
    case Qt::FontRole:
        return m_cellFont;
    default:
        return {};
    }
}

QVariant RatingTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    return m_headings.value(section);
}

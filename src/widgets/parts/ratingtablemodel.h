#pragma once

#include "core/gagedesign.h"
#include "core/tabledecimals.h"

#include <QAbstractTableModel>
#include <QFont>
#include <QStringList>

// The rating table as the gage window's grid shows it: one row per table row
// with the discharge, the vertical head and, for a gage on a slope, the
// distance along the slope, written as the report writes them; the headings
// are the report's, three lines each. The cells are made as the view asks
// for them, so that even the largest table shows at once.
class RatingTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit RatingTableModel(QObject *parent = nullptr);

    // Shows this gage's table (a shared copy: later changes to the gage show
    // only after the next call).
    void setGage(const GageDesign &gage);
    // The font of the cells: fixed pitch, so that the blanks after each number
    // line up the decimal separators of a column.
    void setCellFont(const QFont &font) { m_cellFont = font; }

    const GageDesign &gage() const { return m_gage; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    GageDesign m_gage;
    TableDecimals m_decimals;  // chosen once for the table, as the report does
    QStringList m_headings;
    QFont m_cellFont;
};

#pragma once

// Reaching the rows of the records windows' grids as an operator does: a click on a row's first
// shown cell, and the row that holds a value.

#include "RecordsGrid.h"

#include <QTableView>
#include <QTest>
#include <QVariant>

namespace endomira::shelltest {

inline int FirstVisibleColumn(const QTableView* grid) {
    int column = 0;
    while (column < grid->model()->columnCount() && grid->isColumnHidden(column)) {
        ++column;
    }
    return column;
}

// The centre of a row's first shown cell, in the grid's viewport.
inline QPoint CellCentre(TRecordsGrid* grid, int row) {
    return grid->visualRect(grid->model()->index(row, FirstVisibleColumn(grid))).center();
}

inline void ClickRow(TRecordsGrid* grid, int row) {
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, CellCentre(grid, row));
}

// The row of the grid whose column `column` holds `value`; -1 when none does.
inline int RowWith(TRecordsGrid* grid, const QString& column, const QVariant& value) {
    for (int r = 0; r < grid->model()->rowCount(); ++r) {
        if (grid->Grid().Value(r, column) == value) {
            return r;
        }
    }
    return -1;
}

// The row whose column `column` holds the number `value`, whatever integer type the list gives.
inline int RowWith(TRecordsGrid* grid, const QString& column, int value) {
    for (int r = 0; r < grid->model()->rowCount(); ++r) {
        if (grid->Grid().Value(r, column).toInt() == value) {
            return r;
        }
    }
    return -1;
}

} // namespace endomira::shelltest

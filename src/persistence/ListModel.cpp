/*
 * Reads a grid's query results with display and edit values normalised, stops further fetching
 * once parked, and looks up a row's value by its column name.
 */
#include "ListModel.h"

#include "SqlValues.h"

#include <QSqlRecord>

namespace endomira {

QVariant TListModel::data(const QModelIndex& item, int role) const {
    QVariant value = QSqlQueryModel::data(item, role);
    if (role == Qt::DisplayRole || role == Qt::EditRole) {
        return NormalizedValue(value);
    }
    return value;
}

bool TListModel::canFetchMore(const QModelIndex& parent) const {
    return !Parked_ && QSqlQueryModel::canFetchMore(parent);
}

// Goes through data(), so the value comes back normalised like the grid's own.
QVariant TListModel::Value(int row, const QString& column) const {
    const int field = record().indexOf(column);
    if (row < 0 || row >= rowCount() || field < 0) {
        return QVariant();
    }
    return data(index(row, field));
}

} // namespace endomira

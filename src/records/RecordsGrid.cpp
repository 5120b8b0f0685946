#include "RecordsGrid.h"

#include "DateText.h"
#include "ListModel.h"

#include <QColor>
#include <QDate>
#include <QHeaderView>
#include <QKeyEvent>
#include <QSqlRecord>
#include <QStyle>
#include <QTime>
#include <algorithm>

namespace endomira {

TRecordsGridModel::TRecordsGridModel(TListModel& list,
                                     std::vector<std::pair<QString, QString>> titles,
                                     QString statusColumn, QObject* parent)
    : QIdentityProxyModel(parent), List_(list), Titles_(std::move(titles)),
      StatusColumn_(std::move(statusColumn)) {
    auto locateStatus = [this] {
        StatusIndex_ = StatusColumn_.isEmpty() ? -1 : List_.record().indexOf(StatusColumn_);
    };
    locateStatus();
    // Connected before the proxy's own connection, so that the index is right when the views
    // hear of the reset.
    connect(&List_, &QAbstractItemModel::modelReset, this, locateStatus);
    setSourceModel(&List_);
}

QString TRecordsGridModel::FieldName(int column) const {
    const QSqlRecord record = List_.record();
    return column >= 0 && column < record.count() ? record.fieldName(column) : QString();
}

bool TRecordsGridModel::Titled(const QString& field) const {
    for (const auto& [name, title] : Titles_) {
        if (name.compare(field, Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}

QStringList TRecordsGridModel::TitledFields() const {
    QStringList fields;
    for (const auto& title : Titles_) {
        fields << title.first;
    }
    return fields;
}

int TRecordsGridModel::RowStatus(int row) const {
    if (StatusSource_) {
        return StatusSource_();
    }
    if (StatusIndex_ < 0 || row < 0 || row >= List_.rowCount()) {
        return 1;
    }
    return List_.data(List_.index(row, StatusIndex_)).toInt();
}

QVariant TRecordsGridModel::Value(int row, const QString& column) const {
    return List_.Value(row, column);
}

QString TRecordsGridModel::DisplayText(int row, const QString& column) const {
    const int field = List_.record().indexOf(column);
    if (row < 0 || row >= rowCount() || field < 0) {
        return QString();
    }
    const QVariant value = data(index(row, field), Qt::DisplayRole);
    return value.isNull() ? QString() : value.toString();
}

int TRecordsGridModel::RowOf(const QString& column, int id, int fallback) {
    for (int r = 0;; ++r) {
        if (r >= rowCount()) {
            if (!canFetchMore(QModelIndex())) {
                break;
            }
            fetchMore(QModelIndex());
            if (r >= rowCount()) {
                break;
            }
        }
        if (Value(r, column).toInt() == id) {
            return r;
        }
    }
    return fallback;
}

QVariant TRecordsGridModel::data(const QModelIndex& index, int role) const {
    if (role == Qt::BackgroundRole && index.isValid()) {
        return RowStatus(index.row()) == 1 ? ActiveRowColour() : InactiveRowColour();
    }
    if (role == Qt::ForegroundRole && index.isValid()) {
        return QColor(Qt::black);
    }
    QVariant value = QIdentityProxyModel::data(index, role);
    if (role == Qt::DisplayRole) {
        if (value.typeId() == QMetaType::QDate) {
            return DateToText(value.toDate());
        }
        if (value.typeId() == QMetaType::QTime) {
            return value.toTime().toString(QStringLiteral("hh:mm:ss"));
        }
    }
    return value;
}

QVariant TRecordsGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole) {
        const QString field = FieldName(section);
        for (const auto& [name, title] : Titles_) {
            if (name.compare(field, Qt::CaseInsensitive) == 0) {
                return title;
            }
        }
    }
    return QIdentityProxyModel::headerData(section, orientation, role);
}

TRecordsGrid::TRecordsGrid(TRecordsGridModel* model, QWidget* parent)
    : QTableView(parent), Model_(model) {
    setModel(model);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setAlternatingRowColors(false);
    setWordWrap(false);
    verticalHeader()->setVisible(false);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    // Column widths are taken from the first rows only: a list of thousands is laid out again
    // at every keystroke of a search. (The horizontal header's precision counts the rows a
    // column's width is measured on; the vertical header's counts columns.)
    horizontalHeader()->setResizeContentsPrecision(200);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setStretchLastSection(false);
    QPalette colours = palette();
    colours.setColor(QPalette::HighlightedText, Qt::white);
    colours.setColor(QPalette::Inactive, QPalette::HighlightedText, Qt::white);
    setPalette(colours);
    // A search replaces the list's statement: the column set is laid out again each time.
    connect(model, &QAbstractItemModel::modelReset, this, &TRecordsGrid::ApplyColumns);
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &TRecordsGrid::ColourSelection);
    connect(model, &QAbstractItemModel::modelReset, this, &TRecordsGrid::ColourSelection);
    ApplyColumns();
}

void TRecordsGrid::SetStretchColumn(const QString& field) {
    StretchColumn_ = field;
    ApplyColumns();
}

void TRecordsGrid::SetColumnSample(const QString& field, const QString& sample) {
    Samples_[field] = sample;
    Widths_.erase(field);
    ApplyColumns();
}

void TRecordsGrid::ApplyColumns() {
    const int columns = Model_->columnCount();
    for (int c = 0; c < columns; ++c) {
        const QString field = Model_->FieldName(c);
        setColumnHidden(c, !Model_->Titled(field));
    }
    // The columns stand in the order of their titles, whatever the order of the statement;
    // only a column found before the one it follows is moved (each move lays the grid out).
    const QSqlRecord record = Model_->List().record();
    int previous = -1;
    for (const QString& field : Model_->TitledFields()) {
        const int column = record.indexOf(field);
        if (column < 0) {
            continue;
        }
        int place = horizontalHeader()->visualIndex(column);
        if (place < previous) {
            horizontalHeader()->moveSection(place, previous);
            place = previous;
        }
        previous = place;
    }
    // Room for a sample with the cell's margins and grid line, as a cell is measured, and a
    // pixel to spare for the bounds of the drawn text.
    const int padding =
        2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1) + 2;
    // A column is measured on the rows of the first search that has rows; later searches keep
    // that width, so that the columns stay put while the operator types (and measuring is the
    // dearest part of showing a new list). A column whose values may all be empty at first (a
    // CPF) has a sample, which gives it the width of a full value.
    const bool rows = Model_->rowCount() > 0;
    for (int c = 0; c < columns; ++c) {
        if (isColumnHidden(c)) {
            continue;
        }
        const QString field = Model_->FieldName(c);
        if (const auto known = Widths_.find(field); known != Widths_.end()) {
            setColumnWidth(c, known->second);
            continue;
        }
        resizeColumnToContents(c);
        if (const auto sample = Samples_.find(field); sample != Samples_.end()) {
            const int wanted = fontMetrics().horizontalAdvance(sample->second) + padding;
            setColumnWidth(c, std::max(columnWidth(c), wanted));
        }
        if (rows) {
            Widths_[field] = columnWidth(c);
        }
    }
    // The stretch column's own width: what the others leave can only add to it.
    const int stretch = record.indexOf(StretchColumn_);
    StretchContentWidth_ = stretch >= 0 ? columnWidth(stretch) : 0;
    FitStretchColumn();
}

void TRecordsGrid::FitStretchColumn() {
    int stretch = -1;
    int others = 0;
    for (int c = 0; c < Model_->columnCount(); ++c) {
        if (isColumnHidden(c)) {
            continue;
        }
        if (Model_->FieldName(c) == StretchColumn_) {
            stretch = c;
        } else {
            others += columnWidth(c);
        }
    }
    if (stretch >= 0) {
        setColumnWidth(stretch, std::max(StretchContentWidth_, viewport()->width() - others));
    }
}

void TRecordsGrid::resizeEvent(QResizeEvent* event) {
    QTableView::resizeEvent(event);
    FitStretchColumn();
}

void TRecordsGrid::ColourSelection() {
    const int row = CurrentRow();
    const QColor colour = row >= 0 && Model_->RowStatus(row) != 1
                              ? TRecordsGridModel::InactiveSelectionColour()
                              : TRecordsGridModel::ActiveSelectionColour();
    QPalette colours = palette();
    colours.setColor(QPalette::Active, QPalette::Highlight, colour);
    colours.setColor(QPalette::Inactive, QPalette::Highlight, colour);
    colours.setColor(QPalette::Disabled, QPalette::Highlight, colour);
    setPalette(colours);
}

int TRecordsGrid::CurrentRow() const {
    if (Model_->rowCount() == 0) {
        return -1;
    }
    const QModelIndex current = currentIndex();
    return current.isValid() ? current.row() : -1;
}

void TRecordsGrid::SetCurrentRow(int row) {
    // A list may be fetched only as far as it has been shown: the rows up to this one are
    // fetched first (all of them for a row past the end).
    while (row >= Model_->rowCount() && Model_->canFetchMore(QModelIndex())) {
        Model_->fetchMore(QModelIndex());
    }
    const int rows = Model_->rowCount();
    if (rows == 0) {
        return;
    }
    row = std::clamp(row, 0, rows - 1);
    int column = 0;
    while (column < Model_->columnCount() && isColumnHidden(column)) {
        ++column;
    }
    const QModelIndex index = Model_->index(row, column);
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                 QItemSelectionModel::Rows);
    scrollTo(index);
}

void TRecordsGrid::keyPressEvent(QKeyEvent* event) {
    QTableView::keyPressEvent(event);
    emit KeyPressed(event->key());
}

void TRecordsGrid::keyReleaseEvent(QKeyEvent* event) {
    QTableView::keyReleaseEvent(event);
    if (!event->isAutoRepeat()) {
        emit KeyReleased(event->key());
    }
}

} // namespace endomira

#pragma once

#include <QIdentityProxyModel>
#include <QStringList>
#include <QTableView>
#include <functional>
#include <map>
#include <utility>
#include <vector>

namespace endomira {

class TListModel;

// A manager's view of one of the data module's shared lists: its own column titles and row
// colours (a row's status decides its colour), without touching the list that other windows
// show too. Dates are shown "dd/mm/yyyy" and times "hh:mm:ss", whatever the locale.
class TRecordsGridModel final : public QIdentityProxyModel {
    Q_OBJECT

public:
    // `statusColumn` empty: every row is an active one.
    TRecordsGridModel(TListModel& list, std::vector<std::pair<QString, QString>> titles,
                      QString statusColumn, QObject* parent = nullptr);

    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // Every row takes its status from `status` rather than from a column: the exam grids are
    // coloured by the status of the patient whose exams they list.
    void SetStatusSource(std::function<int()> status) { StatusSource_ = std::move(status); }

    TListModel& List() const { return List_; }
    // The column's field name, empty when there is none.
    QString FieldName(int column) const;
    // Status of a row: 1 active, 0 inactive (1 without a status column).
    int RowStatus(int row) const;
    QVariant Value(int row, const QString& column) const;
    // The text a cell of the column shows; empty for a null value or no such cell.
    QString DisplayText(int row, const QString& column) const;
    // The first row whose `column` holds `id`, fetching the list block by block as far as it
    // must; `fallback` when the list does not hold it.
    int RowOf(const QString& column, int id, int fallback);
    bool Titled(const QString& field) const;
    // The titled fields, in the order the grid shows them.
    QStringList TitledFields() const;

    static QColor ActiveRowColour() { return {208, 208, 255}; }
    static QColor InactiveRowColour() { return {255, 208, 208}; }
    static QColor ActiveSelectionColour() { return {0, 0, 255}; }
    static QColor InactiveSelectionColour() { return {255, 0, 0}; }

private:
    TListModel& List_;
    std::vector<std::pair<QString, QString>> Titles_;
    QString StatusColumn_;
    // Where the status column sits in the list's current statement (-1: none); looked up once
    // per search rather than for every cell painted.
    int StatusIndex_ = -1;
    std::function<int()> StatusSource_;
};

// The grid of a manager: whole-row selection, the titled columns shown in the order of their
// titles and every other column present but hidden, the selected row drawn in the colour of its
// status. Keys reach the window after the grid has moved its selection.
class TRecordsGrid final : public QTableView {
    Q_OBJECT

public:
    explicit TRecordsGrid(TRecordsGridModel* model, QWidget* parent = nullptr);

    TRecordsGridModel& Grid() const { return *Model_; }
    // The column that takes the width the others leave (a name, rather than a short number).
    void SetStretchColumn(const QString& field);
    // The column is never narrower than this text, however few or short its rows are (an
    // empty list would otherwise squeeze a column to its title).
    void SetColumnSample(const QString& field, const QString& sample);
    // 0-based current row, -1 when the list is empty.
    int CurrentRow() const;
    // Fetches the list up to the row when needed; a row past the end selects the last one.
    void SetCurrentRow(int row);

signals:
    void KeyPressed(int key);
    void KeyReleased(int key);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void ApplyColumns();
    void ColourSelection();
    void FitStretchColumn();

    TRecordsGridModel* Model_;
    QString StretchColumn_;
    int StretchContentWidth_ = 0;
    std::map<QString, QString> Samples_;
    // Column widths by field, once measured on rows.
    std::map<QString, int> Widths_;
};

} // namespace endomira

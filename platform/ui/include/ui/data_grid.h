// Data-aware grid over a db::Query: columns with headings, widths and alignment, an optional
// footer with count or sum summaries, title clicks, a current row that follows the query's
// current row both ways, incremental search, and the pack's texts (no data, group-by box,
// filter, sort, summary) through the localiser. Read-only: the grid never edits its data set.
// The data set must keep its rows (not unidirectional).
#pragma once

#include <QPointer>
#include <QString>
#include <QTableView>
#include <QVariant>
#include <QWidget>
#include <vector>

class QLabel;

namespace db {
class DataSource;
class Query;
}  // namespace db

namespace ui {

struct GridColumn {
    enum class Summary { None, Count, Sum };

    QString fieldName;
    QString title;  // empty: the field name
    int width = 0;  // pixels; 0 fits the contents
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    Qt::Alignment titleAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    bool visible = true;
    QString displayFormat;  // number or date pattern of text/format.h; empty: the value's own text
    int maxLength = 0;      // characters shown; 0: all
    Summary summary = Summary::None;
    QString summaryFormat;  // "Total:,0"; empty: the pack's "SUM="/"COUNT=" and the number
};

class DataGrid;

// The table part of the grid; it holds the focus and carries the incremental search.
class GridView : public QTableView {
    Q_OBJECT

public:
    explicit GridView(DataGrid* grid);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    DataGrid* grid_;
};

class DataGrid : public QWidget {
    Q_OBJECT

public:
    explicit DataGrid(QWidget* parent = nullptr);
    ~DataGrid() override;

    void setDataSource(db::DataSource* source);
    db::DataSource* dataSource() const { return source_; }
    db::Query* query() const;

    // Explicit columns; with none, every field of the data set becomes a column, in order.
    void setColumns(std::vector<GridColumn> columns);
    int columnCount() const { return static_cast<int>(columns_.size()); }
    const GridColumn& column(int index) const { return columns_.at(index); }
    int columnOfField(const QString& fieldName) const;  // -1 when none; without regard to case
    void setColumnVisible(int index, bool visible);

    // Reads the data set's rows again (after open, close or a new statement) and stands on its
    // current row.
    void refresh();
    // Puts the grid's current row where the data set's current row is.
    void syncFromQuery();

    int rowCount() const;
    int currentRow() const;  // -1 when empty
    void setCurrentRow(int row);
    QString cellText(int row, int column) const;
    QString footerText(int column) const;

    void setFooterVisible(bool visible);
    bool footerVisible() const;
    void setGroupByBoxVisible(bool visible);
    bool groupByBoxVisible() const;
    void setIncrementalSearch(bool on) { incremental_ = on; }
    bool incrementalSearch() const { return incremental_; }
    QString incrementalText() const { return searchText_; }

    // Shows only the rows whose value in `column` equals `value`; an invalid value shows all.
    void setFilter(int column, const QVariant& value);
    int filterColumn() const { return filterColumn_; }

    // The menu of a heading (sort ascending and descending, filter values); the caller owns it.
    QMenu* createHeaderMenu(int column, QWidget* parent);

    GridView* view() const { return view_; }
    QString noDataText() const;

signals:
    void titleClicked(int column);
    void sortRequested(int column, Qt::SortOrder order);
    void currentRowChanged(int row);
    void rowDoubleClicked(int row);

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    friend class GridView;
    class Model;
    class Footer;

    void rebuildColumns();
    void applyColumnSettings();
    void onCurrentChanged(int row);
    void retranslate();
    bool searchIncrementally(const QString& text);
    void resetSearch() { searchText_.clear(); }

    db::DataSource* source_ = nullptr;
    std::vector<GridColumn> columns_;
    bool explicitColumns_ = false;
    std::vector<QString> fieldNames_;
    std::vector<std::vector<QVariant>> rows_;
    Model* model_;
    GridView* view_;
    QLabel* groupBox_;
    Footer* footer_;
    bool syncing_ = false;
    bool incremental_ = true;
    bool searching_ = false;
    QString searchText_;
    int filterColumn_ = -1;
    QVariant filterValue_;
};

}  // namespace ui

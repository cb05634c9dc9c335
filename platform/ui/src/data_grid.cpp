/*
 * Shows the rows of a db::Query in a table view, with an optional footer of totals, a filter per
 * column value and a search by typing. refresh() copies the query's values into rows_, and
 * painting, totals, filter and search work on that copy, so later changes in the query appear only
 * after another refresh(). The current row is kept in step both ways: syncFromQuery() takes it
 * from the query, onCurrentChanged() moves the query after the view. The flag syncing_ stops the
 * first from setting off the second, and searching_ keeps a search alive while it moves the row.
 */
#include "ui/data_grid.h"

#include <QAbstractTableModel>
#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "db/db.h"
#include "i18n/pack_texts.h"
#include "text/format.h"
#include "ui/interaction.h"

namespace ui {
namespace {

// Widest a fitted column grows, so that one long text does not push the others out of sight.
constexpr int maxFittedWidth = 300;

// Moves the kept rows' cursor of `query` to `row` (0-based) with the fewest steps.
void moveQueryTo(db::Query& query, int row) {
    int current = query.recordNo();
    if (row < current) {
        // Going back, restarting at the first row pays when the target is nearer to it: from row
        // 10 to row 2 takes first() and two next(), while from row 10 to row 8 takes two prior().
        if (row < current - row) {
            query.first();
            current = 0;
        } else {
            for (; current > row; --current) query.prior();
        }
    }
    // The eof() test ends the loop when the query has fewer rows than `row` asks for.
    for (; current < row && !query.eof(); ++current) query.next();
}

// Equality for the filter: two values that both give a number compare as numbers, so an integer 5
// matches 5.0. A null matches only another null.
bool sameValue(const QVariant& a, const QVariant& b) {
    const auto x = text::numberIn(a), y = text::numberIn(b);
    if (x && y) return *x == *y;
    if (a.isNull() || b.isNull()) return a.isNull() && b.isNull();
    return a == b;
}

}  // namespace

class DataGrid::Model : public QAbstractTableModel {
public:
    explicit Model(DataGrid& grid) : QAbstractTableModel(&grid), grid_(grid) {}

    int rowCount(const QModelIndex& parent = {}) const override {
        // A table has no child rows, so a valid parent must give 0; the same holds for the
        // columns.
        return parent.isValid() ? 0 : static_cast<int>(grid_.rows_.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : grid_.columnCount();
    }

    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid()) return {};
        const GridColumn& column = grid_.columns_[index.column()];
        if (role == Qt::DisplayRole) return grid_.cellText(index.row(), index.column());
        if (role == Qt::TextAlignmentRole) return QVariant::fromValue(column.alignment);
        return {};
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation == Qt::Vertical) {
            // The row indicator: a marker on the current row only.
            if (role == Qt::DisplayRole)
                return section == indicatorRow ? QStringLiteral("\u25B6") : QString();
            return {};
        }
        if (section < 0 || section >= grid_.columnCount()) return {};
        const GridColumn& column = grid_.columns_[section];
        if (role == Qt::DisplayRole)
            return column.title.isEmpty() ? column.fieldName : column.title;
        if (role == Qt::TextAlignmentRole) return QVariant::fromValue(column.titleAlignment);
        if (role == Qt::FontRole) {
            QFont bold = grid_.font();
            bold.setBold(true);
            return bold;
        }
        return {};
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override {
        return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
    }

    // Makes the view drop its current index and ask for the sizes again. refresh() calls it when
    // the new rows are complete and puts the current row back afterwards with syncFromQuery().
    void reset() {
        beginResetModel();
        endResetModel();
    }
    void setIndicator(int row) {
        const int old = indicatorRow;
        // Stored before the signals go out, because headerData() compares with it when the view
        // redraws the old and the new marker row.
        indicatorRow = row;
        if (old >= 0) emit headerDataChanged(Qt::Vertical, old, old);
        if (row >= 0) emit headerDataChanged(Qt::Vertical, row, row);
    }

    int indicatorRow = -1;

private:
    DataGrid& grid_;
};

// The footer row: one summary text under each column, kept aligned with the headings.
class DataGrid::Footer : public QWidget {
public:
    explicit Footer(DataGrid& grid) : QWidget(&grid), grid_(grid) {
        setFixedHeight(fontMetrics().height() + 6);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), palette().window());
        painter.setPen(palette().mid().color());
        painter.drawLine(0, 0, width(), 0);
        painter.setPen(palette().windowText().color());
        const QHeaderView* header = grid_.view_->horizontalHeader();
        // Section positions count from the left edge of the header's own viewport, the footer's
        // from the edge of the grid. With a row header of 14 pixels and a frame of 1 the offset is
        // 15, so a section at 100, 80 wide, gets its text at 117 with a width of 76. The viewport
        // position already includes horizontal scrolling.
        const int offset = grid_.view_->verticalHeader()->isVisible()
                               ? grid_.view_->verticalHeader()->width() + grid_.view_->frameWidth()
                               : grid_.view_->frameWidth();
        for (int c = 0; c < grid_.columnCount(); ++c) {
            if (header->isSectionHidden(c)) continue;
            const QString text = grid_.footerText(c);
            if (text.isEmpty()) continue;
            const QRect cell(offset + header->sectionViewportPosition(c) + 2, 1,
                             header->sectionSize(c) - 4, height() - 2);
            painter.drawText(cell, static_cast<int>(grid_.columns_[c].alignment), text);
        }
    }

private:
    DataGrid& grid_;
};

GridView::GridView(DataGrid* grid) : QTableView(grid), grid_(grid) {}

// With incremental search on, printable keys extend the search text, Space included; Shift may be
// held, Ctrl and Alt may not. Other keys, such as the arrows, Tab and Enter, keep their meaning in
// the table view.
void GridView::keyPressEvent(QKeyEvent* event) {
    const bool plain = !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    if (grid_->incremental_ && plain) {
        if (event->key() == Qt::Key_Backspace && !grid_->searchText_.isEmpty()) {
            grid_->searchText_.chop(1);
            // The shorter text is searched again from the top, so the current row can move back
            // up. When the last character goes, the row stays where it is.
            if (!grid_->searchText_.isEmpty()) grid_->searchIncrementally(grid_->searchText_);
            event->accept();
            return;
        }
        const QString typed = event->text();
        if (!typed.isEmpty() && typed.at(0).isPrint()) {
            // The text grows only when a row matches: with "ma" found and no row starting with
            // "max", typing "x" beeps and leaves "ma" in place. The key is consumed either way.
            if (!grid_->searchIncrementally(grid_->searchText_ + typed)) interaction().beep();
            event->accept();
            return;
        }
    }
    QTableView::keyPressEvent(event);
}

void GridView::paintEvent(QPaintEvent* event) {
    QTableView::paintEvent(event);
    // Counts the model's rows, hidden ones included, so the text stands for a grid without data
    // and not for a filter that matches nothing.
    if (model() && model()->rowCount() > 0) return;
    QPainter painter(viewport());
    painter.setPen(palette().placeholderText().color());
    painter.drawText(viewport()->rect().adjusted(4, 8, -4, 0), Qt::AlignHCenter | Qt::AlignTop,
                     grid_->noDataText());
}

DataGrid::DataGrid(QWidget* parent) : QWidget(parent) {
    model_ = new Model(*this);
    view_ = new GridView(this);
    view_->setModel(model_);
    view_->setSelectionBehavior(QAbstractItemView::SelectRows);
    view_->setSelectionMode(QAbstractItemView::SingleSelection);
    view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view_->setTabKeyNavigation(true);
    view_->setShowGrid(true);
    view_->setWordWrap(false);
    view_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view_->verticalHeader()->setDefaultSectionSize(view_->fontMetrics().height() + 4);
    view_->verticalHeader()->setFixedWidth(14);
    view_->horizontalHeader()->setSectionsClickable(true);
    view_->horizontalHeader()->setHighlightSections(false);
    view_->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    view_->horizontalHeader()->setContextMenuPolicy(Qt::CustomContextMenu);

    groupBox_ = new QLabel(this);
    groupBox_->setMargin(6);
    groupBox_->setVisible(false);
    footer_ = new Footer(*this);
    footer_->setVisible(false);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(groupBox_);
    layout->addWidget(view_, 1);
    layout->addWidget(footer_);
    // Focus given to the grid goes to the view, whose keyPressEvent() does the search.
    setFocusProxy(view_);
    // Needs groupBox_, so it comes after the labels are built.
    retranslate();

    connect(view_->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int section) { emit titleClicked(section); });
    connect(view_->horizontalHeader(), &QHeaderView::customContextMenuRequested, this,
            [this](const QPoint& at) {
                const int section = view_->horizontalHeader()->logicalIndexAt(at);
                // A click to the right of the last column hits no section.
                if (section < 0) return;
                QMenu* menu = createHeaderMenu(section, this);
                // A new menu is built for each right click; without this they would pile up as
                // children of the grid.
                menu->setAttribute(Qt::WA_DeleteOnClose);
                menu->popup(view_->horizontalHeader()->mapToGlobal(at));
            });
    connect(view_, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex& index) { emit rowDoubleClicked(index.row()); });
    // The footer takes its cell positions from the header while painting, so it must be repainted
    // whenever a column is resized or the view scrolls sideways.
    connect(view_->horizontalHeader(), &QHeaderView::sectionResized, footer_,
            qOverload<>(&QWidget::update));
    connect(view_->horizontalScrollBar(), &QScrollBar::valueChanged, footer_,
            qOverload<>(&QWidget::update));
}

DataGrid::~DataGrid() {
    // The view outlives this part of the destruction and may still ask its model.
    view_->setModel(nullptr);
}

void DataGrid::setDataSource(db::DataSource* source) {
    source_ = source;
    refresh();
}

db::Query* DataGrid::query() const {
    // Asked anew on each call, so a source that now gives another query is followed from the next
    // refresh() on.
    return source_ ? source_->dataSet() : nullptr;
}

void DataGrid::setColumns(std::vector<GridColumn> columns) {
    // An empty list returns to automatic columns, one for each field of the query.
    explicitColumns_ = !columns.empty();
    columns_ = std::move(columns);
    refresh();
}

int DataGrid::columnOfField(const QString& fieldName) const {
    for (int c = 0; c < columnCount(); ++c)
        if (columns_[c].fieldName.compare(fieldName, Qt::CaseInsensitive) == 0) return c;
    return -1;
}

void DataGrid::setColumnVisible(int index, bool visible) {
    // Throws std::out_of_range on a bad index before the view is touched. The flag is stored as
    // well as applied, because refresh() sets the view's columns from it again.
    columns_.at(index).visible = visible;
    view_->setColumnHidden(index, !visible);
    footer_->update();
}

// Makes the automatic columns: field names as titles, numbers aligned right. Without an active
// query there are none. Columns set by setColumns() are left as they are.
void DataGrid::rebuildColumns() {
    if (explicitColumns_) return;
    std::vector<GridColumn> columns;
    db::Query* q = query();
    if (q && q->active()) {
        for (int f = 0; f < q->fieldCount(); ++f) {
            GridColumn column;
            const db::Field field = q->field(f);
            column.fieldName = field.name();
            const db::FieldKind kind = field.kind();
            if (kind == db::FieldKind::Integer || kind == db::FieldKind::Float)
                column.alignment = Qt::AlignRight | Qt::AlignVCenter;
            columns.push_back(std::move(column));
        }
    }
    columns_ = std::move(columns);
}

// Rebuilds the grid from the query: columns first, since they decide which fields are read, then
// the rows, then the view. Without an active query the grid ends up empty.
void DataGrid::refresh() {
    // Keeps onCurrentChanged() from moving the query or emitting currentRowChanged while the view
    // is being rebuilt.
    syncing_ = true;
    resetSearch();
    rebuildColumns();
    fieldNames_.clear();
    rows_.clear();
    db::Query* q = query();
    if (q && q->active()) {
        for (int f = 0; f < q->fieldCount(); ++f) fieldNames_.push_back(q->field(f).name());
        std::vector<int> fieldOf;
        for (const GridColumn& column : columns_)
            fieldOf.push_back(q->fieldIndex(column.fieldName));
        // Reading the rows walks the query's own cursor to the end, so its position is noted here
        // and restored after the loop.
        const int current = q->recordNo();
        rows_.reserve(q->recordCount());
        for (q->first(); !q->eof(); q->next()) {
            std::vector<QVariant> row;
            row.reserve(fieldOf.size());
            // A column whose field the query does not have gets an index below 0 and shows empty
            // cells.
            for (int f : fieldOf) row.push_back(f >= 0 ? q->field(f).value() : QVariant());
            rows_.push_back(std::move(row));
        }
        q->first();
        moveQueryTo(*q, current);
    }
    // The filter names a column and a value of the old rows, so it ends here and all rows are
    // shown again.
    filterColumn_ = -1;
    filterValue_ = QVariant();
    model_->reset();
    for (int r = 0; r < rowCount(); ++r) view_->setRowHidden(r, false);
    applyColumnSettings();
    syncing_ = false;
    // Connected after each reset: the selection model survives it, the connection is kept once.
    disconnect(view_->selectionModel(), nullptr, this, nullptr);
    connect(view_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { onCurrentChanged(current.row()); });
    syncFromQuery();
    footer_->update();
}

void DataGrid::applyColumnSettings() {
    for (int c = 0; c < columnCount(); ++c) {
        const GridColumn& column = columns_[c];
        view_->setColumnHidden(c, !column.visible);
        if (column.width > 0) {
            view_->setColumnWidth(c, column.width);
        } else {
            view_->resizeColumnToContents(c);
            // A fitted column gets 8 pixels of air up to the limit: a content width of 120 becomes
            // 128, one of 400 becomes 300.
            view_->setColumnWidth(c, std::min(view_->columnWidth(c) + 8, maxFittedWidth));
        }
    }
}

void DataGrid::syncFromQuery() {
    db::Query* q = query();
    int row = -1;
    // The query may stand outside the copied rows; with 5 rows, a recordNo() of 5 selects row 4,
    // the last one. An empty grid gives -1, which clears the current index and the marker.
    if (q && q->active() && !rows_.empty()) row = std::clamp(q->recordNo(), 0, rowCount() - 1);
    syncing_ = true;
    if (row >= 0) {
        int column = view_->currentIndex().column();
        // The column in use is kept so that the user stays in it; if there is none or it is
        // hidden, the first visible column takes its place.
        if (column < 0 || view_->isColumnHidden(column)) {
            column = 0;
            while (column < columnCount() - 1 && view_->isColumnHidden(column)) ++column;
        }
        view_->setCurrentIndex(model_->index(row, column));
        view_->scrollTo(model_->index(row, column));
    } else {
        view_->setCurrentIndex(QModelIndex());
    }
    model_->setIndicator(row);
    syncing_ = false;
}

// Runs on every change of the current row, by mouse, keys, search or program. The marker follows
// in all cases, but the query moves and the signal goes out only when the change did not come from
// syncFromQuery() or refresh().
void DataGrid::onCurrentChanged(int row) {
    model_->setIndicator(row);
    // A row chosen in another way ends the search, so the next typed key starts a new text.
    if (!searching_) resetSearch();
    if (syncing_) return;
    db::Query* q = query();
    // The query is moved before the signal, so a receiver already finds it on the new row.
    if (q && q->active() && row >= 0 && row != q->recordNo()) moveQueryTo(*q, row);
    emit currentRowChanged(row);
}

int DataGrid::rowCount() const {
    return static_cast<int>(rows_.size());
}

int DataGrid::currentRow() const {
    // An invalid index has row -1, so this also gives -1 when there are rows but none is current.
    return rows_.empty() ? -1 : view_->currentIndex().row();
}

// Goes through the view, so the query follows by way of onCurrentChanged(). An index outside the
// rows is ignored.
void DataGrid::setCurrentRow(int row) {
    if (row < 0 || row >= rowCount()) return;
    int column = std::max(view_->currentIndex().column(), 0);
    view_->setCurrentIndex(model_->index(row, column));
}

// The text as shown, after formatting and cutting: with a maxLength of 5, "Transport" gives
// "Trans", and 0 means no limit. The search and the labels of the filter menu use this text too.
QString DataGrid::cellText(int row, int column) const {
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount()) return {};
    const GridColumn& c = columns_[column];
    QString shown = text::formatValue(rows_[row][column], c.displayFormat);
    if (c.maxLength > 0 && shown.size() > c.maxLength) shown.truncate(c.maxLength);
    return shown;
}

// Computes the column's total on each call, over the visible rows only, so it follows the filter.
// For the cells 10, null and 2.5 a count gives 2 and a sum 12.5; with the row of 10 filtered out
// they give 1 and 2.5.
QString DataGrid::footerText(int column) const {
    if (column < 0 || column >= columnCount()) return {};
    const GridColumn& c = columns_[column];
    if (c.summary == GridColumn::Summary::None) return {};
    double value = 0;
    for (int r = 0; r < rowCount(); ++r) {
        if (view_->isRowHidden(r)) continue;
        const QVariant& cell = rows_[r][column];
        if (c.summary == GridColumn::Summary::Count) {
            if (!cell.isNull()) ++value;
        } else if (const auto number = text::numberIn(cell)) {
            value += *number;
        }
    }
    // A format of the column's own replaces the translated prefix as well as the default number
    // format.
    if (!c.summaryFormat.isEmpty()) return text::formatNumber(value, c.summaryFormat);
    const QString prefix =
        i18n::packText(c.summary == GridColumn::Summary::Count ? QStringLiteral("SummaryCount")
                                                               : QStringLiteral("SummarySum"));
    return prefix + text::formatNumber(value, QString());
}

void DataGrid::setFooterVisible(bool visible) {
    footer_->setVisible(visible);
}
bool DataGrid::footerVisible() const {
    // Asks for the hidden flag and not isVisible(), which is false for every widget whose window
    // is not on screen yet.
    return !footer_->isHidden();
}
void DataGrid::setGroupByBoxVisible(bool visible) {
    groupBox_->setVisible(visible);
}
bool DataGrid::groupByBoxVisible() const {
    return !groupBox_->isHidden();
}

// Hides the rows whose value differs; the query itself is not filtered. Each call replaces the
// filter before it, so filters on two columns do not add up. Values are compared, not their shown
// texts.
void DataGrid::setFilter(int column, const QVariant& value) {
    // An invalid QVariant means no filter, while a null that carries a type is valid and selects
    // the empty cells.
    const bool all = !value.isValid() || column < 0 || column >= columnCount();
    filterColumn_ = all ? -1 : column;
    filterValue_ = all ? QVariant() : value;
    for (int r = 0; r < rowCount(); ++r)
        view_->setRowHidden(r, !all && !sameValue(rows_[r][column], value));
    footer_->update();
    view_->viewport()->update();
}

// The menu belongs to `parent`. Its sort entries only emit sortRequested; ordering the rows is
// left to the receiver. The filter entries act on the grid directly.
QMenu* DataGrid::createHeaderMenu(int column, QWidget* parent) {
    auto* menu = new QMenu(parent);
    menu->addAction(i18n::packText(QStringLiteral("GridSortAscending")), this,
                    [this, column] { emit sortRequested(column, Qt::AscendingOrder); });
    menu->addAction(i18n::packText(QStringLiteral("GridSortDescending")), this,
                    [this, column] { emit sortRequested(column, Qt::DescendingOrder); });
    menu->addSeparator();
    menu->addAction(i18n::packText(QStringLiteral("GridFilterAll")), this,
                    [this] { setFilter(-1, QVariant()); });
    // The distinct values of the column, in their first order, as filter choices.
    QStringList seen;
    // Stops after 50 different texts, which keeps the menu usable on long lists. Rows hidden by
    // the current filter are read too, so the user can switch straight to another value.
    for (int r = 0; r < rowCount() && seen.size() < 50; ++r) {
        const QString shown = cellText(r, column);
        if (seen.contains(shown)) continue;
        seen << shown;
        // Copied into the action, since a refresh() while the menu is open replaces rows_.
        const QVariant value = rows_[r][column];
        menu->addAction(shown, this, [this, column, value] { setFilter(column, value); });
    }
    return menu;
}

// Looked up at each paint, so unlike the group box text it needs no part in retranslate().
QString DataGrid::noDataText() const {
    return i18n::packText(QStringLiteral("GridNoData"));
}

void DataGrid::retranslate() {
    groupBox_->setText(i18n::packText(QStringLiteral("GridGroupByBox")));
}

void DataGrid::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) retranslate();
    QWidget::changeEvent(event);
}

void DataGrid::showEvent(QShowEvent* event) {
    // Picks up a change of the pack's texts that took place while the grid was hidden.
    retranslate();
    QWidget::showEvent(event);
}

// Selects the first visible row, counted from the top and not from the current row, whose text in
// the current column starts with `text`, ignoring case. Returns false, with row and search text
// unchanged, when none does or no column is current.
bool DataGrid::searchIncrementally(const QString& text) {
    int column = view_->currentIndex().column();
    if (column < 0) return false;
    for (int r = 0; r < rowCount(); ++r) {
        if (view_->isRowHidden(r)) continue;
        if (cellText(r, column).startsWith(text, Qt::CaseInsensitive)) {
            // setCurrentRow() leads to onCurrentChanged(), which would otherwise call
            // resetSearch() in the middle of the search.
            searching_ = true;
            setCurrentRow(r);
            searching_ = false;
            searchText_ = text;
            return true;
        }
    }
    return false;
}

}  // namespace ui

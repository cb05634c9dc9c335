/*
 * Turns the events of a printing report into the rows of one worksheet. bandStarted pushes a frame
 * and reserves a slot in pending_, valuePrinted adds to the top frame, and bandEnded lays the
 * frame out as rows in its slot; once the outermost band closes, flush writes the slots in order.
 * table works out a report's columns and headings once from the components' geometry, and rowsOf
 * places values by them. Starts and ends must pair up, and finish comes last because widths,
 * frozen panes and the filter depend on the rows written.
 */
#include "sheet_builder.h"

#include <algorithm>
#include <cmath>

#include "spreadsheet_format.h"
#include "text/format.h"

namespace report {
namespace {

constexpr double kLineTolerance = 1.5;    // mm: texts whose tops differ less share a sheet row
constexpr double kGroupHeadingReach = 6;  // mm above the headings for labels over several columns
// In characters; finish adds 2, so a sized column is 8 to 62 wide.
constexpr qsizetype kMinWidth = 6, kMaxWidth = 60;

bool isHeaderBand(BandKind kind) {
    return kind == BandKind::PageHeader || kind == BandKind::Title || kind == BandKind::GroupHeader;
}

double centre(const QRectF& r) {
    return r.left() + r.width() / 2;
}

}  // namespace

int SheetBuilder::Table::columnOf(const TextComponent& component) const {
    // Matched by address, so only the detail band's own component objects are found.
    for (size_t i = 0; i < columns.size(); ++i)
        if (columns[i].component == &component) return static_cast<int>(i);
    return -1;
}

int SheetBuilder::Table::columnOfField(const QString& field) const {
    // Columns that show no field have an empty key, and an empty name would match the first of
    // them.
    if (field.isEmpty()) return -1;
    const QString key = field.toLower();
    for (size_t i = 0; i < columns.size(); ++i)
        if (columns[i].field == key) return static_cast<int>(i);
    return -1;
}

int SheetBuilder::Table::columnAt(double x) const {
    int nearest = -1;
    double distance = 1e300;
    for (size_t i = 0; i < columns.size(); ++i) {
        const Column& c = columns[i];
        // Zero inside the column. With columns at 0-20 and 30-50, x = 27 is 7 from the first and 3
        // from the second, so the second wins. On equal distances the earlier column stays, and -1
        // comes back only when there are no columns.
        const double d = x < c.left ? c.left - x : x > c.right ? x - c.right : 0;
        if (d < distance) {
            distance = d;
            nearest = static_cast<int>(i);
        }
    }
    return nearest;
}

SheetBuilder::SheetBuilder(XlsxWorkbook& book, int sheet) : book_(book), sheet_(sheet) {}

void SheetBuilder::mapGeometry(const Band& band) {
    if (mapped_[&band]) return;
    mapped_[&band] = true;
    struct Walk {
        SheetBuilder& self;
        void operator()(const ComponentList& list, QPointF origin) {
            for (const auto& c : list.components()) {
                // Positions are relative to the enclosing region, so origins add up: a component
                // at 5 in a region at 40 lies at 45. Without this, components inside regions could
                // not be compared with columns outside them.
                const QRectF box(origin.x() + c->left, origin.y() + c->top, c->width, c->height);
                self.geometry_[c.get()] = box;
                if (c->kind() == ComponentKind::Region)
                    (*this)(static_cast<const Region&>(*c), box.topLeft());
            }
        }
    };
    Walk{*this}(band, QPointF());
}

const SheetBuilder::Table& SheetBuilder::table(const Report& report) {
    const auto found = tables_.find(&report);
    if (found != tables_.end()) return found->second;
    // Frames keep pointers to these tables. Elements of an unordered_map stay in place when others
    // are added, so a sub-report's table can be created while its parent's is in use.
    Table& t = tables_[&report];
    // Must come before the box lookups below: geometry_[&c] would quietly insert an empty
    // rectangle for an unmapped component.
    mapGeometry(report.detail);
    forEachComponent(report.detail, [&](Component& c) {
        if (c.kind() == ComponentKind::Region || c.kind() == ComponentKind::SystemVariable) return;
        const auto* text = dynamic_cast<const TextComponent*>(&c);
        if (!text) return;
        QString field;
        if (const auto* d = dynamic_cast<const DBText*>(text)) field = d->field;
        if (const auto* m = dynamic_cast<const Memo*>(text)) field = m->field;
        if (const auto* s = dynamic_cast<const Calc*>(text)) field = s->field;
        const QRectF box = geometry_[&c];
        t.columns.push_back({text, field.toLower(), box.left(), box.right()});
    });
    // Headings: the lowest labels of the heading band that stand over a column.
    const Band& headingBand =
        report.pageHeader.components().empty() ? report.title : report.pageHeader;
    mapGeometry(headingBand);
    std::vector<std::pair<const Component*, int>> candidates;
    double lowest = -1e300;
    forEachComponent(headingBand, [&](Component& c) {
        if (c.kind() != ComponentKind::Label) return;
        const QRectF box = geometry_[&c];
        for (size_t i = 0; i < t.columns.size(); ++i) {
            // A label belongs to the first column that contains its centre. Tops grow downwards,
            // so the largest one marks the lowest label.
            if (centre(box) >= t.columns[i].left && centre(box) <= t.columns[i].right) {
                candidates.emplace_back(&c, static_cast<int>(i));
                lowest = std::max(lowest, box.top());
                break;
            }
        }
    });
    std::vector<bool> taken(t.columns.size(), false);
    for (const auto& [label, column] : candidates) {
        // With lowest at 14 mm, a label at 13 is a heading and one at 10 is not, as the limit is
        // 12.5. If two labels compete for a column, the first one keeps it.
        if (geometry_[label].top() < lowest - kLineTolerance || taken[column]) continue;
        t.headings[label] = column;
        taken[column] = true;
    }
    // Labels just above the headings that span several columns head the first of them.
    forEachComponent(headingBand, [&](Component& c) {
        if (c.kind() != ComponentKind::Label || t.headings.count(&c)) return;
        const QRectF box = geometry_[&c];
        // With lowest at 14 mm this accepts tops from 8 up to, but not including, 12.5. If no
        // label stood over a column, lowest is still -1e300 and all labels are turned away.
        if (box.top() >= lowest - kLineTolerance || box.top() < lowest - kGroupHeadingReach) return;
        int first = -1, spanned = 0;
        for (size_t i = 0; i < t.columns.size(); ++i) {
            const Column& col = t.columns[i];
            const double overlap =
                std::min(box.right(), col.right) - std::max(box.left(), col.left);
            // A column counts when more than half of it is covered. A label at 0-50 over columns
            // 0-20, 20-40 and 40-70 covers 20, 20 and 10 mm, so it spans the first two and heads
            // the first.
            if (overlap > (col.right - col.left) / 2) {
                if (first < 0) first = static_cast<int>(i);
                ++spanned;
            }
        }
        if (spanned >= 2) t.groupHeadings[&c] = first;
    });
    return t;
}

void SheetBuilder::bandStarted(const Band& band, const Report& report, int depth,
                               bool pageFurniture) {
    bool ignored = false;
    if (band.kind() == BandKind::PageHeader) {
        ignored = depth > 0 || pageHeaderDone_;
        pageHeaderDone_ = true;
    } else {
        ignored = pageFurniture || band.kind() == BandKind::PageFooter;
    }
    // Bands nested in an ignored band are ignored with it.
    if (!stack_.empty() && stack_.back().ignored) ignored = true;
    if (!ignored) {
        mapGeometry(band);
        // lastChild belongs to the enclosing band's frame, so further bands of the same sub-report
        // add no more blank rows.
        if (depth > 0 && !stack_.empty() && stack_.back().lastChild != &report) {
            stack_.back().lastChild = &report;  // a sub-report starts: a blank row first
            pending_.push_back({Row{}});
        }
    }
    const Table& t = table(report);
    if (depth == 0) mainColumns_ = static_cast<int>(t.columns.size());
    // The slot is reserved at the start because a band ends after the bands nested in it, yet its
    // rows must precede theirs. The frame remembers an index, as pending_ may reallocate while it
    // grows.
    pending_.emplace_back();
    stack_.push_back({&band, &t, depth, ignored, pending_.size() - 1, {}});
}

void SheetBuilder::valuePrinted(const PrintedValue& value) {
    if (!stack_.empty() && !stack_.back().ignored) stack_.back().values.push_back(value);
}

void SheetBuilder::bandEnded() {
    Frame frame = std::move(stack_.back());
    stack_.pop_back();
    // An ignored band leaves its slot empty, which flush passes over without using a sheet row.
    if (!frame.ignored) pending_[frame.slot] = rowsOf(frame);
    // Only now are all slots filled; flushing inside a nested band would write the parent's slot
    // before its rows exist.
    if (stack_.empty()) flush();
}

std::vector<SheetBuilder::Row> SheetBuilder::rowsOf(const Frame& frame) const {
    const Table& t = *frame.table;
    const BandKind kind = frame.band->kind();
    // A detail band gives exactly one row, even if no value lands in it. Null values leave their
    // cells out.
    if (kind == BandKind::Detail) {
        Row row;
        row.detail = frame.depth == 0;
        for (const PrintedValue& v : frame.values) {
            const int column = t.columnOf(*v.component);
            if (column >= 0 && !v.value.isNull()) row.cells[column] = v;
        }
        return {row};
    }
    Row groupRow, headingRow;
    std::vector<std::pair<double, const PrintedValue*>> rest;
    for (const PrintedValue& v : frame.values) {
        if (v.text.isEmpty()) continue;
        if (const auto h = t.headings.find(v.component); h != t.headings.end()) {
            headingRow.cells[h->second] = v;
        } else if (const auto g = t.groupHeadings.find(v.component); g != t.groupHeadings.end()) {
            groupRow.cells[g->second] = v;
        } else {
            // at() relies on bandStarted having mapped the band; it throws for a component without
            // geometry.
            rest.emplace_back(geometry_.at(v.component).top(), &v);
        }
    }
    std::stable_sort(rest.begin(), rest.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<Row> rows;
    std::vector<std::pair<double, const PrintedValue*>> line;
    const auto closeLine = [&] {
        if (line.empty()) return;
        std::stable_sort(line.begin(), line.end(), [&](const auto& a, const auto& b) {
            return geometry_.at(a.second->component).left() <
                   geometry_.at(b.second->component).left();
        });
        Row row;
        int next = 0;
        for (const auto& [top, v] : line) {
            // Header bands simply fill columns from the left. Other bands look for the column of
            // the value's field, then for the one under its printed position.
            int column = next;
            if (!isHeaderBand(kind)) {
                const QRectF box = geometry_.at(v->component);
                QString field;
                if (const auto* d = dynamic_cast<const DBText*>(v->component)) field = d->field;
                if (const auto* s = dynamic_cast<const Calc*>(v->component)) field = s->field;
                column = t.columnOfField(field);
                if (column < 0) {
                    const HAlign align = v->component->alignment;
                    // The edge the text is aligned to is tested, since a wide right-aligned total
                    // may begin several columns to the left of its figures.
                    column = t.columnAt(align == HAlign::Right    ? box.right()
                                        : align == HAlign::Center ? centre(box)
                                                                  : box.left());
                }
                // Without columns the lookup gives -1, which becomes 0. The loop then steps past
                // filled cells: a second total for column 3 lands in column 4.
                column = std::max(column, 0);
            }
            while (row.cells.count(column)) ++column;
            row.cells[column] = *v;
            next = column + 1;
        }
        rows.push_back(std::move(row));
        line.clear();
    };
    for (const auto& item : rest) {
        // Compared with the line's first text, not the previous one, so small offsets cannot
        // chain: tops 0, 1 and 2 give one line of 0 and 1, and a new one at 2.
        if (!line.empty() && item.first > line.front().first + kLineTolerance) closeLine();
        line.push_back(item);
    }
    closeLine();
    // The spanning labels and then the headings come last, so the headings stand directly above
    // the data rows that follow.
    if (!groupRow.cells.empty()) rows.push_back(std::move(groupRow));
    if (!headingRow.cells.empty()) {
        headingRow.heading = frame.depth == 0;
        rows.push_back(std::move(headingRow));
    }
    return rows;
}

void SheetBuilder::flush() {
    for (const std::vector<Row>& rows : pending_) {
        for (const Row& row : rows) {
            // Set before the cells are written, because write starts to record widths for
            // non-detail rows once headingRow_ is known. Later heading rows do not move it.
            if (row.heading && headingRow_ < 0) headingRow_ = nextRow_;
            for (const auto& [column, value] : row.cells)
                write(nextRow_, column, value, row.detail);
            if (row.detail) lastDetailRow_ = nextRow_;
            ++nextRow_;
        }
    }
    pending_.clear();
}

void SheetBuilder::write(int row, int column, const PrintedValue& v, bool detail) {
    const TextComponent& c = *v.component;
    CellStyle style;
    style.color = v.color;
    style.fill = c.background.isValid() ? c.background.rgba() : 0;
    style.bold = c.font.bold;
    QString shown = v.text;
    const int type = v.value.typeId();
    if (type == QMetaType::QDate || type == QMetaType::QDateTime) {
        style.numberFormat = spreadsheetDateFormat(c.displayFormat);
        // A plain date is written as midnight of that day.
        const QDateTime at = type == QMetaType::QDate ? QDateTime(v.value.toDate(), QTime(0, 0))
                                                      : v.value.toDateTime();
        book_.writeDateTime(sheet_, row, column, at, style);
        // Serves only the width below: dates count as ten characters, whatever their pattern.
        shown = QStringLiteral("00/00/0000");
    } else if (const std::optional<double> number = text::numberIn(v.value)) {
        style.numberFormat = spreadsheetNumberFormat(c.displayFormat, c.blankWhenZero);
        double value = *number;
        // A sum as printed: thousands of additions leave binary noise (32474080.8500001)
        // below the decimals its pattern shows.
        const int decimals = patternDecimals(c.displayFormat);
        // With two decimals, 32474080.8500001 is multiplied by 100, rounded to 3247408085 and
        // divided back to 32474080.85. Without a pattern decimals is -1 and the sum keeps its full
        // value.
        if (c.kind() == ComponentKind::Calc && decimals >= 0)
            value = std::round(value * std::pow(10.0, decimals)) / std::pow(10.0, decimals);
        book_.writeNumber(sheet_, row, column, value, style);
    } else {
        if (type == QMetaType::QString) shown = v.value.toString();     // whole, not as clipped
        if (c.kind() == ComponentKind::Label) shown = shown.trimmed();  // "Placa " is a heading
        book_.writeText(sheet_, row, column, shown, style);
    }
    // Widths follow the main table's rows and its totals, not the lines written from the left.
    if (detail || headingRow_ >= 0) {
        qsizetype& width = widths_[column];
        width = std::max(width, std::min(shown.size(), kMaxWidth));
    }
}

void SheetBuilder::finish(bool landscape) {
    // Writes rows still pending, so that the widths and row numbers used below are final.
    flush();
    for (const auto& [column, width] : widths_)
        book_.setColumnWidth(sheet_, column, static_cast<double>(std::max(width, kMinWidth) + 2));
    book_.setPrintLayout(sheet_, landscape, headingRow_);
    // The panes and the filter both hang on the heading row; without one the sheet gets neither.
    if (headingRow_ < 0) return;
    book_.freezePanes(sheet_, headingRow_ + 1, 0);
    // Needs at least one main detail row below the headings. Totals after the last detail row stay
    // outside the filter range.
    if (lastDetailRow_ > headingRow_ && mainColumns_ > 0)
        book_.autoFilter(sheet_, headingRow_, 0, lastDetailRow_, mainColumns_ - 1);
}

}  // namespace report

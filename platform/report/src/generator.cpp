// The generation engine: a Walker walks one report's rows and bands into a BandSink; the main
// report's sink is the Paginator (pages with header and footer), a sub-report's sink collects
// its bands into one block that its parent band places like any other content.
#include "report/generator.h"

#include <QtMath>
#include <algorithm>
#include <cmath>

#include "report/units.h"
#include "row_cursor.h"
#include "text/format.h"
#include "text_metrics.h"

namespace report {

// Access to the running totals of Calc components.
class CalcState {
public:
    // Totals are cleared when a walk starts and again whenever the group named in resetGroup
    // opens.
    static void reset(Calc& c) { c.value_ = 0; }
    static void add(Calc& c, double v) { c.value_ += v; }
};

namespace {

// Tolerance in millimetres for comparing summed positions. Without it a band that exactly fills
// the page could be pushed to the next one by a rounding error.
constexpr double kEps = 1e-6;
// Upper bound for putItems that means everything from the given offset to the block's end.
constexpr double kNoLimit = 1e12;
const QString kPageToken = QString(QChar(1));
const QString kCountToken = QString(QChar(2));

// Thrown by checkCancelled and caught in generate(). As an exception it unwinds the walk from any
// depth, running the cleanup in Walker::run on its way.
struct Cancelled {};

// An item with its vertical extent inside a block (mm).
struct Placed {
    PageItem item;
    double top = 0;
    double bottom = 0;
};

// Composed content of a band, measured from the band's own top left corner. The page margin and
// position are added only when putItems moves the items to a page.
struct Block {
    double height = 0;
    std::vector<Placed> items;
    QString bookmark;  // the outline entry that starts where the block is placed
};

// Lines carry two end points, the other item kinds a box, so a new kind without a box needs its
// own branch here.
void translate(PageItem& item, double dx, double dy) {
    std::visit(
        [&](auto& i) {
            using T = std::decay_t<decltype(i)>;
            if constexpr (std::is_same_v<T, LineItem>) {
                i.from += QPointF(dx, dy);
                i.to += QPointF(dx, dy);
            } else {
                i.box.translate(dx, dy);
            }
        },
        item);
}

// Moves the item together with its recorded extent, which the break search and putItems rely on
// instead of the item's geometry.
void offset(Placed& p, double dx, double dy) {
    translate(p.item, dx, dy);
    p.top += dy;
    p.bottom += dy;
}

// Takes over the items only. The height of the receiving block is left to the caller, since
// BlockSink stacks blocks while a region lays its content over its own area.
void append(Block& into, Block&& from, double dx, double dy) {
    for (Placed& p : from.items) {
        offset(p, dx, dy);
        into.items.push_back(std::move(p));
    }
}

// Largest y in (from, limit] where no item of the block is cut; from when there is none.
double lastBreakBefore(const Block& block, double from, double limit) {
    // Walks the items by their tops and keeps the lowest bottom seen so far. With lines at 0-5,
    // 5-10 and 10-15 and a limit of 12, the tops 5 and 10 qualify, the last line overruns the
    // limit, and 10 is returned.
    std::vector<const Placed*> sorted;
    sorted.reserve(block.items.size());
    for (const Placed& p : block.items)
        if (p.bottom > from + kEps || p.top > from + kEps) sorted.push_back(&p);
    std::sort(sorted.begin(), sorted.end(),
              [](const Placed* a, const Placed* b) { return a->top < b->top; });
    double best = from;
    double maxBottom = from;
    double previousTop = -1;
    for (const Placed* p : sorted) {
        if (p->top > limit + kEps) break;
        // The top of an item is a break only if everything that starts above it has ended by then;
        // one tall neighbour rules out the tops beside it.
        if (p->top > previousTop + kEps && p->top > from + kEps && maxBottom <= p->top + kEps)
            best = p->top;
        maxBottom = std::max(maxBottom, p->bottom);
        previousTop = p->top;
    }
    // When all items seen end before the limit, the cut can follow the last of them. This covers a
    // gap in which the next item starts beyond the limit.
    if (maxBottom <= limit + kEps && maxBottom > best) best = std::min(maxBottom, limit);
    return best;
}

// Receives the bands of one walk: begin once, then place for each printed band with breakPage in
// between where a group asks for it, and end once. The page calls do nothing by default because a
// sub-report has no pages of its own.
class BandSink {
public:
    virtual ~BandSink() = default;
    virtual void begin() {}
    virtual void place(Block&& block) = 0;
    virtual void breakPage() {}
    virtual void end() {}
};

class Walker;

// What one generation shares between the main walk and its nested sub-reports: the target
// document, fonts, text measuring, formatting and spare storage. It keeps references to the
// document and the observer, so both must outlive it.
class Engine {
public:
    Engine(Document& document, const GenerationObserver& observer, const ReportSettings& settings)
        : document(document),
          observer(observer),
          printTime(QDateTime::currentDateTime()),
          formatter(text::conventions(settings.locale.value_or(QLocale()))) {}

    Document& document;
    const GenerationObserver& observer;
    // Taken once at the start, so every page prints the same time however long the run lasts.
    QDateTime printTime;
    TextMetrics metrics;
    text::Formatter formatter;  // the report's conventions when the generation starts

    // Band events and rules; false when the band is hidden afterwards.
    bool prepare(Band& band, Report& report) {
        // Events and rules run before visibility and height are read, so they can still hide, show
        // or resize the band. A band with neither height nor components is skipped.
        if (band.beforePrint) band.beforePrint(band);
        for (const Rule& rule : report.rules())
            if (rule.band == &band && rule.action) rule.action(report);
        return band.visible && (band.height > 0 || !band.components().empty());
    }

    Block compose(const ComponentList& list, double designHeight, Report& report,
                  const RowCursor& cursor, bool pageFrame);
    // A band's block, reported to the band listener when there is one.
    Block composeBand(Band& band, Report& report, const RowCursor& cursor, bool pageFurniture) {
        // The two flags differ: pageFrame follows the band's kind, while pageFurniture comes from
        // the caller and is also true for group headers repeated on a new page.
        const bool pageFrame =
            band.kind() == BandKind::PageHeader || band.kind() == BandKind::PageFooter;
        BandListener* listener = observer.bands;
        if (!listener) return compose(band, band.height, report, cursor, pageFrame);
        // The start and end calls bracket the composition, so bands of a sub-report are reported
        // nested within their parent band, with depth_ one higher.
        listener->bandStarted(band, report, depth_, pageFurniture);
        Block block = compose(band, band.height, report, cursor, pageFrame);
        listener->bandEnded();
        return block;
    }

    void checkCancelled() {
        // Asked after each finished page, so a cancelled run stops at a page boundary.
        if (observer.cancelled && observer.cancelled()) throw Cancelled{};
    }

    // Gives back a block whose items have gone to a page: later blocks reuse its storage, so
    // printing a band does not allocate row after row. A few are kept, as a page header is
    // composed while the band that broke the page still holds its own.
    void recycle(Block&& block) {
        if (spareItems_.size() >= 4 || block.items.capacity() == 0) return;
        // Clearing a vector keeps its capacity, which is what compose picks up again for the next
        // block.
        block.items.clear();
        spareItems_.push_back(std::move(block.items));
    }

private:
    // Appends the component's items to `out` at the component's origin; returns the height of
    // its content.
    double composeComponent(Component& c, Report& report, const RowCursor& cursor, bool pageFrame,
                            Block& out);
    void addText(Block& out, const TextComponent& t, QString text, std::optional<double> number,
                 bool pageTokens, bool pageFrame);
    double memo(const Memo& m, const QString& text, bool pageFrame, Block& out);
    double subReport(SubReport& s, Block& out);
    int fontId(const FontSpec& font) {
        // A linear search, so each distinct font is added to the document once per generation and
        // items refer to it by number.
        for (const auto& [spec, id] : fontIds_)
            if (sameFont(spec, font)) return id;
        const int id = document.addFont(font);
        fontIds_.emplace_back(font, id);
        return id;
    }
    void tell(const TextComponent& t, QVariant value, const QString& text) {
        if (observer.bands)
            observer.bands->valuePrinted({&t, std::move(value), text, t.color.rgba()});
    }
    std::vector<std::pair<FontSpec, int>> fontIds_;
    // Emptied item vectors waiting for reuse; recycle stops adding at four.
    std::vector<std::vector<Placed>> spareItems_;
    int depth_ = 0;  // sub-reports being composed
};

class Walker {
public:
    // The cursor is told whether there are groups because only then does run() step back to the
    // last row of a closing group.
    Walker(Engine& engine, Report& report, BandSink& sink)
        : engine_(engine),
          report_(report),
          sink_(sink),
          cursor_(report.pipeline, !report.groups().empty()) {}

    const RowCursor& cursor() const { return cursor_; }
    Report& report() const { return report_; }

    void run();
    // Group headers of the open groups that ask to be repeated on a new page.
    void reprintHeaders() {
        // Runs from the outermost group inwards, so repeated headers keep their original order.
        // They are printed as repeated, which keeps them from setting another bookmark.
        for (size_t g = 0; g < openGroups_; ++g) {
            Group& group = *report_.groups()[g];
            if (group.reprintHeaderOnNewPage) print(group.header, true);
        }
    }

private:
    // The path of every band except the page header and footer: events, composition, bookmark,
    // then the sink. The bookmark is asked for after composing, when the events have already run.
    void print(Band& band, bool repeated = false) {
        if (!engine_.prepare(band, report_)) return;
        Block block = engine_.composeBand(band, report_, cursor_, repeated);
        if (band.bookmark && !repeated) block.bookmark = band.bookmark();
        sink_.place(std::move(block));
    }
    void openGroupsFrom(size_t level);
    void accumulate();
    std::vector<Calc*> calcs_;

    Engine& engine_;
    Report& report_;
    BandSink& sink_;
    RowCursor cursor_;
    // The break value of each open group, stored when it opens and compared with every following
    // row.
    std::vector<QVariant> groupValues_;
    // Field indexes parallel to calcs_, looked up once per walk instead of by name for every row.
    std::vector<int> calcFields_;
    // Groups open at the moment, counted from the outermost.
    size_t openGroups_ = 0;
    // Keeps a group's newPage setting from leaving a page with only the title before the first
    // group.
    bool firstGroupInstance_ = true;
};

// Places bands on pages between the page header and the reserved page footer.
class Paginator : public BandSink {
public:
    Paginator(Engine& engine, Report& report) : engine_(engine), report_(report) {}
    // Must be called before the walk starts: startPage uses the walker for its cursor and for the
    // repeated headers. The two objects refer to each other, so one link has to be set afterwards.
    void setWalker(Walker* walker) { walker_ = walker; }

    void begin() override { startPage(); }
    void end() override { finishPage(); }
    void breakPage() override {
        // A page that has no body content yet is kept, so a break right after a fresh page leaves
        // no blank one.
        if (bodyUsed_) {
            finishPage();
            startPage();
        }
    }

    void place(Block&& block) override {
        // How much of the block, in its own millimetres, is already on earlier pages.
        double offset = 0;
        // The outline entry points where the block's first part lands.
        const auto mark = [&] {
            if (block.bookmark.isEmpty()) return;
            // Pages are counted from 1 here but the bookmark takes a zero-based index. Clearing
            // the text afterwards keeps the block's later parts from adding the entry again.
            engine_.document.addBookmark({std::move(block.bookmark), pageNumber_ - 1, y_});
            block.bookmark.clear();
        };
        for (;;) {
            const double rest = block.height - offset;
            const double room = bodyBottom_ - y_;
            if (rest <= room + kEps) {
                mark();
                putItems(block, offset, kNoLimit, y_);
                y_ += rest;
                // A block without height still marks the page as used when it has items. The test
                // works after putItems because that moves the contents out but leaves the vector's
                // length.
                bodyUsed_ = bodyUsed_ || rest > kEps || !block.items.empty();
                engine_.recycle(std::move(block));
                return;
            }
            if (bodyUsed_ && rest <= bodyBottom_ - bodyTop_ + kEps) {  // keep it together
                newPage();
                continue;
            }
            // Looks for a break that cuts no item within the room left. A result equal to the
            // offset means there is none.
            double cut = lastBreakBefore(block, offset, offset + room);
            if (cut <= offset + kEps) {
                if (bodyUsed_) {
                    newPage();
                    continue;
                }
                // On an empty body the cut falls at the page's end. A 600 mm item with 250 mm of
                // room per page gives cuts at 250 and 500 and a remainder of 100.
                cut = offset + room;  // nothing to break at: cut at the page's end
            }
            mark();
            // Items go to the page by their top edge, so one that reaches past the cut is added
            // whole to the page on which it starts.
            putItems(block, offset, cut, y_);
            offset = cut;
            newPage();
        }
    }

private:
    void newPage() {
        finishPage();
        startPage();
    }

    // Items whose top lies in [from, to) move to the page at pageY (each item of a block lies
    // in one such range only).
    void putItems(Block& block, double from, double to, double pageY) {
        // Blocks start at x 0; the left margin is added only here, for body, header and footer
        // alike.
        const double dx = report_.settings.margins.left;
        for (Placed& p : block.items) {
            if (p.top < from - kEps || p.top >= to - kEps) continue;
            // Subtracting the range's start makes the part begin at pageY: an item at 120 in a
            // part from 100 lands at 40 when pageY is 20. Only the item is moved, not its recorded
            // extent, which stays in block coordinates for the following parts.
            translate(p.item, dx, pageY - from);
            page_.items.push_back(std::move(p.item));
        }
    }

    void startPage() {
        // Raised before the page header is prepared, so the counter already stands for the page
        // being built.
        ++pageNumber_;
        page_.items.clear();
        const ReportSettings& s = report_.settings;
        y_ = s.margins.top;
        if (engine_.prepare(report_.pageHeader, report_)) {
            Block header =
                engine_.composeBand(report_.pageHeader, report_, walker_->cursor(), true);
            putItems(header, 0, kNoLimit, y_);
            y_ += header.height;
            engine_.recycle(std::move(header));
        }
        // Reserves the footer's design height before its events run in finishPage. With 297 mm
        // paper, a 10 mm bottom margin and a 15 mm footer, the body ends at 272.
        footerTop_ = s.paperHeight - s.margins.bottom -
                     (report_.pageFooter.visible ? report_.pageFooter.height : 0);
        bodyTop_ = y_;
        bodyBottom_ = footerTop_;
        // At least 1 mm of body is required, since place() could not move content forward on a
        // page without room.
        if (bodyBottom_ - bodyTop_ < 1.0)
            throw Error(
                QStringLiteral(
                    "The page header and footer of report \"%1\" leave no room for its body")
                    .arg(report_.name));
        bodyUsed_ = false;
        // The headers come back through Walker::print into place(), so the page's position and
        // limits have to be set by now.
        walker_->reprintHeaders();
    }

    void finishPage() {
        if (engine_.prepare(report_.pageFooter, report_)) {
            Block footer =
                engine_.composeBand(report_.pageFooter, report_, walker_->cursor(), true);
            // The footer stands at its reserved position whatever the body used, even on a half
            // empty last page.
            putItems(footer, 0, kNoLimit, footerTop_);
            engine_.recycle(std::move(footer));
        }
        // The page is handed over before the listener and the cancel check, so both see a document
        // that already contains it.
        engine_.document.appendPage(page_);
        page_.items.clear();
        if (engine_.observer.pageAdded) engine_.observer.pageAdded(engine_.document);
        engine_.checkCancelled();
    }

    Engine& engine_;
    Report& report_;
    Walker* walker_ = nullptr;
    Page page_;
    int pageNumber_ = 0;
    // Millimetres from the top of the paper. y_ is where the next block goes, and the body lies
    // between bodyTop_ and bodyBottom_.
    double y_ = 0, bodyTop_ = 0, bodyBottom_ = 0, footerTop_ = 0;
    bool bodyUsed_ = false;
};

// Collects a sub-report's bands one below the other.
class BlockSink : public BandSink {
public:
    void place(Block&& block) override {
        // The old height is the new band's position, so it is read before the band's height is
        // added. Two bands of 5 and 8 mm start at 0 and 5 and give a block of 13.
        const double y = result.height;
        result.height += block.height;
        append(result, std::move(block), 0, y);
    }
    Block result;
};

// --- Walker -------------------------------------------------------------------------------

void Walker::accumulate() {
    // Adds the current row to every running total. Counting takes each row, whereas the other
    // kinds skip null values. Run before the detail band, so a total shown there includes the row
    // being printed.
    for (size_t i = 0; i < calcs_.size(); ++i) {
        Calc& c = *calcs_[i];
        if (c.calcKind == CalcKind::Count) {
            CalcState::add(c, 1);
        } else {
            const QVariant v = cursor_.value(calcFields_[i]);
            if (v.isNull()) continue;
            const std::optional<double> number = text::numberIn(v);
            CalcState::add(c, number ? *number : v.toDouble());
        }
    }
}

// Opens the given group and all groups inside it, outermost first. The cursor must already be on
// the first row of the new groups, whose values are stored here.
void Walker::openGroupsFrom(size_t level) {
    const auto& groups = report_.groups();
    for (size_t g = level; g < groups.size(); ++g) {
        Group& group = *groups[g];
        groupValues_[g] = cursor_.value(group.breakField);
        // Totals are reset as the group opens, not as it closes, so the footers printed before
        // still show the finished sums.
        for (Calc* c : calcs_)
            if (c->resetGroup.compare(group.name, Qt::CaseInsensitive) == 0) CalcState::reset(*c);
        // At this point openGroups_ counts only the groups outside this one, so the new page
        // repeats their headers and not the one about to be printed.
        if (group.newPage && !firstGroupInstance_) sink_.breakPage();
        openGroups_ = g + 1;
        print(group.header);
    }
    firstGroupInstance_ = false;
}

void Walker::run() {
    auto previousReader = std::move(report_.fieldReader);
    // The report's field access goes through this walk's cursor for its duration. The reader
    // captures the walker, so Restore has to put the previous one back on every way out,
    // exceptions included; otherwise it would point to a destroyed walker.
    report_.fieldReader = [this](const QString& field) { return cursor_.value(field); };
    struct Restore {
        Report& r;
        std::function<QVariant(const QString&)> reader;
        ~Restore() { r.fieldReader = std::move(reader); }
    } restore{report_, std::move(previousReader)};

    calcs_.clear();
    calcFields_.clear();
    for (Band* band : report_.bands()) {
        // Totals are gathered from all bands, so a Calc in a footer or the summary adds up rows
        // while its own band is not being printed.
        forEachComponent(*band, [this](Component& c) {
            if (c.kind() == ComponentKind::Calc) calcs_.push_back(static_cast<Calc*>(&c));
        });
    }
    for (Calc* c : calcs_) {
        CalcState::reset(*c);
        // The index -1 is used for a report without rows to walk, where accumulate is not called.
        calcFields_.push_back(cursor_.valid() ? cursor_.pipeline()->fieldIndex(c->field) : -1);
    }
    const auto& groups = report_.groups();
    groupValues_.assign(groups.size(), QVariant());
    openGroups_ = 0;
    firstGroupInstance_ = true;

    // Goes to the first row before the sink begins, because begin starts a page and its header may
    // already read fields.
    if (cursor_.valid()) cursor_.first();
    sink_.begin();
    print(report_.title);
    if (!cursor_.valid()) {
        // Without a valid cursor the detail band is printed once, as static content. A valid
        // cursor with no rows prints no detail and no groups, just the title and summary.
        print(report_.detail);
    } else if (!cursor_.eof()) {
        openGroupsFrom(0);
        for (;;) {
            accumulate();
            print(report_.detail);
            cursor_.advance();
            size_t level = groups.size();
            if (cursor_.eof()) {
                level = 0;
            } else {
                // The outermost group whose value changed decides the level, and everything inside
                // it closes too. With a country and a city group, a new city gives level 1, a new
                // country level 0 even if the city's name is the same.
                for (size_t g = 0; g < groups.size(); ++g) {
                    if (cursor_.value(groups[g]->breakField) != groupValues_[g]) {
                        level = g;
                        break;
                    }
                }
            }
            if (level < groups.size()) {
                // The cursor has already moved on, but the footers belong to the last row of the
                // closing groups. Stepping forward again afterwards lets the new groups read their
                // own first row.
                cursor_.stepBack();
                // Footers print from the innermost group outwards. A group counts as open until
                // its footer is out, so its header can still be repeated if the footer moves to a
                // new page.
                for (size_t g = groups.size(); g-- > level;) {
                    print(groups[g]->footer);
                    openGroups_ = g;
                }
                cursor_.stepForward();
                if (!cursor_.eof()) openGroupsFrom(level);
            }
            if (cursor_.eof()) break;
        }
    }
    print(report_.summary);
    // For the main report this finishes the last page, so it comes after the summary.
    sink_.end();
}

// --- Engine: composing bands --------------------------------------------------------------

Block Engine::compose(const ComponentList& list, double designHeight, Report& report,
                      const RowCursor& cursor, bool pageFrame) {
    Block out;
    out.height = designHeight;
    // Uses the storage of a block that has been printed, if there is one.
    if (!spareItems_.empty()) {
        out.items = std::move(spareItems_.back());
        spareItems_.pop_back();
    }
    const auto& components = list.components();
    out.items.reserve(components.size());
    // components from top to bottom; bands are usually laid out in that order already
    const auto higher = [](const Component* a, const Component* b) { return a->top < b->top; };
    std::vector<Component*> order;
    // The pushing below depends on seeing a component after those above it. The check saves
    // building a sorted list for the usual layout.
    const bool inOrder =
        std::is_sorted(components.begin(), components.end(),
                       [&](const auto& a, const auto& b) { return higher(a.get(), b.get()); });
    if (!inOrder) {
        order.reserve(components.size());
        for (const auto& c : components) order.push_back(c.get());
        // A stable sort keeps the list order of components with the same top, and with it the
        // order in which they are drawn.
        std::stable_sort(order.begin(), order.end(), higher);
    }
    // A component that outgrew its design height: where it ended by design, and how far everything
    // below that line moves down.
    struct Stretcher {
        double designBottom;
        double push;
    };
    std::vector<Stretcher> stretchers;
    for (size_t k = 0; k < components.size(); ++k) {
        Component* c = inOrder ? components[k].get() : order[k];
        if (!c->visible) continue;
        double shift = 0;
        // The largest push applies, not the sum, because pushes already include the shift of their
        // own component. A memo at 0-5 that grows to 12 pushes a label at 5 down to 12; a label
        // beside it at 0 stays.
        for (const Stretcher& s : stretchers)
            if (s.designBottom <= c->top + kEps) shift = std::max(shift, s.push);
        const size_t firstItem = out.items.size();
        const double contentHeight = composeComponent(*c, report, cursor, pageFrame, out);
        const double y = c->top + shift;
        const double grown = contentHeight - c->height;
        if (grown > kEps) stretchers.push_back({c->top + c->height, shift + grown});
        // The band grows only because of stretched or shifted content. A component that overhangs
        // the band by design leaves the height as it is.
        if (shift > kEps || grown > kEps)
            out.height = std::max(out.height, y + std::max(contentHeight, c->height));
        // Components emit items around their own origin. All items added since firstItem are moved
        // to the final place together, which also covers whole sub-reports.
        for (size_t i = firstItem; i < out.items.size(); ++i) offset(out.items[i], c->left, y);
    }
    return out;
}

void Engine::addText(Block& out, const TextComponent& t, QString text, std::optional<double> number,
                     bool pageTokens, bool pageFrame) {
    // Added before the text so that it lies underneath, and kept even when the text is empty.
    if (t.background.isValid() && t.background.alpha() > 0) {
        ShapeItem bg;
        bg.box = QRectF(0, 0, t.width, t.height);
        bg.brush = t.background.rgba();
        out.items.push_back({bg, 0, t.height});
    }
    if (text.isEmpty()) return;
    QRectF box(0, 0, t.width, t.height);
    if (t.autoSize) {
        // Page numbers are not known yet, so the width is measured with 9999 in their place to
        // leave room for four digits.
        const double w =
            metrics.width(t.font, pageTokens ? resolvePageTokens(text, 9999, 9999, true) : text);
        // The free side is adjusted to the alignment: a 10 mm text in a 40 mm box starts at 30
        // when right aligned and at 15 when centred.
        if (t.alignment == HAlign::Right)
            box.setLeft(t.width - w);
        else if (t.alignment == HAlign::Center)
            box.setLeft((t.width - w) / 2);
        box.setWidth(w);
    } else if (!pageTokens && metrics.width(t.font, text) > t.width + kEps) {
        // Text with page tokens is not clipped, as its characters are still placeholders for the
        // real numbers.
        text = metrics.clip(t.font, text, t.width);
    }
    Placed& placed = out.items.emplace_back();  // built in place: text items are the bulk
    placed.bottom = t.height;
    TextItem& item = placed.item.emplace<TextItem>();
    item.box = box;
    item.font = fontId(t.font);
    item.color = t.color.rgba();
    item.align = t.alignment;
    item.pageTokens = pageTokens;
    item.pageFrame = pageFrame;
    item.text = std::move(text);
    item.number = number;
}

double Engine::memo(const Memo& m, const QString& text, bool pageFrame, Block& out) {
    if (m.background.isValid() && m.background.alpha() > 0) {
        ShapeItem bg;
        bg.box = QRectF(0, 0, m.width, m.height);
        bg.brush = m.background.rgba();
        out.items.push_back({bg, 0, m.height});
    }
    if (text.isEmpty()) return m.height;
    const QStringList lines = metrics.wrap(m.font, text, m.width);
    const double lineHeight = metrics.lineHeight(m.font);
    // Without stretch only whole lines are shown, but at least one: a height of 10 with lines of 4
    // gives 2. The tolerance keeps an exact fit from losing its last line.
    qsizetype shown = lines.size();
    if (!m.stretch)
        shown = std::min<qsizetype>(shown,
                                    std::max<qsizetype>(1, qFloor(m.height / lineHeight + kEps)));
    const int font = fontId(m.font);
    for (qsizetype i = 0; i < shown; ++i) {
        // Blank lines produce no item but keep their place, because positions come from the line
        // index.
        if (lines[i].isEmpty()) continue;
        TextItem item;
        item.box = QRectF(0, i * lineHeight, m.width, lineHeight);
        item.font = font;
        item.color = m.color.rgba();
        item.align = m.alignment;
        item.pageFrame = pageFrame;
        item.text = lines[i];
        // Each line is an item of its own, which lets a long memo break between lines at the end
        // of a page.
        out.items.push_back({std::move(item), i * lineHeight, (i + 1) * lineHeight});
    }
    return m.stretch ? std::max(m.height, shown * lineHeight) : m.height;
}

double Engine::subReport(SubReport& s, Block& out) {
    // The event runs before the child is fetched and walked, so it can still set up what the
    // sub-report prints for this row.
    if (s.onPrint) s.onPrint(s);
    Report& child = s.child();
    if (child.beforePrint) child.beforePrint(child);
    BlockSink sink;
    // A fresh walk on the same engine collects the child's bands into one block. Fonts, images and
    // the listener are thereby shared with the parent.
    Walker walker(*this, child, sink);
    ++depth_;
    try {
        walker.run();
    } catch (...) {
        // The depth is also lowered when the walk is left by an error or a cancellation.
        --depth_;
        throw;
    }
    --depth_;
    // Items stay relative to the sub-report's origin; compose moves them into the parent band.
    for (Placed& p : sink.result.items) out.items.push_back(std::move(p));
    // Without stretch the design height is reported, so nothing below is pushed, although all
    // items are still handed over.
    return s.stretch ? sink.result.height : s.height;
}

double Engine::composeComponent(Component& c, Report& report, const RowCursor& cursor,
                                bool pageFrame, Block& out) {
    auto fieldValue = [&](Pipeline* own, const QString& field) {
        // A component bound to another pipeline reads that pipeline's current row directly. Those
        // on the report's own go through the cursor, which is what lets group footers see the row
        // stepped back to.
        if (own && own != report.pipeline) return own->value(field);
        return cursor.value(field);
    };
    switch (c.kind()) {
        case ComponentKind::Label: {
            auto& l = static_cast<Label&>(c);
            tell(l, l.caption, l.caption);
            addText(out, l, l.caption, std::nullopt, false, pageFrame);
            break;
        }
        case ComponentKind::DBText: {
            auto& t = static_cast<DBText&>(c);
            const QVariant v = fieldValue(t.pipeline, t.field);
            // The numeric value travels with the item beside the formatted text, in which grouping
            // and rounding may have changed it.
            const std::optional<double> number = text::numberIn(v);
            QString shown = formatter.value(v, t.displayFormat, t.blankWhenZero);
            tell(t, v, shown);
            addText(out, t, std::move(shown), number, false, pageFrame);
            break;
        }
        case ComponentKind::Calc: {
            auto& t = static_cast<Calc&>(c);
            QString shown = formatter.value(t.value(), t.displayFormat, t.blankWhenZero);
            tell(t, t.value(), shown);
            addText(out, t, std::move(shown), t.value(), false, pageFrame);
            break;
        }
        case ComponentKind::Variable: {
            auto& t = static_cast<Variable&>(c);
            const std::optional<double> number = text::numberIn(t.value);
            QString shown = formatter.value(t.value, t.displayFormat, t.blankWhenZero);
            tell(t, t.value, shown);
            addText(out, t, std::move(shown), number, false, pageFrame);
            break;
        }
        case ComponentKind::SystemVariable: {
            auto& t = static_cast<SystemVariable&>(c);
            switch (t.what) {
                case SystemValue::PrintDateTime: {
                    QString shown = formatter.value(printTime, t.displayFormat);
                    tell(t, printTime, shown);
                    addText(out, t, std::move(shown), std::nullopt, false, pageFrame);
                    break;
                }
                case SystemValue::PageNumber:
                    // Page fields are not told to the listener, since only a placeholder exists at
                    // this point.
                    addText(out, t, kPageToken, std::nullopt, true, pageFrame);
                    break;
                case SystemValue::PageCount:
                    addText(out, t, kCountToken, std::nullopt, true, pageFrame);
                    break;
                case SystemValue::PageDescription:
                    addText(out, t, QStringLiteral("Página %1 de %2").arg(kPageToken, kCountToken),
                            std::nullopt, true, pageFrame);
                    break;
            }
            break;
        }
        case ComponentKind::Memo: {
            auto& m = static_cast<Memo&>(c);
            const QVariant v =
                m.field.isEmpty() ? QVariant(m.text) : fieldValue(m.pipeline, m.field);
            // Fixed text is taken as it stands; only field values pass through the formatter.
            const QString text = m.field.isEmpty() ? m.text : formatter.value(v, m.displayFormat);
            tell(m, v, text);
            return memo(m, text, pageFrame, out);
        }
        case ComponentKind::Image: {
            auto& i = static_cast<Image&>(c);
            QImage picture = i.picture;
            if (!i.field.isEmpty()) {
                const QVariant v = fieldValue(i.pipeline, i.field);
                // A null field clears the picture, so the design-time image does not show through.
                // Data that cannot be decoded also gives a null image, and no item is added.
                picture = v.isNull() ? QImage() : QImage::fromData(v.toByteArray());
            }
            if (!picture.isNull())
                out.items.push_back(
                    {ImageItem{QRectF(0, 0, c.width, c.height), document.addImage(picture)}, 0,
                     c.height});
            break;
        }
        case ComponentKind::Line: {
            auto& l = static_cast<Line&>(c);
            // The line is moved inwards by half its width, so a 1 mm line at the top runs along y
            // 0.5 and covers 0 to 1 instead of sticking out of the component.
            const double w = units::ptToMm(l.weightPt);
            LineItem item;
            item.widthMm = static_cast<float>(w);
            item.color = l.color.rgba();
            switch (l.position) {
                case LinePosition::Top:
                    item.from = QPointF(0, w / 2);
                    item.to = QPointF(c.width, w / 2);
                    break;
                case LinePosition::Bottom:
                    item.from = QPointF(0, c.height - w / 2);
                    item.to = QPointF(c.width, c.height - w / 2);
                    break;
                case LinePosition::Left:
                    item.from = QPointF(w / 2, 0);
                    item.to = QPointF(w / 2, c.height);
                    break;
                case LinePosition::Right:
                    item.from = QPointF(c.width - w / 2, 0);
                    item.to = QPointF(c.width - w / 2, c.height);
                    break;
            }
            const double top = std::min(item.from.y(), item.to.y()) - w / 2;
            const double bottom = std::max(item.from.y(), item.to.y()) + w / 2;
            // A vertical line starts at y 0, so half its width above that would be negative. The
            // clamp matters because putItems skips items that start above its range.
            out.items.push_back({item, std::max(0.0, top), bottom});
            break;
        }
        case ComponentKind::Shape: {
            auto& s = static_cast<Shape&>(c);
            ShapeItem item;
            item.box = QRectF(0, 0, c.width, c.height);
            item.shape = s.shape;
            item.pen = s.pen.rgba();
            item.penWidthMm = static_cast<float>(units::ptToMm(s.penWidthPt));
            // An unset brush becomes 0, a fully transparent colour.
            item.brush = s.brush.isValid() ? s.brush.rgba() : 0;
            out.items.push_back({item, 0, c.height});
            break;
        }
        case ComponentKind::Region: {
            auto& r = static_cast<Region&>(c);
            // A region is composed like a small band of its own, so stretching inside it pushes
            // only its own components. Its final height then acts on the surrounding band.
            Block inner = compose(r, r.height, report, cursor, pageFrame);
            const double height = r.stretch ? std::max(r.height, inner.height) : r.height;
            if (r.frame) {
                ShapeItem frame;
                frame.box = QRectF(0, 0, r.width, height);
                frame.penWidthMm = 0.26f;
                // Placed before the content so that it is drawn underneath. As one item over the
                // full height it leaves lastBreakBefore no break inside the region.
                out.items.push_back({frame, 0, height});
            }
            append(out, std::move(inner), 0, 0);
            return height;
        }
        case ComponentKind::SubReport:
            return subReport(static_cast<SubReport&>(c), out);
    }
    // The kinds that only break out of the switch keep their design height and so push nothing
    // below them.
    return c.height;
}

}  // namespace

// The title set for the PDF takes precedence; the document name is used when it is empty.
std::unique_ptr<Document> makeDocument(const Report& report) {
    return std::make_unique<Document>(report.pageWidth(), report.pageHeight(),
                                      report.settings.pdf.title.isEmpty()
                                          ? report.settings.documentName
                                          : report.settings.pdf.title);
}

bool generate(Report& report, Document& document, const GenerationObserver& observer) {
    Engine engine(document, observer, report.settings);
    try {
        // Runs before the paginator and walker exist, so changes it makes to groups or settings
        // are seen by both.
        if (report.beforePrint) report.beforePrint(report);
        Paginator paginator(engine, report);
        Walker walker(engine, report, paginator);
        paginator.setWalker(&walker);
        walker.run();
    } catch (const Cancelled&) {
        // A cancelled run leaves the pages added so far in the document, but finish() is not
        // called on it. Other errors pass through to the caller.
        return false;
    }
    document.finish();
    return true;
}

std::unique_ptr<Document> generate(Report& report) {
    auto document = makeDocument(report);
    generate(report, *document);
    return document;
}

}  // namespace report

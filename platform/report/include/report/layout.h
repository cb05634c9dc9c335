// Layout model of the banded report engine: plain C++ data describing what a report prints.
//
// Units: every position and size is in millimetres; `left`/`top` are relative to the band (or
// region) that holds the component. Font sizes are in points, line weights in points.
//
// A Report has a main pipeline and these bands, printed in this order:
//   page header (top of every page) - title (once, first page) - for each group, outermost first,
//   its header when the group's break field changes - detail (once per row) - the group footers,
//   innermost first, when the group closes - summary (once, after the last row) - page footer
//   (bottom of every page; its height is reserved on every page).
// Group footers print with the pipeline positioned on the closing group's last row.
//
// Events, run by the engine while it generates (see generator.h):
//   Report::beforePrint     once per generation, before anything prints;
//   Band::beforePrint       each time the band is about to print (it may change components,
//                           hide the band, set variables);
//   rules                   stored with the layout, run right after the band's beforePrint;
//   SubReport::onPrint      each time the sub-report is about to run (e.g. to re-open its query).
// A band or component hidden after those events does not print; a hidden region's sub-reports
// do not run (their onPrint is not called).
//
// Stretching: a Memo with `stretch` or a SubReport/Region with `stretch` grows to its content;
// components whose top lies at or below a stretching component's design bottom move down with it,
// and the band grows. A band taller than the page space left breaks between printed lines.
#pragma once

#include <QColor>
#include <QDateTime>
#include <QImage>
#include <QLocale>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "report/error.h"
#include "report/pipeline.h"

namespace report {

class Report;
class Band;
class Group;

struct FontSpec {
    QString family = QStringLiteral("Arial");
    double pointSize = 10.0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool operator==(const FontSpec&) const = default;
};

enum class ComponentKind {
    Label,
    DBText,
    Memo,
    Image,
    Calc,
    Variable,
    SystemVariable,
    Line,
    Shape,
    Region,
    SubReport
};

class Component {
public:
    Component(ComponentKind kind, QString name) : name(std::move(name)), kind_(kind) {}
    virtual ~Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;
    ComponentKind kind() const { return kind_; }

    QString name;
    double left = 0, top = 0, width = 0, height = 0;  // mm
    bool visible = true;

    void setGeometry(double l, double t, double w, double h) {
        left = l;
        top = t;
        width = w;
        height = h;
    }

private:
    ComponentKind kind_;
};

// Common look of the text components. Text is drawn from the top of its box; a text wider than
// its box is clipped at the box unless `autoSize` makes the box follow the text (left-aligned
// boxes grow to the right, right-aligned ones to the left, centred ones both ways).
class TextComponent : public Component {
public:
    using Component::Component;
    FontSpec font;
    QColor color = Qt::black;
    QColor background;  // invalid: transparent
    HAlign alignment = HAlign::Left;
    bool autoSize = false;
    QString displayFormat;  // see text/format.h
    bool blankWhenZero = false;
};

class Label : public TextComponent {
public:
    explicit Label(QString name) : TextComponent(ComponentKind::Label, std::move(name)) {}
    QString caption;
};

// A field of a pipeline: the owning report's pipeline unless `pipeline` names another.
class DBText : public TextComponent {
public:
    explicit DBText(QString name) : TextComponent(ComponentKind::DBText, std::move(name)) {}
    QString field;
    Pipeline* pipeline = nullptr;
};

// Multi-line text wrapped at word boundaries: the field's value when `field` is set, else
// `text`. With `stretch` the box grows to all lines; otherwise it shows the lines that fit
// its height (at least one).
class Memo : public TextComponent {
public:
    explicit Memo(QString name) : TextComponent(ComponentKind::Memo, std::move(name)) {}
    QString field;
    Pipeline* pipeline = nullptr;
    QString text;
    bool stretch = false;
};

// A picture stretched into its box: `picture`, or the field's image data when `field` is set.
class Image : public Component {
public:
    explicit Image(QString name) : Component(ComponentKind::Image, std::move(name)) {}
    QImage picture;
    QString field;
    Pipeline* pipeline = nullptr;
};

enum class CalcKind { Sum, Count };

// Sum of a field, or count of rows, over the detail rows of the owning report's pipeline. The
// value includes the current row; it restarts at 0 each time `resetGroup` starts a new group
// (never when empty) and at the start of each generation (for sub-reports, each run).
class Calc : public TextComponent {
public:
    explicit Calc(QString name) : TextComponent(ComponentKind::Calc, std::move(name)) {}
    CalcKind calcKind = CalcKind::Sum;
    QString field;
    QString resetGroup;
    double value() const { return value_; }

private:
    friend class CalcState;
    double value_ = 0;
};

// A value set by event handlers or rules; prints with the display format.
class Variable : public TextComponent {
public:
    explicit Variable(QString name) : TextComponent(ComponentKind::Variable, std::move(name)) {}
    QVariant value;
};

enum class SystemValue {
    PrintDateTime,    // the generation's start time, with displayFormat ("dd/mm/yyyy hh:nn")
    PageNumber,       // 1-based
    PageCount,        // filled in when the report is complete
    PageDescription,  // "Página N de M"
};

class SystemVariable : public TextComponent {
public:
    explicit SystemVariable(QString name)
        : TextComponent(ComponentKind::SystemVariable, std::move(name)) {}
    SystemValue what = SystemValue::PageDescription;
};

enum class LinePosition { Top, Bottom, Left, Right };

// A line along one edge of its box.
class Line : public Component {
public:
    explicit Line(QString name) : Component(ComponentKind::Line, std::move(name)) {}
    LinePosition position = LinePosition::Top;
    double weightPt = 0.75;
    QColor color = Qt::black;
};

enum class ShapeType { Rectangle, RoundRect, Ellipse };

// A shape with an optional border (`penWidthPt` 0: none) and fill (`brush` invalid: none).
class Shape : public Component {
public:
    explicit Shape(QString name) : Component(ComponentKind::Shape, std::move(name)) {}
    ShapeType shape = ShapeType::Rectangle;
    QColor pen = Qt::black;
    double penWidthPt = 0.75;
    QColor brush;
};

// Holds child components; children's positions are relative to the region.
class ComponentList {
public:
    template <class T>
    T& add(const QString& name) {
        auto owned = std::make_unique<T>(name);
        T& ref = *owned;
        components_.push_back(std::move(owned));
        return ref;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

private:
    std::vector<std::unique_ptr<Component>> components_;
};

class Region : public Component, public ComponentList {
public:
    explicit Region(QString name) : Component(ComponentKind::Region, std::move(name)) {}
    bool stretch = true;
    bool frame = false;
};

// Prints a child report inline, as part of its band, in the sub-report's box: the child's
// title, its groups and detail rows over the child's own pipeline, and its summary. The child's
// page header and footer are not used. Child positions are relative to the sub-report's box.
class SubReport : public Component {
public:
    explicit SubReport(QString name);
    ~SubReport() override;
    Report& child() { return *child_; }
    bool stretch = true;
    std::function<void(SubReport&)> onPrint;

private:
    std::unique_ptr<Report> child_;
};

enum class BandKind { Title, PageHeader, GroupHeader, Detail, GroupFooter, Summary, PageFooter };

class Band : public ComponentList {
public:
    Band(BandKind kind, QString name) : name(std::move(name)), kind_(kind) {}
    Band(const Band&) = delete;
    Band& operator=(const Band&) = delete;
    BandKind kind() const { return kind_; }

    QString name;
    double height = 0;  // mm; 0 with no components: the band takes no space
    bool visible = true;
    std::function<void(Band&)> beforePrint;
    // When set, the band's first printing (not a header repeated on a new page) starts an outline
    // entry titled with the text it returns, asked right after beforePrint; empty text: none.
    std::function<QString()> bookmark;

private:
    BandKind kind_;
};

// A data group: breaks when `breakField` of the report's pipeline changes value.
class Group {
public:
    Group(QString name, QString breakField);
    QString name;
    QString breakField;
    bool newPage = false;  // each group after the first starts on a new page
    bool reprintHeaderOnNewPage = false;
    Band header;
    Band footer;
};

// A rule stored with the layout: `action` runs each time `band` is about to print, right after
// the band's own beforePrint handler.
struct Rule {
    QString name;
    Band* band = nullptr;
    std::function<void(Report&)> action;
};

struct Margins {
    double top = 6.35, bottom = 6.35, left = 6.35, right = 6.35;  // mm
};

struct PdfOptions {
    bool embedFontSubsets = true;  // always true with our PDF writer
    QString fontEncoding = QStringLiteral("ANSI");
    int imageCompressionLevel = 25;
    bool encrypt = false;  // encryption is not offered
    QString title;         // empty: the document name
};

struct XlsxOptions {
    QString worksheetName = QStringLiteral("Report");
    QString title = QStringLiteral("Report");
    QString subject = QStringLiteral("Report");
};

struct PreviewAids {
    bool thumbnailsEnabled = true;
    bool thumbnailsVisible = true;
    bool outlineEnabled = false;
    bool textSearchEnabled = false;
};

enum class Orientation { Portrait, Landscape };

struct ReportSettings {
    // Paper as it lies when printed (for landscape: width is the long side), mm.
    double paperWidth = 210.0;
    double paperHeight = 297.0;
    Orientation orientation = Orientation::Portrait;
    Margins margins;
    int columns = 1;
    double columnWidth = 0;  // mm; 0: the width between the margins

    // Output device by name: "Screen", "Printer", "PDFFile", "XLSXFile", "ArchiveFile".
    QString deviceType = QStringLiteral("Screen");
    bool showPrintDialog = true;
    QString documentName = QStringLiteral("Report");
    // Separators and names of printed numbers and dates; none: the process locale.
    std::optional<QLocale> locale;
    QString printerName;  // empty: the default printer
    bool duplex = false;
    bool collation = false;
    bool allowPrintToFile = true;
    QString fileDeviceType = QStringLiteral("PDFFile");
    // File of the file devices. "($MyDocuments)" stands for the user's documents folder.
    QString outputFileName = QStringLiteral("($MyDocuments)\\Report.pdf");
    bool openFileAfterPrint = false;  // no viewer is ever launched
    bool allowPrintToArchive = true;
    QString archiveFileName = QStringLiteral("($MyDocuments)\\ReportArchive.raf");
    PdfOptions pdf;
    XlsxOptions xlsx;
    QString emailFormat = QStringLiteral("PDF");
    PreviewAids previewAids;
};

class Report {
public:
    explicit Report(QString name = QString());
    ~Report();
    Report(const Report&) = delete;
    Report& operator=(const Report&) = delete;

    QString name;
    ReportSettings settings;
    Pipeline* pipeline = nullptr;  // main pipeline, not owned; none: one detail band prints once

    Band title{BandKind::Title, QStringLiteral("Title")};
    Band pageHeader{BandKind::PageHeader, QStringLiteral("PageHeader")};
    Band detail{BandKind::Detail, QStringLiteral("Detail")};
    Band summary{BandKind::Summary, QStringLiteral("Summary")};
    Band pageFooter{BandKind::PageFooter, QStringLiteral("PageFooter")};

    Group& addGroup(const QString& name, const QString& breakField);  // appended innermost
    const std::vector<std::unique_ptr<Group>>& groups() const { return groups_; }
    Group* group(const QString& name) const;

    Rule& addRule(const QString& name, Band& band, std::function<void(Report&)> action);
    const std::vector<Rule>& rules() const { return rules_; }

    std::function<void(Report&)> beforePrint;

    // First component of this layout (bands, groups, regions; not sub-report children) with
    // that name and type, or nullptr.
    Component* findComponent(const QString& name) const;
    template <class T>
    T* find(const QString& name) const {
        return dynamic_cast<T*>(findComponent(name));
    }
    // Every band of the layout, in print order (page header, title, group headers, detail,
    // group footers, summary, page footer).
    std::vector<Band*> bands() const;

    // Value of a field of the main pipeline at the engine's current row (during generation the
    // last row of a closing group inside its footer), null when unknown.
    QVariant fieldValue(const QString& field) const;

    // Page width and height as printed, mm.
    double pageWidth() const { return settings.paperWidth; }
    double pageHeight() const { return settings.paperHeight; }
    double bodyWidth() const;

    // Set by the engine while it generates: reads fields through its row cursor.
    std::function<QVariant(const QString&)> fieldReader;

private:
    std::vector<std::unique_ptr<Group>> groups_;
    std::vector<Rule> rules_;
};

// Calls f for every component in the list, descending into regions (not sub-reports).
void forEachComponent(const ComponentList& list, const std::function<void(Component&)>& f);

}  // namespace report

/*
 * Shows the recorded inconsistencies in a grid and prints the same rows as a report. One query,
 * Q_Inconsistencia, feeds both: the grid through DS_Inconsistencia and the report through
 * Q_Relatorio. The constructor lays out the widgets and the report and then opens the query;
 * formCreated later fetches the company and period texts, and keeps an exception from that step
 * until the creator calls raiseCreationError. The two texts reach the page when printing starts.
 */
#include "errors/U_ProcessarContabilizacaoInconsistencia.h"

#include <QHeaderView>
#include <QPainter>
#include <QPixmap>
#include <QVBoxLayout>
#include <utility>

#include "data/query_helpers.h"
#include "report/print.h"
#include "text/format.h"
#include "ui/data_grid.h"
#include "ui/toolbar.h"

// Constant-initialized, so it is a valid null pointer before dynamic initializers run. As a
// QPointer it turns null again when the window is deleted.
constinit QPointer<TF_ProcessarContabilizacaoInconsistencia>
    F_ProcessarContabilizacaoInconsistencia;

namespace {

// B_Imprime's glyph: a small printer.
QIcon printerGlyph() {
    QPixmap picture(16, 16);
    // A new QPixmap has undefined contents, so it is cleared before painting.
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setPen(QColor(0, 0, 128));
    painter.setBrush(Qt::white);
    // With a one-pixel pen drawRect covers one pixel more than the given width and height: this
    // sheet spans rows 1 to 6, the body 6 to 12 and the lower sheet 10 to 15. The lower sheet is
    // drawn last so that it covers the body.
    painter.drawRect(4, 1, 7, 5);  // paper in
    painter.setBrush(QColor(192, 192, 192));
    painter.drawRect(1, 6, 13, 6);  // body
    painter.setBrush(Qt::white);
    painter.drawRect(4, 10, 7, 5);  // paper out
    // Painting ends before the icon takes the pixmap, so no painter is still active on it.
    painter.end();
    return QIcon(picture);
}

ui::GridColumn column(const char* field, const char* title, int width) {
    ui::GridColumn c;
    // Field names are plain ASCII; the titles carry accents and therefore go through UTF-8.
    c.fieldName = QString::fromLatin1(field);
    c.title = QString::fromUtf8(title);
    c.width = width;
    c.titleAlignment = Qt::AlignCenter;
    return c;
}

// Heights of one line of Arial text, mm.
constexpr double line8 = 3.44;
constexpr double line9 = 3.87;
constexpr double line14 = 5.82;
constexpr double ruleWidth = 202.142;

// Adds a text to a band, measured in millimetres. The height follows the point size: 14 and up
// takes line14, 9 up to 14 takes line9, smaller sizes take line8. A width of 0 or less switches
// autoSize on. The result refers to the label held by the band, so callers can style it further or
// keep its address.
report::Label& label(report::Band& band, const QString& name, const QString& caption,
                     double pointSize, double left, double top, double width) {
    auto& l = band.add<report::Label>(name);
    l.caption = caption;
    l.font.pointSize = pointSize;
    l.setGeometry(left, top, width, pointSize >= 14 ? line14 : pointSize >= 9 ? line9 : line8);
    l.autoSize = width <= 0;
    return l;
}

void rule(report::Band& band, const QString& name, double left, double top) {
    auto& line = band.add<report::Line>(name);
    // The height matches the stroke: 0.75 pt / 72 * 25.4 is about 0.265 mm.
    line.setGeometry(left, top, ruleWidth, 0.265);
    line.weightPt = 0.75;
}

}  // namespace

TF_ProcessarContabilizacaoInconsistencia::TF_ProcessarContabilizacaoInconsistencia(QWidget* parent)
    : TF_Single_Form5(parent) {
    setObjectName(QStringLiteral("F_ProcessarContabilizacaoInconsistencia"));
    setCaption(QStringLiteral("Inconsistências Contábeis"));
    resize(clientWidth, clientHeight);
    // The base class leaves the maximize box out of its flags; adding it to the current flags
    // keeps the others.
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);

    ToolButton1 = ToolBar1->addDivider(QStringLiteral("ToolButton1"));
    B_Imprime = ToolBar1->addButton(QStringLiteral("B_Imprime"), QStringLiteral("&Imprime"),
                                    QStringLiteral("Imprimir o relatório"));
    B_Imprime->setIcon(printerGlyph());
    B_Imprime->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    B_Imprime->OnClick = [this](QObject* sender) { B_ImprimeClick(sender); };

    cxGrid1 = new ui::DataGrid(this);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    auto* below = new QVBoxLayout(this);
    // The toolbar panel is not in this layout, so the top margin keeps its height free and the
    // grid starts below it.
    below->setContentsMargins(0, ui::ToolBarMetrics::panelHeight, 0, 0);
    below->addWidget(cxGrid1);

    Q_Inconsistencia.setDatabaseName(QStringLiteral("Data_Base"));
    // The grid shows DESCRICAO, cut to 250 characters, while i.* also brings the full
    // DESCRICAO_ERRO that the report's memo prints. The order set here is the order of both the
    // grid and the printout.
    Q_Inconsistencia.setSql({QStringLiteral("select i.*,"),
                             QStringLiteral("       substr(i.descricao_erro, 1, 250) descricao"),
                             QStringLiteral("  from vorka_fis.inconsistencia_contabilizacao i"),
                             QStringLiteral("order by i.data,"),
                             QStringLiteral("         i.especie"), QStringLiteral(" ")});
    std::vector<ui::GridColumn> columns{column("CODIGO_EMPRESA", "Empresa", 76),
                                        column("DATA", "Data", 74),
                                        column("CHAVE", "Chave", 69),
                                        column("ESPECIE", "Espécie", 126),
                                        column("DOCUMENTO", "Documento", 146),
                                        column("DESCRICAO", "Descrição", 0)};
    // The row count belongs to the footer of the first column, hence the visible footer below.
    columns[0].summary = ui::GridColumn::Summary::Count;
    columns[0].summaryFormat = QStringLiteral("Total:,0");
    cxGrid1->setColumns(std::move(columns));
    cxGrid1->setFooterVisible(true);
    // Descrição is declared with width 0 and takes what the others leave. They use 76 + 74 + 69 +
    // 126 + 146 = 491 pixels, so at the initial width of 885 it gets at most 394.
    cxGrid1->view()->horizontalHeader()->setStretchLastSection(true);
    cxGrid1->setDataSource(&DS_Inconsistencia);
    // Bound before the open() below, so the first load already refreshes the grid, as a later
    // reopening does.
    Q_Inconsistencia.afterOpen = [this](db::Query&) { cxGrid1->refresh(); };

    buildReport();

    // Stored open: the query opens as the window is made.
    Q_Inconsistencia.open();
}

TF_ProcessarContabilizacaoInconsistencia::~TF_ProcessarContabilizacaoInconsistencia() {
    // The query and the data source are members and die when this destructor ends, but the grid is
    // a child widget that the QWidget base deletes afterwards. Both links are cut first, so that
    // the grid holds no dangling data source and the callback cannot reach a dying window.
    Q_Inconsistencia.afterOpen = nullptr;
    cxGrid1->setDataSource(nullptr);
}

// Lays out the report once, during construction. Relatorio reads through the pipeline over the
// grid's own query, so a change to that query's fields must be matched by the field names used
// here.
void TF_ProcessarContabilizacaoInconsistencia::buildReport() {
    report::ReportSettings& s = Relatorio.settings;
    s.paperWidth = 210.079;
    s.paperHeight = 296.863;
    s.orientation = report::Orientation::Portrait;
    s.margins = {6.35, 19.05, 6.35, 6.35};
    s.documentName = QStringLiteral("Relatorio");
    Relatorio.pipeline = &Q_Relatorio;
    Relatorio.beforePrint = [this](report::Report&) { RelatorioBeforePrint(this); };

    report::Band& header = Relatorio.pageHeader;
    header.height = 38.1;
    report::Label& title =
        label(header, QStringLiteral("ppLabel1"),
              QStringLiteral("Relação Inconsistências Contabilização"), 14, 99.748, 11.377, 97.102);
    // The title's right edge, 99.748 + 97.102 = 196.85 mm, is the same as that of the page number
    // in the footer.
    title.font.bold = true;
    title.alignment = report::HAlign::Right;
    rule(header, QStringLiteral("ppLine1"), 0.265, 18.256);
    label(header, QStringLiteral("ppLabel2"), QStringLiteral("Empresa:"), 9, 0.794, 20.638, 0)
        .font.italic = true;
    // Kept in a member because RelatorioBeforePrint replaces the dash. The final text is unknown
    // here, so the label gets a fixed width instead of autoSize.
    pplbEmpresa = &label(header, QStringLiteral("pplbEmpresa"), QStringLiteral("-"), 9, 15.61,
                         20.638, 113.242);
    pplbEmpresa->font.italic = true;
    label(header, QStringLiteral("ppLabel3"), QStringLiteral("Período:"), 9, 2.117, 25.4, 0)
        .font.italic = true;
    pplbPeriodo =
        &label(header, QStringLiteral("pplbPeriodo"), QStringLiteral("-"), 9, 15.61, 25.4, 67.733);
    pplbPeriodo->font.italic = true;
    rule(header, QStringLiteral("ppLine2"), 0.265, 32.808);
    rule(header, QStringLiteral("ppLine3"), 0.265, 37.306);
    const struct {
        const char* caption;
        double left;
    } headings[] = {{"Empresa", 0.794},  {"Data", 13.229},      {"Chave", 40.217},
                    {"Espécie", 49.477}, {"Documento", 86.519}, {"Descrição", 107.95}};
    // The six headings become ppLabel4 to ppLabel9, which is why the footer goes on with
    // ppLabel10.
    int n = 4;
    for (const auto& h : headings)
        label(header, QStringLiteral("ppLabel%1").arg(n++), QString::fromUtf8(h.caption), 8, h.left,
              33.338, 0);

    report::Band& detail = Relatorio.detail;
    detail.height = 3.704;
    // A right-aligned field is placed by its right edge: CHAVE ends at 30.956 + 17.463 = 48.419
    // mm, just before ESPECIE at 49.213, so its box starts well to the left of its heading at
    // 40.217.
    const struct {
        const char* field;
        double left, width;
        bool right;
    } fields[] = {{"CODIGO_EMPRESA", 0.529, 11.113, true},
                  {"DATA", 13.229, 16.933, false},
                  {"CHAVE", 30.956, 17.463, true},
                  {"ESPECIE", 49.213, 35.983, false},
                  {"DOCUMENTO", 86.519, 20.638, false}};
    for (const auto& f : fields) {
        auto& text =
            detail.add<report::DBText>(QStringLiteral("ppDB") + QString::fromLatin1(f.field));
        text.field = QString::fromLatin1(f.field);
        text.font.pointSize = 8;
        text.alignment = f.right ? report::HAlign::Right : report::HAlign::Left;
        text.setGeometry(f.left, 0, f.width, line8);
    }
    auto& description = detail.add<report::Memo>(QStringLiteral("ppDBMemoDESCRICAO_ERRO"));
    description.field = QStringLiteral("DESCRICAO_ERRO");
    description.font.pointSize = 8;
    // The box is one line high; stretching lets a long description wrap onto further lines instead
    // of being cut.
    description.stretch = true;
    description.setGeometry(107.95, 0, 85.461, line8);

    report::Band& footer = Relatorio.pageFooter;
    footer.height = 5.027;
    rule(footer, QStringLiteral("ppLine4"), 0, 0);
    label(footer, QStringLiteral("ppLabel10"), QStringLiteral("Vorka - Sistemas Corporativos - RB"),
          9, 0, 0.529, 0);
    label(footer, QStringLiteral("ppLabel11"), QStringLiteral("Emissão:"), 9, 138.377, 0.529, 0);
    auto& date = footer.add<report::SystemVariable>(QStringLiteral("ppSystemVariable1"));
    date.what = report::SystemValue::PrintDateTime;
    // The value holds date and time; the format prints the date part.
    date.displayFormat = QStringLiteral("dd/mm/yyyy");
    date.font.pointSize = 9;
    date.setGeometry(153.723, 0.529, 16.404, line9);
    label(footer, QStringLiteral("ppLabel12"), QStringLiteral("Pag.:"), 9, 178.859, 0.529, 0);
    auto& page = footer.add<report::SystemVariable>(QStringLiteral("ppSystemVariable2"));
    page.what = report::SystemValue::PageNumber;
    page.font.pointSize = 9;
    page.alignment = report::HAlign::Right;
    page.autoSize = true;  // grows to the left past its design width for long page numbers
    // The right edge stays at 194.998 + 1.852 = 196.85 mm while the number grows to the left.
    page.setGeometry(194.998, 0.529, 1.852, line9);
}

void TF_ProcessarContabilizacaoInconsistencia::FormCreate(QObject* Sender) {
    TF_Single_Form5::FormCreate(Sender);
    // toInt() gives 0 when the current company does not read as a number, and the name is then
    // looked up for 0.
    sEmpresaContabil = NomeEmpresa(EmpresaAtual().toInt());
    // The period starts and ends on the current day. Each call reads the clock anew, turns its day
    // count into a date and drops the time.
    const auto today = [] { return text::dateToStr(db::fromDayCount(DataHoraServidor()).date()); };
    sPeriodoContabil = today() + QStringLiteral(" a ");
    sPeriodoContabil += today();
}

// Replaces the base's direct call so that a failure is stored instead of leaving the handler. The
// texts stay as far as they got: when the name is found but the date fails, the company is set and
// the period is empty.
void TF_ProcessarContabilizacaoInconsistencia::formCreated() {
    try {
        FormCreate(this);
    } catch (...) {
        creationError_ = std::current_exception();
    }
}

void TF_ProcessarContabilizacaoInconsistencia::raiseCreationError() {
    // The exchange empties the member before throwing, so an error is raised once and a second
    // call returns quietly.
    if (creationError_) std::rethrow_exception(std::exchange(creationError_, nullptr));
}

void TF_ProcessarContabilizacaoInconsistencia::FormShow(QObject* Sender) {
    TF_Single_Form5::FormShow(Sender);
}

void TF_ProcessarContabilizacaoInconsistencia::B_ImprimeClick(QObject*) {
    // Set before each print because the device type is a lasting setting of the report object.
    Relatorio.settings.deviceType = QStringLiteral("Printer");
    report::print(Relatorio);
}

// The labels are built in the constructor, before FormCreate has fetched the texts, so they are
// filled here.
void TF_ProcessarContabilizacaoInconsistencia::RelatorioBeforePrint(QObject*) {
    pplbEmpresa->caption = sEmpresaContabil;
    pplbPeriodo->caption = sPeriodoContabil;
}

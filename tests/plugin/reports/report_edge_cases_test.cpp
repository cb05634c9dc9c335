// The band computations' edge cases as one table, and the same pages under every process locale.
#include <QLocale>
#include <QRegularExpression>
#include <functional>

#include "report_fixture.h"

namespace report_test {
namespace {

using rel_frete_compra::Parametros;

// Borrows the document by reference, so an Outcome is good only while the run that made the
// document is still in scope; a check must not keep it.
struct Outcome {
    const report::Document& document;
    std::vector<QStringList> pages;
    int resumoOpens;  // times Q_Resumo was opened during the generation

    QStringList all() const {
        QStringList lines;
        for (const auto& page : pages) lines += page;
        return lines;
    }
    // Index of the page holding a line that starts with `prefix`, -1 when none does.
    int pageOf(const QString& prefix) const {
        // The first match wins, so a carrier whose header is repeated on later pages still reports
        // the page where it starts.
        for (size_t i = 0; i < pages.size(); ++i)
            for (const QString& line : pages[i])
                if (line.startsWith(prefix)) return int(i);
        return -1;
    }
    // Colour of the text item printing exactly `text`.
    std::optional<QRgb> colourOf(const QString& text) const {
        // An empty result means the text was not printed at all, which the no-summary case relies
        // on; a colour alone could not say that.
        for (int p = 0; p < document.pageCount(); ++p)
            for (const auto& item : document.page(p).items)
                if (const auto* t = std::get_if<report::TextItem>(&item); t && t->text == text)
                    return t->color;
        return std::nullopt;
    }
};

// One row of the table: `parameters` alters the month's usual parameters before the run, `check`
// judges what came out. A failed ASSERT inside `check` leaves only that lambda, so the remaining
// cases still run.
struct EdgeCase {
    const char* name;
    std::function<void(Parametros&)> parameters;
    std::function<void(const Outcome&)> check;
};

const QString kExpresso = QStringLiteral("Transportadora: Expresso Pantaneiro ME ");
const QString kRota = QStringLiteral("Transportadora: Transportes Rota do Gado Ltda ");
const QString kZebu = QStringLiteral("Transportadora: Zebu Cargas ");

const EdgeCase kEdgeCases[] = {
    {"a carrier with 0 negotiated heads prints 0,00 a head", [](Parametros&) {},
     [](const Outcome& o) {
         // Zebu: one trip, 5 males, 0 females, 0 negotiated heads, 800,00 freight.
         EXPECT_TRUE(o.all().contains("Sub-total: Viagens: 1 5 0 5 0 800,00 0,00"));
     }},
    {"a carrier without entries nets its freight total", [](Parametros&) {},
     [](const Outcome& o) {
         const QStringList lines = o.all();
         // Offsets from the header: +1 is the single trip, +2 the sub-total, +3 the entries
         // heading. With no entries their sum prints 0,00 and the net is 800,00 + 0,00.
         const qsizetype zebu = lines.indexOf(QRegularExpression("^" + kZebu + ".*"));
         ASSERT_GE(zebu, 0);
         EXPECT_EQ(lines.mid(zebu + 3, 4),
                   QStringList({"Lançamentos Avulsos", "Data Descricao Valor Observação", "0,00",
                                "Valor Líquido 800,00"}));
     }},
    {"page break: every carrier after the first on a new page",
     [](Parametros& p) { p.quebraPagina = true; },
     [](const Outcome& o) {
         // Pages count from 0: the first carrier stays on the opening page, so the break leaves no
         // empty page before it.
         EXPECT_EQ(o.pageOf(kExpresso), 0);
         EXPECT_EQ(o.pageOf(kRota), 1);
         EXPECT_EQ(o.pageOf(kZebu), 2);
     }},
    {"no page break: carriers follow each other", [](Parametros&) {},
     [](const Outcome& o) {
         EXPECT_EQ(o.pageOf(kExpresso), 0);
         EXPECT_EQ(o.pageOf(kRota), 0);
         EXPECT_EQ(o.pageOf(kZebu), 0);
     }},
    {"no summary: only the totals line, and the analysis is not queried",
     [](Parametros& p) { p.imprimeResumo = false; },
     [](const Outcome& o) {
         const QStringList lines = o.all();
         // The two 105s are different sums that happen to meet: 48 + 52 + 5 heads carried, 53 + 52
         // + 0 negotiated.
         EXPECT_TRUE(lines.contains("Total: Viagens: 5 47 58 105 105 8.835,06 84,14"));
         EXPECT_TRUE(lines.filter("Metas").isEmpty());
         EXPECT_TRUE(lines.filter("Análise").isEmpty());
         EXPECT_FALSE(o.colourOf("(1.765,09)"));
         // Missing text alone would also fit a query that ran and was thrown away; the counter
         // rules that out.
         EXPECT_EQ(o.resumoOpens, 0);
     }},
    {"a negative total result prints red in parentheses", [](Parametros&) {},
     [](const Outcome& o) {
         // 6,51 - 1.771,60 = -1.765,09. Only the total turns red; the negative Truck row below
         // stays black.
         EXPECT_EQ(o.colourOf("(1.765,09)"), qRgb(255, 0, 0));
         EXPECT_EQ(o.colourOf("(1.771,60)"), qRgb(0, 0, 0));  // a row keeps its colour
         EXPECT_EQ(o.resumoOpens, 1);
     }},
    {"a positive total result prints black", [](Parametros& p) { p.transportadora = 71; },
     [](const Outcome& o) {
         // One Carreta trip: 85,71 a head * (35,00 - 32,14) * 1 = 245,13.
         EXPECT_EQ(o.colourOf("245,13"), qRgb(0, 0, 0));
         EXPECT_EQ(o.all().filter("Transportadora: Transportes Rota").size(), 2);  // + header
     }},
    {"an empty period prints one page of headings and zero totals",
     [](Parametros& p) {
         // Both ends move: with only the end changed the period would be inverted and the run
         // would abort, with only the start changed March 2025 would still be inside.
         p.dataInicial = QDate(2024, 3, 1);
         p.dataFinal = QDate(2024, 3, 31);
     },
     [](const Outcome& o) {
         ASSERT_EQ(o.pages.size(), 1u);
         // 0 freight over 0 heads must come out as 0,00, not as a failed division.
         EXPECT_TRUE(o.all().contains("Total: Viagens: 0 0 0 0 0 0,00 0,00"));
         EXPECT_TRUE(o.all().filter("Sub-total").isEmpty());
     }},
    {"0 males or females print blank in rows and 0 in totals", [](Parametros&) {},
     [](const Outcome& o) {
         // A blank cell leaves no word in the line read back, so 80 80 is followed directly by the
         // 30 females, then 30 heads and 32 negotiated. A printed 0 would break the match. The
         // negotiated 0 of EEE5E55 does print.
         const QStringList lines = o.all();
         // BBB2B22: 0 males, 30 females; EEE5E55: 5 males, 0 females.
         EXPECT_EQ(lines.filter(QRegularExpression("BBB2B22 .* MT 80 80 30 30 32 2.450,50")).size(),
                   1);
         EXPECT_EQ(lines.filter(QRegularExpression("EEE5E55 .* MT 135 100 5 5 0 800,00")).size(),
                   1);
         EXPECT_TRUE(lines.contains("Sub-total: Viagens: 1 5 0 5 0 800,00 0,00"));
     }},
};

class ReportEdgeCases : public FreightReport {
protected:
    ReportEdgeCases() {
        // Counts at the query itself, so an opening is seen even when nothing of it reaches a
        // page.
        dados.Q_Resumo.afterOpen = [this](db::Query&) { ++resumoOpens; };
    }
    int resumoOpens = 0;
};

TEST_F(ReportEdgeCases, BandComputations) {
    for (const EdgeCase& edge : kEdgeCases) {
        SCOPED_TRACE(edge.name);
        // Fresh parameters for each case, since one fixture serves the whole table and a change
        // must not leak into the next row.
        Parametros p = marco(true, false);
        edge.parameters(p);
        // Cleared before generating, because the hook keeps adding across cases.
        resumoOpens = 0;
        auto document = generate(p);
        edge.check(Outcome{*document, pageLines(*document), resumoOpens});
    }
}

// Separators follow the process locale; dates print "dd/mm/yyyy" under every locale, so the
// pages differ only in the numbers' separators.
TEST_F(ReportEdgeCases, SeparatorsFollowTheProcessLocaleAndDatesDoNot) {
    // A default-constructed QLocale takes the current default, so this must come before the first
    // setDefault.
    const QLocale saved;
    const auto textUnder = [&](const QLocale& locale) {
        QLocale::setDefault(locale);
        auto document = generate(marco(true, false));
        QString text;
        for (const auto& page : pageLines(*document)) text += page.join('\n') + "\n\f\n";
        // The print time may pass a minute between two runs.
        static const QRegularExpression printTime("\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d");
        // Only a date followed by a time is replaced; the period and the trip dates stay for the
        // checks below.
        return text.replace(printTime, "<emissão>");
    };
    const QString pt = textUnder(QLocale(QLocale::Portuguese, QLocale::Brazil));
    const QString en = textUnder(QLocale(QLocale::English, QLocale::UnitedStates));
    const QString c = textUnder(QLocale::c());
    // The default locale is process-wide; it is put back before the checks so that later tests see
    // their own separators.
    QLocale::setDefault(saved);
    for (const QString* text : {&pt, &en, &c}) {
        EXPECT_TRUE(text->contains("Período: 01/03/2025 a 31/03/2025"));
        EXPECT_TRUE(text->contains("10/03/2025"));
    }
    EXPECT_TRUE(pt.contains("8.835,06"));
    EXPECT_TRUE(pt.contains("(1.765,09)"));
    EXPECT_TRUE(en.contains("8,835.06"));
    EXPECT_TRUE(en.contains("(1,765.09)"));
    EXPECT_FALSE(en.contains("8.835,06"));
    // Qt's C locale leaves out group separators by default, so the comma here shows that the
    // report groups thousands even there.
    EXPECT_TRUE(c.contains("8,835.06"));
}

}  // namespace
}  // namespace report_test

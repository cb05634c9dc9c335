// An engine sample, not the freight report (that is plugin/reports/freight_purchase/).
// The benchmark's report: a freight-like landscape layout (17 detail columns, carrier groups of
// 200 rows with subtotals, page header with a logo, "Página N de M" footer) over synthetic rows
// computed on demand, so the data itself takes no memory. reportlab_peer.py renders the same rows.
#pragma once

#include <QImage>
#include <QPainter>
#include <cmath>

#include "report/layout.h"

namespace bench {

// Used by the carrier name in value(): rows 0 to 199 get number 000, row 200 starts 001. Changing
// it changes the group size and the number of subtotals.
constexpr int kRowsPerCarrier = 200;

// The only moving state is the cursor row_, from 0 to rows_, where rows_ means end of data. Every
// value is computed from the row number alone, so going back and reading a row again gives the
// same result.
class SyntheticTrips : public report::Pipeline {
public:
    explicit SyntheticTrips(int rows) : Pipeline(QStringLiteral("Relatorio")), rows_(rows) {
        // The position in this list is the field index that value() switches on, so a field added
        // or moved here needs the same change in the cases there.
        const char* names[] = {"DATA_ABATE",
                               "PLACA",
                               "TIPO_FROTA",
                               "NF",
                               "NOME_PECUARISTA",
                               "PROPRIEDADE",
                               "CIDADE",
                               "UF",
                               "KM",
                               "KM_NEGOCIADO",
                               "MACHOS",
                               "FEMEAS",
                               "TOTAL",
                               "CABECAS_NEGOCIADA",
                               "VALOR_FRETE",
                               "VALOR_CABECA",
                               "FRETE_KM",
                               "TRANSPORTADORA"};
        for (const char* n : names) fields_.push_back({QString::fromLatin1(n)});
    }
    int fieldCount() const override { return static_cast<int>(fields_.size()); }
    const report::PipelineField& field(int index) const override { return fields_.at(index); }
    void first() override { row_ = 0; }
    void next() override {
        if (row_ < rows_) ++row_;
    }
    bool eof() const override { return row_ >= rows_; }
    // From the end position this steps back onto the last row. On the first row, or with no rows,
    // it returns false and leaves the cursor alone.
    bool prior() override {
        if (row_ == 0) return false;
        --row_;
        return true;
    }
    QVariant value(int index) const override {
        // At the end position the last row's values are still returned. With zero rows the index
        // becomes -1 and the result is a null QVariant.
        const int i = std::min(row_, rows_ - 1);
        if (i < 0) return QVariant();
        static const char* types[] = {"Truck", "Carreta", "Bitrem"};
        static const char* ufs[] = {"SP", "MS", "GO", "MT"};
        // Row 1 gives km 51, 7 males, 3 females, total 10 and freight 1001.5. The distance is at
        // least 50, so the division by km below needs no guard, while row 0 has a total of 0 and
        // does need one for the value per head.
        const int km = 50 + i % 300;
        const int m = (i * 7) % 40, f = (i * 3) % 20, total = m + f;
        const double value = 1000 + (i % 997) * 1.5;
        switch (index) {
            case 0:
                // The day stays within 1 to 28; row 28 is back on the first.
                return QDateTime(QDate(2024, 1, 1 + i % 28), QTime(0, 0));
            case 1:
                // Zero-padded to four digits: row 7 gives ABC0007, and the plates repeat after
                // 10000 rows.
                return QStringLiteral("ABC%1").arg(i % 10000, 4, 10, QChar(u'0'));
            case 2:
                return QString::fromLatin1(types[i % 3]);
            case 3:
                return QString::number(100000 + i);
            case 4:
                return QStringLiteral("Pecuarista %1").arg(i % 5000, 5, 10, QChar(u'0'));
            case 5:
                return QStringLiteral("Fazenda %1").arg(i % 3000, 4, 10, QChar(u'0'));
            case 6:
                return QStringLiteral("Cidade %1").arg(i % 400, 3, 10, QChar(u'0'));
            case 7:
                return QString::fromLatin1(ufs[i % 4]);
            case 8:
                return qint64(km);
            case 9:
                return qint64(km + 5);
            case 10:
                return qint64(m);
            case 11:
                return qint64(f);
            case 12:
            case 13:
                return qint64(total);
            case 14:
                return value;
            case 15:
                // Rounded to cents per row: 1001.5 over 10 heads is 100.15. A row without heads
                // gives 0.
                return total ? std::round(value / total * 100) / 100 : 0.0;
            case 16:
                return value / km;
            case 17:
                // The number never falls as rows advance, so each carrier's rows are contiguous
                // and form one group without sorting.
                return QStringLiteral("Transportadora %1")
                    .arg(i / kRowsPerCarrier, 3, 10, QChar(u'0'));
        }
        return QVariant();
    }

private:
    int rows_;
    int row_ = 0;
    std::vector<report::PipelineField> fields_;
};

// Fills the report in place. It keeps a pointer to trips, and the group footer's callback keeps a
// reference to r, so both must stay alive and at the same address until generation is over. The
// logo is drawn with text, which needs a QGuiApplication to exist.
inline void buildLayout(report::Report& r, report::Pipeline& trips) {
    using namespace report;
    r.pipeline = &trips;
    r.settings.paperWidth = 297.127;
    r.settings.paperHeight = 210.079;
    r.settings.orientation = Orientation::Landscape;
    r.settings.margins = {6.35, 8.89, 7.62, 6.35};
    // Read after paper size, orientation and margins are set, since the rules and the
    // right-aligned items are placed from it.
    const double width = r.bodyWidth();
    const QString F2 = QStringLiteral("#,0.00;-#,0.00"), F0 = QStringLiteral("#,0;-#,0");
    // Height follows the font at 0.45 mm per point, so 8 pt gets 3.6 mm. Names come from the text
    // and can repeat ("Neg." heads two columns), so adjust a label through the returned reference,
    // as the italic company line does.
    auto label = [](ComponentList& band, const QString& text, double left, double top, double w,
                    double pt, bool bold, HAlign align) -> Label& {
        auto& l = band.add<Label>(QStringLiteral("lb") + text);
        l.caption = text;
        l.setGeometry(left, top, w, pt * 0.45);
        l.font.pointSize = pt;
        l.font.bold = bold;
        l.alignment = align;
        return l;
    };
    auto line = [](ComponentList& band, double top, double w) {
        auto& l = band.add<Line>(QStringLiteral("line"));
        l.setGeometry(0, top, w, 0.3);
    };
    // column: heading, field, width (mm), right-aligned, format, blank when zero
    struct Column {
        const char* heading;
        const char* field;
        double width;
        bool right;
        QString format;
        bool blank;
    };
    // Listed from left to right, since the loop below derives each position from the widths before
    // it. The carrier is absent because the group header prints it. Only M and F go blank on zero:
    // row 0 shows neither, yet prints a transported total of 0.
    const Column columns[] = {
        {"Data", "DATA_ABATE", 13, true, {}, false},
        {"Placa ", "PLACA", 12, false, {}, false},
        {"Tipo", "TIPO_FROTA", 10, false, {}, false},
        {"Nota Fiscal", "NF", 15, false, {}, false},
        {"Pecuarista", "NOME_PECUARISTA", 30, false, {}, false},
        {"Propriedade", "PROPRIEDADE", 28, false, {}, false},
        {"Município", "CIDADE", 24, false, {}, false},
        {"UF", "UF", 6, false, {}, false},
        {"Dist.", "KM", 9, true, {}, false},
        {"Neg.", "KM_NEGOCIADO", 9, true, {}, false},
        {"M", "MACHOS", 8, true, {}, true},
        {"F", "FEMEAS", 8, true, {}, true},
        {"Transp.", "TOTAL", 10, true, {}, false},
        {"Neg.", "CABECAS_NEGOCIADA", 10, true, {}, false},
        {"Valor Frete", "VALOR_FRETE", 18, true, F2, false},
        {"/ Cab.", "VALOR_CABECA", 13, true, F2, false},
        {"/ KM", "FRETE_KM", 13, true, F2, false},
    };
    Band& h = r.pageHeader;
    h.height = 30;
    auto& logo = h.add<Image>(QStringLiteral("ppLogo"));
    logo.setGeometry(0, 0, 42.9, 15.3);
    QImage picture(400, 140, QImage::Format_RGB32);
    picture.fill(QColor(20, 60, 140));
    {
        // The inner scope ends the painter before the picture is handed to the logo, so the image
        // is finished when it is assigned.
        QPainter p(&picture);
        p.setPen(Qt::white);
        p.setFont(QFont(QStringLiteral("Arial"), 40, QFont::Bold));
        p.drawText(picture.rect(), Qt::AlignCenter, QStringLiteral("LOGO"));
    }
    logo.picture = picture;
    label(h, QStringLiteral("Fretes sobre Compras"), width - 100, 1, 100, 14, true, HAlign::Right);
    line(h, 16, width);
    label(h, QStringLiteral("Empresa: EMPRESA DEMONSTRAÇÃO"), 45, 18, 100, 8, false, HAlign::Left)
        .font.italic = true;
    line(h, 24, width);
    Band& d = r.detail;
    d.height = 3.5;
    double x = 0;
    for (const Column& c : columns) {
        // The heading box lies between the rules at 24 and 29.5 mm and spans the full column; the
        // detail cell further down gets the same colour as its background.
        if (QLatin1String(c.field) == QLatin1String("VALOR_FRETE")) {
            auto& box = h.add<Shape>(QStringLiteral("yellow"));
            box.setGeometry(x, 25, c.width, 4);
            box.brush = QColor(255, 255, 128);
            box.penWidthPt = 0;
        }
        label(h, QString::fromUtf8(c.heading), x, 25.5, c.width, 7, true,
              c.right ? HAlign::Right : HAlign::Left);
        auto& t = d.add<DBText>(QString::fromLatin1(c.field));
        t.field = QString::fromLatin1(c.field);
        // Half a millimetre narrower than the column, so right-aligned figures end slightly before
        // the heading's right edge.
        t.setGeometry(x, 0.2, c.width - 0.5, 3);
        t.font.pointSize = 6;
        t.alignment = c.right ? HAlign::Right : HAlign::Left;
        t.displayFormat = c.format;
        t.blankWhenZero = c.blank;
        if (c.format == F2 && QLatin1String(c.field) == QLatin1String("VALOR_FRETE"))
            t.background = QColor(255, 255, 128);
        // Each column takes its width plus a 1 mm gap: Placa starts at 14, the negotiated heads at
        // 195 and the freight at 206.
        x += c.width + 1;
    }
    line(h, 29.5, width);

    // The subtotals name this group in resetGroup, so "Group2" must be the same text here and
    // there.
    Group& g = r.addGroup(QStringLiteral("Group2"), QStringLiteral("TRANSPORTADORA"));
    g.header.height = 4.5;
    label(g.header, QStringLiteral("Transportadora:"), 0, 0.5, 25, 8, true, HAlign::Left);
    auto& name = g.header.add<DBText>(QStringLiteral("NOME"));
    name.field = QStringLiteral("TRANSPORTADORA");
    name.setGeometry(26, 0.5, 60, 3.6);
    name.font = {QStringLiteral("Arial"), 8, true};
    Band& gf = g.footer;
    gf.height = 5;
    line(gf, 0, width);
    label(gf, QStringLiteral("Sub-total:"), 0, 1, 20, 7, true, HAlign::Left);
    // Adds a running total of one field to a band. The reset group separates subtotals from grand
    // totals, and the name is what the footer callback looks up.
    auto sum = [&](Band& band, const char* name, const char* field, double left,
                   const QString& reset, const QString& format) -> Calc& {
        auto& c = band.add<Calc>(QString::fromLatin1(name));
        c.field = QString::fromLatin1(field);
        c.resetGroup = reset;
        c.displayFormat = format;
        c.font = {QStringLiteral("Arial"), 7, true};
        c.alignment = HAlign::Right;
        c.setGeometry(left, 1, 20, 3.2);
        return c;
    };
    sum(gf, "carrierMales", "MACHOS", 170, QStringLiteral("Group2"), F0);
    // The left edges 195 and 206 repeat the positions the column loop arrives at. They are plain
    // numbers, so a changed column width or order has to be carried over here and in the summary.
    sum(gf, "carrierHeads", "CABECAS_NEGOCIADA", 195, QStringLiteral("Group2"), F0);
    sum(gf, "carrierFreight", "VALOR_FRETE", 206, QStringLiteral("Group2"), F2);
    // A Variable and not a Calc, because the carrier's value per head is a quotient of two
    // subtotals; adding up the rows' own quotients would give something else.
    auto& perHead = gf.add<Variable>(QStringLiteral("ppVariable1"));
    perHead.displayFormat = F2;
    perHead.alignment = HAlign::Right;
    perHead.font = {QStringLiteral("Arial"), 7, true};
    perHead.setGeometry(226, 1, 14, 3.2);
    // Divides the carrier's freight by its heads just before the footer prints: 2500 over 30 heads
    // gives 83.33, and no heads gives 0. The find results are used unchecked, so the three names
    // must match the components added above.
    gf.beforePrint = [&r](Band&) {
        const double heads = r.find<Calc>(QStringLiteral("carrierHeads"))->value();
        const double freight = r.find<Calc>(QStringLiteral("carrierFreight"))->value();
        r.find<Variable>(QStringLiteral("ppVariable1"))->value =
            heads > 0 ? std::round(freight / heads * 100) * 0.01 : 0.0;
    };
    Band& s = r.summary;
    s.height = 5;
    line(s, 0, width);
    label(s, QStringLiteral("Total:"), 0, 1, 20, 7, true, HAlign::Left);
    // The same fields and positions as in the group footer but without a reset group, so these
    // totals run on across carriers.
    sum(s, "totalHeads", "CABECAS_NEGOCIADA", 195, QString(), F0);
    sum(s, "totalFreight", "VALOR_FRETE", 206, QString(), F2);

    Band& f = r.pageFooter;
    f.height = 5;
    line(f, 0, width);
    label(f, QStringLiteral("KESTRAVA Software"), 0, 1, 40, 8, false, HAlign::Left);
    auto& when = f.add<SystemVariable>(QStringLiteral("when"));
    when.what = SystemValue::PrintDateTime;
    // Minutes are written nn because mm already stands for the month.
    when.displayFormat = QStringLiteral("dd/mm/yyyy hh:nn");
    when.setGeometry(120, 1, 40, 3.5);
    when.font.pointSize = 8;
    // Leaves what at its default, unlike the date item above, and is set against the right edge of
    // the body by its 50 mm width.
    auto& page = f.add<SystemVariable>(QStringLiteral("page"));
    page.alignment = HAlign::Right;
    page.font.pointSize = 8;
    page.setGeometry(width - 50, 1, 50, 3.5);
}

}  // namespace bench

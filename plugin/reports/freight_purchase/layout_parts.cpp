/*
 * Creates the layout's components and computes their boxes in millimetres. Each component function
 * adds one component to the given band, fills in its properties and sets its geometry; the text
 * kinds take their height from altura, so the font size alone decides it. colX and colW turn a
 * column index into a position and a width, which keeps headings, values and totals aligned when a
 * width in colunas changes.
 */
#include "reports/freight_purchase/layout_parts.h"

namespace rel_frete_compra::partes {

using namespace report;

// Adds width and gap of the columns before index: colX(0) is 0 and colX(2) is 12.5 + 1.2 + 11 +
// 1.2 = 25.9. The index is not range-checked, and the Col names follow the order of colunas, so
// both must change together.
double colX(int index) {
    double x = 0;
    for (int i = 0; i < index; ++i) x += colunas[i].largura + kEspaco;
    return x;
}

double colW(int index) {
    return colunas[index].largura;
}

FontSpec fonte(double pt, bool bold, bool italic) {
    FontSpec f;
    f.pointSize = pt;
    f.bold = bold;
    f.italic = italic;
    return f;
}

double altura(double pt) {
    // A point is about 0.3528 mm, and a quarter is added for line spacing: 8 pt gives 3.528 mm.
    return pt * 0.3528 * 1.25;
}

Label& rotulo(ComponentList& band, const QString& name, const QString& caption, double left,
              double top, double width, const FontSpec& font, HAlign align) {
    auto& l = band.add<Label>(name);
    l.caption = caption;
    l.font = font;
    l.alignment = align;
    l.setGeometry(left, top, width, altura(font.pointSize));
    return l;
}

DBText& campo(ComponentList& band, const QString& field, Pipeline* pipeline, double left,
              double top, double width, const FontSpec& font, HAlign align, const QString& format) {
    // The field name doubles as the component's name.
    auto& t = band.add<DBText>(field);
    t.field = field;
    t.pipeline = pipeline;
    t.font = font;
    t.alignment = align;
    t.displayFormat = format;
    t.setGeometry(left, top, width, altura(font.pointSize));
    return t;
}

Calc& soma(ComponentList& band, const QString& name, const QString& field, const QString& reset,
           double left, double top, double width, const FontSpec& font, const QString& format,
           CalcKind kind) {
    auto& c = band.add<Calc>(name);
    c.calcKind = kind;
    c.field = field;
    c.resetGroup = reset;
    c.font = font;
    c.alignment = HAlign::Right;
    c.displayFormat = format;
    c.autoSize = true;
    c.setGeometry(left, top, width, altura(font.pointSize));
    return c;
}

Variable& variavel(ComponentList& band, const QString& name, double left, double top, double width,
                   const FontSpec& font, const QString& format) {
    auto& v = band.add<Variable>(name);
    // Starts as a number rather than text, so displayFormat has a numeric value before anything
    // else is assigned.
    v.value = 0.0;
    v.font = font;
    v.alignment = HAlign::Right;
    v.displayFormat = format;
    v.setGeometry(left, top, width, altura(font.pointSize));
    return v;
}

void linha(ComponentList& band, const QString& name, double left, double top, double width,
           double weightPt) {
    auto& l = band.add<Line>(name);
    l.weightPt = weightPt;
    // The box height stays 0.3 mm whatever the weight; the default 0.75 pt is about 0.26 mm and
    // fits in it.
    l.setGeometry(left, top, width, 0.3);
}

void moldura(ComponentList& band, const QString& name, double left, double top, double width,
             double height, QColor fill, double penPt) {
    auto& s = band.add<Shape>(name);
    s.penWidthPt = penPt;
    s.brush = fill;
    s.setGeometry(left, top, width, height);
}

}  // namespace rel_frete_compra::partes

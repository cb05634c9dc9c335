// The building blocks of the layout "Fretes sobre Compras": its formats and colours, the detail
// columns every heading, value and total takes its box from, and one call per kind of component
// with the layout's fonts and box heights. Geometry in millimetres, relative to the band.
#pragma once

#include <QColor>
#include <QString>
#include <array>

#include "report/layout.h"

namespace rel_frete_compra::partes {

inline const QString F2 = QStringLiteral("#,0.00;-#,0.00");
inline const QString F0 = QStringLiteral("#,0;-#,0");
inline const QString F2P = QStringLiteral("#,0.00;(#,0.00)");
inline const QColor kAmareloClaro{255, 255, 128};
constexpr double kEspaco = 1.2;  // gap between two detail columns

struct Coluna {
    const char* titulo;
    const char* campo;
    double largura;
    bool direita;
    const char* formato;  // "" none, "F2"
    bool brancoSeZero;
};

// Widths add up, with the gaps, to the 283.157 mm between the margins.
constexpr std::array<Coluna, 17> colunas{{
    {"Data", "DATA_ABATE", 12.5, true, "", false},
    {"Placa ", "PLACA_CAMINHAO", 11, false, "", false},
    {"Tipo", "TIPO_FROTA", 12, false, "", false},
    {"Nota Fiscal", "NF", 16, false, "", false},
    {"Pecuarista", "NOME_PECUARISTA", 31.5, false, "", false},
    {"Propriedade", "DESCRICAO_PROP_RURAL", 28.5, false, "", false},
    {"Município", "CIDADE", 23, false, "", false},
    {"UF", "UF", 4.5, false, "", false},
    {"Dist.", "KM_PROPRIEDADE", 8, true, "", false},
    {"Neg.", "KM_NEGOCIADO", 8, true, "", false},
    {"M", "QUANTIDADE_MACHOS", 11.5, true, "", true},
    {"F", "QUANTIDADE_FEMEAS", 11.5, true, "", true},
    {"Transp.", "QUANTIDADE_TOTAL", 12, true, "", false},
    {"Neg.", "CABECAS_NEGOCIADA", 12, true, "", false},
    {"Valor Frete", "VALOR_FRETE", 21, true, "F2", false},
    {"/ Cab.", "VALOR_CABECA", 13, true, "F2", false},
    {"/ KM", "FRETE_KM", 12, true, "F2", false},
}};

enum Col {
    cData,
    cPlaca,
    cTipo,
    cNF,
    cPecuarista,
    cPropriedade,
    cMunicipio,
    cUF,
    cDist,
    cKmNeg,
    cM,
    cF,
    cTransp,
    cCabNeg,
    cValor,
    cPorCab,
    cPorKm
};

double colX(int index);
double colW(int index);

report::FontSpec fonte(double pt, bool bold = false, bool italic = false);

// Height of a one-line text box of `pt` points.
double altura(double pt);

report::Label& rotulo(report::ComponentList& band, const QString& name, const QString& caption,
                      double left, double top, double width, const report::FontSpec& font,
                      report::HAlign align = report::HAlign::Left);

report::DBText& campo(report::ComponentList& band, const QString& field, report::Pipeline* pipeline,
                      double left, double top, double width, const report::FontSpec& font,
                      report::HAlign align = report::HAlign::Left, const QString& format = {});

// A total that prints in full, growing to the left.
report::Calc& soma(report::ComponentList& band, const QString& name, const QString& field,
                   const QString& reset, double left, double top, double width,
                   const report::FontSpec& font, const QString& format,
                   report::CalcKind kind = report::CalcKind::Sum);

report::Variable& variavel(report::ComponentList& band, const QString& name, double left,
                           double top, double width, const report::FontSpec& font,
                           const QString& format);

void linha(report::ComponentList& band, const QString& name, double left, double top, double width,
           double weightPt = 0.75);

// A rectangle framing a group of headings, optionally filled.
void moldura(report::ComponentList& band, const QString& name, double left, double top,
             double width, double height, QColor fill = {}, double penPt = 0.5);

}  // namespace rel_frete_compra::partes

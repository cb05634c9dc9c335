/*
 * Builds the window of the freight-on-purchases report in code, turns its controls into one
 * Parametros value and sends the prepared report to the preview or the printer. FormShow loads the
 * company list and sets the defaults before the user works with the fields. A carrier code can be
 * typed or picked in the search dialog, and both ways end in NumEdit1Exit, which renews the name
 * shown beside it. B_VisualizaClick then calls parametros, passes the result to dados.prepara, and
 * only afterwards hands dados.Rpt_Relatorio to an output.
 */
#include "reports/freight_purchase/U_Rel_Frete_Compra.h"

#include <QCheckBox>
#include <QDate>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QToolButton>

#include "controls/NumEdit.h"
#include "data/query_helpers.h"
#include "forms/U_Preview.h"
#include "lookup/C_PesquisaGlobal5.h"
#include "report/print.h"
#include "ui/date_edit.h"
#include "ui/event_binding.h"
#include "ui/lookup_list.h"
#include "ui/radio_group.h"

// constinit guarantees initialization at compile time, so code running during static start-up in
// another source file sees a null pointer, not an unconstructed object.
constinit QPointer<TF_Rel_Frete_Compra> F_Rel_Frete_Compra;

// The first SELECT adds a row with code 0 for all carriers, the same 0 that NumEdit1Exit shows as
// "<Todas>". DISTINCT keeps an entity with several matching relationship rows from being listed
// repeatedly. The ORDER BY sorts the whole union, not just the second SELECT.
const QString TF_Rel_Frete_Compra::carrierStatement = QStringLiteral(
    " SELECT 0 \"Código\",  '< Todas >' \"Descrição\"   FROM DUAL  UNION ALL  SELECT DISTINCT  "
    "E.CODIGO_ENTIDADE \"Código\",  E.NOME \"Descrição\"   FROM VORKA_VEN.ENTIDADE E, "
    "VORKA_VEN.RELACIONAMENTO_ENTIDADE R  WHERE E.ID_ENTIDADE = R.ID_ENTIDADE  AND "
    "R.ID_TIPO_ENTIDADE = 7  ORDER BY \"Código\" ");

namespace {

// Left column of labels and the column where the controls start, pixels.
constexpr int labelLeft = 16;
constexpr int controlLeft = 112;
constexpr int rowHeight = 21;

QLabel* labelAt(QWidget* parent, const char* name, const QString& text, int top) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    // Three pixels down brings the text closer to the middle of the control beside it. The width
    // is 112 - 16 - 4 = 92, so a label stops 4 pixels short of the controls.
    label->setGeometry(labelLeft, top + 3, controlLeft - labelLeft - 4, label->sizeHint().height());
    return label;
}

// The picture of b_Pessoa: a small magnifying glass, drawn rather than loaded.
QPixmap searchPicture() {
    QPixmap picture(16, 16);
    // A new QPixmap holds undefined pixels, so it has to be cleared before anything is drawn.
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0, 0, 128), 2));
    painter.drawEllipse(QRectF(2, 2, 8, 8));
    painter.setPen(QPen(QColor(0, 0, 128), 3, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(10, 10), QPointF(14, 14));
    return picture;
}

}  // namespace

TF_Rel_Frete_Compra::TF_Rel_Frete_Compra(QWidget* parent) : TF_Print_Form5(parent) {
    setObjectName(QStringLiteral("F_Rel_Frete_Compra"));
    setCaption(QStringLiteral("Relatório de Frete de Compra"));
    setFixedSize(clientWidth, clientHeight);

    // top is the running row position: 56, 88, 120, 154, 188. The last row is 25 high and ends at
    // 213, within the client height of 280; a new row moves every row below it.
    int top = 56;
    Label1 = labelAt(this, "Label1", QStringLiteral("Empresa"), top);
    DBLookupComboBox1 = new ui::LookupList(this);
    DBLookupComboBox1->setObjectName(QStringLiteral("DBLookupComboBox1"));
    DBLookupComboBox1->setListSource(&dados.DTS_Empresa);
    DBLookupComboBox1->setKeyField(QStringLiteral("Código"));
    DBLookupComboBox1->setListField(QStringLiteral("Descrição"));
    DBLookupComboBox1->setGeometry(controlLeft, top, 307, rowHeight);

    top += 32;
    Label2 = labelAt(this, "Label2", QStringLiteral("Transportadora"), top);
    NumEdit1 = new TNumEdit(this);
    NumEdit1->setObjectName(QStringLiteral("NumEdit1"));
    NumEdit1->setAlignment(TNumEdit::taRightJustify);
    NumEdit1->setDecimals(0);
    NumEdit1->setShowSeparator(true);
    NumEdit1->setValue(0);
    NumEdit1->setGeometry(controlLeft, top, 73, rowHeight);
    NumEdit1->OnKeyDown = [this](TNumEdit& edit, int& key, Qt::KeyboardModifiers shift) {
        NumEdit1KeyDown(&edit, key, shift);
    };
    NumEdit1->OnExit = [this](TNumEdit& edit) { NumEdit1Exit(&edit); };

    b_Pessoa = new QToolButton(this);
    b_Pessoa->setObjectName(QStringLiteral("b_Pessoa"));
    b_Pessoa->setAutoRaise(true);
    // Without focus, a click on the button leaves the cursor in the field where it was, and Tab
    // skips the button.
    b_Pessoa->setFocusPolicy(Qt::NoFocus);
    b_Pessoa->setIcon(searchPicture());
    b_Pessoa->setToolTip(QStringLiteral("Pesquisar transportadora (F3)"));
    // QRect::right() is left + width - 1, here 112 + 73 - 1 = 184. The button therefore starts at
    // 187, leaving a gap of 2 pixels.
    b_Pessoa->setGeometry(NumEdit1->geometry().right() + 3, top, 20, 20);
    ui::connect(b_Pessoa, &QToolButton::clicked, this, [this] { b_PessoaClick(b_Pessoa); });

    lbpessoa = new QLabel(QStringLiteral("< Todas >"), this);
    lbpessoa->setObjectName(QStringLiteral("lbpessoa"));
    QFont bold = lbpessoa->font();
    bold.setBold(true);
    lbpessoa->setFont(bold);
    QPalette navy = lbpessoa->palette();
    navy.setColor(QPalette::WindowText, QColor(0, 0, 128));
    lbpessoa->setPalette(navy);
    lbpessoa->setGeometry(b_Pessoa->geometry().right() + 5, top + 3, 234,
                          lbpessoa->sizeHint().height());

    top += 32;
    Label3 = labelAt(this, "Label3", QStringLiteral("Período"), top);
    cxDateEdit1 = new ui::DateEdit(this);
    cxDateEdit1->setObjectName(QStringLiteral("cxDateEdit1"));
    cxDateEdit1->setGeometry(controlLeft, top, 97, rowHeight);
    cxDateEdit2 = new ui::DateEdit(this);
    cxDateEdit2->setObjectName(QStringLiteral("cxDateEdit2"));
    cxDateEdit2->setGeometry(cxDateEdit1->geometry().right() + 9, top, 97, rowHeight);

    top += 34;
    CheckBox1 = new QCheckBox(QStringLiteral("Imprimir Resumo"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox1->setGeometry(controlLeft, top, 150, rowHeight);
    CheckBox2 = new QCheckBox(QStringLiteral("Quebra Página"), this);
    CheckBox2->setObjectName(QStringLiteral("CheckBox2"));
    CheckBox2->setGeometry(controlLeft + 160, top, 150, rowHeight);

    top += 34;
    Label4 = labelAt(this, "Label4", QStringLiteral("Ordenar por"), top);
    Rdg_Ordenacao = new ui::RadioGroup(this);
    Rdg_Ordenacao->setObjectName(QStringLiteral("Rdg_Ordenacao"));
    Rdg_Ordenacao->setColumns(2);
    Rdg_Ordenacao->setItems({QStringLiteral("Data e Placa"), QStringLiteral("Fornecedor")});
    Rdg_Ordenacao->setItemIndex(0);
    Rdg_Ordenacao->setGeometry(controlLeft, top, 307, rowHeight + 4);

    // Each call places its second control after its first, so the chain must be built from front
    // to back.
    setTabOrder(DBLookupComboBox1, NumEdit1);
    setTabOrder(NumEdit1, cxDateEdit1);
    setTabOrder(cxDateEdit1, cxDateEdit2);
    setTabOrder(cxDateEdit2, CheckBox1);
    setTabOrder(CheckBox1, CheckBox2);
    setTabOrder(CheckBox2, Rdg_Ordenacao);
    DBLookupComboBox1->setFocus();

    // The form definition binds Imprime to the same handler as Visualiza.
    B_Imprime->OnClick = [this](QObject* sender) { B_VisualizaClick(sender); };
}

TF_Rel_Frete_Compra::~TF_Rel_Frete_Compra() = default;

// The list is refreshed after dados.abre and before the key is set, so that the current company
// can be found among its rows. Each call puts company and period back to their defaults, while
// carrier, options and order keep their values.
void TF_Rel_Frete_Compra::FormShow(QObject* Sender) {
    TF_Print_Form5::FormShow(Sender);
    dados.abre();
    DBLookupComboBox1->refresh();
    DBLookupComboBox1->setKeyValue(EmpresaAtual());
    const QDate hoje = QDate::currentDate();
    cxDateEdit1->setDate(hoje);
    cxDateEdit2->setDate(hoje);
}

void TF_Rel_Frete_Compra::NumEdit1KeyDown(QObject*, int& Key, Qt::KeyboardModifiers) {
    if (Key == Qt::Key_F3) b_PessoaClick(b_Pessoa);
}

void TF_Rel_Frete_Compra::b_PessoaClick(QObject*) {
    const QVariant codigo = F_PesquisaGlobal5->Open(carrierStatement, 1, 2, 1,
                                                    TF_PesquisaGlobal5::pgWordSearch, QString());
    // A null result leaves the present carrier and its name untouched.
    if (codigo.isNull()) return;
    NumEdit1->setValue(codigo.toDouble());
    // Called directly so that the name follows the new code at once; the handler ignores its
    // argument, so nullptr will do.
    NumEdit1Exit(nullptr);
}

// Code 0 stands for all carriers and needs no query. For another code without a name the label
// goes blank, but the code stays in the edit and still reaches the report.
void TF_Rel_Frete_Compra::NumEdit1Exit(QObject*) {
    if (NumEdit1->Value() == 0) {
        lbpessoa->setText(QStringLiteral("<Todas>"));
        return;
    }
    const QVariant nome = BuscaValor(QStringLiteral("VORKA_VEN.ENTIDADE"), QStringLiteral("NOME"),
                                     QStringLiteral("CODIGO_ENTIDADE"), QString(),
                                     QVariant(double(NumEdit1->Value())));
    lbpessoa->setText(nome.isNull() ? QString() : nome.toString());
}

rel_frete_compra::Parametros TF_Rel_Frete_Compra::parametros() {
    // An emptied field becomes 0, meaning all carriers, before its value is read below.
    if (NumEdit1->text().trimmed().isEmpty()) NumEdit1->setText(QStringLiteral("0"));
    rel_frete_compra::Parametros p;
    const QVariant empresa = DBLookupComboBox1->keyValue();
    // With no company chosen the parameter stays empty, which keeps it distinct from a company
    // coded 0.
    p.empresa = empresa.isNull() ? std::nullopt : std::optional<double>(empresa.toDouble());
    p.transportadora = double(NumEdit1->Value());
    p.dataInicial = cxDateEdit1->date();
    p.dataFinal = cxDateEdit2->date();
    // Index 0, "Data e Placa", gives 'P' and anything else 'E', so reordering the radio items
    // would change the meaning.
    p.ordem = Rdg_Ordenacao->itemIndex() == 0 ? 'P' : 'E';
    p.imprimeResumo = CheckBox1->isChecked();
    p.quebraPagina = CheckBox2->isChecked();
    return p;
}

// Serves both buttons, and Sender decides the output: B_Visualiza opens the preview, any other
// sender prints.
void TF_Rel_Frete_Compra::B_VisualizaClick(QObject* Sender) {
    TF_Print_Form5::B_VisualizaClick(Sender);
    dados.prepara(parametros());

    report::Report& relatorio = dados.Rpt_Relatorio;
    if (Sender == B_Visualiza) {
        // The report object is kept between runs, so both branches must set the device again;
        // otherwise a printout after a preview would still carry "Screen".
        relatorio.settings.deviceType = QStringLiteral("Screen");
        auto* preview = new TF_Preview(this);
        F_Preview = preview;
        try {
            preview->Execute(&relatorio);
        } catch (...) {
            preview->release();
            throw;
        }
        preview->release();
        return;
    }
    // A printing failure goes on to the error dialog like any other: a swallowed one would pass
    // a lost printout off as printed.
    relatorio.settings.deviceType = QStringLiteral("Printer");
    report::print(relatorio);
}

#include "lookup/C_PesquisaGlobal.h"

#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include "lookup/global_search_base.h"
#include "ui/data_grid.h"
#include "ui/event_binding.h"
#include "ui/interaction.h"
#include "ui/shortcut_routing.h"

constinit QPointer<TF_PesquisaGlobal> F_PesquisaGlobal;

namespace pesquisaGlobal {

QString padrao(const QString& palavra, Modo modo) {
    const QString t = palavra.toUpper().trimmed();
    switch (modo) {
        case Modo::Conteudo:
            return u'%' + t + u'%';
        case Modo::IniciadoPor:
            return t + u'%';
        case Modo::FinalizadoPor:
            break;
    }
    return u'%' + t;
}

namespace {

enum class Side { Right, Both };

// `text` without the blanks and tabs at its end (also those before a final line break, which
// stays) and, for Side::Both, at its start.
QString withoutBlanks(QString text, Side side) {
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (!text.isEmpty() && blank(text.back())) text.chop(1);
    if (text.endsWith(u'\n')) {
        qsizetype end = text.size() - 1;
        while (end > 0 && blank(text[end - 1])) --end;
        text.remove(end, text.size() - 1 - end);
    }
    if (side == Side::Both) {
        qsizetype first = 0;
        while (first < text.size() && blank(text[first])) ++first;
        text.remove(0, first);
    }
    return text;
}

}  // namespace

QStringList ordenaPeloTitulo(const QStringList& lines, const QString& fieldName) {
    // The text as one string ending in a line break; positions are 0-based here.
    const QString s = lines.join(u'\n') + u'\n';
    const QString lower = s.toLower();
    const qsizetype pw = lower.indexOf(QLatin1String("where"));
    const qsizetype po = lower.indexOf(QLatin1String("order by"));
    const qsizetype end = s.size() - 1;  // without the final line break

    QString head = s;
    QString wherePart;
    QString orderPart;
    // "where" and "order by" are each followed by one separating character.
    if (po >= 0) {
        orderPart = s.mid(po + 9, end - (po + 9));
        head = s.left(po);
    }
    if (pw >= 0) {
        // Up to the sort, or to the end with the final line break, which ends a line comment.
        wherePart = po >= 0 ? s.mid(pw + 6, po - (pw + 6)) : s.mid(pw + 6);
        head = s.left(pw);
    }

    // Blanks and tabs around the parts go, so repeated clicks do not grow the text; line breaks
    // stay, so that a line ending in a "--" comment does not swallow what follows it.
    QString text = withoutBlanks(head, Side::Right);
    wherePart = withoutBlanks(wherePart, Side::Both);
    if (!wherePart.trimmed().isEmpty()) text += QStringLiteral(" where ") + wherePart;

    const QString q = pesquisa::quotedName(fieldName);
    const QString ascending = QStringLiteral(" ASC /* ORDER ASC */");
    // A caller's own "ORDER BY <column>" already sorts ascending: the first click turns it.
    const bool sortedAscending =
        s.contains(QStringLiteral(" order by ") + q + ascending) || orderPart.trimmed() == q;
    text += QStringLiteral(" order by ") + q +
            (sortedAscending ? QStringLiteral(" DESC /* ORDER DESC */") : ascending);
    return text.split(u'\n');
}

}  // namespace pesquisaGlobal

namespace {

QRadioButton* radio(const QString& name, const QString& caption, const QString& hint,
                    QWidget* parent) {
    auto* button = new QRadioButton(caption, parent);
    button->setObjectName(name);
    button->setToolTip(hint);
    QFont font(QStringLiteral("Times New Roman"));
    font.setPointSize(8);
    font.setItalic(true);
    button->setFont(font);
    return button;
}

}  // namespace

TF_PesquisaGlobal::TF_PesquisaGlobal(QWidget* parent) : ui::Form(parent) {
    setObjectName(QStringLiteral("F_PesquisaGlobal"));
    setCaption(QStringLiteral("Pesquisa "));
    QFont formFont(QStringLiteral("MS Sans Serif"));
    formFont.setPointSize(8);
    setFont(formFont);
    resize(426, 336);
    Query.setDatabaseName(QStringLiteral("Data_Base"));

    // Tool bar: a white 37 px panel with a 5 px strip, the buttons and a bottom line.
    const pesquisa::ToolBarPanel toolBar = pesquisa::toolBarPanel(this, QStringLiteral("ToolBar1"));
    Panel_ToolBar = toolBar.panel;
    Panel_TopToolBar = toolBar.topStrip;
    ToolBar1 = toolBar.toolBar;
    Bevel_Panel = toolBar.bevel;
    QHBoxLayout* tools = toolBar.tools;
    B_OK = pesquisa::speedButton(QStringLiteral("B_OK"), QStringLiteral("&OK"), ToolBar1);
    B_Cancela =
        pesquisa::speedButton(QStringLiteral("B_Cancela"), QStringLiteral("&Cancela"), ToolBar1);
    auto* separator = new QFrame(ToolBar1);
    separator->setObjectName(QStringLiteral("ToolButton1"));
    separator->setFrameShape(QFrame::VLine);
    separator->setFrameShadow(QFrame::Sunken);
    B_Tabela =
        pesquisa::speedButton(QStringLiteral("B_Tabela"), QStringLiteral("&Tabela"), ToolBar1);
    B_Tabela->setVisible(false);
    tools->addWidget(B_OK);
    tools->addWidget(B_Cancela);
    tools->addWidget(separator);
    tools->addWidget(B_Tabela);
    tools->addStretch(1);

    // Filter panel: the search mode, the word and the search button.
    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(62);
    auto* filter = new QVBoxLayout(Panel1);
    filter->setContentsMargins(6, 4, 6, 4);
    filter->setSpacing(4);
    auto* modes = new QHBoxLayout;
    Label1 = new QLabel(QStringLiteral("Modo de Pesquisa:"), Panel1);
    Label1->setObjectName(QStringLiteral("Label1"));
    RadioButton1 =
        radio(QStringLiteral("RadioButton1"), QStringLiteral("Conteúdo"),
              QStringLiteral("Considera o conteúdo do campo para executar a pesquisa"), Panel1);
    RadioButton2 =
        radio(QStringLiteral("RadioButton2"), QStringLiteral("Iniciado por"),
              QStringLiteral("Considera o início do campo para executar a pesquisa"), Panel1);
    RadioButton3 =
        radio(QStringLiteral("RadioButton3"), QStringLiteral("Finalizado por"),
              QStringLiteral("Considera o final do campo para executar a pesquisa"), Panel1);
    RadioButton1->setChecked(true);
    modes->addWidget(Label1);
    modes->addWidget(RadioButton1);
    modes->addWidget(RadioButton2);
    modes->addWidget(RadioButton3);
    modes->addStretch(1);
    auto* word = new QHBoxLayout;
    Word_Search = new QLineEdit(QStringLiteral("%"), Panel1);
    Word_Search->setObjectName(QStringLiteral("Word_Search"));
    B_Pesquisa =
        pesquisa::speedButton(QStringLiteral("B_Pesquisa"), QStringLiteral("&Pesquisar"), Panel1);
    B_Pesquisa->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    B_Pesquisa->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    word->addWidget(Word_Search, 1);
    word->addWidget(B_Pesquisa);
    filter->addLayout(modes);
    filter->addLayout(word);

    DBGrid1 = new ui::DataGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setDataSource(&DataSource1);
    QFont titles = DBGrid1->view()->horizontalHeader()->font();
    titles.setBold(true);
    DBGrid1->view()->horizontalHeader()->setFont(titles);

    pesquisa::stackPanels(this, Panel_ToolBar, Panel1, DBGrid1);

    // Context menus: the grid's and the filter panel's. The form has none, so F3 and Esc do
    // nothing inside the filter panel.
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Pesquisar1 = pesquisa::menuItem(PopupMenu1, QStringLiteral("Pesquisar1"),
                                    QStringLiteral("&Pesquisar"), Qt::Key_F3);
    PopupMenu1->addSeparator()->setObjectName(QStringLiteral("N1"));
    OK1 =
        pesquisa::menuItem(PopupMenu1, QStringLiteral("OK1"), QStringLiteral("OK"), Qt::Key_Return);
    Cancela1 = pesquisa::menuItem(PopupMenu1, QStringLiteral("Cancela1"), QStringLiteral("Cancela"),
                                  Qt::Key_Escape);
    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    Pesquisar2 = pesquisa::menuItem(PopupMenu2, QStringLiteral("Pesquisar2"),
                                    QStringLiteral("&Localizar"), Qt::Key_Return);
    ui::setContextMenu(DBGrid1->view(), PopupMenu1);
    ui::setContextMenu(Panel1, PopupMenu2);
    ui::ShortcutRouter::install(this);

    ui::connect(B_OK, &QToolButton::clicked, this, [this] { B_OKClick(); });
    ui::connect(B_Cancela, &QToolButton::clicked, this, [this] { B_CancelaClick(); });
    ui::connect(B_Pesquisa, &QToolButton::clicked, this, [this] { B_PesquisaClick(); });
    ui::connect(Pesquisar1, &QAction::triggered, this, [this] { B_PesquisaClick(); });
    ui::connect(Pesquisar2, &QAction::triggered, this, [this] {
        B_PesquisaClick();
        DBGrid1->setFocus();
    });
    ui::connect(OK1, &QAction::triggered, this, [this] { B_OKClick(); });
    ui::connect(Cancela1, &QAction::triggered, this, [this] { B_CancelaClick(); });
    ui::connect(DBGrid1, &ui::DataGrid::rowDoubleClicked, this, [this] { B_OKClick(); });
    ui::connect(DBGrid1, &ui::DataGrid::titleClicked, this,
                [this](int c) { OrdenaPeloTitulo(DBGrid1, c); });
    Query.afterOpen = [this](db::Query&) { DBGrid1->refresh(); };
}

TF_PesquisaGlobal::~TF_PesquisaGlobal() {
    Query.afterOpen = nullptr;
    DBGrid1->setDataSource(nullptr);
}

void TF_PesquisaGlobal::aplicaPadrao() {
    const pesquisaGlobal::Modo modo = RadioButton1->isChecked() ? pesquisaGlobal::Modo::Conteudo
                                      : RadioButton2->isChecked()
                                          ? pesquisaGlobal::Modo::IniciadoPor
                                          : pesquisaGlobal::Modo::FinalizadoPor;
    // Bound, never spliced into the statement.
    Query.paramByName(QStringLiteral("WordSearch"))
        .setAsString(pesquisaGlobal::padrao(Word_Search->text(), modo));
}

QVariant TF_PesquisaGlobal::Open() {
    // The query is closed on every way out, the error of a bad statement included.
    struct Closer {
        TF_PesquisaGlobal& self;
        ~Closer() {
            self.Query.close();
            self.DBGrid1->refresh();
        }
    } closer{*this};

    // What the window does as it appears runs just before it does, so that a query that
    // cannot be opened raises out of Open with nothing shown.
    Pesquisar1->setEnabled(WordSearch);
    Word_Search->clear();
    Panel1->setVisible(WordSearch);
    if (WordSearch) aplicaPadrao();
    Query.close();
    Query.open();

    if (showModal() != ui::ModalResult::Ok) return QVariant();
    // A failed search leaves the query closed and an empty list has no row: nothing is chosen.
    if (!Query.active() || Query.eof()) return QVariant();
    const QVariant result = Query.field(ResultField - 1).value();
    Results.clear();
    for (int f = 0; f < Query.fieldCount(); ++f) Results.push_back(Query.field(f).value());
    return result;
}

QVariant TF_PesquisaGlobal::GetResults(qint32 index) const {
    return Results.at(static_cast<std::size_t>(index - 1));
}

void TF_PesquisaGlobal::showEvent(QShowEvent* event) {
    ui::Form::showEvent(event);
    if (WordSearch)
        Word_Search->setFocus();
    else
        DBGrid1->setFocus();
}

void TF_PesquisaGlobal::B_PesquisaClick() {
    const ui::BusyCursor busy;
    aplicaPadrao();
    Query.close();
    Query.open();
}

void TF_PesquisaGlobal::B_OKClick() {
    setModalResult(ui::ModalResult::Ok);
}

void TF_PesquisaGlobal::B_CancelaClick() {
    setModalResult(ui::ModalResult::Cancel);
}

void TF_PesquisaGlobal::OrdenaPeloTitulo(ui::DataGrid* grid, int column) {
    const ui::BusyCursor busy;
    db::Query* query = grid ? grid->query() : nullptr;
    if (!query) return;
    // Whatever happens, the grid shows the query as it ends up.
    struct Refresh {
        ui::DataGrid* grid;
        ~Refresh() { grid->refresh(); }
    } refresh{grid};

    const QStringList previous = query->sql();
    struct Saved {
        QString name;
        db::ParamType type;
        QVariant value;
    };
    std::vector<Saved> params;
    for (int p = 0; p < query->paramCount(); ++p) {
        const db::Param& param = query->param(p);
        params.push_back({param.name(), param.type(), param.value()});
    }

    query->setSql(pesquisaGlobal::ordenaPeloTitulo(previous, grid->column(column).fieldName));
    for (const Saved& saved : params) {
        db::Param* param = query->findParam(saved.name);
        if (!param) continue;
        switch (saved.type) {
            case db::ParamType::Float:
                param->setAsFloat(saved.value.toDouble());
                break;
            case db::ParamType::Integer:
                param->setAsInteger(saved.value.toLongLong());
                break;
            case db::ParamType::String:
                param->setAsString(saved.value.toString());
                break;
            case db::ParamType::DateTime:
                param->setAsDateTime(saved.value.toDateTime());
                break;
            case db::ParamType::Null:
                param->clear();
                break;
            case db::ParamType::Unknown:
                break;
        }
    }

    try {
        query->close();
        query->open();
    } catch (const std::exception&) {
        ui::interaction().message(
            {ui::MessageType::Error, QString(), QStringLiteral("Erro no filtro!"), ui::Button::Ok});
        query->setSql(previous);
        query->close();
        query->open();
    }
}

/*
 * Builds a word-search dialog and runs it over a SELECT given by the caller. openWith wraps that
 * SELECT in marker lines, opens it and waits for the modal result; meanwhile a search or a title
 * click edits the lines held in Query and opens it again. Because each of the two edits touches
 * only its own side of the ORDER BY marker, a new search keeps the sort and a new sort keeps the
 * condition. The OK and Cancel handlers only set the modal result, and openWith then reads the
 * chosen column before the query is closed.
 */
#include "lookup/global_search_base.h"

#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "ui/abort.h"
#include "ui/data_grid.h"
#include "ui/event_binding.h"
#include "ui/interaction.h"
#include "ui/shortcut_routing.h"

namespace pesquisa {

QStringList wrappedStatement(const QString& sql, const QString& orderField) {
    // The outer SELECT lets later conditions name the result columns of any inner statement. With
    // "SELECT A FROM T" and the sort column A the list has six lines: the opening, the SELECT,
    // ")", the WHERE marker at index 3, the ORDER BY marker at index 4 and ORDER BY "A".
    QStringList lines{QStringLiteral("SELECT * FROM ("), sql, QStringLiteral(")"),
                      whereMarker.toString(), orderMarker.toString()};
    if (!orderField.isEmpty())
        lines << QStringLiteral("ORDER BY ") + quotedName(orderField.trimmed());
    return lines;
}

QString Predicado(const QString& operador, const QString& valor) {
    // Trimming comes first, then each single quote is doubled so that it stays inside the literal:
    // "Contendo" with " D'AGUA " gives LIKE '%D''AGUA%'. An empty word gives LIKE '%%', which
    // matches every non-null text.
    QString v = valor.trimmed();
    v.replace(u'\'', QStringLiteral("''"));
    if (operador == u"Contendo") return QStringLiteral("LIKE '%") + v + QStringLiteral("%' ");
    if (operador == u"Iniciado") return QStringLiteral("LIKE '") + v + QStringLiteral("%' ");
    if (operador == u"Finalizado") return QStringLiteral("LIKE '%") + v + QStringLiteral("' ");
    // Anything that is not one of the three pattern names goes into the SQL as it stands, so "<="
    // with 10 gives <= '10'. The value is a quoted literal even for numeric columns.
    return operador + QStringLiteral(" '") + v + QStringLiteral("' ");
}

QString quotedName(const QString& name) {
    // A"B becomes "A""B". A quoted identifier is matched with its exact case, so the name must be
    // spelled as the query reports it.
    QString quoted = name;
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

namespace {
// Searches from the end so that the same marker text inside the caller's SELECT, which stands
// earlier, is not taken for the wrapper's own. A result of 0 also means that no line holds the
// marker, so the callers rely on a statement built by wrappedStatement.
qsizetype lastLineWith(const QStringList& lines, QStringView marker) {
    for (qsizetype i = lines.size() - 1; i >= 0; --i)
        if (lines[i].contains(marker)) return i;
    return 0;
}
}  // namespace

QStringList withCondition(QStringList lines, const QString& condition) {
    // On a fresh statement the markers are at 3 and 4: one line is removed and two inserted, which
    // moves the ORDER BY marker to 5. The next search finds 3 and 5 and removes two lines, so the
    // old condition is replaced and conditions do not pile up.
    const qsizetype w = lastLineWith(lines, whereMarker);
    const qsizetype o = lastLineWith(lines, orderMarker);
    if (o > w) lines.remove(w, o - w);
    lines.insert(w, whereMarker.toString());
    lines.insert(w + 1, condition);
    return lines;
}

QStringList sortedByColumn(QStringList lines, const QString& fieldName) {
    const qsizetype o = lastLineWith(lines, orderMarker);
    // Cuts off the marker together with any sort behind it, so a second title click replaces the
    // earlier ORDER BY instead of adding another.
    lines.resize(o);
    lines << orderMarker.toString() << QStringLiteral("ORDER BY ") + quotedName(fieldName);
    return lines;
}

QToolButton* speedButton(const QString& name, const QString& caption, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(caption);
    button->setAutoRaise(true);
    // Without focus on click, the word box or the grid keeps the keyboard while the button is
    // used.
    button->setFocusPolicy(Qt::NoFocus);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Navy while enabled; the system's gray caption while disabled.
    button->setStyleSheet(
        QStringLiteral("QToolButton { color: navy; font-weight: bold; }"
                       "QToolButton:disabled { color: #808080; }"));
    return button;
}

QAction* menuItem(QMenu* menu, const QString& name, const QString& caption,
                  const QKeySequence& key) {
    QAction* action = menu->addAction(caption);
    action->setObjectName(name);
    action->setShortcut(key);
    return action;
}

ToolBarPanel toolBarPanel(QWidget* form, const QString& toolBarName) {
    ToolBarPanel parts;
    parts.panel = new QWidget(form);
    parts.panel->setObjectName(QStringLiteral("Panel_ToolBar"));
    parts.panel->setFixedHeight(37);
    // The white Window colour set below is painted only because the widget fills its own
    // background.
    parts.panel->setAutoFillBackground(true);
    QPalette white = parts.panel->palette();
    white.setColor(QPalette::Window, Qt::white);
    parts.panel->setPalette(white);
    auto* toolColumn = new QVBoxLayout(parts.panel);
    toolColumn->setContentsMargins(0, 0, 0, 0);
    toolColumn->setSpacing(0);
    parts.topStrip = new QWidget(parts.panel);
    parts.topStrip->setObjectName(QStringLiteral("Panel_TopToolBar"));
    parts.topStrip->setFixedHeight(5);
    parts.toolBar = new QWidget(parts.panel);
    parts.toolBar->setObjectName(toolBarName);
    parts.bevel = new QFrame(parts.panel);
    parts.bevel->setObjectName(QStringLiteral("Bevel_Panel"));
    parts.bevel->setFrameShape(QFrame::HLine);
    parts.bevel->setFrameShadow(QFrame::Sunken);
    toolColumn->addWidget(parts.topStrip);
    // The stretch gives the tool bar whatever the 5 px strip and the bottom line leave of the
    // fixed 37 px.
    toolColumn->addWidget(parts.toolBar, 1);
    toolColumn->addWidget(parts.bevel);
    parts.tools = new QHBoxLayout(parts.toolBar);
    parts.tools->setContentsMargins(2, 0, 2, 0);
    parts.tools->setSpacing(0);
    return parts;
}

void stackPanels(QWidget* form, QWidget* toolBar, QWidget* filter, QWidget* grid) {
    auto* column = new QVBoxLayout(form);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(toolBar);
    column->addWidget(filter);
    column->addWidget(grid, 1);
}

}  // namespace pesquisa

namespace {

QRadioButton* radio(const QString& name, const QString& caption, QWidget* parent) {
    auto* button = new QRadioButton(caption, parent);
    button->setObjectName(name);
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSize(7);
    font.setBold(true);
    button->setFont(font);
    return button;
}

}  // namespace

// Builds every widget from the variant. The tool bar and the filter panel both have to exist
// before the search button, since either can be its parent, and the hooks come last because their
// handlers use the finished widgets.
TF_PesquisaGlobalBase::TF_PesquisaGlobalBase(const Variant& variant, QWidget* parent)
    : ui::Form(parent), variant_(variant) {
    setObjectName(variant.formName);
    setCaption(QStringLiteral("Pesquisa "));
    QFont formFont(QStringLiteral("MS Sans Serif"));
    formFont.setPointSize(8);
    setFont(formFont);
    resize(variant.clientWidth, variant.clientHeight);
    Query.setDatabaseName(QStringLiteral("Data_Base"));

    // Tool bar: a white 37 px panel with a 5 px strip, the buttons and a bottom line.
    const pesquisa::ToolBarPanel toolBar = pesquisa::toolBarPanel(this, variant.toolBarName);
    Panel_ToolBar = toolBar.panel;
    Panel_TopToolBar = toolBar.topStrip;
    ToolBar = toolBar.toolBar;
    Bevel_Panel = toolBar.bevel;
    QHBoxLayout* tools = toolBar.tools;
    B_OK = pesquisa::speedButton(QStringLiteral("B_OK"), QStringLiteral("&OK"), ToolBar);
    B_Cancela =
        pesquisa::speedButton(QStringLiteral("B_Cancela"), QStringLiteral("&Cancela"), ToolBar);
    B_Tabela =
        pesquisa::speedButton(QStringLiteral("B_Tabela"), QStringLiteral("&Tabela"), ToolBar);
    B_Tabela->setVisible(false);
    tools->addWidget(B_OK);
    tools->addWidget(B_Cancela);
    auto* divider = new QFrame(ToolBar);
    divider->setObjectName(variant.searchButtonInPanel ? QStringLiteral("ToolButton1")
                                                       : QStringLiteral("ToolButton2"));
    divider->setFrameShape(QFrame::VLine);
    divider->setFrameShadow(QFrame::Sunken);
    tools->addWidget(divider);

    // Filter panel: column, comparison, word and case.
    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(variant.panelHeight);
    auto* filter = new QHBoxLayout(Panel1);
    filter->setContentsMargins(6, 4, 6, 4);
    ComboBox1 = new QComboBox(Panel1);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setMinimumWidth(120);
    ComboBox2 = new QComboBox(Panel1);
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    ComboBox2->addItems(variant.comparisons);
    if (variant.comparisonsBold) {
        QFont bold = ComboBox2->font();
        bold.setBold(true);
        ComboBox2->setFont(bold);
    }
    Word_Search = new QLineEdit(Panel1);
    Word_Search->setObjectName(QStringLiteral("Word_Search"));
    auto* cases = new QVBoxLayout;
    cases->setSpacing(0);
    // The three buttons share Panel1 as parent, which makes Qt treat them as one exclusive group.
    // Localiza tests the first two and takes the third as the remaining case.
    RadioMaiuscula = radio(QStringLiteral("RadioMaiuscula"), QStringLiteral("&Maiúsculas"), Panel1);
    RadioMinuscula = radio(QStringLiteral("RadioMinuscula"), QStringLiteral("Mi&núsculas"), Panel1);
    RadioIdentico = radio(QStringLiteral("RadioIdentico"), QStringLiteral("&Idêntico"), Panel1);
    RadioMaiuscula->setChecked(true);
    cases->addWidget(RadioMaiuscula);
    cases->addWidget(RadioMinuscula);
    cases->addWidget(RadioIdentico);
    filter->addWidget(ComboBox1);
    filter->addWidget(ComboBox2);
    filter->addWidget(Word_Search, 1);
    filter->addLayout(cases);

    SearchButton = pesquisa::speedButton(variant.searchButtonName, variant.searchButtonCaption,
                                         variant.searchButtonInPanel ? Panel1 : ToolBar);
    if (variant.searchButtonInPanel) {
        SearchButton->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
        SearchButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        // Index 3 follows the two combo boxes and the word box, so the button lands between the
        // word and the case options.
        filter->insertWidget(3, SearchButton);
    } else {
        auto* spacer = new QWidget(ToolBar);
        spacer->setObjectName(QStringLiteral("Panel2"));
        spacer->setFixedWidth(1);
        tools->addWidget(spacer);
        tools->addWidget(SearchButton);
        SearchButton->setToolTip(QStringLiteral("Localiza um registro"));
        // Starts disabled to match the empty word box; the textChanged connection below enables it
        // as soon as there is text. F3 and Enter call Localiza directly and do not depend on this
        // state.
        SearchButton->setEnabled(false);
    }
    // Added after the branch so that it stands to the right of the search button when that one is
    // in the tool bar.
    tools->addWidget(B_Tabela);
    tools->addStretch(1);

    DBGrid1 = new ui::DataGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setDataSource(&DataSource1);

    pesquisa::stackPanels(this, Panel_ToolBar, Panel1, DBGrid1);

    // Context menus and their shortcuts, resolved along the focus chain.
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Pesquisar1 = pesquisa::menuItem(PopupMenu1, QStringLiteral("Pesquisar1"),
                                    variant.searchMenuCaption, Qt::Key_F3);
    PopupMenu1->addSeparator()->setObjectName(QStringLiteral("N1"));
    OK1 =
        pesquisa::menuItem(PopupMenu1, QStringLiteral("OK1"), QStringLiteral("OK"), Qt::Key_Return);
    Cancela1 = pesquisa::menuItem(PopupMenu1, QStringLiteral("Cancela1"), QStringLiteral("Cancela"),
                                  Qt::Key_Escape);
    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    // Return is also the key of OK1 in PopupMenu1. Which of the two acts depends on the control
    // that has the focus, so the widget given PopupMenu2 below decides where Return searches
    // instead of confirming.
    Localizar1 = pesquisa::menuItem(PopupMenu2, QStringLiteral("Localizar1"),
                                    variant.panelMenuCaption, Qt::Key_Return);
    ui::setContextMenu(this, PopupMenu1);
    ui::setContextMenu(DBGrid1->view(), PopupMenu1);
    ui::setContextMenu(variant.panelMenuOnWholePanel ? Panel1 : static_cast<QWidget*>(Word_Search),
                       PopupMenu2);
    ui::ShortcutRouter::install(this);

    ui::connect(B_OK, &QToolButton::clicked, this, [this] { B_OKClick(); });
    ui::connect(B_Cancela, &QToolButton::clicked, this, [this] { B_CancelaClick(); });
    ui::connect(SearchButton, &QToolButton::clicked, this, [this] { Localiza(); });
    ui::connect(Pesquisar1, &QAction::triggered, this, [this] { Localiza(); });
    ui::connect(OK1, &QAction::triggered, this, [this] { B_OKClick(); });
    ui::connect(Cancela1, &QAction::triggered, this, [this] { B_CancelaClick(); });
    // The focus moves to the grid only when Localiza returns normally. With the single-row rule, a
    // search that finds several rows leaves through the silent abort and skips that step.
    ui::connect(Localizar1, &QAction::triggered, this, [this] {
        Localiza();
        DBGrid1->setFocus();
    });
    ui::connect(DBGrid1, &ui::DataGrid::rowDoubleClicked, this, [this] { B_OKClick(); });
    ui::connect(DBGrid1, &ui::DataGrid::titleClicked, this,
                [this](int c) { DBGrid1TitleClick(c); });
    // A button in the filter panel has no such connection and stays enabled, so there an empty
    // word can be searched by clicking too.
    if (!variant.searchButtonInPanel)
        ui::connect(Word_Search, &QLineEdit::textChanged, this,
                    [this](const QString& text) { SearchButton->setEnabled(!text.isEmpty()); });
    Word_Search->installEventFilter(this);
    DBGrid1->view()->installEventFilter(this);
    // QueryAfterOpen works on DBGrid1, so the hook is set once the grid exists.
    Query.afterOpen = [this](db::Query&) { QueryAfterOpen(); };
}

TF_PesquisaGlobalBase::~TF_PesquisaGlobalBase() {
    // Query and DataSource1 are members and are destroyed before the child widgets, which the
    // QObject base deletes later. Detaching both here keeps the hook and the grid from reaching
    // objects that are already gone.
    Query.afterOpen = nullptr;
    DBGrid1->setDataSource(nullptr);
}

QVariant TF_PesquisaGlobalBase::openWith(const QString& sql, qint32 resultField,
                                         qint32 defaultField, qint32 defaultOperator,
                                         bool wordSearch, const QString& orderField) {
    // The query is closed on every way out, the error of a bad statement included.
    struct Closer {
        // Declared ahead of the open so that an exception from it also runs the destructor. On a
        // normal return the result is built first and the query closed afterwards, so the value is
        // read while the row is still there.
        TF_PesquisaGlobalBase& self;
        ~Closer() {
            self.Query.close();
            self.DBGrid1->refresh();
        }
    } closer{*this};

    Query.close();
    Query.setSql(pesquisa::wrappedStatement(sql, orderField));
    Query.open();

    if (wordSearch) {
        SearchButton->setVisible(true);
        Panel1->setVisible(true);
        Pesquisar1->setEnabled(true);
        ComboBox1->clear();
        for (int f = 0; f < Query.fieldCount(); ++f) ComboBox1->addItem(Query.field(f).name());
        // defaultField counts from 1 and the combo box from 0; a defaultField of 0 therefore
        // leaves no column selected.
        ComboBox1->setCurrentIndex(defaultField - 1);
        if (variant_.rowIdHidden) {
            int rowId = -1;
            for (int i = 0; i < ComboBox1->count(); ++i)
                if (ComboBox1->itemText(i).toUpper() == u"ROWID") rowId = i;
            if (rowId >= 0) {
                // The chosen column stays chosen; when ROWID itself was chosen, the column after
                // it (or the last one) is.
                const int chosen = ComboBox1->currentIndex();
                // The selection was read before this call because removing an item can shift the
                // current index. With ROWID, CODE, NAME and NAME chosen, chosen is 2 and rowId 0,
                // so kept is 1, which is NAME in the shortened list. If ROWID is last and chosen,
                // the bound on the next line picks the item before it.
                ComboBox1->removeItem(rowId);
                const int kept = chosen > rowId ? chosen - 1 : chosen;
                ComboBox1->setCurrentIndex(std::min(kept, ComboBox1->count() - 1));
            }
        }
        ComboBox2->setCurrentIndex(defaultOperator - 1);
        // Must be set before showModal, since FormShow reads it while the form is being shown.
        if (variant_.keepsModeTag) Tag = 1;
    } else {
        SearchButton->setVisible(false);
        Panel1->setVisible(false);
        Pesquisar1->setEnabled(false);
        if (variant_.keepsModeTag) Tag = 0;
    }

    if (showModal() != ui::ModalResult::Ok) return QVariant();
    // A search that failed leaves the query closed: confirming it chooses nothing, as an empty
    // list does.
    if (!Query.active()) return QVariant();
    // resultField is a position in the caller's SELECT, not in ComboBox1, so a removed ROWID entry
    // does not shift it.
    return Query.field(resultField - 1).value();
}

void TF_PesquisaGlobalBase::showEvent(QShowEvent* event) {
    ui::Form::showEvent(event);
    ui::guarded(this, [this] { FormShow(); });
}

void TF_PesquisaGlobalBase::FormShow() {
    // isHidden reports the explicit setVisible(false) made by openWith, whether or not the form
    // itself is on screen.
    const bool toTextBox = variant_.keepsModeTag ? Tag == 1 : !Panel1->isHidden();
    if (toTextBox) {
        Word_Search->setFocus();
        // The word of an earlier Open is still in the box, because openWith does not clear it;
        // selecting it lets typing replace it.
        Word_Search->selectAll();
    } else {
        DBGrid1->setFocus();
    }
}

// Runs as the query's afterOpen hook, so the grid is refreshed and ROWID hidden again when a
// search or a sort reopens the query, not just on the first open.
void TF_PesquisaGlobalBase::QueryAfterOpen() {
    DBGrid1->refresh();
    if (!variant_.rowIdHidden) return;
    for (int c = 0; c < DBGrid1->columnCount(); ++c)
        if (DBGrid1->column(c).fieldName.toUpper() == u"ROWID") DBGrid1->setColumnVisible(c, false);
}

void TF_PesquisaGlobalBase::Localiza() {
    // Column and word get the same case treatment, so the comparison ignores case unless
    // "Idêntico" is chosen. For column NAME, "Contendo", the word abc and the upper-case option
    // the line becomes WHERE Upper("NAME") LIKE '%ABC%'.
    QString expression = pesquisa::quotedName(ComboBox1->currentText());
    QString value = Word_Search->text();
    if (RadioMaiuscula->isChecked()) {
        value = value.toUpper();
        expression = QStringLiteral("Upper(") + expression + u')';
    } else if (RadioMinuscula->isChecked()) {
        value = value.toLower();
        expression = QStringLiteral("Lower(") + expression + u')';
    }
    const QString condition = QStringLiteral("WHERE ") + expression + u' ' +
                              pesquisa::Predicado(ComboBox2->currentText(), value);
    {
        // The inner block ends the busy cursor before a row is confirmed or the search is aborted.
        const ui::BusyCursor busy;
        Query.setSql(pesquisa::withCondition(Query.sql(), condition));
        Query.open();
    }
    // With no rows the dialog simply stays open over the empty grid, ready for another word.
    if (!variant_.confirmsSingleRow || Query.eof()) return;
    Query.first();
    if (Query.recordCount() == 1) {
        B_OKClick();
        return;
    }
    // Several rows: back on the first, and whatever the caller would do next is skipped.
    DBGrid1->syncFromQuery();
    ui::silentAbort();
}

void TF_PesquisaGlobalBase::DBGrid1TitleClick(int column) {
    const ui::BusyCursor busy;
    // The current lines are the input, so the condition of the last search is carried into the
    // sorted statement.
    Query.setSql(pesquisa::sortedByColumn(Query.sql(), DBGrid1->column(column).fieldName));
    Query.open();
}

void TF_PesquisaGlobalBase::B_OKClick() {
    // Shared by the button, the menu, a double click, the grid's Enter and a search that found one
    // row; openWith reads the row after showModal returns.
    setModalResult(ui::ModalResult::Ok);
}

void TF_PesquisaGlobalBase::B_CancelaClick() {
    setModalResult(ui::ModalResult::Cancel);
}

bool TF_PesquisaGlobalBase::eventFilter(QObject* watched, QEvent* event) {
    // Key-down handlers for an Enter that the menus did not take.
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Qt reports the keypad's Enter as Key_Enter, apart from the Key_Return given to the menu
        // actions, so both are tested.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == Word_Search && variant_.confirmsSingleRow) {
                // Localiza can leave through the silent abort or a failing statement, and an
                // exception must not pass through Qt's event delivery; hence the guarded call.
                // Returning true then consumes the key.
                ui::guarded(this, [this] { Localiza(); });
                return true;
            }
            if (watched == DBGrid1->view() && variant_.gridEnterConfirms) {
                B_OKClick();
                return true;
            }
        }
    }
    return ui::Form::eventFilter(watched, event);
}

// Shared base of the word-search dialogs TF_PesquisaGlobal5 and TF_PesquisaGlobal2: the caller's
// SELECT wrapped with the WHERE and ORDER BY markers, the filter panel (column, comparison,
// word, case), the read-only grid, the search and the title-click sort. What differs between
// the two dialogs is a Variant chosen by the derived class.
#pragma once

#include <QPointer>
#include <QStringList>
#include <QStringView>
#include <QVariant>

#include "db/db.h"
#include "ui/form.h"

class QAction;
class QComboBox;
class QFrame;
class QHBoxLayout;
class QKeySequence;
class QLineEdit;
class QMenu;
class QRadioButton;
class QToolButton;
class QWidget;

namespace ui {
class DataGrid;
}

// The statement rules, as pure functions over the query's lines.
namespace pesquisa {

inline constexpr QStringView whereMarker = u"/* Clausula WHERE */";
inline constexpr QStringView orderMarker = u"/* Clausula ORDER BY */";

// The statement a dialog runs: the caller's SELECT (one line however many it spans) wrapped in
// "SELECT * FROM (" and ")", the two markers, then "ORDER BY" with `orderField` trimmed and in
// double quotes when it is not empty.
QStringList wrappedStatement(const QString& sql, const QString& orderField = {});

// The comparison part of a WHERE line: `valor` trimmed, as a string literal with its single
// quotes doubled, inside the pattern of `operador` ("Contendo", "Iniciado", "Finalizado" or a
// comparison operator).
QString Predicado(const QString& operador, const QString& valor);

// An identifier in double quotes, with its own double quotes doubled.
QString quotedName(const QString& name);

// `lines` with the condition between the markers replaced by `condition`: the lines from the last
// WHERE marker up to the last ORDER BY marker go, and the WHERE marker and `condition` come back
// in their place.
QStringList withCondition(QStringList lines, const QString& condition);

// `lines` sorted by `fieldName`, always ascending: everything from the last ORDER BY marker to
// the end is replaced by the marker and "ORDER BY" with the quoted name. The WHERE stays.
QStringList sortedByColumn(QStringList lines, const QString& fieldName);

// Widgets the lookup dialogs share.
QToolButton* speedButton(const QString& name, const QString& caption, QWidget* parent);
QAction* menuItem(QMenu* menu, const QString& name, const QString& caption,
                  const QKeySequence& key);

// The white 37 px tool-bar panel: a 5 px strip, the tool bar and a bottom line.
struct ToolBarPanel {
    QWidget* panel;
    QWidget* topStrip;
    QWidget* toolBar;
    QFrame* bevel;
    QHBoxLayout* tools;  // the tool bar's row of buttons
};
ToolBarPanel toolBarPanel(QWidget* form, const QString& toolBarName);
// The dialogs' layout: the toolbar panel, the filter panel and the grid below, which takes the
// rest of the height.
void stackPanels(QWidget* form, QWidget* toolBar, QWidget* filter, QWidget* grid);

}  // namespace pesquisa

class TF_PesquisaGlobalBase : public ui::Form {
    Q_OBJECT

public:
    // What sets the two dialogs apart.
    struct Variant {
        QString formName;
        QStringList comparisons;  // ComboBox2's items, in their order
        int panelHeight;          // Panel1
        QString toolBarName;      // ToolBar2 / ToolBar1
        QString searchButtonName;
        QString searchButtonCaption;
        bool searchButtonInPanel;    // B_Pesquisa sits in the filter panel, always enabled
        QString searchMenuCaption;   // Pesquisar1
        QString panelMenuCaption;    // Localizar1
        bool panelMenuOnWholePanel;  // Enter in every control of the panel searches
        bool rowIdHidden;            // ROWID left out of the column list and the grid
        bool confirmsSingleRow;      // the counting rule of a search
        bool keepsModeTag;
        bool gridEnterConfirms;  // a key-down handler of the grid maps Enter to B_OK
        bool comparisonsBold;
        int clientWidth, clientHeight;
    };

    explicit TF_PesquisaGlobalBase(const Variant& variant, QWidget* parent = nullptr);
    ~TF_PesquisaGlobalBase() override;

    // The form's integer tag: 1 after an Open with the word filter, 0 without (when kept).
    int Tag = 0;

    QWidget* Panel_ToolBar;
    QWidget* Panel_TopToolBar;
    QWidget* ToolBar;
    QFrame* Bevel_Panel;
    QToolButton* B_OK;
    QToolButton* B_Cancela;
    QToolButton* B_Tabela;
    QToolButton* SearchButton;  // B_Localiza / B_Pesquisa
    QWidget* Panel1;
    QComboBox* ComboBox1;
    QComboBox* ComboBox2;
    QLineEdit* Word_Search;
    QRadioButton* RadioMaiuscula;
    QRadioButton* RadioMinuscula;
    QRadioButton* RadioIdentico;
    ui::DataGrid* DBGrid1;
    db::Query Query;
    db::DataSource DataSource1{&Query};
    QMenu* PopupMenu1;
    QAction* Pesquisar1;
    QAction* OK1;
    QAction* Cancela1;
    QMenu* PopupMenu2;
    QAction* Localizar1;

    // The search: replaces the condition with the chosen column, comparison and word, and opens
    // the query. With the single-row rule a sole row is confirmed at once and several rows end
    // the search silently (a silent abort), the grid on the first.
    void Localiza();
    // A title click: sorts by the column, ascending, keeping the condition.
    void DBGrid1TitleClick(int column);
    void B_OKClick();
    void B_CancelaClick();

protected:
    // Open's steps; `wordSearch` is the pgWordSearch style.
    QVariant openWith(const QString& sql, qint32 resultField, qint32 defaultField,
                      qint32 defaultOperator, bool wordSearch, const QString& orderField);
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormShow();
    void QueryAfterOpen();

    Variant variant_;
};

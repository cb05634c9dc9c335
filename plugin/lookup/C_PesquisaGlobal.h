// Global search dialog over a query prepared by its caller: lists the query's rows in a read-only
// grid, optionally narrows them with a typed word bound to the query's parameter "WordSearch",
// and returns one column of the confirmed row, keeping every column of it in Results. Clicks on
// a column title re-sort the query, alternating ascending and descending.
#pragma once

#include <QPointer>
#include <QStringList>
#include <QVariant>
#include <vector>

#include "db/db.h"
#include "ui/form.h"

class QAction;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QRadioButton;
class QToolButton;

namespace ui {
class DataGrid;
}

// The dialog's statement rules, as pure functions.
namespace pesquisaGlobal {

enum class Modo { Conteudo, IniciadoPor, FinalizadoPor };

// The LIKE pattern of a typed word: upper case, trimmed, with "%" on the side(s) of the mode.
QString padrao(const QString& palavra, Modo modo);

// The statement's lines re-sorted by the column `fieldName`: the text is split at the first
// "where" and "order by" (flat statements only), the condition kept and the sort replaced by the
// column, descending when the text already sorts by it ascending, ascending otherwise.
QStringList ordenaPeloTitulo(const QStringList& lines, const QString& fieldName);

}  // namespace pesquisaGlobal

class TF_PesquisaGlobal : public ui::Form {
    Q_OBJECT

public:
    explicit TF_PesquisaGlobal(QWidget* parent = nullptr);
    ~TF_PesquisaGlobal() override;

    std::vector<QVariant> Results;  // every column of the last confirmed row
    qint32 ResultField = 0;         // 1-based column that Open returns
    bool WordSearch = false;        // the filter panel drives the parameter "WordSearch"
    QPointer<QWidget> TableForm;

    QWidget* Panel_ToolBar;
    QWidget* Panel_TopToolBar;
    QWidget* ToolBar1;
    QFrame* Bevel_Panel;
    QToolButton* B_OK;
    QToolButton* B_Cancela;
    QToolButton* B_Tabela;
    QWidget* Panel1;
    QLabel* Label1;
    QRadioButton* RadioButton1;  // Conteúdo
    QRadioButton* RadioButton2;  // Iniciado por
    QRadioButton* RadioButton3;  // Finalizado por
    QLineEdit* Word_Search;
    QToolButton* B_Pesquisa;
    ui::DataGrid* DBGrid1;
    db::Query Query;
    db::DataSource DataSource1{&Query};
    QMenu* PopupMenu1;
    QAction* Pesquisar1;
    QAction* OK1;
    QAction* Cancela1;
    QMenu* PopupMenu2;
    QAction* Pesquisar2;

    // Shows the dialog modally over the caller's query. OK: returns column ResultField of the
    // current row and keeps the whole row in Results; otherwise the null variant and Results as
    // it was. A query that cannot be opened raises before the dialog appears. The query is
    // closed on return.
    QVariant Open();
    // Column `index` (1-based) of the last confirmed row.
    QVariant GetResults(qint32 index) const;

    // Binds the typed word's pattern and reopens the query.
    void B_PesquisaClick();
    void B_OKClick();
    void B_CancelaClick();
    // Re-sorts `grid`'s query by `column`; a statement that then fails shows "Erro no filtro!"
    // and the previous one is restored.
    static void OrdenaPeloTitulo(ui::DataGrid* grid, int column);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void aplicaPadrao();
};

extern QPointer<TF_PesquisaGlobal> F_PesquisaGlobal;

// Root of the printable report windows: the toolbar (Visualiza, Imprime, Sair), a guard against
// a second Visualiza or Imprime click while the first is handled, Enter moving to the next
// field, the translation of the toolbar and of the message dialogs, and the output operations:
// a data set to a spreadsheet, a report to a PDF file, a saved spreadsheet opened on the desktop.
#pragma once

#include <QFrame>
#include <QPointer>
#include <QString>
#include <functional>

#include "i18n/translator.h"
#include "ui/form.h"
#include "ui/print_dialog.h"
#include "ui/toolbar.h"

namespace db {
class Query;
}
namespace report {
class Report;
}

namespace report {
class Report;
}

class TF_Print_Form5 : public ui::Form {
    Q_OBJECT

public:
    explicit TF_Print_Form5(QWidget* parent = nullptr);
    ~TF_Print_Form5() override;

    static constexpr int designWidth = 481;  // client area, pixels
    static constexpr int designHeight = 199;

    ui::ToolBarPanel* Panel_ToolBar;
    QWidget* Panel_TopToolBar;
    ui::ToolBar* ToolBar1;
    QFrame* Bevel_Panel;
    ui::SpeedButton* B_Visualiza;
    ui::SpeedButton* B_Imprime;
    ui::SpeedButton* B_Exportar;  // hidden, unbound
    ui::SpeedButton* B_Envia;     // hidden, unbound
    ui::SpeedButton* B_Sair;
    QWidget* ToolButton1;  // divider
    ui::PrintDialog PrintDialog1;
    // Follows the data module's language dispatcher (language 1 without a data module).
    i18n::Translator* siLang_F_Print_Form5;

    // Slots for derived windows; none of the system's windows uses them.
    db::Query* MainTable = nullptr;
    report::Report* ppRelatorio = nullptr;
    qint32 QuantidadeColunas = 0;
    qint32 forma_exportar = 0;
    QString caminho;

    // Handlers; a derived window overrides them and calls the base's first.
    virtual void FormCreate(QObject* Sender);
    virtual void FormShow(QObject* Sender);
    virtual bool FormKeyPress(QObject* Sender, QWidget* focused, QKeyEvent* Key);
    virtual void B_VisualizaClick(QObject* Sender);
    virtual void B_ImprimeClick(QObject* Sender);
    virtual void B_SairClick(QObject* Sender);
    // Printer set-up for derived windows; the answer is not used.
    virtual void B_ConfiguraClick(QObject* Sender);
    virtual void ToolButton6Click(QObject* Sender);

    // Writes the data set to a new .xlsx workbook at `caminho` (sheet "Relatório" with a
    // header row and one typed row per record, then an empty second sheet) and offers to open
    // it. Any failure shows the information dialog about the office program instead; the file
    // at `caminho` is then left as it was. The data set ends positioned after its last record.
    void exportar_excel2(db::Query& Q_Registro, const QString& caminho);
    // Prints the report to a PDF file at `caminho`, after asking before overwriting one.
    // Failures are raised, with a Portuguese message; an existing file then stays as it was.
    void exportar_pdf(report::Report& ppRelatorio, const QString& caminho);
    // Writes the first `NumeroTotalColunas` fields (all when 0) to a one-sheet workbook, each
    // value as a number or date when its text reads as one, after asking before overwriting.
    void exportar_excel(db::Query& Q_Registro, const QString& caminho, int NumeroTotalColunas);
    // Shows the export dialog modally for the query and the report (either may be null), then
    // releases it, also when the showing fails.
    void exportar_relatorio(db::Query* Q_Registro, report::Report* ppRelatorio,
                            int NumeroTotalColunas);

    // Shows `Report` in a new preview window owned by the application, kept as F_Preview and
    // released when the preview closes (also when it fails).
    void Preview(QObject* Sender, report::Report* Report);

protected:
    void formCreated() override { FormCreate(this); }
    void formShown() override { FormShow(this); }
    bool previewKeyPress(QWidget* receiver, QKeyEvent* event) override {
        return FormKeyPress(this, receiver, event);
    }

private:
    void clique_visualiza(QObject* Sender);
    void clique_imprime(QObject* Sender);
    void clique(QObject* Sender, const std::function<void(QObject*)>& handler);
    void abrir_planilha(const QString& caminho);
    void translateToolbar();

    bool BotaoClicado = false;
    std::function<void(QObject*)> EventoVisualizaFilho;
    std::function<void(QObject*)> EventoImprimeFilho;
};

// The hidden printable window of the open export dialog, the one its exports run on.
extern QPointer<TF_Print_Form5> F_Print_Form5;

// The accounting-inconsistency window: lists the inconsistencies the server recorded for the
// session's user in a grid with a row count, and prints them as an A4 portrait report with each
// whole description wrapped. Opened by the error handler when an accounting error arrives.
#pragma once

#include <QPointer>
#include <QString>
#include <exception>

#include "db/db.h"
#include "forms/C_Form5.h"
#include "report/layout.h"
#include "report/pipeline.h"

namespace ui {
class DataGrid;
class SpeedButton;
}  // namespace ui

class TF_ProcessarContabilizacaoInconsistencia : public TF_Single_Form5 {
    Q_OBJECT

public:
    // Opens Q_Inconsistencia: a query that cannot be opened raises out of the creation.
    explicit TF_ProcessarContabilizacaoInconsistencia(QWidget* parent = nullptr);
    ~TF_ProcessarContabilizacaoInconsistencia() override;

    static constexpr int clientWidth = 885;
    static constexpr int clientHeight = 560;

    QWidget* ToolButton1;
    ui::SpeedButton* B_Imprime;
    ui::DataGrid* cxGrid1;  // its one table view cxGrid1DBTableView1
    db::Query Q_Inconsistencia;
    db::DataSource DS_Inconsistencia{&Q_Inconsistencia};
    report::QueryPipeline Q_Relatorio{QStringLiteral("Q_Relatorio"), Q_Inconsistencia};
    report::Report Relatorio{QStringLiteral("Relatorio")};
    report::Label* pplbEmpresa;
    report::Label* pplbPeriodo;
    QString sEmpresaContabil;
    QString sPeriodoContabil;

    // The company and period lines from the server: company name (or "<Todas>") and the
    // server's date twice.
    void FormCreate(QObject* Sender) override;
    void FormShow(QObject* Sender) override;
    // Prints the report on the printer, through the print dialog.
    void B_ImprimeClick(QObject* Sender);
    void RelatorioBeforePrint(QObject* Sender);

    // Raises the error that the creation handlers met, if any; whoever creates the window calls
    // it before using the window. The window is made while the error dialog handles an
    // accounting error, so a failed lookup leaves the creation rather than going to the
    // exception handler inside that handling.
    void raiseCreationError();

protected:
    void formCreated() override;

private:
    void buildReport();
    std::exception_ptr creationError_;
};

extern QPointer<TF_ProcessarContabilizacaoInconsistencia> F_ProcessarContabilizacaoInconsistencia;

// The "Exportar" dialog: asks for a format (Excel or PDF) and a file path, and writes the
// opener's query to a spreadsheet or its report to a PDF file through the export operations of
// a hidden printable window of its own. It stays open after a save, also after a failed one.
#pragma once

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>

#include "forms/C_Consult_Form5.h"
#include "ui/interaction.h"

class TF_Print_Form5;
namespace db {
class Query;
}
namespace report {
class Report;
}

class TF_RelatorioExportar : public TF_Consult_Form5 {
    Q_OBJECT

public:
    explicit TF_RelatorioExportar(QWidget* parent = nullptr);

    static constexpr int designWidth = 489;  // client area, pixels
    static constexpr int designHeight = 168;

    QLabel* Label1;
    QComboBox* cxComboFormaExportar;  // "Excel" (0), "PDF" (1)
    QLabel* Label11;
    QLineEdit* caminho;
    ui::SpeedButton* b_arquivo;
    ui::FileRequest SaveDialog1;  // default extension "xlsx", no filter

    // Set by the opener.
    db::Query* Q_Registro = nullptr;        // written to the spreadsheet
    report::Report* ppRelatorio = nullptr;  // written to the PDF file
    qint32 NumeroTotalColunas = 0;          // kept, not read

    void FormCreate(QObject* Sender) override;
    void FormShow(QObject* Sender) override;
    void FormDestroy(QObject* Sender) override;
    // "&Salvar": commits the pending edit, then writes the chosen format to the path (the PDF
    // at the path with ".pdf" appended, whatever it ends with).
    void B_LocalizaClick(QObject* Sender) override;
    // Puts the file chosen in the save dialog into the path box, whatever the format.
    void b_arquivoClick(QObject* Sender);

    // The hidden printable window the exports run on; created with the dialog.
    TF_Print_Form5* printForm() const { return printForm_; }

private:
    QPointer<TF_Print_Form5> printForm_;
};

extern QPointer<TF_RelatorioExportar> F_RelatorioExportar;

/*
 * Asks for a format and a path and hands the export to a printable window that the dialog creates
 * for itself. FormCreate makes that window and publishes it as F_Print_Form5, and FormDestroy
 * releases it. On Salvar, B_LocalizaClick checks the path, then the source the chosen format
 * needs: Q_Registro for the spreadsheet, ppRelatorio for the PDF.
 */
#include "forms/U_RelatorioExportar.h"

#include <QApplication>
#include <QStyle>
#include <stdexcept>

#include "forms/C_Print_Form5.h"
#include "ui/application.h"

QPointer<TF_RelatorioExportar> F_RelatorioExportar;

namespace {

// The values are the positions in cxComboFormaExportar, so they must keep the order in which the
// constructor adds the items.
enum Format { Excel = 0, Pdf = 1 };

QLabel* rightAligned(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

}  // namespace

TF_RelatorioExportar::TF_RelatorioExportar(QWidget* parent)
    : TF_Consult_Form5(parent),
      Label1(rightAligned(QStringLiteral("Formato"), this)),
      cxComboFormaExportar(new QComboBox(this)),
      Label11(rightAligned(QStringLiteral("Caminho"), this)),
      caminho(new QLineEdit(this)),
      b_arquivo(new ui::SpeedButton(QStringLiteral("b_arquivo"), QString(), QString(), this)) {
    setObjectName(QStringLiteral("F_RelatorioExportar"));
    setCaption(QStringLiteral("Exportar"));
    resize(designWidth, designHeight);

    // The inherited search button serves as the save button here, which is why saving is handled
    // in B_LocalizaClick.
    B_Localiza->setCaption(QStringLiteral("&Salvar"));
    B_Localiza->setHint(QStringLiteral("Salvar"));
    b_detalhe->setVisible(false);
    b_imprime->setVisible(false);

    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(8, 60, 56, 21);
    cxComboFormaExportar->setObjectName(QStringLiteral("cxComboFormaExportar"));
    cxComboFormaExportar->addItems({QStringLiteral("Excel"), QStringLiteral("PDF")});
    cxComboFormaExportar->setGeometry(72, 60, 145, 21);
    Label11->setObjectName(QStringLiteral("Label11"));
    Label11->setGeometry(8, 92, 56, 21);
    caminho->setObjectName(QStringLiteral("caminho"));
    caminho->setGeometry(72, 92, 331, 21);
    b_arquivo->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    b_arquivo->setToolButtonStyle(Qt::ToolButtonIconOnly);
    b_arquivo->setFixedSize(23, 22);
    b_arquivo->move(406, 91);
    setTabOrder(cxComboFormaExportar, caminho);

    SaveDialog1.defaultSuffix = QStringLiteral("xlsx");

    B_Localiza->OnClick = [this](QObject* sender) { B_LocalizaClick(sender); };
    b_arquivo->OnClick = [this](QObject* sender) { b_arquivoClick(sender); };
}

void TF_RelatorioExportar::FormCreate(QObject* Sender) {
    TF_Consult_Form5::FormCreate(Sender);
    ui::Application* app = ui::Application::instance();
    // Without an application object the window becomes a child of this dialog, and its creation
    // hooks have to be run by hand in the next step.
    printForm_ = app ? app->create<TF_Print_Form5>() : new TF_Print_Form5(this);
    if (!app) printForm_->runCreateHooks();
    F_Print_Form5 = printForm_;
}

void TF_RelatorioExportar::FormShow(QObject* Sender) {
    TF_Consult_Form5::FormShow(Sender);
    // Each showing starts at Excel; the path typed earlier is not cleared here.
    cxComboFormaExportar->setCurrentIndex(Excel);
}

void TF_RelatorioExportar::FormDestroy(QObject* Sender) {
    TF_Consult_Form5::FormDestroy(Sender);
    // The check covers a dialog destroyed without a print window.
    if (printForm_) printForm_->release();
}

void TF_RelatorioExportar::b_arquivoClick(QObject*) {
    const QString chosen = ui::interaction().saveFileName(SaveDialog1);
    // An empty name means nothing was chosen, and the path already in the field is kept.
    if (!chosen.isEmpty()) caminho->setText(chosen);
}

void TF_RelatorioExportar::B_LocalizaClick(QObject* Sender) {
    TF_Consult_Form5::B_LocalizaClick(Sender);
    if (caminho->text().isEmpty()) {
        ui::showMessage(ui::MessageType::Information,
                        QStringLiteral("Não foi informado o caminho para salvar o arquivo. Por "
                                       "favor, verifique!"));
        // The focus goes to the empty field and nothing is exported, so the user can fill it in
        // and press Salvar again.
        caminho->setFocus();
        return;
    }
    // An opener that gave nothing to write gets an error, not a crash.
    switch (cxComboFormaExportar->currentIndex()) {
        case Excel:
            if (!Q_Registro)
                throw std::runtime_error("Não há registros para exportar para a planilha.");
            // Failures show differently in the two branches: exportar_excel2 reports them in a
            // dialog of its own, while exportar_pdf raises them to the caller of this handler.
            printForm_->exportar_excel2(*Q_Registro, caminho->text());
            break;
        case Pdf:
            if (!ppRelatorio) throw std::runtime_error("Não há relatório para exportar em PDF.");
            printForm_->exportar_pdf(*ppRelatorio, caminho->text() + QStringLiteral(".pdf"));
            break;
    }
}

// Ex_A_Rel_Frete_Compra: the report window's run without anybody at the screen. A batch
// interaction stands in for the user: a message becomes one line on standard error, a modal
// window or a dialog is refused, and nothing waits for a click.
#include <QDate>
#include <QPrinter>
#include <cstdio>
#include <memory>

#include "host/batch_request.h"
#include "host/exports.h"
#include "host/library_lifecycle.h"
#include "report/interruption.h"
#include "report/output.h"
#include "reports/freight_purchase/U_Rel_Frete_Compra.h"
#include "ui/abort.h"
#include "ui/application.h"
#include "ui/interaction.h"

namespace {

class BatchInteraction : public ui::Interaction {
public:
    int showModal(ui::Form&) override {
        throw std::runtime_error("a execução sem tela não abre janelas");
    }
    ui::Button message(const ui::Message& message) override {
        host::writeLine(message.text);
        ++messages;
        // Whatever was asked is answered the way that stops the operation.
        if (message.buttons & ui::Cancel) return ui::Cancel;
        if (message.buttons & ui::No) return ui::No;
        return ui::Ok;
    }
    QString saveFileName(const ui::FileRequest&) override { return {}; }
    bool choosePrinter(QPrinter&) override { return false; }
    bool choosePrint(ui::PrintChoice&, const ui::PrintDialogRunner&) override { return false; }
    bool openFile(const QString&) override { return false; }
    void setClipboardText(const QString&) override {}
    QString clipboardText() override { return {}; }
    void beep() override {}
    void setBusyCursor(bool) override {}

    int messages = 0;
};

}  // namespace

int Ex_A_Rel_Frete_Compra(const FreteCompraArquivo* pedido) {
    BatchInteraction batch;
    ui::ScopedInteraction scope(batch);
    try {
        host::requireLoaded();
        if (!pedido || pedido->tamanho < sizeof(FreteCompraArquivo))
            throw std::runtime_error("pedido de relatório incompleto");
        const rel_frete_compra::Parametros parametros = host::parametrosDe(*pedido);
        const QString dispositivo =
            QString::fromUtf8(pedido->dispositivo ? pedido->dispositivo : "");
        const QString arquivo = QString::fromUtf8(pedido->arquivo ? pedido->arquivo : "");
        if (!report::isFileDevice(dispositivo) ||
            dispositivo.compare(QLatin1String("ArchiveFile"), Qt::CaseInsensitive) == 0)
            throw std::runtime_error("o dispositivo é PDFFile ou XLSXFile");
        if (arquivo.isEmpty()) throw std::runtime_error("falta o arquivo de saída");

        // The window, unseen: its data sets, layout and handlers, as the preview uses them.
        std::unique_ptr<TF_Rel_Frete_Compra> janela(new TF_Rel_Frete_Compra);
        rel_frete_compra::RelFreteCompra& dados = janela->dados;
        dados.abre();
        dados.prepara(parametros);
        report::Report& relatorio = dados.Rpt_Relatorio;
        relatorio.settings.deviceType = dispositivo;
        relatorio.settings.showPrintDialog = false;
        relatorio.settings.outputFileName = arquivo;
        report::printToFile(relatorio);
        return 0;
    } catch (const ui::SilentAbort&) {
        if (batch.messages == 0) host::writeLine(QStringLiteral("operação interrompida"));
        return 1;
    } catch (const std::exception& error) {
        host::writeLine(QString::fromUtf8(error.what()));
        return 1;
    } catch (...) {
        host::writeLine(QStringLiteral("erro desconhecido"));
        return 1;
    }
}

extern "C" FRETE_EXPORT void FreteCompra_Interrupt() noexcept {
    report::requestInterruption();
}

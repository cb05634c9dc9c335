// FreteCompra_Screenshots: pictures of the report window for people who want to see it without
// sitting at it (erp-host --screenshots). The parameter window filled with the request's values,
// the carrier search with its rows, and the preview at the report's first and last page, each
// written as a PNG. The scripted interaction answers every modal window and message.
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QPointer>
#include <QSaveFile>
#include <QScopeGuard>
#include <exception>

#include "controls/NumEdit.h"
#include "forms/U_Preview.h"
#include "host/batch_request.h"
#include "host/exports.h"
#include "host/library_lifecycle.h"
#include "lookup/C_PesquisaGlobal5.h"
#include "report/interruption.h"
#include "report/output_target.h"
#include "report/viewer.h"
#include "reports/freight_purchase/U_Rel_Frete_Compra.h"
#include "ui/abort.h"
#include "ui/application.h"
#include "ui/date_edit.h"
#include "ui/lookup_list.h"
#include "ui/radio_group.h"
#include "ui/scripted_interaction.h"

namespace {

class Pictures {
public:
    explicit Pictures(const QString& directory) : dir_(directory) {
        if (!dir_.mkpath(QStringLiteral(".")))
            throw std::runtime_error("não foi possível criar a pasta das imagens");
    }

    // Written whole or not at all: a failure leaves no empty or cut picture behind.
    void save(QWidget& widget, const char* name) {
        QCoreApplication::processEvents();
        report::throwIfInterrupted();
        const QString path = dir_.absoluteFilePath(QString::fromLatin1(name));
        report::refuseNonRegularTarget(path);
        QSaveFile file(path);
        const bool written = file.open(QIODevice::WriteOnly) && widget.grab().save(&file, "PNG");
        report::refuseNonRegularTarget(path);  // again: it may have been replaced meanwhile
        if (!written || !file.commit())
            throw std::runtime_error(
                QStringLiteral("não foi possível gravar a imagem %1").arg(path).toStdString());
    }

private:
    QDir dir_;
};

// The controls set as a user would set them for `p`.
void preenche(TF_Rel_Frete_Compra& janela, const rel_frete_compra::Parametros& p) {
    janela.DBLookupComboBox1->setKeyValue(p.empresa ? QVariant(*p.empresa) : QVariant());
    janela.NumEdit1->setValue(p.transportadora);
    janela.NumEdit1Exit(nullptr);
    janela.cxDateEdit1->setDate(p.dataInicial);
    janela.cxDateEdit2->setDate(p.dataFinal);
    janela.CheckBox1->setChecked(p.imprimeResumo);
    janela.CheckBox2->setChecked(p.quebraPagina);
    janela.Rdg_Ordenacao->setItemIndex(p.ordem == 'P' ? 0 : 1);
}

}  // namespace

extern "C" FRETE_EXPORT int FreteCompra_Screenshots(const FreteCompraArquivo* pedido,
                                                    const char* pasta) noexcept {
    ui::ScriptedInteraction script;
    ui::ScopedInteraction scope(script);
    try {
        host::requireLoaded();
        if (!pedido || pedido->tamanho < sizeof(FreteCompraArquivo))
            throw std::runtime_error("pedido de relatório incompleto");
        const rel_frete_compra::Parametros parametros = host::parametrosDe(*pedido);
        Pictures pictures(QString::fromUtf8(pasta ? pasta : ""));

        QPointer<TF_Rel_Frete_Compra> janela =
            ui::Application::instance()->create<TF_Rel_Frete_Compra>();
        const auto destroy = qScopeGuard([&janela] { delete janela.data(); });
        janela->show();
        QCoreApplication::processEvents();
        preenche(*janela, parametros);
        pictures.save(*janela, "1-parametros.png");

        script.onModal = [&pictures](ui::Form& form) {
            pictures.save(form, "2-pesquisa-transportadora.png");
            return int(ui::ModalResult::Cancel);
        };
        janela->b_PessoaClick(janela->b_Pessoa);

        script.onModal = [&pictures](ui::Form& form) {
            auto& preview = dynamic_cast<TF_Preview&>(form);
            if (preview.ppViewer1->pageCount() == 0)
                throw std::runtime_error("a pré-visualização não gerou páginas");
            pictures.save(preview, "3-previa-primeira-pagina.png");
            preview.ppViewer1->lastPage();
            pictures.save(preview, "4-previa-ultima-pagina.png");
            return int(ui::ModalResult::Cancel);
        };
        janela->B_VisualizaClick(janela->B_Visualiza);
        if (!script.messages.empty()) {
            for (const QString& text : script.messageTexts()) host::writeLine(text);
            return 1;
        }
        return 0;
    } catch (const ui::SilentAbort&) {
        for (const QString& text : script.messageTexts()) host::writeLine(text);
        if (script.messages.empty()) host::writeLine(QStringLiteral("operação interrompida"));
    } catch (const std::exception& error) {
        host::writeLine(QString::fromUtf8(error.what()));
    } catch (...) {
        host::writeLine(QStringLiteral("erro desconhecido"));
    }
    return 1;
}

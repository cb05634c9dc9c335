/*
 * Provides the toolbar, the click guard, the translations and the export routines of the report
 * windows. FormCreate saves the handlers that the window's constructors bound to B_Visualiza and
 * B_Imprime and puts guarded ones in their place. From then on a click goes through clique, which
 * refuses a second click while the first is still being handled. The exports send the report to a
 * PDF file or walk the query record by record into a workbook.
 */
#include "forms/C_Print_Form5.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QPalette>
#include <QPointer>
#include <algorithm>
#include <typeinfo>

#include "data/DataModule_Library.h"
#include "db/db.h"
#include "forms/C_Global_Form5.h"
#include "forms/U_Preview.h"
#include "forms/U_RelatorioExportar.h"
#include "report/error.h"
#include "report/layout.h"
#include "report/print.h"
#include "report/xlsx_workbook.h"
#include "text/format.h"
#include "ui/abort.h"
#include "ui/application.h"
#include "ui/interaction.h"

QPointer<TF_Print_Form5> F_Print_Form5;

namespace {

const QString kOverwriteQuestion =
    QStringLiteral("O Arquivo informado já existe. \nDeseja sobrescrever o arquivo existente?");
const QString kExported = QStringLiteral("Relatório exportado com sucesso");

// Yes to the overwrite question when a file exists at `path`; true when there is none.
bool mayWrite(const QString& path) {
    if (!QFileInfo::exists(path)) return true;
    ui::Message question;
    question.type = ui::MessageType::Warning;
    question.text = kOverwriteQuestion;
    question.buttons = ui::Button::Yes | ui::Button::No;
    // An answer other than Yes counts as a refusal, and the exports then return without writing.
    return ui::interaction().message(question) == ui::Button::Yes;
}

// One field of the current record into a cell, as its kind says. A null field leaves the cell
// empty: a missing value is no zero and no 30/12/1899.
void writeTyped(report::XlsxWorkbook& book, int sheet, int row, int column, const db::Field& f) {
    if (f.isNull()) return;
    switch (f.kind()) {
        case db::FieldKind::Float:
            book.writeNumber(sheet, row, column, f.asFloat());
            break;
        case db::FieldKind::Integer:
            // The conversion is exact up to 2^53; larger integers are rounded.
            book.writeNumber(sheet, row, column, static_cast<double>(f.asInteger()));
            break;
        case db::FieldKind::DateTime:
            book.writeDateTime(sheet, row, column, f.asDateTime());
            break;
        default:
            book.writeText(sheet, row, column, f.asString());
    }
}

// A value of the automation export: a number when its text reads as one in the process
// locale, else a date when it reads as a short date, else the text.
void writeGuessed(report::XlsxWorkbook& book, int sheet, int row, int column, const QString& text) {
    if (text.isEmpty()) return;
    QLocale locale;
    // Without this option a locale that groups with dots would read 1.234 as 1234. With it such a
    // text fails the number test and goes on to the date test.
    locale.setNumberOptions(QLocale::RejectGroupSeparator);
    bool isNumber = false;
    const double number = locale.toDouble(text, &isNumber);
    // The number test comes first, so a text of digits such as 00123 is written as the number 123.
    if (isNumber) return book.writeNumber(sheet, row, column, number);
    const QDate date = text::strToDate(text);
    // The cell takes a date with a time, so a plain date is written as midnight.
    if (date.isValid()) return book.writeDateTime(sheet, row, column, QDateTime(date, QTime(0, 0)));
    book.writeText(sheet, row, column, text);
}

}  // namespace

// The panel comes first because the toolbar pointers are taken from it and the buttons are added
// to that toolbar. The translator gets the library module's dispatcher, or null when that module
// does not exist.
TF_Print_Form5::TF_Print_Form5(QWidget* parent)
    : ui::Form(parent),
      Panel_ToolBar(new ui::ToolBarPanel(this)),
      Panel_TopToolBar(Panel_ToolBar->Panel_TopToolBar),
      ToolBar1(Panel_ToolBar->ToolBar1),
      Bevel_Panel(Panel_ToolBar->Bevel_Panel),
      B_Visualiza(ToolBar1->addButton(QStringLiteral("B_Visualiza"), QStringLiteral("&Visualiza"),
                                      QStringLiteral("Exibir o relatório em vídeo"))),
      B_Imprime(ToolBar1->addButton(QStringLiteral("B_Imprime"), QStringLiteral("&Imprime"),
                                    QStringLiteral("Imprimir o relatório"))),
      B_Exportar(ToolBar1->addButton(QStringLiteral("B_Exportar"), QStringLiteral("E&xportar"),
                                     QStringLiteral("Exportar"))),
      B_Envia(ToolBar1->addButton(QStringLiteral("B_Envia"), QStringLiteral("&Envia"),
                                  QStringLiteral("Enviar E-mail"))),
      B_Sair(ToolBar1->addButton(QStringLiteral("B_Sair"), QStringLiteral("&Sair"),
                                 QStringLiteral("Fechar a janela"))),
      ToolButton1(ToolBar1->addDivider(QStringLiteral("ToolButton1"))),
      siLang_F_Print_Form5(new i18n::Translator(
          DataModule_Library ? DataModule_Library->siLangDispatcher_Main : nullptr, this)) {
    setObjectName(QStringLiteral("F_Print_Form5"));
    setCaption(QStringLiteral("Relatorio"));
    setFont(ui::designFont());
    QPalette colours = palette();
    colours.setColor(QPalette::Window, colours.color(QPalette::Button));
    colours.setColor(QPalette::WindowText, Qt::black);
    setPalette(colours);
    // Fixed single border with the system menu only.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFixedSize(designWidth, designHeight);
    // Centred after the size is fixed, since the position depends on it.
    centreOnScreen(*this);
    setKeyPreview(true);

    // Both start hidden and get no handler here, so a window that shows one of them has to bind
    // its own.
    B_Exportar->setVisible(false);
    B_Envia->setVisible(false);
    // The form definition's bindings; FormCreate wraps the first two in the click guard.
    B_Visualiza->OnClick = [this](QObject* sender) { B_VisualizaClick(sender); };
    B_Imprime->OnClick = [this](QObject* sender) { B_ImprimeClick(sender); };
    B_Sair->OnClick = [this](QObject* sender) { B_SairClick(sender); };

    siLang_F_Print_Form5->setObjectName(QStringLiteral("siLang_F_Print_Form5"));
    translateToolbar();
}

TF_Print_Form5::~TF_Print_Form5() = default;

// Registers the texts by object and property name. A row's texts are matched by position, so a new
// row needs its three languages in the same order.
void TF_Print_Form5::translateToolbar() {
    i18n::Translator& t = *siLang_F_Print_Form5;
    // Portuguese, Spanish, English.
    t.add(B_Visualiza, "text", {"&Visualiza", "&Ver", "&View"});
    t.add(B_Imprime, "text", {"&Imprime", "&Imprime", "&Print"});
    t.add(B_Envia, "text", {"&Envia", "&Envia", "&Send"});
    t.add(B_Sair, "text", {"&Sair", "&Salir", "E&xit"});
    t.add(B_Visualiza, "toolTip",
          {"Exibir o relatório em vídeo", "Vea el informe en video", "View the report on video"});
    t.add(B_Imprime, "toolTip",
          {"Imprimir o relatório", "Imprimir el informe", "Print the report"});
    t.add(B_Envia, "toolTip", {"Enviar E-mail", "Enviar correo", "Send E-mail"});
    t.add(B_Sair, "toolTip", {"Fechar a janela", "Cierre la ventana", "Close the window"});

    // The message dialogs take their titles and button texts from this object, so they are
    // translated along with the window.
    QObject& dialogs = ui::messageDialogTexts();
    t.add(&dialogs, "Warning", {"Warning", "Advertencia", "Warning"});
    t.add(&dialogs, "Error", {"Error", "Error", "Error"});
    t.add(&dialogs, "Information", {"Information", "Información", "Information"});
    t.add(&dialogs, "Confirm", {"Confirm", "Confirmar", "Confirm"});
    t.add(&dialogs, "Yes", {"&Yes", "&Sí", "&Yes"});
    t.add(&dialogs, "No", {"&No", "&No", "&No"});
    t.add(&dialogs, "OK", {"OK", "OK", "OK"});
    t.add(&dialogs, "Cancel", {"Cancel", "Cancelar", "Cancel"});
    t.add(&dialogs, "Abort", {"&Abort", "&Abortar", "&Abort"});
    t.add(&dialogs, "Retry", {"&Retry", "&Reintente", "&Retry"});
    t.add(&dialogs, "Ignore", {"&Ignore", "&Pasar por alto", "&Ignore"});
    t.add(&dialogs, "All", {"&All", "&Todo", "&All"});
    t.add(&dialogs, "NoToAll", {"N&o to All", "N&o a todo", "N&o to All"});
    t.add(&dialogs, "YesToAll", {"Yes to &All", "Sí &a todo", "Yes to &All"});
    t.add(&dialogs, "Help", {"&Help", "&Ayudar", "&Help"});
}

// Must run once for a window: a second run would save the guarded lambda as the window's own
// handler, and a click would then enter clique twice and be refused by its own flag.
void TF_Print_Form5::FormCreate(QObject*) {
    QCoreApplication::processEvents();
    // The handlers the most-derived window bound, wrapped by the click guard.
    EventoVisualizaFilho = B_Visualiza->OnClick;
    // A handler assigned after this point replaces the guarded one and so bypasses the click
    // guard.
    EventoImprimeFilho = B_Imprime->OnClick;
    B_Visualiza->OnClick = [this](QObject* sender) { clique_visualiza(sender); };
    B_Imprime->OnClick = [this](QObject* sender) { clique_imprime(sender); };
    BotaoClicado = false;
    // The window's own caption row applies to this class only, not to derived windows.
    if (typeid(*this) == typeid(TF_Print_Form5))
        siLang_F_Print_Form5->add(this, "windowTitle", {"Relatorio", "Reporte", "Report"});
}

void TF_Print_Form5::FormShow(QObject*) {}

bool TF_Print_Form5::FormKeyPress(QObject*, QWidget* focused, QKeyEvent* Key) {
    return enterMovesToNextField(focused, Key);
}

// Does nothing by default, so a click in a window without its own handler just passes through the
// guard.
void TF_Print_Form5::B_VisualizaClick(QObject*) {}

void TF_Print_Form5::B_ImprimeClick(QObject*) {}

void TF_Print_Form5::B_SairClick(QObject*) {
    close();
}

void TF_Print_Form5::B_ConfiguraClick(QObject*) {
    PrintDialog1.execute();
}

void TF_Print_Form5::ToolButton6Click(QObject*) {
    close();
}

// Both buttons go through the same guard and share BotaoClicado, so a print click is also refused
// while a preview is being handled.
void TF_Print_Form5::clique_visualiza(QObject* Sender) {
    clique(Sender, EventoVisualizaFilho);
}

void TF_Print_Form5::clique_imprime(QObject* Sender) {
    clique(Sender, EventoImprimeFilho);
}

void TF_Print_Form5::clique(QObject* Sender, const std::function<void(QObject*)>& handler) {
    // The focused field loses the focus first, so its exit handler runs before the report.
    if (QWidget* focused = focusWidget()) focused->clearFocus();
    // Stands before the try block on purpose: the flag belongs to the click still running, and a
    // refused click must not reset it. Such a click can arrive when the first handler lets events
    // be processed, for instance in a modal dialog.
    if (BotaoClicado) ui::silentAbort();
    BotaoClicado = true;
    // The handler may delete this window. The QPointer then turns null, and the flag, a member of
    // the deleted object, is left alone.
    const QPointer<TF_Print_Form5> self(this);
    const auto handlerCopy = handler;  // the handler may rebind the button while it runs
    try {
        // Calling an empty std::function would throw, so a button without a handler is skipped.
        if (handlerCopy) handlerCopy(Sender);
    } catch (...) {
        if (self) BotaoClicado = false;
        // The error goes on to the caller once the flag is reset; otherwise one failed report
        // would block both buttons.
        throw;
    }
    if (self) BotaoClicado = false;
}

// Exports the fields by their declared kind, so numbers and dates become real cell values, and
// offers to open the result. Unlike the other two exports it asks no overwrite question.
void TF_Print_Form5::exportar_excel2(db::Query& Q_Registro, const QString& caminho) {
    try {
        report::XlsxWorkbook XLS(caminho);
        const int sheet = XLS.addSheet(QStringLiteral("Relatório"));
        XLS.addSheet();  // the writer's default name, left empty
        // The grid or an earlier export may have moved the query, so the walk starts again from
        // the first record.
        Q_Registro.first();
        const int fields = Q_Registro.fieldCount();
        // Headings come from the field list, so they are written even when the query has no
        // records.
        for (int column = 0; column < fields; ++column)
            XLS.writeText(sheet, 0, column, Q_Registro.field(column).name());
        // Row 0 holds the headings, so three records fill rows 1 to 3. The query is left at its
        // end.
        for (int row = 1; !Q_Registro.eof(); ++row, Q_Registro.next())
            for (int column = 0; column < fields; ++column)
                writeTyped(XLS, sheet, row, column, Q_Registro.field(column));
        XLS.save();

        ui::Message question;
        question.type = ui::MessageType::Confirmation;
        question.title = QStringLiteral(".:: Processo Concluído ::.");
        question.text = QStringLiteral("Exportação concluída! \nDeseja visualizar a planilha?");
        question.buttons = ui::Button::Yes | ui::Button::No;
        if (ui::interaction().message(question) == ui::Button::Yes) abrir_planilha(XLS.path());
    } catch (...) {
        // An exception thrown inside the try, such as one from a failed save, ends in this message
        // and does not reach the caller.
        ui::showMessage(ui::MessageType::Information,
                        QStringLiteral("Erro ao Gerar Arquivo! Por favor verifique se esta "
                                       "instalado o programa: Office ou OpenOffice."));
    }
}

// Prints the report to a PDF file without the print dialog. Errors leave the method, so the
// success message appears only after print() has returned normally.
void TF_Print_Form5::exportar_pdf(report::Report& ppRelatorio, const QString& caminho) {
    if (!mayWrite(caminho)) return;
    // These settings stay on the report object afterwards, so code that prints it to another
    // device must set them again.
    ppRelatorio.settings.deviceType = QStringLiteral("PDFFile");
    ppRelatorio.settings.outputFileName = caminho;
    ppRelatorio.settings.showPrintDialog = false;
    // Checked before generating, with a message the user reads: the engine's own are English.
    const QFileInfo folder(QFileInfo(caminho).absolutePath());
    if (!folder.isDir())
        throw report::Error(
            QStringLiteral("Não foi possível gravar o arquivo \"%1\": a pasta \"%2\" não existe.")
                .arg(caminho, folder.filePath()));
    report::print(ppRelatorio);
    ui::showMessage(ui::MessageType::Information, kExported);
}

// Exports through the displayed text of the fields, guessing numbers and dates from it, and widens
// the columns to fit. Compare exportar_excel2, which goes by the field kinds.
void TF_Print_Form5::exportar_excel(db::Query& Q_Registro, const QString& caminho,
                                    int NumeroTotalColunas) {
    if (!mayWrite(caminho)) return;
    // Starts after the overwrite question, so the hourglass does not cover the wait for that
    // answer.
    const ui::BusyCursor busy;
    report::XlsxWorkbook book(caminho);
    const int sheet = book.addSheet();
    const int fields = Q_Registro.fieldCount();
    // 0 stands for the full field count and other values are kept within range: with 8 fields, 0
    // and 12 both give 8, and -1 gives 0.
    const int columns =
        std::clamp(NumeroTotalColunas == 0 ? fields : NumeroTotalColunas, 0, fields);
    Q_Registro.first();
    // The record number is also the sheet row, since row 0 is for the headings. These are written
    // along with the first record, so an empty query gives a sheet without headings.
    for (int record = 1; !Q_Registro.eof(); ++record, Q_Registro.next()) {
        for (int column = 0; column < columns; ++column) {
            const db::Field field = Q_Registro.field(column);
            if (record == 1) {
                const QString name = field.name();
                // Columns only ever widen, with some room to spare. From a width of 9, a name of
                // 12 characters sets 15; a value of 20 then sets 30, and a later value of 25
                // changes nothing.
                if (book.columnWidth(sheet, column) < name.length())
                    book.setColumnWidth(sheet, column, name.length() + 3);
                book.writeText(sheet, 0, column, name);
            }
            const QString text = field.asString();
            if (!field.isNull() && book.columnWidth(sheet, column) < text.length())
                book.setColumnWidth(sheet, column, text.length() + 10);
            writeGuessed(book, sheet, record, column, text);
        }
    }
    book.save();
    ui::showMessage(ui::MessageType::Information, kExported);
}

void TF_Print_Form5::exportar_relatorio(db::Query* Q_Registro, report::Report* ppRelatorio,
                                        int NumeroTotalColunas) {
    ui::Application* app = ui::Application::instance();
    // Works without an application object too; the dialog is then made directly.
    auto* dialog = app ? app->create<TF_RelatorioExportar>() : new TF_RelatorioExportar;
    F_RelatorioExportar = dialog;
    // The dialog receives pointers, not copies, so the query and the report must outlive its modal
    // run.
    dialog->Q_Registro = Q_Registro;
    dialog->ppRelatorio = ppRelatorio;
    dialog->NumeroTotalColunas = NumeroTotalColunas;
    // The dialog may be deleted while it is shown; the QPointer then keeps release() from being
    // called on a dead object.
    const QPointer<TF_RelatorioExportar> alive(dialog);
    try {
        dialog->showModal();
    } catch (...) {
        if (alive) alive->release();
        // Releasing first and then rethrowing keeps a failed dialog from staying behind while the
        // caller still gets the error.
        throw;
    }
    if (alive) alive->release();
}

void TF_Print_Form5::abrir_planilha(const QString& caminho) {
    // The warning below appears only when the file could not be opened; the method reports nothing
    // back to its caller.
    if (ui::interaction().openFile(caminho)) return;
    ui::Message warning;
    warning.type = ui::MessageType::Warning;
    warning.title = QStringLiteral(".:: Advertência ::.");
    warning.text = QStringLiteral(
        "Não foi possível iniciar o Microsoft Excel ou o OpenOffice.\nVerifique se algum destes "
        "softwares estão instalado!");
    warning.buttons = ui::Button::Ok;
    ui::interaction().message(warning);
}

void TF_Print_Form5::Preview(QObject*, report::Report* Report) {
    auto* preview = ui::Application::instance()->create<TF_Preview>();
    // The global points to the preview before Execute runs, so code called from there can reach
    // it.
    F_Preview = preview;
    try {
        preview->Execute(Report);
    } catch (...) {
        // The preview is released on the failing path as well, and the error still goes on to the
        // caller.
        preview->release();
        throw;
    }
    preview->release();
}

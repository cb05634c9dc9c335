/*
 * Routes the report engine's print dialog through the current ui::Interaction, so that whoever
 * stands in for the user answers it. The engine's setup is translated into a PrintChoice, offered
 * to the interaction, and copied back only if accepted. The interaction also receives a callback
 * that runs the engine's own dialog.
 */
#include "host/print_dialog_hook.h"

#include "report/print.h"
#include "ui/interaction.h"

namespace host {
namespace {

using Output = report::PrintSetup::Output;

Output toEngine(ui::PrintChoice::Output output) {
    switch (output) {
        case ui::PrintChoice::Output::PdfFile:
            return Output::PdfFile;
        case ui::PrintChoice::Output::ArchiveFile:
            return Output::ArchiveFile;
        case ui::PrintChoice::Output::Printer:
            break;
    }
    // Printer shares this return with any value outside the enumerators.
    return Output::Printer;
}

ui::PrintChoice::Output toSeam(Output output) {
    switch (output) {
        case Output::PdfFile:
            return ui::PrintChoice::Output::PdfFile;
        case Output::ArchiveFile:
            return ui::PrintChoice::Output::ArchiveFile;
        case Output::Printer:
            break;
    }
    return ui::PrintChoice::Output::Printer;
}

ui::PrintChoice toChoice(const report::PrintSetup& setup) {
    ui::PrintChoice choice;
    choice.output = toSeam(setup.output);
    choice.printerName = setup.printerName;
    choice.fromPage = setup.range.from;
    choice.toPage = setup.range.to;
    choice.copies = setup.copies;
    choice.fileName = setup.fileName;
    choice.pageCount = setup.pageCount;
    choice.allowPdfFile = setup.allowPrintToFile;
    choice.allowArchiveFile = setup.allowPrintToArchive;
    choice.pdfFileName = setup.pdfFileName;
    choice.archiveFileName = setup.archiveFileName;
    return choice;
}

// The user's part of a choice back into the engine's setup; what was offered stays.
void takeChoice(const ui::PrintChoice& choice, report::PrintSetup& setup) {
    setup.output = toEngine(choice.output);
    setup.printerName = choice.printerName;
    setup.range = {choice.fromPage, choice.toPage};
    setup.copies = choice.copies;
    setup.fileName = choice.fileName;
}

bool throughSeam(report::PrintSetup& setup) {
    ui::PrintChoice choice = toChoice(setup);
    // On screen the seam shows the engine's own dialog.
    const auto engineDialog = [&setup](ui::PrintChoice& shown) {
        // The dialog works on a copy, so cancelling changes neither setup nor the choice shown.
        // Starting from setup supplies the page count and the permitted outputs, which takeChoice
        // does not carry; the values in shown are then laid over it.
        report::PrintSetup edited = setup;
        takeChoice(shown, edited);
        if (!report::execPrintDialog(edited)) return false;
        shown = toChoice(edited);
        return true;
    };
    // A refusal returns before takeChoice, leaving the engine's setup as it was; the headless
    // run's interaction always answers this way.
    if (!ui::interaction().choosePrint(choice, engineDialog)) return false;
    takeChoice(choice, setup);
    return true;
}

}  // namespace

void installPrintDialogHook() {
    report::setPrintDialog(throughSeam);
}

void removePrintDialogHook() {
    // releaseLibrary calls this before it frees the library-wide windows.
    report::setPrintDialog({});
}

}  // namespace host

// The engine's own print dialog: printer, page range and copies, or the report sent to a PDF
// file or to a report archive instead.
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPrinterInfo>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include "report/print.h"

namespace report {

// Fills the widgets from `setup`, runs the dialog modally and writes the choices back only after
// OK, so cancelling leaves `setup` as it was. The widgets are owned by the stack-allocated
// `dialog`, so their values must be read before the function returns.
bool execPrintDialog(PrintSetup& setup, QWidget* parent) {
    using Output = PrintSetup::Output;
    QDialog dialog(parent);
    dialog.setWindowTitle(QStringLiteral("Imprimir"));
    auto* layout = new QVBoxLayout(&dialog);

    auto* printerBox = new QGroupBox(QStringLiteral("Impressora"), &dialog);
    auto* printerForm = new QFormLayout(printerBox);
    auto* printer = new QComboBox(printerBox);
    printer->setObjectName(QStringLiteral("printer"));
    printer->addItems(QPrinterInfo::availablePrinterNames());
    const QString chosen =
        setup.printerName.isEmpty() ? QPrinterInfo::defaultPrinterName() : setup.printerName;
    // A printer the system doesn't list is added by hand: setCurrentText() on a combo box that
    // can't be edited selects existing items only, and the caller's choice would silently give way
    // to another printer.
    if (printer->findText(chosen) < 0 && !chosen.isEmpty()) printer->addItem(chosen);
    printer->setCurrentText(chosen);
    printerForm->addRow(QStringLiteral("Nome:"), printer);
    auto* copies = new QSpinBox(printerBox);
    copies->setObjectName(QStringLiteral("copies"));
    copies->setRange(1, 999);
    copies->setValue(std::max(1, setup.copies));
    printerForm->addRow(QStringLiteral("Cópias:"), copies);
    layout->addWidget(printerBox);

    // At least 1, so the spin boxes have a valid range even for a document without pages.
    const int last = std::max(1, setup.pageCount);
    auto* rangeBox = new QGroupBox(QStringLiteral("Páginas"), &dialog);
    auto* rangeLayout = new QHBoxLayout(rangeBox);
    auto* all = new QRadioButton(QStringLiteral("Todas"), rangeBox);
    auto* some = new QRadioButton(QStringLiteral("De"), rangeBox);
    some->setObjectName(QStringLiteral("somePages"));
    auto* from = new QSpinBox(rangeBox);
    from->setObjectName(QStringLiteral("fromPage"));
    auto* to = new QSpinBox(rangeBox);
    to->setObjectName(QStringLiteral("toPage"));
    from->setRange(1, last);
    to->setRange(1, last);
    // A start of 1 or less with an end of 0 means the whole document. An end of 0 alone means "to
    // the last page": from 3, to 0 in 10 pages preselects "De" with 3 and 10.
    const bool ranged = setup.range.from > 1 || setup.range.to > 0;
    from->setValue(std::clamp(setup.range.from, 1, last));
    to->setValue(setup.range.to > 0 ? std::clamp(setup.range.to, 1, last) : last);
    (ranged ? some : all)->setChecked(true);
    rangeLayout->addWidget(all);
    rangeLayout->addWidget(some);
    rangeLayout->addWidget(from);
    rangeLayout->addWidget(new QLabel(QStringLiteral("até"), rangeBox));
    rangeLayout->addWidget(to);
    layout->addWidget(rangeBox);

    auto* toFile = new QCheckBox(QStringLiteral("Imprimir em arquivo"), &dialog);
    toFile->setObjectName(QStringLiteral("toFile"));
    auto* fileKind = new QComboBox(&dialog);
    fileKind->setObjectName(QStringLiteral("fileKind"));
    // The Output value travels as item data, because an entry's index depends on which kinds the
    // report allows: the archive is at 1 after PDF, but at 0 when it stands alone.
    if (setup.allowPrintToFile) fileKind->addItem(QStringLiteral("PDF"), int(Output::PdfFile));
    if (setup.allowPrintToArchive)
        fileKind->addItem(QStringLiteral("Arquivo de relatório"), int(Output::ArchiveFile));
    auto* fileName = new QLineEdit(&dialog);
    fileName->setObjectName(QStringLiteral("fileName"));
    const auto defaultName = [&] {
        return Output(fileKind->currentData().toInt()) == Output::ArchiveFile
                   ? setup.archiveFileName
                   : setup.pdfFileName;
    };
    const bool offersFile = fileKind->count() > 0;
    toFile->setEnabled(offersFile);
    toFile->setChecked(offersFile && setup.output != Output::Printer);
    // findData() gives -1 when the requested kind isn't on offer; the first entry is taken then.
    if (offersFile && setup.output != Output::Printer)
        fileKind->setCurrentIndex(std::max(0, fileKind->findData(int(setup.output))));
    fileName->setText(setup.output != Output::Printer && !setup.fileName.isEmpty() ? setup.fileName
                                                                                   : defaultName());
    // Switching the kind replaces whatever name was typed with the default for the new kind, so a
    // PDF name isn't carried over to an archive.
    QObject::connect(fileKind, &QComboBox::currentIndexChanged, &dialog,
                     [&] { fileName->setText(defaultName()); });
    // Beside the name, a button that picks the file in the system's save dialog.
    auto* browse = new QToolButton(&dialog);
    browse->setObjectName(QStringLiteral("browse"));
    browse->setText(QStringLiteral("..."));
    browse->setToolTip(QStringLiteral("Procurar"));
    // The kind is read at each click, so filter and suffix follow the current choice. The suffix
    // is added to names entered without one; cancelling the save dialog keeps the old name.
    QObject::connect(browse, &QToolButton::clicked, &dialog, [&] {
        const bool archive = Output(fileKind->currentData().toInt()) == Output::ArchiveFile;
        QFileDialog save(&dialog, QStringLiteral("Salvar como"), fileName->text());
        save.setObjectName(QStringLiteral("saveAs"));
        save.setAcceptMode(QFileDialog::AcceptSave);
        save.setNameFilter(archive ? QStringLiteral("Arquivo de relatório (*.raf)")
                                   : QStringLiteral("PDF (*.pdf)"));
        save.setDefaultSuffix(archive ? QStringLiteral("raf") : QStringLiteral("pdf"));
        save.selectFile(fileName->text());
        if (save.exec() == QDialog::Accepted && !save.selectedFiles().isEmpty())
            fileName->setText(save.selectedFiles().first());
    });
    // File output turns off the printer box, copies included. The page range stays enabled, since
    // a PDF can also be limited to some pages.
    const auto enableFile = [&] {
        fileKind->setEnabled(toFile->isChecked());
        fileName->setEnabled(toFile->isChecked());
        browse->setEnabled(toFile->isChecked());
        printerBox->setEnabled(!toFile->isChecked());
    };
    QObject::connect(toFile, &QCheckBox::toggled, &dialog, enableFile);
    // toggled() fires only on a change, and the check box got its state before the connection, so
    // the initial state has to be applied by hand.
    enableFile();
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(toFile);
    fileRow->addWidget(fileKind);
    layout->addLayout(fileRow);
    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(fileName);
    nameRow->addWidget(browse);
    layout->addLayout(nameRow);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);

    if (dialog.exec() != QDialog::Accepted) return false;
    setup.printerName = printer->currentText();
    setup.copies = copies->value();
    // The two ends may be entered in either order: 8 and 3 give pages 3 to 8. With "Todas" the
    // spin box values are ignored and a default range is returned.
    setup.range = some->isChecked() ? PageRange{std::min(from->value(), to->value()),
                                                std::max(from->value(), to->value())}
                                    : PageRange{};
    setup.output = toFile->isChecked() ? Output(fileKind->currentData().toInt()) : Output::Printer;
    // The name is cleared for the printer and passed on unchecked for a file; outputDocument()
    // throws when it is blank.
    setup.fileName = setup.output == Output::Printer ? QString() : fileName->text();
    return true;
}

}  // namespace report

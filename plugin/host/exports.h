// The plug-in's exported entries, with C linkage, as the host calls them. Errors of DBSync and
// Ex_F_Rel_Frete_Compra leave the entry as C++ exceptions (std::exception) for the host;
// Ex_A_Rel_Frete_Compra, the headless run, reports its errors itself and returns a status.
#pragma once

#include <cstdint>

#define FRETE_EXPORT __attribute__((visibility("default")))

extern "C" {

// One headless run of the freight report into a file (Ex_A_Rel_Frete_Compra). The values are
// those of the report window's parameter controls.
struct FreteCompraArquivo {
    std::uint32_t tamanho;      // sizeof(FreteCompraArquivo), so that fields can be added later
    std::int32_t empresa;       // company of the report; 0: all companies
    double transportadora;      // carrier's public code; 0: all carriers
    std::int32_t dataInicial;   // first slaughter date as yyyymmdd
    std::int32_t dataFinal;     // last slaughter date as yyyymmdd
    char ordem;                 // 'P' "Data e Placa" or 'E' "Fornecedor"
    std::uint8_t resumo;        // non-zero: "Imprimir Resumo"
    std::uint8_t quebraPagina;  // non-zero: "Quebra Página"
    const char* dispositivo;    // the engine's file device: "PDFFile" or "XLSXFile"
    const char* arquivo;        // output file, UTF-8
};

// Hands the host's open database connection over; the first and third arguments are ignored.
FRETE_EXPORT void DBSync(std::uintptr_t, std::uintptr_t hostDatabaseHandle, std::uintptr_t);
// Opens a new freight-purchase report window; any non-zero `modal` byte means modal.
FRETE_EXPORT void Ex_F_Rel_Frete_Compra(std::uintptr_t, std::uint8_t modal);
// Writes the report of `pedido` to its file with the same data sets, layout and handlers as the
// preview, without a display and without waiting for anyone: a message or an error becomes one
// line on standard error and a non-zero result, and no file is written. 0 on success.
FRETE_EXPORT int Ex_A_Rel_Frete_Compra(const FreteCompraArquivo* pedido);
// Releases everything the library created; a second call does nothing.
FRETE_EXPORT void LibExit();
}

// Entry types for hosts that resolve them with dlsym.
using DBSyncEntry = void (*)(std::uintptr_t, std::uintptr_t, std::uintptr_t);
using ExFRelFreteCompraEntry = void (*)(std::uintptr_t, std::uint8_t);
using LibExitEntry = void (*)();
using ExARelFreteCompraEntry = int (*)(const FreteCompraArquivo*);
// Shows the report archive at `path` (UTF-8) in the preview window until it is closed; 0 on
// success, else 1 with the reason in `error`. Not one of the host's entries: erp-host's
// --open-archive.
using OpenArchiveEntry = int (*)(const char* path, char* error, int errorSize);
// Writes PNGs of the report window filled with `pedido`'s values, of the carrier search and of
// the preview at the report's first and last page into the folder `pasta` (UTF-8); 0 on
// success, else 1 with the reason on standard error. erp-host's --screenshots.
using ScreenshotsEntry = int (*)(const FreteCompraArquivo* pedido, const char* pasta);
// Writes the report archive at `path` to `arquivo` with the file device `dispositivo` ("PDFFile";
// a workbook needs the report's data, which an archive does not hold), without a display; 0 on
// success, else 1 with the reason in `error`. erp-host's --open-archive with --pdf.
using ConvertArchiveEntry = int (*)(const char* path, const char* dispositivo, const char* arquivo,
                                    char* error, int errorSize);
// Asks the file output in progress to stop: it ends without writing its target. Only sets a
// flag, so that a signal handler may call it. erp-host's SIGINT and SIGTERM.
using InterruptEntry = void (*)();

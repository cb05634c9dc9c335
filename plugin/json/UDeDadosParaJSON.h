#pragma once
// Field lists of the payment-slip registration service's JSON requests: for each JSON field its
// name, the data-set column that supplies it (if any) and the kind of JSON value. Built at load,
// released at unload, read-only in between.

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace UDeDadosParaJSON {

enum class TJSONTipoCampo : std::uint8_t {
    tpString,
    tpNumeric,
    tpInteger,
    tpBoolean,
    tpDate,
    tpDateTime,
    tpMoney,
};

class TDeDadosParaJSON {
public:
    // Create
    TDeDadosParaJSON(std::string ANomeColunaDataSet, std::string ANomeColunaAPI,
                     TJSONTipoCampo ATipoDoCampoJSon);
    ~TDeDadosParaJSON();
    TDeDadosParaJSON(const TDeDadosParaJSON&) = delete;
    TDeDadosParaJSON& operator=(const TDeDadosParaJSON&) = delete;

    const std::string& NomeColunaDataSet() const { return FNomeColunaDataSet; }
    void setNomeColunaDataSet(std::string value) { FNomeColunaDataSet = std::move(value); }
    const std::string& NomeColunaAPI() const { return FNomeColunaAPI; }
    void setNomeColunaAPI(std::string value) { FNomeColunaAPI = std::move(value); }
    TJSONTipoCampo TipoDoCampoJSON() const { return FTipoDoCampoJSON; }
    void setTipoDoCampoJSON(TJSONTipoCampo value) { FTipoDoCampoJSON = value; }

    // Entries alive in the process (the module creates and frees all of them).
    static std::size_t liveCount();

private:
    std::string FNomeColunaDataSet;
    std::string FNomeColunaAPI;
    TJSONTipoCampo FTipoDoCampoJSON;
};

// Ordered string list: insertion order kept, duplicate keys allowed, one entry attached to each
// key. The list does not own its entries.
class TStringList {
public:
    void AddObject(std::string key, TDeDadosParaJSON* entry) {
        FItems.emplace_back(std::move(key), entry);
    }
    int Count() const { return static_cast<int>(FItems.size()); }
    const std::string& Strings(int index) const { return FItems.at(index).first; }
    TDeDadosParaJSON* Objects(int index) const { return FItems.at(index).second; }

private:
    std::vector<std::pair<std::string, TDeDadosParaJSON*>> FItems;
};

// Keyed by the data-set column (empty when none); entries carry both names.
extern TStringList* ListaCamposTitulo;
extern TStringList* ListaCamposImpressao;
// Keyed by the JSON field name; entries carry only the kind.
extern TStringList* ListaCamposCedente;
extern TStringList* ListaCamposConta;
extern TStringList* ListaCamposConvenio;

// Module start-up: creates the five lists in order, each filled with its entries.
// Does nothing while the lists exist.
void initialize();
// Module shut-down: for each list, frees its entries in item order, clears the reference and
// frees the list.
void finalize();

}  // namespace UDeDadosParaJSON

/*
 * Fills a database with a year of invented cattle purchases: master data first, then orders with
 * their truckloads, items and invoices, then account entries and log rows. Generator runs these
 * steps in a fixed order, because the early ones fill the member lists that later ones draw from.
 * Random choices come from one Random object seeded by the options, so adding, removing or moving
 * a draw changes the data that follows it. Rows go out through RowInserter, and summary_ counts
 * the main kinds on the way.
 */
#include "demo_generator.h"

#include <QDate>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "bmp_image.h"
#include "demo_catalog.h"
#include "random.h"
#include "row_inserter.h"

namespace demo {
namespace {

using namespace catalog;

// The street list in referenceData has one entry for each of these codes and is indexed by the
// same counter, so raising this number means extending that list.
constexpr int kCepsPerCity = 4;
constexpr long long kFirstEntityId = 100001;  // internal ids differ from the public codes
// These three are written as ID_TIPO_ENTIDADE. An entity can have more than one: some carriers are
// registered as farmers too.
constexpr int kCarrierRelationship = 7;
constexpr int kFarmerRelationship = 3;
constexpr int kCustomerRelationship = 1;

// The pattern may contain only long long conversions such as %04lld, at most two of them. With a
// single one, the extra argument b is ignored by snprintf. Text beyond 63 characters is cut off.
std::string format(const char* pattern, long long a, long long b = 0) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, pattern, a, b);
    return buffer;
}

// Halves round away from zero; 1234.5678 becomes 123457 cents and then 1234.57.
double roundCents(double value) {
    return std::round(value * 100.0) / 100.0;
}

// `city` is a zero-based position in kCities, while `id` is the database key, one more than the
// property's position in properties_.
struct Property {
    long long id;
    std::size_t city;
    std::string cep;
    // km per company to its plant: paved and dirt road; negative when not recorded
    std::vector<int> paved, dirt;
};

struct Farmer {
    long long id;
    std::size_t city;
    // Positions in properties_, not database ids. A farmer has at least one, which the order step
    // relies on when it picks a property.
    std::vector<std::size_t> properties;
};

class Generator {
public:
    Generator(sqlite3* db, const DemoOptions& options)
        : db_(db), options_(options), random_(options.seed) {
        // days_ holds each day of the chosen year, 365 or 366 of them, so that a random position
        // is a valid date without any month arithmetic.
        const QDate first(options.year, 1, 1);
        for (QDate d = first; d.year() == options.year; d = d.addDays(1)) days_.push_back(d);
    }

    // referenceData supplies the fleet weights, companies the plants that the distances are based
    // on, and carriers and farmersAndProperties the parties to the receivings. Swapping two steps
    // that look independent still alters the entity ids and the random sequence.
    DemoSummary run() {
        referenceData();
        companies();
        carriers();
        farmersAndProperties();
        customers();
        ordersAndReceivings();
        currentAccountEntries();
        accountingLog();
        return summary_;
    }

private:
    // Gives text such as "2023-12-30 09:15:00", with hour and minute padded to two digits. In this
    // form, text order is also time order.
    static std::string dateText(const QDate& date, int hour = 0, int minute = 0) {
        return QStringLiteral("%1 %2:%3:00")
            .arg(date.toString(QStringLiteral("yyyy-MM-dd")))
            .arg(hour, 2, 10, QLatin1Char('0'))
            .arg(minute, 2, 10, QLatin1Char('0'))
            .toStdString();
    }

    std::string personName() {
        std::string name = random_.pick(kFirstNames);
        name += ' ';
        name += random_.pick(kSurnames);
        // Six names in ten get a second surname, and 30% of those are joined by "da", about 18% of
        // all. The second surname can equal the first.
        if (random_.chance(0.6)) {
            name += random_.chance(0.3) ? " da " : " ";
            name += random_.pick(kSurnames);
        }
        return name;
    }

    std::string phone(std::size_t city) {
        const std::string area = kCities[city].areaCode;
        // Two shapes share the city's area code: nine digits starting with 9, as in "(65)
        // 98123-0042", and eight digits starting with 3, as in "(65) 3321-0042".
        if (random_.chance(0.6))
            return "(" + area + ") 9" +
                   format("%04lld-%04lld", random_.between(8000, 9999), random_.between(0, 9999));
        return "(" + area + ") 3" +
               format("%03lld-%04lld", random_.between(200, 999), random_.between(0, 9999));
    }

    std::string plate() {
        std::string p;
        for (int i = 0; i < 3; ++i) p += char('A' + random_.between(0, 25));
        if (random_.chance(0.6)) {  // Mercosul pattern ABC1D23
            p += char('0' + random_.between(0, 9));
            p += char('A' + random_.between(0, 25));
            p += format("%02lld", random_.between(0, 99));
        } else {
            // The remaining plates have the older form, ABC-1234.
            p += format("-%04lld", random_.between(0, 9999));
        }
        return p;
    }

    // Linear search by text. The exception turns a misspelt city in the catalogue into an
    // immediate stop instead of a company placed in the wrong city.
    std::size_t cityIndex(const char* name) const {
        for (std::size_t i = 0; i < std::size(kCities); ++i)
            if (std::string(kCities[i].name) == name) return i;
        throw std::runtime_error(std::string("unknown demo city ") + name);
    }

    // A city of the same state as `city` most of the time, another one otherwise.
    std::size_t nearbyCity(std::size_t city) {
        if (random_.chance(0.15))
            return std::size_t(random_.between(0, int(std::size(kCities)) - 1));
        // The list includes `city` itself, so it is not empty even for a state with one city, such
        // as AC; in that case the same city comes back.
        std::vector<std::size_t> sameState;
        for (std::size_t i = 0; i < std::size(kCities); ++i)
            if (std::string(kCities[i].uf) == kCities[city].uf) sameState.push_back(i);
        return random_.pick(sameState);
    }

    // Picks one of the codes that referenceData registers. Both places compute the ending as k *
    // 110 + 10, giving 010, 120, 230 and 340; if only one formula changes, addresses point to
    // codes that have no row.
    std::string cepOf(std::size_t city) {
        return std::string(kCities[city].cepPrefix) +
               format("%03lld", random_.between(0, kCepsPerCity - 1) * 110 + 10);
    }

    void referenceData() {
        RowInserter city(db_,
                         "INSERT INTO VORKA_FIN.CIDADE (ID_CIDADE, DESCRICAO, UF) VALUES (?,?,?)");
        RowInserter cep(
            db_,
            "INSERT INTO VORKA_FIN.CEP (CEP, CODIGO_CIDADE, LOGRADOURO, BAIRRO) VALUES (?,?,?,?)");
        static const char* streets[] = {"Rodovia BR-070, km ", "Estrada Vicinal ", "Rua ",
                                        "Avenida "};
        for (std::size_t i = 0; i < std::size(kCities); ++i) {
            city.row(int(i + 1), kCities[i].name, kCities[i].uf);
            // Each city gets four codes with one street each, at numbers 10, 17, 24 and 31.
            for (int k = 0; k < kCepsPerCity; ++k)
                cep.row(std::string(kCities[i].cepPrefix) + format("%03lld", k * 110 + 10),
                        int(i + 1), std::string(streets[k]) + std::to_string(10 + k * 7),
                        "Zona Rural");
        }
        RowInserter fleet(
            db_,
            "INSERT INTO VORKA_FRO.TIPO_FROTA (CODIGO_TIPO, DESCRICAO, QUANTIDADE_MACHO, "
            "QUANTIDADE_FEMEA) VALUES (?,?,?,?)");
        for (const FleetType& f : kFleetTypes) {
            fleet.row(f.code, f.description, f.targetMales, f.targetFemales);
            // Kept in the order of kFleetTypes, because the position drawn from these weights
            // later serves as an index into that table.
            fleetWeights_.push_back(f.weight);
        }
        RowInserter species(
            db_,
            "INSERT INTO VORKA_PEC.ESPECIE_GADO (ID_ESPECIE_GADO, DESCRICAO, SEXO) VALUES (?,?,?)");
        for (const Species& s : kSpecies) species.row(s.id, s.description, s.sex);
        RowInserter kinds(
            db_,
            "INSERT INTO VORKA_FIN.ESPECIE_COMISSAO (SEQUENCIAL_ESPECIE_COMISSAO, NOME, "
            "OPERACAO) VALUES (?,?,?)");
        for (const EntryKind& k : kEntryKinds) kinds.row(k.id, k.name, k.operation);
    }

    void companies() {
        RowInserter company(
            db_,
            "INSERT INTO VORKA_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, NOME_FANTASIA, "
            "ID_CIDADE, LOGOTIPO) VALUES (?,?,?,?,?)");
        // One row per company code, background first and foreground second.
        const Rgb palette[][2] = {{{22, 92, 48}, {250, 214, 60}},
                                  {{120, 28, 32}, {245, 240, 230}},
                                  {{30, 60, 120}, {255, 255, 255}},
                                  {{60, 60, 60}, {200, 200, 80}}};
        for (const Company& c : kCompanies) {
            const std::size_t city = cityIndex(c.city);
            // plants_ follows the order of kCompanies, so plants_[c] is the city of company c in
            // the distance calculation.
            plants_.push_back(city);
            std::optional<QByteArray> logo;
            if (c.hasLogo)
                logo = companyLogoBmp(240, 80, palette[c.code - 1][0], palette[c.code - 1][1]);
            company.row(c.code, c.legalName, c.tradeName, int(city + 1), logo);
            ++summary_.companies;
        }
    }

    // Carriers, farmers and customers share one counter, so ids and codes run on from one group to
    // the next: the fourth entity has id 100004 and code 4. The returned value is the internal id,
    // which the other tables refer to. The postal code is drawn from the entity's own city.
    long long newEntity(const std::string& name, std::optional<std::string> fone,
                        std::size_t city) {
        const long long id = kFirstEntityId + nextEntity_;
        const long long code = 1 + nextEntity_;
        ++nextEntity_;
        entity_->row(id, code, name, fone, cepOf(city), int(city + 1));
        return id;
    }

    void relate(long long entity, int type, const QDate& since) {
        relationship_->row(entity, type, dateText(since));
    }

    void carriers() {
        // One carrier per 2500 receivings: 100000 give 40, and small runs still get 12.
        const int count = std::clamp(options_.receivings / 2500, 12, 400);
        std::set<std::string> used;
        for (int i = 0; i < count; ++i) {
            std::string name;
            // insert reports false for a name already used, and the loop then draws a new one. The
            // retries consume random draws as well.
            do {
                if (random_.chance(0.25))
                    name = personName();
                else
                    name = std::string(random_.pick(kCarrierPrefixes)) + " " +
                           random_.pick(kCarrierNames) + " " + random_.pick(kCarrierSuffixes);
            } while (!used.insert(name).second);
            const std::size_t city = std::size_t(random_.between(0, int(std::size(kCities)) - 1));
            std::optional<std::string> fone;
            if (!random_.chance(0.03)) fone = phone(city);
            const long long id = newEntity(name, fone, city);
            relate(id, kCarrierRelationship, QDate(options_.year - 3, 1, 10).addDays(i * 5));
            // Such a carrier has the second relationship in the database only; it isn't added to
            // farmers_ and so receives no orders as a seller.
            if (random_.chance(0.1))
                relate(id, kFarmerRelationship, QDate(options_.year - 2, 6, 1));
            carriers_.push_back(id);
            // The weight falls with the position: 1.0 for the first carrier, 0.4 for the eleventh.
            carrierWeights_.push_back(1.0 / (1.0 + i * 0.15));  // a few carriers do most trips
            ++summary_.carriers;
        }
    }

    void farmersAndProperties() {
        // One farmer per 40 receivings. The lower bound holds up to 1600 receivings, and a million
        // reach the upper one exactly.
        const int count = std::clamp(options_.receivings / 40, 40, 25000);
        RowInserter property(
            db_,
            "INSERT INTO VORKA_PEC.PROPRIEDADE_RURAL (ID_PROPRIEDADE_RURAL, ID_ENTIDADE, "
            "DESCRICAO, CEP) VALUES (?,?,?,?)");
        RowInserter distance(
            db_,
            "INSERT INTO VORKA_PEC.PROPRIEDADE_RURAL_DISTANCIA (ID_PROPRIEDADE_RURAL, "
            "CODIGO_EMPRESA, TIPO_DISTANCIA, KM) VALUES (?,?,?,?)");
        for (int i = 0; i < count; ++i) {
            Farmer farmer;
            farmer.city = std::size_t(random_.between(0, int(std::size(kCities)) - 1));
            const std::string name =
                random_.chance(0.08)
                    ? "Agropecuária " + std::string(random_.pick(kSurnames)) + " Ltda"
                    : personName();
            std::optional<std::string> fone;
            if (random_.chance(0.8)) fone = phone(farmer.city);
            farmer.id = newEntity(name, fone, farmer.city);
            // The remainder keeps the registration dates within 1500 days of the start, so they
            // stay before the generated year however many farmers there are.
            relate(farmer.id, kFarmerRelationship,
                   QDate(options_.year - 5, 1, 1).addDays(i % 1500));
            ++summary_.farmers;

            // weighted returns the position it drew, from 0 to 2, which makes one to three
            // properties.
            const int propertyCount = 1 + int(random_.weighted({0.55, 0.3, 0.15}));
            for (int p = 0; p < propertyCount; ++p) {
                Property prop;
                prop.id = 1 + long(properties_.size());
                prop.city = random_.chance(0.7) ? farmer.city : nearbyCity(farmer.city);
                // A few properties carry a postal code that was never registered.
                prop.cep = random_.chance(0.005)
                               ? "00000" + format("%03lld", random_.between(0, 999))
                               : cepOf(prop.city);
                const std::string description =
                    std::string(random_.pick(kPropertyKinds)) + " " + random_.pick(kPropertyNames);
                property.row(prop.id, farmer.id, description, prop.cep);
                // Each property gets a distance to each company's plant: shorter on paved road
                // when both lie in the same state, with a longer possible stretch of dirt road.
                for (std::size_t c = 0; c < std::size(kCompanies); ++c) {
                    const bool sameState =
                        std::string(kCities[prop.city].uf) == kCities[plants_[c]].uf;
                    const int paved =
                        sameState ? random_.between(20, 280) : random_.between(250, 900);
                    const int dirt =
                        random_.chance(0.05) ? -1 : random_.between(0, sameState ? 60 : 35);
                    prop.paved.push_back(paved);
                    // The -1 is stored although its database row is skipped below. Without it the
                    // later entries would shift, and property.dirt[company] would read another
                    // company's distance.
                    prop.dirt.push_back(dirt);
                    distance.row(prop.id, kCompanies[c].code, "A", paved);
                    if (dirt >= 0) distance.row(prop.id, kCompanies[c].code, "T", dirt);
                }
                farmer.properties.push_back(properties_.size());
                properties_.push_back(std::move(prop));
                ++summary_.properties;
            }
            farmers_.push_back(std::move(farmer));
        }
    }

    // Customers aren't kept in a member list, so they appear in no order, receiving or account
    // entry.
    void customers() {
        for (int i = 0; i < 20; ++i) {
            const std::size_t city = std::size_t(random_.between(0, int(std::size(kCities)) - 1));
            const long long id = newEntity(
                "Açougue e Mercado " + std::string(random_.pick(kSurnames)), phone(city), city);
            relate(id, kCustomerRelationship, QDate(options_.year - 1, 3, 1));
        }
    }

    void ordersAndReceivings() {
        RowInserter order(
            db_,
            "INSERT INTO VORKA_PEC.ORDEM_COMPRA_GADO (ID_ORDEM_COMPRA_GADO, CODIGO_EMPRESA, "
            "ID_ENTIDADE, DATA_COMPRA, DATA_ABATE) VALUES (?,?,?,?,?)");
        RowInserter receiving(
            db_,
            "INSERT INTO VORKA_PEC.RECEBIMENTO_GADO (ID_RECEBIMENTO_GADO, "
            "ID_ORDEM_COMPRA_GADO, ID_PROPRIEDADE_RURAL, ID_ENTIDADE_PROPRIETARIO, "
            "SEQUENCIAL_TRANSPORTADORA, CODIGO_TIPO_FROTA, PLACA_CAMINHAO, KM_NEGOCIADO, "
            "KM_NEGOCIADO_TERRA, VALOR_FRETE, CABECAS_NEGOCIADA, "
            "ID_RECEBIMENTO_GADO_PRINCIPAL, DATA_RECEBIMENTO) "
            "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?)");
        RowInserter item(
            db_,
            "INSERT INTO VORKA_PEC.ITEM_RECEBIMENTO_GADO (ID_ITEM_RECEBIMENTO_GADO, "
            "ID_RECEBIMENTO_GADO, ID_ESPECIE_GADO, QUANTIDADE, PESO_MEDIO) VALUES (?,?,?,?,?)");
        RowInserter invoice(
            db_,
            "INSERT INTO VORKA_FIS.NOTA_FISCAL (ID_NOTA_FISCAL, CODIGO_EMPRESA, NUMERO_NOTA, "
            "SERIE, TIPO_NOTA, SITUACAO, DATA_EMISSAO, ID_ENTIDADE, ID_ORDEM_COMPRA_GADO, "
            "VALOR_TOTAL) VALUES (?,?,?,?,?,?,?,?,?,?)");

        // Both lists go by the position in kCompanies. Each company numbers its invoices on its
        // own, and the counter is raised before use, so the first one of company 1 is 20001.
        const std::vector<double> companyWeights = {0.4, 0.3, 0.2, 0.1};
        std::vector<long long> invoiceNumber = {20000, 40000, 60000, 80000};
        long long receivingId = 0, itemId = 0, invoiceId = 0, orderId = 0;

        // Each pass makes one order with one to four truckloads, until the requested number of
        // receivings is reached.
        while (receivingId < options_.receivings) {
            const long long orderKey = ++orderId;
            const std::size_t company = random_.weighted(companyWeights);
            const Farmer& farmer =
                farmers_[std::size_t(random_.between(0, int(farmers_.size()) - 1))];
            QDate slaughter = days_[std::size_t(random_.between(0, int(days_.size()) - 1))];
            // A Sunday moves back to Saturday, so there is no slaughter on Sundays; when January 1
            // is a Sunday, the date falls in the previous year.
            if (slaughter.dayOfWeek() == Qt::Sunday) slaughter = slaughter.addDays(-1);
            // The purchase is at least one day before slaughter and the receiving exactly one, so
            // a load doesn't arrive before the day it was bought. Early January orders can have a
            // purchase date in the previous year.
            const QDate purchase = slaughter.addDays(-random_.between(1, 10));
            order.row(orderKey, kCompanies[company].code, farmer.id, dateText(purchase),
                      dateText(slaughter));
            ++summary_.orders;

            // Sex profile of the lot: males only, females only, or mixed.
            const std::size_t profile = random_.weighted({0.5, 0.3, 0.2});
            const std::size_t propertyIndex = random_.pick(farmer.properties);
            const Property& property = properties_[propertyIndex];
            // The minimum stops the last order at the requested total: with one receiving left, a
            // draw of three trips becomes one.
            const int trips =
                std::min<long long>(1 + long(random_.weighted({0.45, 0.3, 0.15, 0.1})),
                                    options_.receivings - receivingId);
            long long principal = 0;
            for (int t = 0; t < trips; ++t) {
                const long long id = ++receivingId;
                const std::size_t fleet = random_.weighted(fleetWeights_);
                const FleetType& type = kFleetTypes[fleet];
                const int target = profile == 0   ? type.targetMales
                                   : profile == 1 ? type.targetFemales
                                                  : (type.targetMales + type.targetFemales) / 2;

                // The negotiated distance strays from the recorded one: 283 km is first cut to 280
                // and then lands between 270 and 290.
                int kmPaved = property.paved[company] / 5 * 5 + random_.between(-10, 10);
                // Turns the -1 of an unrecorded dirt distance into zero kilometres, so that it
                // can't lower the freight.
                int kmDirt = std::max(0, property.dirt[company]);
                if (kmPaved < 0 || random_.chance(0.03)) kmPaved = kmDirt = 0;
                // About 2% of the loads have no negotiated heads. The unloaded quantity then
                // starts from the target of the truck type, so even these have items and an
                // invoice.
                const int heads =
                    random_.chance(0.02) ? 0 : std::max(1, target + random_.between(-3, 2));
                std::optional<double> freight;
                if (!random_.chance(0.02)) {
                    // A dirt kilometre counts as 1.4 paved ones. For 200 km paved, 20 km dirt and
                    // a rate of 6.80, a factor of 1.0 gives 228 * 6.80 + 150 = 1700.40. Without
                    // kilometres the freight is a lump sum between 350 and 900.
                    freight = kmPaved + kmDirt > 0
                                  ? roundCents((kmPaved + kmDirt * 1.4) * type.ratePerKm *
                                                   random_.real(0.9, 1.15) +
                                               150.0)
                                  : roundCents(random_.real(350.0, 900.0));
                }
                std::optional<long long> carrier;
                if (!random_.chance(0.002)) carrier = carriers_[random_.weighted(carrierWeights_)];
                std::optional<int> fleetCode;
                if (!random_.chance(0.002)) fleetCode = type.code;
                std::optional<long long> attachedTo;
                // The first trip of an order is the principal. A later trip can be attached to it
                // but not to another attached one, and the principal's row is inserted before any
                // row that refers to it.
                if (t == 0) {
                    principal = id;
                } else if (random_.chance(0.12)) {
                    attachedTo = principal;
                    ++summary_.attachedReceivings;
                }
                receiving.row(id, orderKey, property.id, farmer.id, carrier, fleetCode, plate(),
                              kmPaved, kmDirt, freight, heads, attachedTo,
                              dateText(slaughter.addDays(-1), random_.between(5, 22),
                                       random_.between(0, 59)));
                ++summary_.receivings;

                // Items: the heads actually unloaded, split by species.
                const int unloaded =
                    std::max(1, (heads > 0 ? heads : target) + random_.between(-1, 1));
                // Subtracting the males keeps the total exact for odd mixed loads: 19 heads become
                // 9 males and 10 females.
                int males = profile == 0 ? unloaded : profile == 1 ? 0 : unloaded / 2;
                int females = unloaded - males;
                // Writes one or two item rows whose quantities add up to `quantity`. The first
                // species listed is the main one, and the smaller part goes to one of the others,
                // so the list needs at least two entries.
                auto addItems = [&](int quantity, std::initializer_list<int> species, int weightLow,
                                    int weightHigh) {
                    if (quantity <= 0) return;
                    const int main = *species.begin();
                    const int other =
                        *(species.begin() + 1 + random_.between(0, int(species.size()) - 2));
                    // The smaller part is at most a quarter: 1 to 5 of 20 heads. With a single
                    // head it can take the whole quantity, and the main row is then left out.
                    const int minor =
                        random_.chance(0.35) ? random_.between(1, std::max(1, quantity / 4)) : 0;
                    if (quantity - minor > 0) {
                        item.row(++itemId, id, main, quantity - minor,
                                 double(random_.between(weightLow, weightHigh)));
                        ++summary_.items;
                    }
                    if (minor > 0) {
                        item.row(++itemId, id, other, minor,
                                 double(random_.between(weightLow, weightHigh)));
                        ++summary_.items;
                    }
                };
                addItems(males, {1, 2, 3}, 470, 560);
                addItems(females, {4, 5}, 370, 450);

                // The farmer's invoice for the trip; now and then cancelled and issued again.
                const double value = roundCents(unloaded * random_.real(2800.0, 3600.0));
                // A cancelled invoice uses up a number of its own; the valid one follows with the
                // next number and the same value, date and order.
                if (random_.chance(0.01)) {
                    invoice.row(++invoiceId, kCompanies[company].code, ++invoiceNumber[company],
                                "1", "E", "C", dateText(purchase), farmer.id, orderKey, value);
                    ++summary_.invoices;
                }
                invoice.row(++invoiceId, kCompanies[company].code, ++invoiceNumber[company], "1",
                            "E", "N", dateText(purchase), farmer.id, orderKey, value);
                ++summary_.invoices;
            }
        }
    }

    // Each carrier gets zero to three manual entries a month, marked "M", plus one automatic
    // settlement marked "A". Both have type "FG", so the marker is what separates them.
    void currentAccountEntries() {
        RowInserter entry(
            db_,
            "INSERT INTO VORKA_VEN.CONTA_CORRENTE_ENTIDADE (ID_CONTA_CORRENTE, ID_ENTIDADE, "
            "CODIGO_EMPRESA, DATA, TIPO, ORIGEM, SEQUENCIAL_ESPECIE_COMISSAO, VALOR, "
            "OBSERVACAO) VALUES (?,?,?,?,?,?,?,?,?)");
        long long id = 0;
        for (long long carrier : carriers_) {
            for (int month = 1; month <= 12; ++month) {
                const int manual = int(random_.weighted({0.3, 0.35, 0.2, 0.15}));
                for (int k = 0; k < manual; ++k) {  // dated by day, as accounting entries are
                    // The upper bound 5 leaves out the seventh kind, the purchase commission,
                    // which the farmers' entries below use.
                    const EntryKind& kind = kEntryKinds[std::size_t(random_.between(0, 5))];
                    // Days stop at 28 so that the date exists in February as well.
                    const QDate date(options_.year, month, random_.between(1, 28));
                    std::optional<std::string> note;
                    if (random_.chance(0.7)) note = random_.pick(kEntryNotes);
                    entry.row(++id, carrier,
                              kCompanies[random_.weighted({0.4, 0.3, 0.2, 0.1})].code,
                              dateText(date), "FG", "M", kind.id,
                              roundCents(random_.real(40.0, 2500.0)), note);
                    ++summary_.entries;
                }
                // Automatic freight settlements: not manual, so the report leaves them out.
                entry.row(++id, carrier, kCompanies[0].code,
                          dateText(QDate(options_.year, month, 28)), "FG", "A", 1,
                          roundCents(random_.real(1000.0, 9000.0)), nullptr);
                ++summary_.entries;
            }
        }
        // Purchase commissions of some farmers: another entry type.
        for (std::size_t f = 0; f < farmers_.size(); f += 7) {
            entry.row(++id, farmers_[f].id, kCompanies[0].code,
                      dateText(days_[std::size_t(random_.between(0, int(days_.size()) - 1))]), "CM",
                      "M", 7, roundCents(random_.real(100.0, 900.0)), "Comissão de compra de gado");
            ++summary_.entries;
        }
    }

    // Writes three fixed error messages under the given user, or nothing when no user is set. The
    // keys and document numbers are constants, not taken from generated rows. The third message is
    // long enough to show how a reader of the log copes with several sentences.
    void accountingLog() {
        if (options_.accountingUser.isEmpty()) return;
        RowInserter log(
            db_,
            "INSERT INTO VORKA_FIS.LOG_CONTABILIZACAO (ID_LOG_CONTABILIZACAO, USUARIO, "
            "CODIGO_EMPRESA, DATA, CHAVE, ESPECIE, DOCUMENTO, DESCRICAO_ERRO, DATA_REGISTRO) "
            "VALUES (?,?,?,?,?,?,?,?,?)");
        // The name is stored in capitals, whatever the case of the option.
        const std::string user = options_.accountingUser.toUpper().toStdString();
        const std::string registered = dateText(QDate(options_.year, 12, 30), 9, 15);
        log.row(1, user, 1, dateText(QDate(options_.year, 12, 2)), 18345, "Nota Fiscal de Entrada",
                "NF 20417",
                "Conta contábil de estoque de gado não informada para a espécie Novilha.",
                registered);
        log.row(2, user, 1, dateText(QDate(options_.year, 12, 2)), 18346, "Conta Corrente",
                "Lanç. 5521", "Histórico padrão 311 inexistente no plano de contas.", registered);
        log.row(
            3, user, 2, dateText(QDate(options_.year, 12, 3)), 7712, "Frete sobre Compras",
            "CT-e 9981",
            "Centro de custo do transportador inativo. A contabilização do frete exige um centro "
            "de custo ativo vinculado à unidade de abate; verifique o cadastro da transportadora, "
            "o "
            "vínculo com a unidade e o período contábil, que pode estar fechado para lançamentos "
            "retroativos. Após a correção, reprocesse a contabilização do documento pela rotina "
            "de contabilização on-line.",
            registered);
    }

    // Has to stay above entity_ and relationship_: members are initialised in the order of their
    // declaration, and those two use db_ in their initialisers.
    sqlite3* db_;
    DemoOptions options_;
    Random random_;
    DemoSummary summary_;
    std::vector<QDate> days_;
    std::vector<std::size_t> plants_;
    std::vector<double> fleetWeights_;
    std::vector<long long> carriers_;
    std::vector<double> carrierWeights_;
    std::vector<Farmer> farmers_;
    std::vector<Property> properties_;
    long long nextEntity_ = 0;
    // These two inserters are members because carriers, farmers and customers all write through
    // them; the others live within a single step.
    std::unique_ptr<RowInserter> entity_ = std::make_unique<RowInserter>(
        db_,
        "INSERT INTO VORKA_VEN.ENTIDADE (ID_ENTIDADE, CODIGO_ENTIDADE, NOME, FONE, CEP, ID_CIDADE) "
        "VALUES (?,?,?,?,?,?)");
    std::unique_ptr<RowInserter> relationship_ =
        std::make_unique<RowInserter>(db_,
                                      "INSERT INTO VORKA_VEN.RELACIONAMENTO_ENTIDADE (ID_ENTIDADE, "
                                      "ID_TIPO_ENTIDADE, DATA_CADASTRO) "
                                      "VALUES (?,?,?)");
};

}  // namespace

// Checks the range before a Generator exists, so a refused number writes no rows.
DemoSummary generateDemoData(sqlite3* db, const DemoOptions& options) {
    if (options.receivings < 1 || options.receivings > 1000000)
        throw std::runtime_error("the number of receivings must be between 1 and 1000000");
    return Generator(db, options).run();
}

}  // namespace demo

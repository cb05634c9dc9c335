// The registry listing used by `erp-host --dump-registry`.

#include "registry_dump.h"

#include <unistd.h>

#include <set>
#include <sstream>
#include <thread>

#include "loaded_contracts.h"
#include "reference_file.h"

// Declared by hand with C linkage, so the linker matches the bare name and cannot check the
// parameter list. It has to be kept in step with the definition.
extern "C" void FreteCompra_DumpRegistry(int fd);

namespace {

const QString kReferenceListing =
    QStringLiteral(FRETE_TEST_SOURCE_DIR "/tests/plugin/services/registry_listing.txt");
// The output path is relative, so the command has to run from the source root, while the listing
// above is found through an absolute path.
constexpr const char* kRegenerateListing =
    "build/bin/erp-host --dump-registry > tests/plugin/services/registry_listing.txt";

std::vector<std::vector<std::string>> parse(const std::string& text) {
    std::vector<std::vector<std::string>> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> fields;
        std::size_t start = 0;
        // Empty fields are kept, so column numbers stay fixed: "param\tICargas\tX\tn\t\t\t4" gives
        // seven fields, with the 4 at index 6.
        for (std::size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
            fields.push_back(line.substr(start, tab - start));
        // What follows the last tab is a field too, even when empty, so a parsed line has at least
        // one field and f[0] can be read.
        fields.push_back(line.substr(start));
        lines.push_back(std::move(fields));
    }
    return lines;
}

}  // namespace

// Every registration, in order, against the checked-in listing: an added, lost or changed
// registration shows as a diff line.
TEST_F(LoadedContracts, SoapDumpMatchesTheReferenceListing) {
    EXPECT_TRUE(
        testsupport::matchesReference(QByteArray::fromStdString(services::registryListing()),
                                      kReferenceListing, kRegenerateListing));
    const auto lines = parse(services::registryListing());
    // Fatal on purpose, because front() on an empty vector is undefined.
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front()[0], "type") << "built-in types are registered first";
}

TEST_F(LoadedContracts, SoapDumpFollowsRegistrationOrder) {
    const auto lines = parse(services::registryListing());
    std::set<std::string> classesSeen;
    std::string module;  // current interface
    bool typesStarted = false;
    for (const auto& f : lines) {
        if (f[0] == "interface") {
            module = f[1];
            typesStarted = false;
        } else if (f[0] == "class" || f[0] == "type") {
            // Types listed before the first interface leave the flag false, since module is still
            // empty there. Only types inside an interface close its run of operations.
            typesStarted = !module.empty();
        } else if (f[0] == "method" || f[0] == "param") {
            EXPECT_FALSE(typesStarted) << module << ": operation details after data types";
        }
        if (f[0] == "class") {
            // An element class follows the type class it derives from.
            if (!f[4].empty()) {
                EXPECT_TRUE(classesSeen.count(f[4])) << f[1];
            }
            // Added after the check, so a class that names itself as its base fails.
            classesSeen.insert(f[1]);
        }
        if (f[0] == "propname") {
            EXPECT_TRUE(classesSeen.count(f[1])) << f[1];
        }
        if (f[0] == "action" || f[0] == "option") {
            EXPECT_EQ(f[1], module);
        }
    }
}

TEST_F(LoadedContracts, SoapDumpEntryWritesTheListingToADescriptor) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const std::string expected = services::registryListing();
    std::string received;
    // Read while writing so that a full pipe cannot block the writer.
    std::thread reader([&] {
        char buf[65536];
        for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) received.append(buf, n);
    });
    // The write end is closed before the join because read() returns 0 only once no writer is
    // left. In the other order the reader would wait forever.
    FreteCompra_DumpRegistry(fds[1]);
    ::close(fds[1]);
    reader.join();
    ::close(fds[0]);
    EXPECT_EQ(received, expected);
    EXPECT_NE(received.find("interface\tICargas\t{84AE44A1-D31A-3469-0250-07F89224BC94}"),
              std::string::npos);
    EXPECT_NE(
        received.find("param\tICargas\tAlterarQuantidadeContainerBooking\tnumeroBooking\t\t\t4"),
        std::string::npos);
}

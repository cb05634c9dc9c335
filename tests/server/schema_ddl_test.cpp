// The DDL generated from server/schema/*.tsv against the checked-in listing: a change of the
// description, or of the generator, shows as a diff of each server's statements.
#include <gtest/gtest.h>

#include "postgres_sql.h"
#include "reference_file.h"
#include "schema_sql.h"

namespace {

const QString kReferenceListing =
    QStringLiteral(FRETE_TEST_SOURCE_DIR "/tests/server/schema_ddl.sql");
constexpr const char* kRegenerateListing =
    "python3 server/schema/generate_schema.py --listing server/schema vorka vorka_fis vorka_ven "
    "vorka_pec vorka_fin vorka_fro > tests/server/schema_ddl.sql";

QByteArray section(const char* server, std::string_view name, std::string_view text) {
    return QByteArray("-- ==== ") + server + '/' + QByteArray(name.data(), qsizetype(name.size())) +
           ".sql\n" + QByteArray(text.data(), qsizetype(text.size()));
}

TEST(SchemaDdl, GeneratedStatementsMatchTheReferenceListing) {
    QByteArray listing;
    for (const auto& file : server::schema_sql::kFiles)
        listing += section("embedded", file.name, file.text);
    // The PostgreSQL files of the same schemas, in the same order; setup, objects and rights
    // are written by hand.
    for (const auto& schema : server::schema_sql::kFiles)
        for (const auto& file : server::postgres_sql::kFiles)
            if (file.name == schema.name) listing += section("postgres", file.name, file.text);
    EXPECT_TRUE(testsupport::matchesReference(listing, kReferenceListing, kRegenerateListing));
}

}  // namespace

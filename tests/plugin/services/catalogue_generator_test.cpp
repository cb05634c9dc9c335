// The catalogue generator refuses inconsistent or malformed data, naming file and line.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {

// ASSERT_TRUE compiles only in a function returning void, and on failure it leaves just this
// helper: the caller goes on, with the test already marked as failed.
void write(const QDir& dir, const QString& name, const QByteArray& text) {
    QFile f(dir.filePath(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}

struct GeneratorRun {
    int exitCode;
    QString error;
};

// Runs the generator on a freight contract of two classes and an array plus one module file.
GeneratorRun generate(const QByteArray& messages, const QByteArray& module) {
    // A fresh directory for each run, removed with its contents on return, so one case cannot see
    // files left by another.
    QTemporaryDir dir;
    QDir d(dir.path());
    write(d, "namespaces.tsv",
          "dotnet\thttp://tempuri.org/"
          "\nA\turn:a\nB\turn:b\nArrays\turn:arrays\nSGT.WebService\turn:sgt\n");
    write(d, "freight_messages.tsv", messages);
    write(d, "freight_generic.tsv", "retorno\tRetornoOfboolean\tboolean\tCargas\n");
    write(d, "freight_domain.tsv", "");
    write(d, "freight_enums.tsv", "enum\tA\tCor\tCargas\tAzul,Verde\n");
    write(d, "freight_arrays.tsv", "array\tA\tArrayOfPessoa\n");
    // The file name has to match the last argument "M" below; it is also the name the expected
    // messages start with, as in M.tsv:5.
    write(d, "M.tsv", module);
    QProcess p;
    const QString source = qEnvironmentVariable("FRETE_SOURCE_DIR", FRETE_SOURCE_DIR_DEFAULT);
    p.start("python3", {source + "/plugin/services/catalogue/generate_catalogue.py", dir.path(),
                        d.filePath("out"), "M"});
    p.waitForFinished(60000);
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardError())};
}

const QByteArray kModule =
    "interface\tI\t{0}\tdotnet\tutf-8\t{ns}%operationName%\tdocument\tdatacontract\n"
    "operation\tBuscar\tRetornoOfboolean\nparam\tp\tPessoa\tin\n"
    "contract\tfreight\tCargas\n";
// Four rows here too, hence freight_messages.tsv:5 for an appended one. The members use a plain
// string, the enumeration from freight_enums.tsv and the array from freight_arrays.tsv.
const QByteArray kPessoa =
    "class\tA\tPessoa\tCargas\nmember\tNome\tstring\nmember\tCor\tCor\nmember\tAmigos\tArrayOfPesso"
    "a\n";

}  // namespace

TEST(SoapCatalogueGenerator, AcceptsConsistentData) {
    const GeneratorRun run = generate(kPessoa, kModule);
    EXPECT_EQ(run.exitCode, 0) << run.error.toStdString();
}

TEST(SoapCatalogueGenerator, RejectsInconsistentOrMalformedLines) {
    struct Case {
        const char* what;
        QByteArray messages;
        QByteArray module;
        const char* message;
    };
    // Each row changes one of the two valid inputs. A second Pessoa under B leaves the module's
    // parameter type Pessoa with two candidates; a class list of NFe clashes with the Cargas of
    // the module's contract row.
    const Case cases[] = {
        {"unknown member type", kPessoa + "member\tIdade\tinteiro\n", kModule,
         "freight_messages.tsv:5: type inteiro is unknown"},
        {"name in two namespaces", kPessoa + "class\tB\tPessoa\tCargas\nmember\tX\tstring\n",
         kModule, "type Pessoa is ambiguous"},
        {"type used by a service that its list does not name",
         "class\tA\tPessoa\tNFe\nmember\tNome\tstring\n", kModule, "does not name it"},
        {"missing column", kPessoa, kModule + "param\tq\n", "M.tsv:5: expected 4 columns"},
        {"unknown row kind", kPessoa + "membro\tX\tstring\n", kModule,
         "freight_messages.tsv:5: unknown row kind membro"},
        {"unknown style", kPessoa, "interface\tI\t{0}\tdotnet\tutf-8\t-\tsoap\tdatacontract\n",
         "style must be"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const GeneratorRun run = generate(c.messages, c.module);
        // Python also exits with 1 on an uncaught exception, so the message check is what ties the
        // failure to the intended rule.
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.error.contains(c.message)) << run.error.toStdString();
    }
}

// The files the engine writes and reads: targets that are not regular files, the page file that
// has no name, an interrupted output, and archives whose sizes are out of bounds.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>
#include <zlib.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

#include "byte_codec.h"
#include "report/error.h"
#include "report/interruption.h"
#include "report/output.h"
#include "report/pipeline.h"
#include "report/render.h"
#include "report_test_support.h"
#include "scoped_env.h"

namespace report {
namespace {

// The file type bits of `path` itself (a link stays a link); 0 when it does not exist.
mode_t typeOf(const QString& path) {
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0) return 0;
    return st.st_mode & S_IFMT;
}

// A report of `rows` detail lines, one page each few dozen.
struct SmallReport {
    MemoryPipeline rows{QStringLiteral("Rows"), {{"N", FieldType::Integer, 0, HAlign::Right}}};
    Report report{QStringLiteral("Rows")};

    explicit SmallReport(int count) {
        report.pipeline = &rows;
        report.detail.height = 5;
        auto& n = report.detail.add<DBText>(QStringLiteral("N"));
        n.field = QStringLiteral("N");
        n.setGeometry(0, 0, 40, 5);
        for (int i = 0; i < count; ++i) rows.addRow({i});
    }
};

// The headless run of a small report into `path` with the file device `device`.
void printSmallReport(const char* device, const QString& path) {
    SmallReport small(3);
    small.report.settings.deviceType = QString::fromLatin1(device);
    small.report.settings.outputFileName = path;
    small.report.settings.archiveFileName = path;
    printToFile(small.report);
}

std::unique_ptr<Document> onePageDocument() {
    auto doc = std::make_unique<Document>(210, 297, QStringLiteral("Uma"));
    doc->addFont(FontSpec{});
    Page page;
    TextItem text;
    text.box = QRectF(10, 10, 100, 6);
    text.text = QStringLiteral("linha");
    page.items.emplace_back(text);
    doc->appendPage(page);
    doc->finish();
    return doc;
}

// Every writer refuses a target that exists and is not a regular file, and leaves it as it was:
// an atomic save would have renamed its temporary file over a device, a FIFO or a socket.
TEST(ReportFiles, TargetsThatAreNotRegularFilesAreRefusedAndKept) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    int made = 0;
    const struct {
        const char* name;
        std::function<bool(const QString&)> make;  // false: cannot be made here
    } targets[] = {
        {"character device",
         [](const QString& p) {  // the null device's numbers; needs root
             return ::mknod(QFile::encodeName(p).constData(), S_IFCHR | 0666, makedev(1, 3)) == 0;
         }},
        {"FIFO",
         [](const QString& p) { return ::mkfifo(QFile::encodeName(p).constData(), 0600) == 0; }},
        {"directory", [](const QString& p) { return QDir().mkdir(p); }},
        {"socket",
         [](const QString& p) {
             sockaddr_un address{};
             address.sun_family = AF_UNIX;
             const QByteArray name = QFile::encodeName(p);
             if (name.size() >= qsizetype(sizeof address.sun_path)) return false;
             std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
             const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
             const bool bound =
                 ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
             ::close(fd);
             return bound;
         }},
        {"link to a FIFO",
         [](const QString& p) {
             const QByteArray fifo = QFile::encodeName(p + QStringLiteral(".fifo"));
             return ::mkfifo(fifo.constData(), 0600) == 0 &&
                    ::symlink(fifo.constData(), QFile::encodeName(p).constData()) == 0;
         }},
    };
    const auto doc = onePageDocument();
    const struct {
        const char* name;
        std::function<void(const QString&)> write;
    } writers[] = {
        {"PDF", [&](const QString& p) { writePdf(*doc, p, ReportSettings{}); }},
        {"archive", [&](const QString& p) { doc->saveArchive(p); }},
        {"headless PDF", [](const QString& p) { printSmallReport("PDFFile", p); }},
        {"headless archive", [](const QString& p) { printSmallReport("ArchiveFile", p); }},
    };
    for (const auto& target : targets) {
        for (const auto& writer : writers) {
            SCOPED_TRACE(std::string(writer.name) + " onto a " + target.name);
            const QString path = dir.filePath(QStringLiteral("t%1").arg(made++));
            if (!target.make(path)) {
                EXPECT_EQ(std::string(target.name), "character device") << "could not make it";
                continue;  // mknod needs root: the FIFO and the others still run
            }
            const mode_t before = typeOf(path);
            try {
                writer.write(path);
                ADD_FAILURE() << "written";
            } catch (const Error& e) {
                EXPECT_TRUE(e.message().contains(QStringLiteral("not a regular file")))
                    << e.message().toStdString();
            }
            EXPECT_EQ(typeOf(path), before);
        }
    }
    // no temporary file of a refused save was left beside the targets
    for (const QString& name : QDir(dir.path()).entryList(QDir::Files | QDir::Hidden))
        EXPECT_FALSE(name.contains(u'.') && !name.endsWith(QStringLiteral(".fifo")))
            << name.toStdString();
}

// The descriptors of this process open on a file in `folder` that has no name there.
QStringList unnamedFilesIn(const QString& folder) {
    QStringList found;
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QString& fd : fds.entryList(QDir::System | QDir::Files | QDir::NoDotAndDotDot)) {
        const QString target = QFile::symLinkTarget(fds.filePath(fd));
        if (target.startsWith(folder + u'/') && target.endsWith(QStringLiteral(" (deleted)")))
            found << target;
    }
    return found;
}

// The page file never has a name: a killed process leaves no report data behind. It goes to
// the runtime folder, else the cache folder, else the temporary folder.
TEST(ReportFiles, PageFileHasNoNameInTheFirstFolderThatExists) {
    QTemporaryDir runtime, cache, tmp;
    const QByteArray missing = QFile::encodeName(runtime.filePath(QStringLiteral("missing")));
    const struct {
        const char* name;
        QByteArray runtimeDir, cacheDir;
        const QTemporaryDir& expected;
    } cases[] = {
        {"runtime folder", QFile::encodeName(runtime.path()), QFile::encodeName(cache.path()),
         runtime},
        {"no runtime folder: the cache", missing, QFile::encodeName(cache.path()), cache},
        {"neither: the temporary folder", missing, missing, tmp},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const testsupport::ScopedEnv a("XDG_RUNTIME_DIR", c.runtimeDir);
        const testsupport::ScopedEnv b("XDG_CACHE_HOME", c.cacheDir);
        const testsupport::ScopedEnv d("TMPDIR", QFile::encodeName(tmp.path()));
        {
            const auto doc = onePageDocument();
            EXPECT_EQ(unnamedFilesIn(c.expected.path()).size(), 1);
            for (const QTemporaryDir* folder : {&runtime, &cache, &tmp})
                EXPECT_EQ(QDir(folder->path()).entryList(QDir::Files | QDir::Hidden),
                          QStringList());
            EXPECT_EQ(test::pageTexts(*doc, 0), QStringList{QStringLiteral("linha")});
        }
        EXPECT_EQ(unnamedFilesIn(c.expected.path()).size(), 0);  // closed with the document
    }
}

// An interruption (a signal to a headless run) stops the generation at its next page; the old
// file stays as it was and nothing else is left in its folder.
TEST(ReportFiles, InterruptedOutputLeavesTheTargetAsItWas) {
    QTemporaryDir dir;
    for (const char* device : {"PDFFile", "ArchiveFile"}) {
        SCOPED_TRACE(device);
        const QString path = dir.filePath(QStringLiteral("old.out"));
        {
            QFile old(path);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write("old contents");
        }
        SmallReport small(2000);
        int pages = 0;
        small.report.pageHeader.height = 1;
        small.report.pageHeader.beforePrint = [&pages](Band&) {
            if (++pages == 3) requestInterruption();
        };
        small.report.settings.deviceType = QString::fromLatin1(device);
        small.report.settings.outputFileName = path;
        small.report.settings.archiveFileName = path;
        try {
            printToFile(small.report);
            ADD_FAILURE() << "written";
        } catch (const Error& e) {
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("Interrupted"))) << e.what();
        }
        clearInterruption();
        EXPECT_EQ(pages, 3);  // stopped at once, not after the last page
        QFile kept(path);
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), QByteArray("old contents"));
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                  QStringList{QStringLiteral("old.out")});
    }
}

// The fields of a one-page archive, each of which a case sets out of bounds.
struct ArchiveFields {
    double pageWidth = 210, pageHeight = 297;
    uint64_t fontCount = 1;
    double pointSize = 10;
    uint8_t align = 0;
    float textBox[4] = {10, 10, 100, 6};
    std::optional<double> number;
    float penWidth = 0.26f;
    QSize image{4, 4};
    uint64_t pageCount = 1;
    uint64_t itemCount = 3;
};

QByteArray pngOf(QSize size) {
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QImage(4, 4, QImage::Format_ARGB32).save(&buffer, "PNG");
    // the header's width and height (IHDR right after the signature) and its checksum, so
    // that the header is sound whatever the pixels are
    const auto put = [&png](int at, uint32_t v) {
        for (int i = 0; i < 4; ++i) png[at + i] = char((v >> (24 - 8 * i)) & 0xff);
    };
    put(16, uint32_t(size.width()));
    put(20, uint32_t(size.height()));
    put(29, uint32_t(crc32(0, reinterpret_cast<const Bytef*>(png.constData() + 12), 17)));
    return png;
}

QByteArray archiveOf(const ArchiveFields& f) {
    QByteArray page;
    {
        codec::Writer w(page);
        w.varint(f.itemCount);
        w.u8(1);  // text
        w.chars(reinterpret_cast<const char*>(f.textBox), sizeof f.textBox);
        w.varint(0);
        w.raw<uint32_t>(0xff000000);
        w.u8(uint8_t(f.align | (f.number ? 16 : 0)));
        if (f.number) w.raw<double>(*f.number);
        w.text(QStringLiteral("W"));
        w.u8(2);  // line
        const float line[4] = {0, 0, 100, 0};
        w.chars(reinterpret_cast<const char*>(line), sizeof line);
        w.raw<float>(f.penWidth);
        w.raw<uint32_t>(0xff000000);
        w.u8(4);  // image
        const float box[4] = {0, 20, 10, 10};
        w.chars(reinterpret_cast<const char*>(box), sizeof box);
        w.varint(0);
    }
    QByteArray out;
    codec::Writer w(out);
    w.chars("VRKRAF01", 8);
    w.raw<double>(f.pageWidth);
    w.raw<double>(f.pageHeight);
    w.text(QStringLiteral("crafted"));
    w.varint(f.fontCount);
    w.text(QStringLiteral("Arial"));
    w.raw<double>(f.pointSize);
    w.u8(0);
    w.varint(1);
    w.bytes(pngOf(f.image));
    w.varint(f.pageCount);
    w.bytes(page);
    return out;
}

// Every size an archive carries is bounded when it is read: out of bounds is corrupt data,
// refused before anything is drawn (a 1,000,000 pt font crashed the glyph rasteriser).
TEST(ReportFiles, ArchiveSizesOutOfBoundsAreCorrupt) {
    QTemporaryDir dir;
    const auto open = [&](const ArchiveFields& f) {
        const QString path = dir.filePath(QStringLiteral("a.vra"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(archiveOf(f));
        file.close();
        return Document::openArchive(path);
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        const char* name;
        std::function<void(ArchiveFields&)> set;
    } refused[] = {
        {"a font of 1,000,000 pt", [](ArchiveFields& f) { f.pointSize = 1e6; }},
        {"a font just above 1638 pt", [](ArchiveFields& f) { f.pointSize = 1638.5; }},
        {"a font of 0 pt", [](ArchiveFields& f) { f.pointSize = 0; }},
        {"a font of NaN pt", [&](ArchiveFields& f) { f.pointSize = nan; }},
        {"a page 10 m wide", [](ArchiveFields& f) { f.pageWidth = 10000; }},
        {"a page of no height", [](ArchiveFields& f) { f.pageHeight = 0; }},
        {"an infinite page", [&](ArchiveFields& f) { f.pageHeight = inf; }},
        {"a pen 1 m wide", [](ArchiveFields& f) { f.penWidth = 1000; }},
        {"a negative pen", [](ArchiveFields& f) { f.penWidth = -1; }},
        {"a text box at infinity", [&](ArchiveFields& f) { f.textBox[0] = float(inf); }},
        {"a text box 1 km wide", [](ArchiveFields& f) { f.textBox[2] = 1e6f; }},
        {"a NaN number", [&](ArchiveFields& f) { f.number = nan; }},
        {"an alignment that does not exist", [](ArchiveFields& f) { f.align = 3; }},
        {"an image 100,000 pixels wide",
         [](ArchiveFields& f) {
             f.image = {100000, 1};
         }},
        {"an image of 16384 × 16384 pixels (1 GB)",
         [](ArchiveFields& f) {
             f.image = {16384, 16384};
         }},
        {"an image of no width",
         [](ArchiveFields& f) {
             f.image = {0, 4};
         }},
        {"2^60 fonts", [](ArchiveFields& f) { f.fontCount = uint64_t(1) << 60; }},
        {"2^40 pages", [](ArchiveFields& f) { f.pageCount = uint64_t(1) << 40; }},
        {"2^40 items", [](ArchiveFields& f) { f.itemCount = uint64_t(1) << 40; }},
    };
    ASSERT_EQ(open(ArchiveFields{})->pageCount(), 1);  // the base archive is sound
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        ArchiveFields f;
        c.set(f);
        try {
            open(f);
            ADD_FAILURE() << "opened";
        } catch (const Error& e) {
            EXPECT_EQ(e.message(), QStringLiteral("Corrupt report data"));
        }
    }

    // The bounds themselves open, and the largest font paints.
    ArchiveFields largest;
    largest.pointSize = 1638;
    largest.pageWidth = largest.pageHeight = 5000;
    largest.penWidth = 100;
    largest.number = -1e300;
    const auto doc = open(largest);
    QImage canvas(420, 594, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&canvas);
    PageRenderer(*doc, canvas).paint(painter, 0, QPointF(), 2.0);
    EXPECT_EQ(doc->fonts().at(0).pointSize, 1638);
}

}  // namespace
}  // namespace report

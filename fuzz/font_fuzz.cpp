// The PDF writer's font input over any font file: the table lookup the writer subsets from (read
// here from the file's table directory, so damaged tables reach the subsetter even when FreeType
// would refuse the file) and, when Qt loads the file, the writer's own path through QRawFont.
// Either report::Error or a subset of the right kind that subsets again.
#include <QRawFont>
#include <QtEndian>
#include <cstring>

#include "fuzz_support.h"
#include "gui_application.h"
#include "pdf/font_subset.h"
#include "report/error.h"

using namespace report::pdf;

namespace {

// The tables of an OpenType file by tag; empty for a missing tag or one outside the file.
FontTableLookup tablesOf(const QByteArray& file) {
    return [file](const char* tag) -> QByteArray {
        if (file.size() < 12) return {};
        const auto* p = reinterpret_cast<const uchar*>(file.constData());
        const quint16 count = qFromBigEndian<quint16>(p + 4);
        for (quint32 i = 0; i < count; ++i) {
            const qsizetype entry = 12 + qsizetype(i) * 16;
            if (entry + 16 > file.size()) break;
            if (std::memcmp(p + entry, tag, 4) != 0) continue;
            const quint32 offset = qFromBigEndian<quint32>(p + entry + 8);
            const quint32 length = qFromBigEndian<quint32>(p + entry + 12);
            if (offset > quint64(file.size()) || length > quint64(file.size()) - offset) return {};
            return file.mid(offset, length);
        }
        return {};
    };
}

void checkSubset(const FontTableLookup& tables, const FontSubset& subset) {
    FUZZ_CHECK(subset.outlines == outlinesOf(tables) && subset.outlines != Outlines::None,
               QString());
    FUZZ_CHECK(!subset.embedded.isEmpty(), QString());
    if (subset.outlines == Outlines::TrueType)
        FUZZ_CHECK(subset.embedded == subset.font, QString());
    else
        FUZZ_CHECK(subset.embedded == tablesOf(subset.font)("CFF "), QString());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::ensureGuiApplication();
    FuzzedDataProvider in(data, size);
    std::vector<quint32> glyphs;
    for (int n = in.ConsumeIntegralInRange(0, 8); n > 0; --n)
        glyphs.push_back(in.ConsumeIntegralInRange<quint32>(0, 300));
    const std::string rest = in.ConsumeRemainingBytesAsString();
    const QByteArray file(rest.data(), qsizetype(rest.size()));

    const FontTableLookup tables = tablesOf(file);
    try {
        const FontSubset subset = subsetFont(tables, glyphs);
        checkSubset(tables, subset);
        // What the writer embeds is a font the subsetter reads again.
        checkSubset(tablesOf(subset.font), subsetFont(tablesOf(subset.font), glyphs));
    } catch (const report::Error&) {
    }

    const QRawFont raw(file, 12);
    if (!raw.isValid()) return 0;
    const QList<quint32> indexes = raw.glyphIndexesForString(QStringLiteral("Frete 1.234,50 ÇÃ"));
    (void)raw.advancesForGlyphIndexes(indexes);
    std::vector<quint32> used(indexes.begin(), indexes.end());
    try {
        checkSubset([&raw](const char* tag) { return raw.fontTable(tag); }, subsetFont(raw, used));
    } catch (const report::Error&) {
    }
    return 0;
}

#include "pdf/truetype_subset.h"

#include "report/layout.h"

namespace report::pdf {

QByteArray subsetTrueType(const FontTableLookup&, const std::vector<quint32>&) {
    throw Error(QStringLiteral("TrueType subsetting is not implemented yet"));
}

QByteArray subsetTrueType(const QRawFont& font, const std::vector<quint32>& glyphs) {
    return subsetTrueType([&font](const char* tag) { return font.fontTable(tag); }, glyphs);
}

}  // namespace report::pdf

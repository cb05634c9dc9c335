/*
 * Keeps a generated report as font and image tables plus one compact binary record per page,
 * appended to a spool and decoded again only when a page is asked for. appendPage encodes a page
 * and notes where its record starts; page reads that span back and checks it while decoding.
 * Records refer to fonts and images by index, so the tables may grow but never be reordered.
 * saveArchive writes the tables and then copies the spool's records unchanged, which works because
 * they already have the archive's form of a length followed by the bytes. openArchive reads in
 * that same order, since decoding a page needs the sizes of both tables.
 */
#include "report/document.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QSaveFile>
#include <cmath>

#include "byte_codec.h"
#include "overloaded.h"
#include "page_spool.h"
#include "report/interruption.h"
#include "report/output_target.h"

namespace report {
namespace {

// These values are stored in archives: renumbering one makes existing files unreadable. A new kind
// needs a case in both encodePage and decodePage; the compiler catches the omission only in the
// former.
enum Tag : uint8_t { TextTag = 1, LineTag = 2, ShapeTag = 3, ImageTag = 4 };
// The array also holds a terminating NUL; just the first 8 characters are written and compared.
constexpr char kArchiveMagic[] = "VRKRAF01";
// Bounds the memory used for copying page records and how much is written between two interruption
// checks: 2.5 MiB of pages goes out as 1, 1 and 0.5 MiB.
constexpr qint64 kArchiveChunk = 1 << 20;

// Bounds on what an archive carries, far beyond real reports, so that a damaged or crafted
// archive cannot make the viewer or a device spend minutes or crash on one item.
constexpr double kMaxPageMm = 5000;         // a page of 5 m
// Applies to widths and heights as well as positions, because readBox checks all four numbers
// alike. A line from x = -30000 to x = 30000 has a width of 60000 and is refused, though both its
// ends are in range.
constexpr double kMaxCoordinateMm = 50000;  // items may lie off the page, not anywhere
constexpr double kMaxPointSize = 1638;      // the largest size font pickers offer
constexpr double kMaxPenMm = 100;
constexpr int kMaxImageSide = 16384;         // pixels
// Needed beside the side limit: 16384 x 4096 is exactly 1 << 26 and passes, while 16384 x 16384
// keeps to the side limit but has four times too many pixels.
constexpr qint64 kMaxImagePixels = 1 << 26;  // 256 MB as 32-bit pixels
// The fewest bytes each counted thing takes: a count beyond what the data can hold is corrupt.
constexpr uint64_t kMinItemBytes = 1 + 16 + 1;  // a tag, a box, an index
constexpr uint64_t kMinFontBytes = 1 + 8 + 1;   // a family, a size, the flags
constexpr uint64_t kMinImageBytes = 1;
constexpr uint64_t kMinPageBytes = 1;

[[noreturn]] void corrupt() {
    throw Error(QStringLiteral("Corrupt report data"));
}

// Both bounds are inclusive. The limits are enforced on reading, not by encodePage, so an
// out-of-range page is accepted by appendPage and throws when it is decoded.
double within(double value, double low, double high) {
    if (!(value >= low && value <= high)) corrupt();  // NaN fails too
    return value;
}

// Takes 16 bytes: coordinates are narrowed from double to float, so a box read back may differ in
// its last digits.
void writeBox(codec::Writer& w, const QRectF& r) {
    const float box[4] = {static_cast<float>(r.x()), static_cast<float>(r.y()),
                          static_cast<float>(r.width()), static_cast<float>(r.height())};
    w.chars(reinterpret_cast<const char*>(box), sizeof box);
}

QRectF readBox(codec::Reader& r) {
    double v[4];
    for (double& d : v) d = within(r.raw<float>(), -kMaxCoordinateMm, kMaxCoordinateMm);
    return QRectF(v[0], v[1], v[2], v[3]);
}

// The limits are checked on the size the PNG header declares, so an oversized picture is refused
// before memory for its pixels is needed. A header that cannot be read gives a negative size and
// fails the same test.
QImage readImage(codec::Reader& r) {
    const QByteArray png = r.bytes();
    QBuffer buffer;
    buffer.setData(png);
    QImageReader reader(&buffer, "PNG");
    const QSize size = reader.size();  // from the header, before any pixel is decoded
    if (size.width() <= 0 || size.height() <= 0 || size.width() > kMaxImageSide ||
        size.height() > kMaxImageSide || qint64(size.width()) * size.height() > kMaxImagePixels)
        corrupt();
    QImage image = reader.read();
    if (image.isNull()) corrupt();
    return image;
}

// Replaces what `out` held. The bytes have their final length only once the writer is destroyed at
// the end of the function, as the writer grows the array ahead. The order of fields in each case
// must match decodePage exactly, as nothing in the data names them.
void encodePage(const Page& page, QByteArray& out) {
    out.truncate(0);
    codec::Writer w(out);
    w.varint(page.items.size());
    for (const PageItem& item : page.items)
        std::visit(
            Overloaded{
                [&](const TextItem& t) {
                    w.u8(TextTag);
                    writeBox(w, t.box);
                    w.varint(static_cast<uint64_t>(t.font));
                    w.raw<uint32_t>(t.color);
                    // Bits 0-1 hold the alignment and bits 2, 3 and 4 the three flags:
                    // right-aligned text with a number is 2 | 16 = 18. The number's 8 bytes follow
                    // only when bit 4 is set.
                    w.u8(static_cast<uint8_t>(static_cast<int>(t.align) | (t.pageTokens ? 4 : 0) |
                                              (t.pageFrame ? 8 : 0) | (t.number ? 16 : 0)));
                    if (t.number) w.raw<double>(*t.number);
                    w.text(t.text);
                },
                [&](const LineItem& l) {
                    w.u8(LineTag);
                    // The width and height are the signed distance to the end point, so direction
                    // survives: from (10, 20) to (5, 20) is stored as 10, 20, -5, 0 and
                    // bottomRight() gives (5, 20) again. Normalizing the rectangle would lose
                    // that.
                    writeBox(w, QRectF(l.from, l.to));
                    w.raw<float>(l.widthMm);
                    w.raw<uint32_t>(l.color);
                },
                [&](const ShapeItem& s) {
                    w.u8(ShapeTag);
                    writeBox(w, s.box);
                    w.u8(static_cast<uint8_t>(s.shape));
                    w.raw<uint32_t>(s.pen);
                    w.raw<float>(s.penWidthMm);
                    w.raw<uint32_t>(s.brush);
                },
                [&](const ImageItem& i) {
                    w.u8(ImageTag);
                    writeBox(w, i.box);
                    w.varint(static_cast<uint64_t>(i.image));
                },
                [](const auto& item) {
                    static_assert(sizeof(item) == 0, "a PageItem kind has no case here");
                },
            },
            item);
}

// Throws on an unknown tag, an index outside the tables or a number out of range, so a returned
// page can be used to index fonts and images without further checks.
Page decodePage(const QByteArray& data, size_t fontCount, size_t imageCount) {
    codec::Reader r(data.constData(), data.size());
    Page page;
    // An item takes at least 18 bytes, so 1800 bytes left allow at most 100 items; this keeps the
    // reserve below in proportion to the data.
    const uint64_t count = r.count(kMinItemBytes);
    page.items.reserve(count);
    for (uint64_t n = 0; n < count; ++n) {
        switch (r.u8()) {
            case TextTag: {
                TextItem t;
                t.box = readBox(r);
                const uint64_t font = r.varint();
                if (font >= fontCount) corrupt();
                t.font = static_cast<int>(font);
                t.color = r.raw<uint32_t>();
                const uint8_t flags = r.u8();
                // Two bits can hold 3, which is no alignment.
                if ((flags & 3) > static_cast<int>(HAlign::Right)) corrupt();
                t.align = static_cast<HAlign>(flags & 3);
                t.pageTokens = flags & 4;
                t.pageFrame = flags & 8;
                if (flags & 16) {
                    t.number = r.raw<double>();
                    if (!std::isfinite(*t.number)) corrupt();
                }
                t.text = r.text();
                page.items.emplace_back(std::move(t));
                break;
            }
            case LineTag: {
                const QRectF r2 = readBox(r);
                LineItem l{r2.topLeft(), r2.bottomRight()};
                l.widthMm = static_cast<float>(within(r.raw<float>(), 0, kMaxPenMm));
                l.color = r.raw<uint32_t>();
                page.items.emplace_back(l);
                break;
            }
            case ShapeTag: {
                ShapeItem s;
                s.box = readBox(r);
                // The remainder keeps the value in 0..2, so a stored 4 reads as 1 instead of being
                // refused.
                s.shape = static_cast<ShapeType>(r.u8() % 3);
                s.pen = r.raw<uint32_t>();
                s.penWidthMm = static_cast<float>(within(r.raw<float>(), 0, kMaxPenMm));
                s.brush = r.raw<uint32_t>();
                page.items.emplace_back(s);
                break;
            }
            case ImageTag: {
                ImageItem i;
                i.box = readBox(r);
                const uint64_t image = r.varint();
                if (image >= imageCount) corrupt();
                i.image = static_cast<int>(image);
                page.items.emplace_back(i);
                break;
            }
            default:
                corrupt();
        }
    }
    return page;
}

// Only narrows the search in addImage, which still compares the pixels. The height's hash is
// shifted so that swapping width and height over the same bytes changes the result.
size_t imageHash(const QImage& image) {
    return qHash(QByteArrayView(reinterpret_cast<const char*>(image.constBits()),
                                image.sizeInBytes())) ^
           qHash(image.width()) ^ (qHash(image.height()) << 1);
}

}  // namespace

// Character 1 stands for the page number and character 2 for the page count. For page 3 of 12 they
// become "3" and "12", or "3" and "..." while the count is not yet final.
QString resolvePageTokens(const QString& text, int pageNumber, int pageCount, bool complete) {
    QString out = text;
    out.replace(QChar(1), QString::number(pageNumber));
    out.replace(QChar(2), complete ? QString::number(pageCount) : QStringLiteral("..."));
    return out;
}

Document::Document(double pageWidthMm, double pageHeightMm, QString title)
    : pageWidth_(pageWidthMm), pageHeight_(pageHeightMm), title_(std::move(title)) {}

Document::~Document() = default;

// Returns the index of an equal font if there is one, so equal specifications share one entry.
int Document::addFont(const FontSpec& font) {
    for (size_t i = 0; i < fonts_.size(); ++i)
        if (fonts_[i] == font) return static_cast<int>(i);
    fonts_.push_back(font);
    return static_cast<int>(fonts_.size() - 1);
}

// Looks first for the same cache key, which costs no pixel access and catches a QImage that is
// added repeatedly, such as a logo on every page. Only then is the picture hashed, to find equal
// pixels held by another QImage.
int Document::addImage(const QImage& image) {
    for (size_t i = 0; i < images_.size(); ++i)
        if (imageKeys_[i] == image.cacheKey()) return static_cast<int>(i);
    const size_t hash = imageHash(image);
    for (size_t i = 0; i < images_.size(); ++i)
        if (imageHashes_[i] == hash && images_[i] == image) return static_cast<int>(i);
    images_.push_back(image);
    imageKeys_.push_back(image.cacheKey());
    imageHashes_.push_back(hash);
    return static_cast<int>(images_.size() - 1);
}

void Document::appendPage(const Page& page) {
    if (!spool_) spool_ = std::make_unique<PageSpool>();
    encodePage(page, buffer_);
    char header[codec::kMaxVarint];
    // The length is known only after encoding, hence the prepend. A page of 300 bytes gets a
    // 2-byte header and makes a record of 302.
    const qsizetype headerSize = codec::encodeVarint(static_cast<uint64_t>(buffer_.size()), header);
    const qint64 offset = spool_->size();
    buffer_.prepend(header, headerSize);
    spool_->append(buffer_.constData(), buffer_.size());
    offsets_.push_back(offset);
}

void Document::finish() {
    complete_ = true;
}

Page Document::page(int index) const {
    if (index < 0 || index >= pageCount())
        throw Error(QStringLiteral("Page %1 does not exist").arg(index + 1));
    // A record ends where the next one starts, or at the end of the spool for the last page.
    const qint64 end = index + 1 < pageCount() ? offsets_[index + 1] : spool_->size();
    const QByteArray record = spool_->read(offsets_[index], end - offsets_[index]);
    codec::Reader r(record.constData(), record.size());
    const uint64_t size = r.varint();
    // The header's length is what the record has beyond the page: 302 - 300 = 2 bytes to skip. A
    // length that leaves no room for the header itself is corrupt.
    const qsizetype headerSize = record.size() - static_cast<qsizetype>(size);
    if (headerSize <= 0) corrupt();
    return decodePage(record.mid(headerSize), fonts_.size(), images_.size());
}

void Document::saveArchive(const QString& path) const {
    refuseNonRegularTarget(path);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw Error(
            QStringLiteral("Cannot write the archive \"%1\": %2").arg(path, file.errorString()));
    QByteArray head;
    {
        // The inner scope matters: the writer cuts `head` to the bytes written when it is
        // destroyed, which has to happen before the array goes to the file.
        codec::Writer w(head);
        w.chars(kArchiveMagic, 8);
        w.raw<double>(pageWidth_);
        w.raw<double>(pageHeight_);
        w.text(title_);
        w.varint(fonts_.size());
        for (const FontSpec& f : fonts_) {
            w.text(f.family);
            w.raw<double>(f.pointSize);
            w.u8(static_cast<uint8_t>((f.bold ? 1 : 0) | (f.italic ? 2 : 0) |
                                      (f.underline ? 4 : 0)));
        }
        w.varint(images_.size());
        for (const QImage& image : images_) {
            QByteArray png;
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            image.save(&buffer, "PNG");
            w.bytes(png);
        }
        w.varint(offsets_.size());
    }
    file.write(head);
    // the page records as they are in the page file, a chunk at a time
    const qint64 pagesSize = spool_ ? spool_->size() : 0;
    for (qint64 at = 0; at < pagesSize; at += kArchiveChunk) {
        throwIfInterrupted();
        // A failed write needs no error here: QSaveFile remembers it and commit() then fails.
        // Leaving by an exception discards the temporary file, and the previous target stays.
        if (file.write(spool_->read(at, std::min(pagesSize - at, kArchiveChunk))) < 0) break;
    }
    throwIfInterrupted();
    refuseNonRegularTarget(path);  // again: the target may have been replaced meanwhile
    if (!file.commit())
        throw Error(
            QStringLiteral("Cannot write the archive \"%1\": %2").arg(path, file.errorString()));
}

std::unique_ptr<Document> Document::openArchive(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(
            QStringLiteral("Cannot open the archive \"%1\": %2").arg(path, file.errorString()));
    const QByteArray data = file.readAll();
    if (!data.startsWith(QByteArray(kArchiveMagic, 8)))
        throw Error(QStringLiteral("\"%1\" is not a report archive").arg(path));
    codec::Reader r(data.constData() + 8, data.size() - 8);
    const double width = within(r.raw<double>(), 1, kMaxPageMm);
    const double height = within(r.raw<double>(), 1, kMaxPageMm);
    auto doc = std::make_unique<Document>(width, height, r.text());
    const uint64_t fontCount = r.count(kMinFontBytes);
    for (uint64_t i = 0; i < fontCount; ++i) {
        FontSpec f;
        f.family = r.text();
        f.pointSize = within(r.raw<double>(), 1, kMaxPointSize);
        const uint8_t flags = r.u8();
        f.bold = flags & 1;
        f.italic = flags & 2;
        f.underline = flags & 4;
        // Added directly, not through addFont: merging two equal entries would shift the indexes
        // that the page records use. The images below are added directly for the same reason.
        doc->fonts_.push_back(f);
    }
    const uint64_t imageCount = r.count(kMinImageBytes);
    for (uint64_t i = 0; i < imageCount; ++i) {
        const QImage image = readImage(r);
        doc->images_.push_back(image);
        doc->imageKeys_.push_back(image.cacheKey());
        doc->imageHashes_.push_back(imageHash(image));
    }
    const uint64_t pages = r.count(kMinPageBytes);
    for (uint64_t i = 0; i < pages; ++i) {
        const QByteArray record = r.bytes();
        // Decoding every page here reports a damaged archive on opening rather than when the page
        // is shown. The page is then encoded anew into this document's own spool, so the archive
        // file is not needed afterwards.
        Page page = decodePage(record, doc->fonts_.size(), doc->images_.size());
        doc->appendPage(page);
    }
    doc->finish();
    return doc;
}

}  // namespace report

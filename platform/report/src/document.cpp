#include "report/document.h"

#include <QBuffer>
#include <QDir>
#include <QSaveFile>
#include <QTemporaryFile>

#include "byte_codec.h"

namespace report {
namespace {

enum Tag : uint8_t { TextTag = 1, LineTag = 2, ShapeTag = 3, ImageTag = 4 };
constexpr char kArchiveMagic[] = "VRKRAF01";

void writeBox(codec::Writer& w, const QRectF& r) {
    const float box[4] = {static_cast<float>(r.x()), static_cast<float>(r.y()),
                          static_cast<float>(r.width()), static_cast<float>(r.height())};
    w.chars(reinterpret_cast<const char*>(box), sizeof box);
}

QRectF readBox(codec::Reader& r) {
    const float x = r.raw<float>(), y = r.raw<float>(), w = r.raw<float>(), h = r.raw<float>();
    return QRectF(x, y, w, h);
}

void encodePage(const Page& page, QByteArray& out) {
    out.truncate(0);
    codec::Writer w(out);
    w.varint(page.items.size());
    for (const PageItem& item : page.items) {
        if (const auto* t = std::get_if<TextItem>(&item)) {
            w.u8(TextTag);
            writeBox(w, t->box);
            w.varint(static_cast<uint64_t>(t->font));
            w.raw<uint32_t>(t->color);
            w.u8(static_cast<uint8_t>(static_cast<int>(t->align) | (t->pageTokens ? 4 : 0) |
                                      (t->pageFrame ? 8 : 0) | (t->number ? 16 : 0)));
            if (t->number) w.raw<double>(*t->number);
            w.text(t->text);
        } else if (const auto* l = std::get_if<LineItem>(&item)) {
            w.u8(LineTag);
            writeBox(w, QRectF(l->from, l->to));
            w.raw<float>(l->widthMm);
            w.raw<uint32_t>(l->color);
        } else if (const auto* s = std::get_if<ShapeItem>(&item)) {
            w.u8(ShapeTag);
            writeBox(w, s->box);
            w.u8(static_cast<uint8_t>(s->shape));
            w.raw<uint32_t>(s->pen);
            w.raw<float>(s->penWidthMm);
            w.raw<uint32_t>(s->brush);
        } else if (const auto* i = std::get_if<ImageItem>(&item)) {
            w.u8(ImageTag);
            writeBox(w, i->box);
            w.varint(static_cast<uint64_t>(i->image));
        }
    }
}

Page decodePage(const QByteArray& data, size_t fontCount, size_t imageCount) {
    codec::Reader r(data.constData(), data.size());
    Page page;
    const uint64_t count = r.varint();
    page.items.reserve(std::min<uint64_t>(count, 100000));
    for (uint64_t n = 0; n < count; ++n) {
        switch (r.u8()) {
            case TextTag: {
                TextItem t;
                t.box = readBox(r);
                t.font = static_cast<int>(r.varint());
                t.color = r.raw<uint32_t>();
                const uint8_t flags = r.u8();
                t.align = static_cast<HAlign>(flags & 3);
                t.pageTokens = flags & 4;
                t.pageFrame = flags & 8;
                if (flags & 16) t.number = r.raw<double>();
                t.text = r.text();
                if (static_cast<size_t>(t.font) >= fontCount)
                    throw Error(QStringLiteral("Corrupt report data"));
                page.items.emplace_back(std::move(t));
                break;
            }
            case LineTag: {
                const QRectF r2 = readBox(r);
                LineItem l{r2.topLeft(), r2.bottomRight()};
                l.widthMm = r.raw<float>();
                l.color = r.raw<uint32_t>();
                page.items.emplace_back(l);
                break;
            }
            case ShapeTag: {
                ShapeItem s;
                s.box = readBox(r);
                s.shape = static_cast<ShapeType>(r.u8() % 3);
                s.pen = r.raw<uint32_t>();
                s.penWidthMm = r.raw<float>();
                s.brush = r.raw<uint32_t>();
                page.items.emplace_back(s);
                break;
            }
            case ImageTag: {
                ImageItem i;
                i.box = readBox(r);
                i.image = static_cast<int>(r.varint());
                if (static_cast<size_t>(i.image) >= imageCount)
                    throw Error(QStringLiteral("Corrupt report data"));
                page.items.emplace_back(i);
                break;
            }
            default:
                throw Error(QStringLiteral("Corrupt report data"));
        }
    }
    return page;
}

size_t imageHash(const QImage& image) {
    return qHash(QByteArrayView(reinterpret_cast<const char*>(image.constBits()),
                                image.sizeInBytes())) ^
           qHash(image.width()) ^ (qHash(image.height()) << 1);
}

}  // namespace

QString resolvePageTokens(const QString& text, int pageNumber, int pageCount, bool complete) {
    QString out = text;
    out.replace(QChar(1), QString::number(pageNumber));
    out.replace(QChar(2), complete ? QString::number(pageCount) : QStringLiteral("..."));
    return out;
}

Document::Document(double pageWidthMm, double pageHeightMm, QString title)
    : pageWidth_(pageWidthMm), pageHeight_(pageHeightMm), title_(std::move(title)) {}

Document::~Document() = default;

void Document::openSpool() {
    spool_ =
        std::make_unique<QTemporaryFile>(QDir::tempPath() + QStringLiteral("/report-XXXXXX.spool"));
    if (!spool_->open())
        throw Error(
            QStringLiteral("Cannot create the report's page file: %1").arg(spool_->errorString()));
    reader_.setFileName(spool_->fileName());
    if (!reader_.open(QIODevice::ReadOnly))
        throw Error(
            QStringLiteral("Cannot read the report's page file: %1").arg(reader_.errorString()));
}

int Document::addFont(const FontSpec& font) {
    for (size_t i = 0; i < fonts_.size(); ++i)
        if (fonts_[i] == font) return static_cast<int>(i);
    fonts_.push_back(font);
    return static_cast<int>(fonts_.size() - 1);
}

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
    if (!spool_) openSpool();
    encodePage(page, buffer_);
    char header[codec::kMaxVarint];
    const qsizetype headerSize = codec::encodeVarint(static_cast<uint64_t>(buffer_.size()), header);
    offsets_.push_back(spoolSize_);
    if (spool_->write(header, headerSize) != headerSize ||
        spool_->write(buffer_) != buffer_.size() || !spool_->flush())
        throw Error(
            QStringLiteral("Cannot write the report's page file: %1").arg(spool_->errorString()));
    spoolSize_ += headerSize + buffer_.size();
}

void Document::finish() {
    complete_ = true;
}

Page Document::page(int index) const {
    if (index < 0 || index >= pageCount())
        throw Error(QStringLiteral("Page %1 does not exist").arg(index + 1));
    if (!reader_.seek(offsets_[index]))
        throw Error(QStringLiteral("Cannot read the report's page file"));
    const qint64 end = index + 1 < pageCount() ? offsets_[index + 1] : spoolSize_;
    const QByteArray record = reader_.read(end - offsets_[index]);
    codec::Reader r(record.constData(), record.size());
    const uint64_t size = r.varint();
    const qsizetype headerSize = record.size() - static_cast<qsizetype>(size);
    if (headerSize <= 0) throw Error(QStringLiteral("Corrupt report data"));
    return decodePage(record.mid(headerSize), fonts_.size(), images_.size());
}

void Document::saveArchive(const QString& path) const {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw Error(
            QStringLiteral("Cannot write the archive \"%1\": %2").arg(path, file.errorString()));
    QByteArray head;
    {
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
    if (!offsets_.empty()) {
        reader_.seek(0);
        qint64 left = spoolSize_;
        while (left > 0) {
            const QByteArray chunk = reader_.read(std::min<qint64>(left, 1 << 20));
            if (chunk.isEmpty())  // the page file lost pages: no archive rather than a cut one
                throw Error(QStringLiteral("Cannot read the report's page file"));
            file.write(chunk);
            left -= chunk.size();
        }
    }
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
    const double width = r.raw<double>();
    const double height = r.raw<double>();
    auto doc = std::make_unique<Document>(width, height, r.text());
    const uint64_t fontCount = r.varint();
    for (uint64_t i = 0; i < fontCount; ++i) {
        FontSpec f;
        f.family = r.text();
        f.pointSize = r.raw<double>();
        const uint8_t flags = r.u8();
        f.bold = flags & 1;
        f.italic = flags & 2;
        f.underline = flags & 4;
        doc->fonts_.push_back(f);
    }
    const uint64_t imageCount = r.varint();
    for (uint64_t i = 0; i < imageCount; ++i) {
        QImage image = QImage::fromData(r.bytes(), "PNG");
        doc->images_.push_back(image);
        doc->imageKeys_.push_back(image.cacheKey());
        doc->imageHashes_.push_back(imageHash(image));
    }
    const uint64_t pages = r.varint();
    for (uint64_t i = 0; i < pages; ++i) {
        const QByteArray record = r.bytes();
        Page page = decodePage(record, doc->fonts_.size(), doc->images_.size());
        doc->appendPage(page);
    }
    doc->finish();
    return doc;
}

}  // namespace report

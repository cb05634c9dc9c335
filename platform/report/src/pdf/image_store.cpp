/*
 * Writes pictures into the PDF on demand and remembers the object number of each, so that a
 * repeated use costs nothing more. A page calls use() before drawing; the first call converts,
 * compresses and writes the picture, and appendResources() later lists those written so far. The
 * pixel and compression buffers are members shared by all writes, so each stream must be written
 * out before the next one is prepared.
 */
#include "pdf/image_store.h"

#include "pdf/deflate.h"
#include "pdf/pdf_file.h"
#include "pdf/pdf_number.h"

namespace report::pdf {

ImageStore::ImageStore(PdfFile& file, const std::vector<QImage>& images, Deflater& deflater)
    : file_(file), images_(images), deflater_(deflater), objects_(images.size(), 0) {}

bool ImageStore::use(int index) {
    if (index < 0 || static_cast<size_t>(index) >= objects_.size() || images_[index].isNull())
        return false;
    // Zero can mark an unwritten image because PDF reserves object number 0 and no real object has
    // it.
    if (!objects_[index]) objects_[index] = write(images_[index]);
    return true;
}

void ImageStore::appendResources(std::string& out) const {
    for (size_t i = 0; i < objects_.size(); ++i) {
        // Names follow the image index, so unused images leave gaps: images 0 and 2 in objects 12
        // and 15 give "/Im0 12 0 R/Im2 15 0 R".
        if (!objects_[i]) continue;
        out += "/Im";
        appendInt(out, i);
        out += ' ';
        appendInt(out, static_cast<unsigned>(objects_[i]));
        out += " 0 R";
    }
}

int ImageStore::write(const QImage& source) {
    // One 32-bit format lets the loops below read every row as QRgb, whatever the source's depth
    // or palette.
    const QImage image = source.convertToFormat(QImage::Format_ARGB32);
    const int w = image.width(), h = image.height();
    bool transparent = false;
    for (int y = 0; y < h && !transparent; ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        // Both loops stop at the first pixel that is not fully opaque; an opaque picture is
        // scanned whole and gets no mask.
        for (int x = 0; x < w && !transparent; ++x) transparent = qAlpha(row[x]) != 255;
    }
    const bool gray = image.allGray();

    // Shared by the mask and the picture; a soft mask has to be DeviceGray even when the picture
    // is RGB.
    auto header = [w, h](bool grayscale) {
        std::string d = "/Type/XObject/Subtype/Image/Width ";
        appendInt(d, static_cast<unsigned>(w));
        d += "/Height ";
        appendInt(d, static_cast<unsigned>(h));
        d += grayscale ? "/ColorSpace/DeviceGray" : "/ColorSpace/DeviceRGB";
        d += "/BitsPerComponent 8";
        return d;
    };

    int mask = 0;
    if (transparent) {
        pixels_.clear();
        pixels_.reserve(static_cast<size_t>(w) * h);
        for (int y = 0; y < h; ++y) {
            const QRgb* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            for (int x = 0; x < w; ++x) pixels_ += static_cast<char>(qAlpha(row[x]));
        }
        mask = file_.reserve();
        deflater_.compress(pixels_, compressed_);
        // The mask has to be written here, since the colour pass below overwrites both buffers.
        file_.writeStream(mask, header(true), compressed_, true);
    }

    // colours without the alpha premultiplied: ARGB32 is straight alpha
    pixels_.clear();
    // The cast comes first so that the product is computed in size_t rather than int.
    pixels_.reserve(static_cast<size_t>(w) * h * (gray ? 1 : 3));
    for (int y = 0; y < h; ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            if (gray) {
                // In a grey picture red, green and blue are equal, so red alone is the grey level.
                pixels_ += static_cast<char>(qRed(row[x]));
            } else {
                pixels_ += static_cast<char>(qRed(row[x]));
                pixels_ += static_cast<char>(qGreen(row[x]));
                pixels_ += static_cast<char>(qBlue(row[x]));
            }
        }
    }
    const int object = file_.reserve();
    std::string dict = header(gray);
    if (mask) {
        dict += "/SMask ";
        appendInt(dict, static_cast<unsigned>(mask));
        dict += " 0 R";
    }
    deflater_.compress(pixels_, compressed_);
    file_.writeStream(object, dict, compressed_, true);
    return object;
}

}  // namespace report::pdf

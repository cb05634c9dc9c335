/*
 * Draws a logo into a pixel buffer and serialises it as a BMP file in memory. companyLogoBmp first
 * decides for each pixel whether it belongs to a foreground shape, then writes the headers and the
 * rows; put16 and put32 keep the header fields little-endian on any host. Sizes are computed
 * before the first byte is written, because the header states them.
 */
#include "bmp_image.h"

#include <QtEndian>
#include <cmath>
#include <vector>

namespace demo {
namespace {

void put16(QByteArray& out, std::uint16_t v) {
    char bytes[2];
    qToLittleEndian(v, bytes);
    out.append(bytes, 2);
}

void put32(QByteArray& out, std::uint32_t v) {
    char bytes[4];
    qToLittleEndian(v, bytes);
    out.append(bytes, 4);
}

}  // namespace

QByteArray companyLogoBmp(int width, int height, Rgb background, Rgb foreground) {
    std::vector<Rgb> pixels(std::size_t(width) * std::size_t(height), background);
    // Both centres come from the height, so the head and ring sit in the left square of the image
    // and the stripe fills the part to its right. With 240 x 80 the centre is (40, 40) and the
    // radius 33.6.
    const double cx = height / 2.0, cy = height / 2.0, radius = height * 0.42;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const double dx = x - cx, dy = y - cy;
            const double distance = std::sqrt(dx * dx + dy * dy);
            const bool ring = std::fabs(distance - radius) < height * 0.04;
            // Head: an ellipse; horns: two arcs above it.
            const bool head =
                (dx * dx) / (radius * radius * 0.16) +
                    ((dy - radius * 0.1) * (dy - radius * 0.1)) / (radius * radius * 0.36) <
                1.0;
            // y grows downwards, so the term in dx * dx lifts the curve towards its outer ends.
            const double hornY = -radius * 0.35 - 0.012 * dx * dx * 40.0 / height;
            const bool horns =
                std::fabs(dy - hornY) < height * 0.03 && std::fabs(dx) < radius * 0.8;
            const bool stripe = x > height && y > height * 0.44 && y < height * 0.56;
            if (ring || head || horns || stripe)
                pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)] = foreground;
        }
    }

    // Rows are padded to a multiple of four bytes: a width of 5 needs 15 bytes and takes 16, while
    // a width of 240 needs 720 and gets no padding.
    const int rowBytes = (width * 3 + 3) & ~3;
    const std::uint32_t imageSize = std::uint32_t(rowBytes * height);
    QByteArray out;
    out.reserve(int(54 + imageSize));
    out.append("BM", 2);
    // 54 is the 14-byte file header plus the 40-byte info header; the same number serves below as
    // the offset of the pixels.
    put32(out, 54 + imageSize);
    put32(out, 0);
    put32(out, 54);
    put32(out, 40);  // BITMAPINFOHEADER
    put32(out, std::uint32_t(width));
    // A positive height declares bottom-up rows, which is why the pixel loop starts at the last
    // row.
    put32(out, std::uint32_t(height));
    put16(out, 1);
    put16(out, 24);
    put32(out, 0);  // no compression
    put32(out, imageSize);
    put32(out, 2835);  // 72 dpi
    put32(out, 2835);
    put32(out, 0);
    put32(out, 0);
    for (int y = height - 1; y >= 0; --y) {  // bottom-up rows, BGR
        int written = 0;
        for (int x = 0; x < width; ++x) {
            const Rgb& p = pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)];
            out.append(char(p.b));
            out.append(char(p.g));
            out.append(char(p.r));
            written += 3;
        }
        for (; written < rowBytes; ++written) out.append('\0');
    }
    return out;
}

}  // namespace demo

// Uncompressed 24-bit Windows bitmaps, drawn in code, for the companies' logos.
#pragma once

#include <QByteArray>
#include <cstdint>

namespace demo {

struct Rgb {
    std::uint8_t r, g, b;
};

// A logo of `width` x `height` pixels: a band of `background` with a stylised steer's head
// and a ring in `foreground`.
QByteArray companyLogoBmp(int width, int height, Rgb background, Rgb foreground);

}  // namespace demo

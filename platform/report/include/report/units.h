// Length units of the report engine: millimetres (layout and page store), points (font sizes,
// line weights, PDF user space) and device pixels at a resolution in dots per inch.
#pragma once

namespace report::units {

inline constexpr double kMmPerInch = 25.4;
inline constexpr double kPointsPerInch = 72.0;

constexpr double mmToPt(double mm) {
    return mm * kPointsPerInch / kMmPerInch;
}
constexpr double ptToMm(double pt) {
    return pt * kMmPerInch / kPointsPerInch;
}
// Device pixels per millimetre at `dpi` dots per inch.
constexpr double pxPerMm(double dpi) {
    return dpi / kMmPerInch;
}
// Device pixels of `pt` points at `dpi` dots per inch.
constexpr double ptToPx(double pt, double dpi) {
    return pt * dpi / kPointsPerInch;
}
// Dots per metre, as QImage stores its resolution.
constexpr double dotsPerMeter(double dpi) {
    return dpi * 1000 / kMmPerInch;
}

}  // namespace report::units

// Graphics states that set a fill or stroke opacity, for colours that are not opaque: one small
// ExtGState object per opacity used, written when first needed and named "/ca<alpha>" (fill) or
// "/CA<alpha>" (stroke), alpha 0-255.
#pragma once

#include <array>
#include <string>

namespace report::pdf {

class PdfFile;

class OpacityStates {
public:
    explicit OpacityStates(PdfFile& file) : file_(file) {}

    // Appends "/ca<alpha> gs" (or "/CA..." for strokes), writing the state on first use.
    void appendFill(std::string& out, int alpha) { append(out, alpha, false); }
    void appendStroke(std::string& out, int alpha) { append(out, alpha, true); }
    // "/ca128 12 0 R..." for a Resources /ExtGState dictionary.
    void appendResources(std::string& out) const;

private:
    void append(std::string& out, int alpha, bool stroke);

    PdfFile& file_;
    std::array<std::array<int, 256>, 2> objects_{};  // [fill, stroke][alpha]; 0: not written
};

}  // namespace report::pdf

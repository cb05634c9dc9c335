/*
 * Creates graphics states for opacities on demand and remembers their object numbers, so each
 * pairing of fill or stroke with an alpha is written once; appendResources() lists just those used
 * so far and so belongs after the last append().
 */
#include "pdf/opacity_states.h"

#include "pdf/pdf_file.h"
#include "pdf/pdf_number.h"

namespace report::pdf {
namespace {
const char* const kKeys[] = {"ca", "CA"};
}

void OpacityStates::append(std::string& out, int alpha, bool stroke) {
    alpha &= 0xff;
    int& object = objects_[stroke][alpha];
    // Zero can mark an unwritten state because object 0 is the free-list head and reserve() starts
    // at 1.
    if (!object) {
        object = file_.reserve();
        std::string dict = "<</Type/ExtGState/";
        dict += kKeys[stroke];
        dict += ' ';
        appendNumber(dict, alpha / 255.0, 3);
        dict += ">>";
        file_.writeObject(object, dict);
    }
    out += '/';
    out += kKeys[stroke];
    appendInt(out, static_cast<unsigned>(alpha));
    out += " gs\n";
}

void OpacityStates::appendResources(std::string& out) const {
    for (int stroke = 0; stroke < 2; ++stroke)
        for (int alpha = 0; alpha < 256; ++alpha)
            if (objects_[stroke][alpha]) {
                out += '/';
                out += kKeys[stroke];
                appendInt(out, static_cast<unsigned>(alpha));
                out += ' ';
                appendInt(out, static_cast<unsigned>(objects_[stroke][alpha]));
                out += " 0 R";
            }
}

}  // namespace report::pdf

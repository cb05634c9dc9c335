// The images of a PDF being written: each Document image becomes one image XObject, written the
// first time a page draws it and shared by every later use. 8-bit DeviceRGB, DeviceGray for a
// grey picture, Flate-compressed; a picture with transparent pixels gets a soft mask.
#pragma once

#include <QImage>
#include <string>
#include <vector>

namespace report::pdf {

class PdfFile;
class Deflater;

class ImageStore {
public:
    ImageStore(PdfFile& file, const std::vector<QImage>& images, Deflater& deflater);

    // Writes image `index` when it is first used; its resource name is "/Im<index>". False for
    // an empty picture or an unknown index, which draw nothing.
    bool use(int index);
    // "/Im0 12 0 R..." for a Resources /XObject dictionary.
    void appendResources(std::string& out) const;

private:
    int write(const QImage& image);

    PdfFile& file_;
    const std::vector<QImage>& images_;
    Deflater& deflater_;
    std::vector<int> objects_;  // by image; 0: not written yet
    std::string pixels_, compressed_;
};

}  // namespace report::pdf

// The company logo's bytes as the report decodes them: nothing, or a picture with a size that
// converts to the form the PDF writer stores.
#include <QImage>

#include "data/query_helpers.h"
#include "fuzz_support.h"
#include "gui_application.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::ensureGuiApplication();
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::optional<QImage> logo = LogotipoDeBytes(bytes);
    if (!logo) return 0;
    FUZZ_CHECK(bytes.startsWith("BM"), QString());
    FUZZ_CHECK(!logo->isNull() && logo->width() > 0 && logo->height() > 0, QString());
    const QImage rgb = logo->convertToFormat(QImage::Format_RGB888);
    FUZZ_CHECK(rgb.size() == logo->size(), QString());
    return 0;
}

// What the fuzz targets share: a check that reports a broken invariant as a crash (so libFuzzer
// keeps the input) and Qt text from the fuzzer's bytes.
#pragma once

#include <fuzzer/FuzzedDataProvider.h>

#include <QByteArray>
#include <QString>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace fuzz {

[[noreturn]] inline void fail(const char* what, const QString& detail = {}) {
    std::fprintf(stderr, "invariant broken: %s\n%s\n", what, qUtf8Printable(detail));
    std::abort();
}

#define FUZZ_CHECK(cond, detail)                    \
    do {                                            \
        if (!(cond)) ::fuzz::fail(#cond, (detail)); \
    } while (0)

// Text as the user or a file would give it: UTF-8, invalid sequences replaced.
inline QString text(FuzzedDataProvider& in, size_t maxBytes = 4096) {
    return QString::fromStdString(in.ConsumeRandomLengthString(maxBytes));
}
inline QString rest(FuzzedDataProvider& in) {
    return QString::fromStdString(in.ConsumeRemainingBytesAsString());
}

}  // namespace fuzz

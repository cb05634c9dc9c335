// Where a test leaves pictures and files for people to look at: <build>/test-artefacts/<area>.
#pragma once

#include <QDir>
#include <QString>

namespace testsupport {

// The folder for `area` ("ui", "lookup", "report", ...), created when missing.
inline QString artefactDir(const QString& area) {
    const QString dir = QStringLiteral(FRETE_TEST_BINARY_DIR "/test-artefacts/") + area;
    QDir().mkpath(dir);
    return dir;
}

}  // namespace testsupport

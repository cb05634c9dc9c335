// Opening a file in a program of the desktop. Programs are started directly with an argument
// list, never through a shell, so no character of a file name can change what runs.
#pragma once

#include <QString>
#include <QStringList>

namespace ui {

// Asks the desktop which program opens `mimeType` (`xdg-mime query default`) and, when it names
// one, opens the file with `xdg-open`; otherwise, or when that cannot be started, starts the
// first program of `fallbacks` found on PATH with the file. The file goes as its absolute path,
// one argument, so a name beginning with "-" is never read as an option. Returns false when no
// program could be started. Waits at most a few seconds for the desktop's answer.
bool openWithDesktopProgram(const QString& path, const QString& mimeType,
                            const QStringList& fallbacks);

}  // namespace ui

// One QGuiApplication for the targets whose code needs Qt's GUI classes (fonts, images).
#pragma once

#include <QGuiApplication>
#include <cstdlib>

#include "fuzz_support.h"

namespace fuzz {

inline void ensureGuiApplication() {
    if (QGuiApplication::instance()) return;
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    new QGuiApplication(argc, argv);  // lives as long as the process
}

}  // namespace fuzz

// Visibility of the server's entry points in its shared library (libvorkaserver.so).
#pragma once

#define VORKA_SERVER_API __attribute__((visibility("default")))

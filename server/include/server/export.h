// Visibility of the server's entry points inside the engine's shared library.
#pragma once

#define VORKA_SERVER_API __attribute__((visibility("default")))

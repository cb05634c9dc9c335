// Test entry point: a headless Qt application with the Brazilian locale, then GoogleTest.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLocale>

#include "server/embedded_server.h"

int main(int argc, char** argv) {
    server::installEmbeddedServer();  // as every program that connects does
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen")
                                                                    : qgetenv("QT_QPA_PLATFORM"));
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

// Registers one library in a registry file, as a library's installer does:
//   register_library REGISTRY LIBRARY
// It loads the library, then waits for a line on its standard input, so that
// a test can start many of them and let them all write at once. Exit status
// 0 on success.
#include "automation/registry.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: register_library REGISTRY LIBRARY\n");
        return 2;
    }
    try {
        automation::loadComponentLibrary(QString::fromLocal8Bit(argv[2]));
        char go[8];
        if (!std::fgets(go, sizeof go, stdin))
            return 2;
        automation::Registry(QString::fromLocal8Bit(argv[1])).registerServer(QString::fromLocal8Bit(argv[2]));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}

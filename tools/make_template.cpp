// Writes the empty data file of the current schema: make-template OUT
#include "store/Database.h"
#include "store/Template.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: make-template OUT\n");
        return 2;
    }
    try {
        tavenor::store::buildTemplateFile(QString::fromLocal8Bit(argv[1]));
    } catch (const tavenor::store::DbError& e) {
        std::fprintf(stderr, "make-template: %s\n", e.what());
        return 1;
    }
    return 0;
}

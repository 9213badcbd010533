// tovalmdb: writes the transfer's sample Access database.
//
//   tovalmdb --out FILE [--schema FILE]
#include "toval_content.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <cstdio>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Writes the transfer's sample Access database Toval.mdb."));
    parser.addHelpOption();
    const QCommandLineOption outOption(QStringLiteral("out"), QStringLiteral("The .mdb file to write."),
                                       QStringLiteral("file"));
    const QCommandLineOption schemaOption(QStringLiteral("schema"), QStringLiteral("The schema description."),
                                          QStringLiteral("file"), QStringLiteral(SAMPLEDB_SCHEMA));
    parser.addOptions({outOption, schemaOption});
    parser.process(app);
    // A missing --out ends with status 2, kept apart from status 1, which any exception from
    // reading the schema or writing the file produces.
    if (!parser.isSet(outOption)) {
        std::fprintf(stderr, "tovalmdb: --out is required\n");
        return 2;
    }
    try {
        const auto schema = sampledb::parseSchema(parser.value(schemaOption));
        const auto tables = tovalmdb::sampleTables(schema);
        tovalmdb::writeSample(tables, parser.value(outOption));
        // The count is taken after sampleTables, so it includes the rows added beyond the
        // generated ones.
        long rows = 0;
        for (const auto& t : tables)
            rows += static_cast<long>(t.rows.size());
        // The table count is cast to long long to match %lld.
        std::printf("%lld tables with %ld rows written to %s\n", static_cast<long long>(tables.size()), rows,
                    qPrintable(parser.value(outOption)));
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tovalmdb: %s\n", e.what());
        return 1;
    }
}

// sampledb: writes the installer's shipped content from schema.txt.
//
//   sampledb --out DIR [--schema FILE] [--version X.Y.Z]
//
// DIR/Script gets CREATEDB.SQL, the object script and LOGIN.SQL; DIR/TABSTD
// gets one data file per key of the installer's standard and demo lists.
// Files of those two folders that the run did not write are removed, so DIR
// holds exactly what the schema gives.
#include "data_generator.h"
#include "product_check.h"
#include "product_tables.h"
#include "sql_scripts.h"

#include "adodb/persisted/persisted_xml.h"
#include "automation/atomic_file.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QSet>
#include <cstdio>

namespace {

// Hands the UTF-8 bytes to writeFileAtomically and rethrows its FileWriteError as SchemaError with
// the path in front, so every failure of the run reaches main as one std::exception message naming
// the file.
void writeText(const QString& path, const QString& text)
{
    try {
        automation::writeFileAtomically(path, text.toUtf8());
    } catch (const automation::FileWriteError& e) {
        throw sampledb::SchemaError(QStringLiteral("%1: %2").arg(path, e.reason()));
    }
}

void removeOthers(const QDir& dir, const QString& pattern, const QSet<QString>& keep)
{
    // Only plain files that match the pattern are candidates, and a file is kept when its bare
    // name is in keep. The first file that cannot be removed stops the run, and files already
    // removed stay gone.
    for (const QString& name : dir.entryList({pattern}, QDir::Files))
        if (!keep.contains(name)) {
            if (!QFile::remove(dir.filePath(name)))
                throw sampledb::SchemaError(QStringLiteral("cannot remove %1").arg(dir.filePath(name)));
            std::printf("removed %s\n", qPrintable(dir.filePath(name)));
        }
}

int run(const QString& schemaPath, const QString& outDir, const QString& version)
{
    using namespace sampledb;
    const Schema schema = parseSchema(schemaPath);
    // A schema that the product lists reject stops the run before any folder or file is touched,
    // with one problem per indented line.
    if (const QStringList problems = productProblems(schema); !problems.isEmpty())
        throw SchemaError(schemaPath + QStringLiteral(":\n  ") + problems.join(QStringLiteral("\n  ")));

    const QDir out(outDir);
    const QString scriptDir = out.filePath(QStringLiteral("Script"));
    const QString dataDir = out.filePath(QStringLiteral("TABSTD"));
    // mkpath also succeeds when the folder already exists, so reruns into the same DIR proceed.
    if (!QDir().mkpath(scriptDir) || !QDir().mkpath(dataDir))
        throw SchemaError(QStringLiteral("cannot create the folders under %1").arg(outDir));

    const std::pair<QString, QString> scripts[] = {
        {QStringLiteral("CREATEDB.SQL"), createDatabaseScript()},
        {objectScriptName(version), objectScript(schema)},
        {QStringLiteral("LOGIN.SQL"), loginScript()},
    };
    QSet<QString> written;
    for (const auto& [name, text] : scripts) {
        // Each script is checked just before it is written, so when a later script has problems,
        // the ones before it in the array are already on disk.
        if (const QStringList problems = scriptProblems(text); !problems.isEmpty())
            throw SchemaError(name + QStringLiteral(":\n  ") + problems.join(QStringLiteral("\n  ")));
        writeText(QDir(scriptDir).filePath(name), text);
        written.insert(name);
    }
    // Runs only after all three scripts are written, so a run that fails on a script removes
    // nothing from Script.
    removeOthers(QDir(scriptDir), QStringLiteral("*.SQL"), written);

    DataGenerator generator(schema);
    QSet<QString> files;
    long rows = 0;
    for (const QString& key : standardKeys() + demoKeys()) {
        const Table* table = tableForKey(schema, key);
        const QString name = key + QStringLiteral(".XML");
        // data refers to rows held by generator, which lives until the end of run.
        const auto& data = generator.rows(*table);
        adodb::persisted::writeFile(QDir(dataDir).filePath(name), DataGenerator::columnInfos(*table), data);
        files.insert(name);
        // Summed per key, so the printed total counts a table once for each key that loads it.
        rows += static_cast<long>(data.size());
    }
    // The same rule as for the scripts: any matching file that this run did not write is deleted
    // from TABSTD.
    removeOthers(QDir(dataDir), QStringLiteral("*.XML"), files);

    // Sizes are cast to long long to match %lld on every platform, while rows is a long printed
    // with %ld.
    std::printf("%lld tables, %lld scripts, %lld data files with %ld rows written under %s\n",
                static_cast<long long>(schema.tables.size()), static_cast<long long>(written.size()),
                static_cast<long long>(files.size()), rows, qPrintable(QDir::toNativeSeparators(outDir)));
    return 0;
}

}  // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Writes the installer's scripts and data files from the sample schema."));
    parser.addHelpOption();
    const QCommandLineOption outOption(QStringLiteral("out"), QStringLiteral("Folder that receives Script/ and TABSTD/."),
                                       QStringLiteral("dir"));
    // The defaults come from the SAMPLEDB_SCHEMA and SAMPLEDB_VERSION macros, which must expand to
    // string literals for QStringLiteral.
    const QCommandLineOption schemaOption(QStringLiteral("schema"), QStringLiteral("The schema description."),
                                          QStringLiteral("file"), QStringLiteral(SAMPLEDB_SCHEMA));
    const QCommandLineOption versionOption(QStringLiteral("version"), QStringLiteral("The installer's version."),
                                           QStringLiteral("x.y.z"), QStringLiteral(SAMPLEDB_VERSION));
    parser.addOptions({outOption, schemaOption, versionOption});
    // process() prints the help or an error for an unknown option itself, and ends the program.
    parser.process(app);
    if (!parser.isSet(outOption)) {
        std::fprintf(stderr, "sampledb: --out is required\n");
        // Exit codes: 2 for a missing --out, 1 for any failure inside run, 0 otherwise.
        return 2;
    }
    try {
        // Any std::exception, SchemaError included, becomes one line on stderr; files written
        // before the failure are left in place.
        return run(parser.value(schemaOption), parser.value(outOption), parser.value(versionOption));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "sampledb: %s\n", e.what());
        return 1;
    }
}

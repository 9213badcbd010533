/*
 * Turns the installer's own table data into the string lists the checks read, and holds the
 * transfer's lists as literals. Each accessor fills a function-local static on its first call and
 * returns a reference to that same list afterwards, so the work is done once. Every list keeps the
 * order of its source.
 */
#include "product_tables.h"

#include "table_map.h"

namespace sampledb {

namespace {

// Keeps every entry's key, duplicates included, in list order.
QStringList keysOf(const std::vector<dunvale::TableListEntry>& list)
{
    QStringList keys;
    for (const auto& entry : list)
        keys.append(entry.key);
    return keys;
}

}  // namespace

const QStringList& standardKeys()
{
    static const QStringList keys = keysOf(dunvale::standardTableList());
    return keys;
}

const QStringList& demoKeys()
{
    static const QStringList keys = keysOf(dunvale::demoTableList());
    return keys;
}

const QStringList& mappedTables()
{
    // One table name per mapping row, in row order.
    static const QStringList tables = [] {
        QStringList out;
        for (const auto& row : dunvale::tableMappings())
            out.append(row.table);
        return out;
    }();
    return tables;
}

const QStringList& skipFirstFieldKeys()
{
    // Only rows flagged skipFirstField contribute, each adding its key.
    static const QStringList keys = [] {
        QStringList out;
        for (const auto& row : dunvale::tableMappings())
            if (row.skipFirstField)
                out.append(row.key);
        return out;
    }();
    return keys;
}

QString keyOfTable(const QString& table)
{
    // These two names share their first four characters, so they are keyed by the whole name to
    // tell them apart. Any other name gives its first four characters, e.g. ZR05_DITTA gives ZR05,
    // and a name shorter than four characters gives itself, since left() then returns the whole
    // string.
    if (table == QLatin1String("BA01_SETTOREAREA2011") || table == QLatin1String("BA01_SETTOREAREA2012"))
        return table;
    return table.left(4);
}

const QStringList& transferTables()
{
    // A literal list rather than one read from the installer's data; productProblems counts each
    // of these tables as known and requires each to exist in the schema.
    static const QStringList tables = {
        "ZR17_CATEGORIA", "ZR18_ZONA", "ZR01_SCHEMA", "ZR02_DEFSCHEMA", "ZR31_PARAMETRISCHEMI", "ZR04_PDC",
        "ZR35_CAURET", "ZR36_DEFCAURET", "ZR15_DEFPDC", "ZR38_TIPOMODELLI", "ZR06_MODELLO", "ZR09_INDICE",
        "ZR10_ELENCOINDICI", "ZR11_DEFELENCOINDICI", "ZR12_ELENCOSCHEMI", "ZR22_GRAFICO", "ZR23_DEFGRAFICO",
        "ZR20_RELAZIONI", "ZR03_CORRELAZIONE", "ZR05_DITTA", "ZR08_DITTAMODELLO", "ZR29_CORRPDC",
        "ZR21_PERVALUTA", "ZR07_VALORIPDC", "ZR13_DATIESTERNI", "ZR14_CORRELASCHEMI", "ZR16_CATEGORIAZONA",
        "ZR19_CORRELAZIONIPERIODO", "ZR25_EXPORT", "ZR30_CORRSCHEMI_FLUSSI", "ZR37_RETTIFICHE",
        "ZR39_CONTROLLATE", "ZR41_CAMBI", "ZR45_PARTECIPAZIONI", "ZR47_PREFERITIDEF", "BA10_SIMULAZIONI",
        "BA11_SIMULAZIONI_PUNTI", "BA12_RATINGSETTOREPUNTI", "BA13_PARAMETRI", "BA14_VALORIBUDGET",
        "BA15_RATINGAZIENDA", "BA16_SIMULAZIONI_INDICI", "BA18_PRINT", "BA19_TIPOVALUTAZIONI", "BA20_PDCPARM",
        "BA21_PERBASE", "BC01_SIMULAZIONI", "BC02_CAURET", "BC03_DEFCAURET", "BC04_RETTIFICHE",
        "BC06_CONSOLIDATO", "BC07_CONTROLLATE", "BC08_CONDIZIONI", "FL01_SIMULAZIONI", "FL02_CAURET",
        "FL03_DEFCAURET", "FL04_RETTIFICHE", "FL05_FONTIIMPIEGHI", "FL06_CAUSCHEMI", "FL07_VALORIGRAFICO",
        "FL09_CONDIZIONI"
    };
    return tables;
}

const std::vector<MergedTable>& mergedTables()
{
    // Each entry names a table and the columns that identify its rows when merging;
    // productProblems requires each of those columns in the table when the table is present.
    static const std::vector<MergedTable> tables = {
        {"ZR26_PDCPARM", {"ZR26_CODICEPDC_ZR04", "ZR26_DACONTO", "ZR26_ACONTO"}},
        {"ZR33_MC", {"ZR33_TIPO", "ZR33_CODICE", "ZR33_PARAMETRO"}},
    };
    return tables;
}

}  // namespace sampledb

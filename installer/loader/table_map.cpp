/*
 * Builds the installer's fixed table data on first use and caches it in function-local statics.
 * buildMappings derives each row's key from its table name and its skip flag from skipsFirstField.
 * tableMappings keeps these rows, and lookupTable finds a row through a hash of positions built
 * from them. The standard and demo lists are built through entries, which gives the two yearly
 * keys a shorter display text.
 */
#include "table_map.h"

#include <QHash>

namespace dunvale {

namespace {

// Tables whose first column the server fills itself: the loader writes their
// rows from the second field on.
bool skipsFirstField(const QString& key)
{
    // Matched exactly against the keys buildMappings derives, so "ZR26" marks the row of
    // ZR26_PDCPARM.
    static const QStringList keys = {
        QStringLiteral("ZR26"), QStringLiteral("ZR33"), QStringLiteral("ZR60"), QStringLiteral("ZR62"),
        QStringLiteral("ZR63"), QStringLiteral("ZR64"), QStringLiteral("BA11"), QStringLiteral("BA13"),
        QStringLiteral("BA14"), QStringLiteral("BA16"), QStringLiteral("BA17"), QStringLiteral("BA18"),
        QStringLiteral("BA19"), QStringLiteral("BA20"), QStringLiteral("FL05"),
    };
    // A linear scan of 15 strings, run once per mapping row while the rows are built.
    return keys.contains(key);
}

std::vector<TableMapping> buildMappings()
{
    // This order becomes the order of tableMappings.
    static const char* const tables[] = {
        "ZR01_SCHEMA", "ZR02_DEFSCHEMA", "ZR03_CORRELAZIONE", "ZR04_PDC", "ZR05_DITTA", "ZR06_MODELLO",
        "ZR07_VALORIPDC", "ZR08_DITTAMODELLO", "ZR09_INDICE", "ZR10_ELENCOINDICI", "ZR11_DEFELENCOINDICI",
        "ZR12_ELENCOSCHEMI", "ZR13_DATIESTERNI", "ZR14_CORRELASCHEMI", "ZR15_DEFPDC", "ZR16_CATEGORIAZONA",
        "ZR17_CATEGORIA", "ZR18_ZONA", "ZR19_CORRELAZIONIPERIODO", "ZR20_RELAZIONI", "ZR21_PERVALUTA",
        "ZR22_GRAFICO", "ZR23_DEFGRAFICO", "ZR25_EXPORT", "ZR26_PDCPARM", "ZR27_SCEEDEF", "ZR28_CORRELACEE",
        "ZR29_CORRPDC", "ZR30_CORRSCHEMI_FLUSSI", "ZR31_PARAMETRISCHEMI", "ZR33_MC", "ZR38_TIPOMODELLI",
        "ZR39_CONTROLLATE", "ZR40_VALUTE", "ZR41_CAMBI", "ZR42_MENU", "ZR43_PROGRAMMI", "ZR44_MENUDEF",
        "ZR45_PARTECIPAZIONI", "ZR48_NATGIU", "ZR49_ATECO", "ZR50_XBRLANAG", "ZR51_XBRLDEFANAG",
        "ZR52_XBRLCORR", "ZR56_REGIONI", "ZR57_PROVINCE", "ZR58_COMUNI", "ZR59_ANASTATISTICHE",
        "ZR60_DEFANASTATISTICHE", "ZR61_STATISTICHE", "ZR62_STATISTICHEPERIODI", "ZR63_STATISTICHEVALORI",
        "ZR64_STATISTICHECAMPI", "ZR65_STATISTICHEVISTE", "ZR66_ANASTATDITTEESC", "ZR67_STORICOCONTROLLATE",
        "ZR68_STORICOPARTECIPAZIONI", "ZR69_DIFFCONS", "ZR70_STORICOAMM", "ZR73_DETTPART", "ZR74_STATI",
        "ZR75_XBRLSCHEMI", "ZR77_FOOTNOTEDEF", "BA01_SETTOREAREA", "BA01_SETTOREAREA2011",
        "BA01_SETTOREAREA2012", "BA02_ANALISI", "BA03_CLASSI", "BA04_QUESTIONARIO", "BA05_RISPOSTE",
        "BA06_INDICI_VALUTAZIONE", "BA07_INDICITIPO", "BA08_TIPOLOGIAINDICI_CLASSE", "BA09_ANALISICLASSI",
        "BA10_SIMULAZIONI", "BA11_SIMULAZIONI_PUNTI", "BA12_RATINGSETTOREPUNTI", "BA13_PARAMETRI",
        "BA14_VALORIBUDGET", "BA15_RATINGAZIENDA", "BA16_SIMULAZIONI_INDICI", "BA17_FRASARIO", "BA18_PRINT",
        "BA19_TIPOVALUTAZIONI", "BA20_PDCPARM", "BA21_PERBASE", "FL01_SIMULAZIONI", "FL02_CAURET",
        "FL03_DEFCAURET", "FL04_RETTIFICHE", "FL05_FONTIIMPIEGHI", "FL06_CAUSCHEMI", "FL07_VALORIGRAFICO",
        "FL08_CORRSCHEMA", "FL09_CONDIZIONI", "FL10_CORRRETT", "BC01_SIMULAZIONI", "BC02_CAURET",
        "BC03_DEFCAURET", "BC04_RETTIFICHE", "BC05_CATRETT", "BC06_CONSOLIDATO", "BC07_CONTROLLATE",
        "BC08_CONDIZIONI", "BC09_DEFCAURETTDITTA",
    };
    std::vector<TableMapping> rows;
    rows.reserve(std::size(tables));
    for (const char* name : tables) {
        const QString table = QString::fromLatin1(name);
        // The two yearly sector tables are keyed by their whole name; the
        // key "BA01" stays with BA01_SETTOREAREA.
        const bool wholeName = table.startsWith(QLatin1String("BA01_SETTOREAREA20"));
        const QString key = wholeName ? table : table.left(4);
        // The skip flag is looked up by the derived key, not by the full table name.
        rows.push_back(TableMapping{key, table, skipsFirstField(key)});
    }
    return rows;
}

std::vector<TableListEntry> entries(std::initializer_list<const char*> keys)
{
    std::vector<TableListEntry> out;
    out.reserve(keys.size());
    for (const char* k : keys) {
        const QString key = QString::fromLatin1(k);
        QString text = key;
        // Every other key is shown as it stands.
        if (key == QLatin1String("BA01_SETTOREAREA2011"))
            text = QStringLiteral("BA01 - 2011");
        else if (key == QLatin1String("BA01_SETTOREAREA2012"))
            text = QStringLiteral("BA01 - 2012");
        out.push_back(TableListEntry{key, text});
    }
    return out;
}

}  // namespace

const std::vector<TableMapping>& tableMappings()
{
    // Built once, so the reference returned stays valid for the rest of the program.
    static const std::vector<TableMapping> rows = buildMappings();
    return rows;
}

std::optional<TableMapping> lookupTable(const QString& key)
{
    // The hash stores row positions, not copies. With the names listed above every derived key is
    // distinct, so no row is shadowed.
    static const QHash<QString, size_t> index = [] {
        QHash<QString, size_t> h;
        const auto& rows = tableMappings();
        for (size_t i = 0; i < rows.size(); ++i)
            h.insert(rows[i].key, i);
        return h;
    }();
    const auto it = index.constFind(key);
    if (it == index.constEnd())
        return std::nullopt;
    // Returns a copy of the cached row.
    return tableMappings()[*it];
}

const std::vector<TableListEntry>& standardTableList()
{
    // This order is the load order. Both yearly whole-name keys follow "BA01".
    static const std::vector<TableListEntry> list = entries({
        "ZR01", "ZR02", "ZR04", "ZR15", "ZR27", "ZR06", "ZR03", "ZR09", "ZR10", "ZR11", "ZR12", "ZR20", "ZR22",
        "ZR23", "ZR26", "ZR28", "ZR30", "ZR31", "ZR33", "ZR56", "ZR57", "ZR58", "ZR59", "ZR60", "ZR74", "BA01",
        "BA01_SETTOREAREA2011", "BA01_SETTOREAREA2012", "BA02", "BA03", "BA04", "BA05", "BA06", "BA08", "BA07",
        "BA09", "BA12", "BA15", "BA17", "BA19", "BA20", "FL02", "FL03", "FL06", "FL08", "FL09", "FL10", "ZR38",
        "ZR40", "ZR41", "ZR42", "ZR43", "ZR44", "ZR48", "ZR49", "ZR50", "ZR51", "ZR52", "ZR75", "ZR77", "BC02",
        "BC03", "BC05", "BC08",
    });
    return list;
}

const std::vector<TableListEntry>& demoTableList()
{
    // Keys in this list that are also in skipsFirstField (ZR62, ZR63, ZR64, BA11, BA13, BA14,
    // BA16, BA18, FL05) load from their second field on.
    static const std::vector<TableListEntry> list = entries({
        "ZR05", "ZR21", "ZR07", "ZR08", "ZR13", "ZR14", "ZR17", "ZR18", "ZR16", "ZR39", "ZR45",
        "ZR61", "ZR62", "ZR63", "ZR65", "ZR64", "ZR67", "ZR68", "ZR73", "ZR69", "ZR70", "BA10",
        "BA11", "BA13", "BA14", "BA16", "BA18", "BA21", "FL01", "FL04", "FL05", "FL07",
    });
    return list;
}

}  // namespace dunvale

/*
 * Holds the fixed, ordered list of table names the run works on. FillTableList turns each name
 * into one table-list item, and both the count pass and the copy pass walk those items in list
 * order, so the order here is the order in which tables are counted and copied.
 */
#include "transfer_list.h"

namespace fennoch {

// Returns a reference to a function-local static that is built on the first call, so every caller
// sees the same list object. Since C++11, the initialisation of such a static runs once, even if
// calls race.
const QStringList& transferTables()
{
    // Each name becomes a table-list key, and those keys must be unique. Each name is also the
    // Access table in the count query and the destination table name passed to TransferTable.
    static const QStringList tables = {
        QStringLiteral("ZR17_CATEGORIA"), QStringLiteral("ZR18_ZONA"), QStringLiteral("ZR01_SCHEMA"),
        QStringLiteral("ZR02_DEFSCHEMA"), QStringLiteral("ZR31_PARAMETRISCHEMI"), QStringLiteral("ZR04_PDC"),
        QStringLiteral("ZR35_CAURET"), QStringLiteral("ZR36_DEFCAURET"), QStringLiteral("ZR15_DEFPDC"),
        QStringLiteral("ZR38_TIPOMODELLI"), QStringLiteral("ZR06_MODELLO"), QStringLiteral("ZR09_INDICE"),
        QStringLiteral("ZR10_ELENCOINDICI"), QStringLiteral("ZR11_DEFELENCOINDICI"), QStringLiteral("ZR12_ELENCOSCHEMI"),
        QStringLiteral("ZR22_GRAFICO"), QStringLiteral("ZR23_DEFGRAFICO"), QStringLiteral("ZR20_RELAZIONI"),
        QStringLiteral("ZR03_CORRELAZIONE"), QStringLiteral("ZR05_DITTA"), QStringLiteral("ZR08_DITTAMODELLO"),
        QStringLiteral("ZR29_CORRPDC"), QStringLiteral("ZR21_PERVALUTA"), QStringLiteral("ZR07_VALORIPDC"),
        QStringLiteral("ZR13_DATIESTERNI"), QStringLiteral("ZR14_CORRELASCHEMI"), QStringLiteral("ZR16_CATEGORIAZONA"),
        QStringLiteral("ZR19_CORRELAZIONIPERIODO"), QStringLiteral("ZR25_EXPORT"), QStringLiteral("ZR30_CORRSCHEMI_FLUSSI"),
        QStringLiteral("ZR37_RETTIFICHE"), QStringLiteral("ZR39_CONTROLLATE"), QStringLiteral("ZR41_CAMBI"),
        QStringLiteral("ZR45_PARTECIPAZIONI"), QStringLiteral("ZR47_PREFERITIDEF"), QStringLiteral("BA10_SIMULAZIONI"),
        QStringLiteral("BA11_SIMULAZIONI_PUNTI"), QStringLiteral("BA12_RATINGSETTOREPUNTI"), QStringLiteral("BA13_PARAMETRI"),
        QStringLiteral("BA14_VALORIBUDGET"), QStringLiteral("BA15_RATINGAZIENDA"), QStringLiteral("BA16_SIMULAZIONI_INDICI"),
        QStringLiteral("BA18_PRINT"), QStringLiteral("BA19_TIPOVALUTAZIONI"), QStringLiteral("BA20_PDCPARM"),
        QStringLiteral("BA21_PERBASE"), QStringLiteral("BC01_SIMULAZIONI"), QStringLiteral("BC02_CAURET"),
        QStringLiteral("BC03_DEFCAURET"), QStringLiteral("BC04_RETTIFICHE"), QStringLiteral("BC06_CONSOLIDATO"),
        QStringLiteral("BC07_CONTROLLATE"), QStringLiteral("BC08_CONDIZIONI"), QStringLiteral("FL01_SIMULAZIONI"),
        QStringLiteral("FL02_CAURET"), QStringLiteral("FL03_DEFCAURET"), QStringLiteral("FL04_RETTIFICHE"),
        QStringLiteral("FL05_FONTIIMPIEGHI"), QStringLiteral("FL06_CAUSCHEMI"), QStringLiteral("FL07_VALORIGRAFICO"),
        QStringLiteral("FL09_CONDIZIONI"),
    };
    return tables;
}

}  // namespace fennoch

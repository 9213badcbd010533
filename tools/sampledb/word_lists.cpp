/*
 * Holds fixed Italian word and phrase lists: account and ratio descriptions, qualifiers, surnames
 * and first names, company activities and legal forms, places and place suffixes, streets, comment
 * sentences, yes/no questions and filter expressions. Each accessor builds its list in a
 * function-local static on the first call and returns a reference to that same list afterwards.
 * C++ makes that first initialisation thread-safe. Nothing here is random; which entry a value
 * gets depends only on the index a caller picks.
 */
#include "word_lists.h"

namespace sampledb::words {

// Fifty account and ratio descriptions. The value a caller gets for a given position depends on
// both the order and the length of the list, so any edit here can change values built from it.
// Several entries hold accented letters, and the last ones hold &, < and a double quote, which the
// XML data files must carry as escaped markup characters.
const QStringList& descriptions()
{
    static const QStringList list = {
        QStringLiteral("Crediti verso clienti"),
        QStringLiteral("Debiti verso fornitori"),
        QStringLiteral("Immobilizzazioni materiali"),
        QStringLiteral("Immobilizzazioni immateriali"),
        QStringLiteral("Ratei e risconti attivi"),
        QStringLiteral("Ratei e risconti passivi"),
        QStringLiteral("Disponibilità liquide"),
        QStringLiteral("Fondi per rischi e oneri"),
        QStringLiteral("Trattamento di fine rapporto"),
        QStringLiteral("Ricavi delle vendite e delle prestazioni"),
        QStringLiteral("Variazione delle rimanenze"),
        QStringLiteral("Costi per materie prime, sussidiarie e merci"),
        QStringLiteral("Costi per servizi"),
        QStringLiteral("Godimento di beni di terzi"),
        QStringLiteral("Oneri diversi di gestione"),
        QStringLiteral("Proventi finanziari"),
        QStringLiteral("Interessi e altri oneri finanziari"),
        QStringLiteral("Rettifiche di valore di attività finanziarie"),
        QStringLiteral("Imposte sul reddito dell'esercizio"),
        QStringLiteral("Utile (perdita) dell'esercizio"),
        QStringLiteral("Capitale sociale"),
        QStringLiteral("Riserva legale"),
        QStringLiteral("Riserve statutarie"),
        QStringLiteral("Azioni proprie in portafoglio"),
        QStringLiteral("Crediti tributari"),
        QStringLiteral("Imposte anticipate"),
        QStringLiteral("Partecipazioni in imprese controllate"),
        QStringLiteral("Quota dell'utile di pertinenza di terzi"),
        QStringLiteral("Margine operativo lordo (EBITDA)"),
        QStringLiteral("Indice di liquidità corrente"),
        QStringLiteral("Rotazione del magazzino"),
        QStringLiteral("Durata media dei crediti"),
        QStringLiteral("Costo del lavoro"),
        QStringLiteral("Valore della produzione"),
        QStringLiteral("Patrimonio netto"),
        QStringLiteral("Capitale circolante netto"),
        QStringLiteral("Posizione finanziaria netta"),
        QStringLiteral("Leva finanziaria"),
        QStringLiteral("Redditività del capitale proprio (ROE)"),
        QStringLiteral("Redditività delle vendite (ROS)"),
        QStringLiteral("Grado di copertura delle immobilizzazioni"),
        QStringLiteral("Flusso di cassa dell'attività operativa"),
        QStringLiteral("Debiti verso banche"),
        QStringLiteral("Crediti verso soci per versamenti ancora dovuti"),
        QStringLiteral("Ammortamenti e svalutazioni"),
        QStringLiteral("Accantonamenti per rischi"),
        QStringLiteral("Oneri & proventi straordinari"),
        QStringLiteral("Rapporto debiti/fatturato < 1"),
        QStringLiteral("Indebitamento \"a breve\""),
        QStringLiteral("Attività d'investimento"),
    };
    return list;
}

const QStringList& qualifiers()
{
    // Phrases that qualify a description, one opening with a dash and one in parentheses with the
    // euro sign, a character outside both ASCII and Latin-1.
    static const QStringList list = {
        QStringLiteral("entro l'esercizio successivo"),
        QStringLiteral("oltre l'esercizio successivo"),
        QStringLiteral("verso imprese controllate"),
        QStringLiteral("verso imprese collegate"),
        QStringLiteral("di pertinenza del gruppo"),
        QStringLiteral("- quota a breve"),
        QStringLiteral("(valori in migliaia di €)"),
        QStringLiteral("al netto dei fondi"),
    };
    return list;
}

const QStringList& surnames()
{
    // Several surnames contain an apostrophe or a space, and one ends in an accented letter. An
    // apostrophe inside an SQL string literal has to be doubled, and a space keeps such a name
    // from surviving any split on blanks.
    static const QStringList list = {
        QStringLiteral("Rossi"),    QStringLiteral("Bianchi"),   QStringLiteral("Esposito"), QStringLiteral("Ricci"),
        QStringLiteral("Marino"),   QStringLiteral("Greco"),     QStringLiteral("Bruno"),    QStringLiteral("Gallo"),
        QStringLiteral("Conti"),    QStringLiteral("De Luca"),   QStringLiteral("Mancini"),  QStringLiteral("Costa"),
        QStringLiteral("Giordano"), QStringLiteral("Rizzo"),     QStringLiteral("Lombardi"), QStringLiteral("Moretti"),
        QStringLiteral("Barbieri"), QStringLiteral("Fontana"),   QStringLiteral("Santoro"),  QStringLiteral("Mariani"),
        QStringLiteral("D'Angelo"), QStringLiteral("Dell'Acqua"), QStringLiteral("Niccolò"), QStringLiteral("Caruso"),
        QStringLiteral("Ferrara"),  QStringLiteral("Galli"),     QStringLiteral("Martini"),  QStringLiteral("Leone"),
        QStringLiteral("Longo"),    QStringLiteral("Gentile"),   QStringLiteral("Vitale"),   QStringLiteral("Sant'Elia"),
    };
    return list;
}

const QStringList& firstNames()
{
    // Sixteen first names. Niccolò also appears among the surnames, so the same text can turn up
    // in both kinds of name.
    static const QStringList list = {
        QStringLiteral("Mario"),  QStringLiteral("Giuseppe"), QStringLiteral("Anna"),    QStringLiteral("Maria"),
        QStringLiteral("Luca"),   QStringLiteral("Francesca"), QStringLiteral("Niccolò"), QStringLiteral("Andrea"),
        QStringLiteral("Chiara"), QStringLiteral("Paolo"),    QStringLiteral("Giulia"),  QStringLiteral("Federico"),
        QStringLiteral("Elena"),  QStringLiteral("Lucrezia"), QStringLiteral("Gianluca"), QStringLiteral("Noemi"),
    };
    return list;
}

const QStringList& activities()
{
    // Sector names; one contains an ampersand, which XML writes as &amp;.
    static const QStringList list = {
        QStringLiteral("Costruzioni"), QStringLiteral("Trasporti"),   QStringLiteral("Meccanica"),
        QStringLiteral("Alimentari"),  QStringLiteral("Tessile"),     QStringLiteral("Informatica"),
        QStringLiteral("Arredamenti"), QStringLiteral("Impianti"),    QStringLiteral("Logistica"),
        QStringLiteral("Calzaturificio"), QStringLiteral("Caseificio"), QStringLiteral("Vini & Distillati"),
        QStringLiteral("Edilizia"),    QStringLiteral("Commercio"),   QStringLiteral("Servizi"),
        QStringLiteral("Elettronica"), QStringLiteral("Ceramiche"),   QStringLiteral("Farmaceutica"),
    };
    return list;
}

const QStringList& legalForms()
{
    // Legal forms full of dots, one opening with an ampersand and one of two words with an
    // accented letter. Their lengths run from 6 characters (S.p.A.) to 19 (Società Cooperativa),
    // which decides what a column of limited length can hold.
    static const QStringList list = {
        QStringLiteral("S.p.A."), QStringLiteral("S.r.l."), QStringLiteral("S.n.c."), QStringLiteral("S.a.s."),
        QStringLiteral("& Figli S.r.l."), QStringLiteral("Società Cooperativa"), QStringLiteral("S.r.l.s."),
    };
    return list;
}

const QStringList& places()
{
    // Seventy town names, some with apostrophes, spaces or an accented last letter (Forlì, Cantù,
    // Nardò). The longest, Santa Maria Capua Vetere, has 24 characters.
    static const QStringList list = {
        QStringLiteral("Torino"),   QStringLiteral("Milano"),   QStringLiteral("Forlì"),    QStringLiteral("Cantù"),
        QStringLiteral("L'Aquila"), QStringLiteral("Canicattì"), QStringLiteral("Mondovì"), QStringLiteral("Aosta"),
        QStringLiteral("Brescia"),  QStringLiteral("Bergamo"),  QStringLiteral("Como"),     QStringLiteral("Lecco"),
        QStringLiteral("Varese"),   QStringLiteral("Pavia"),    QStringLiteral("Cremona"),  QStringLiteral("Mantova"),
        QStringLiteral("Verona"),   QStringLiteral("Vicenza"),  QStringLiteral("Padova"),   QStringLiteral("Treviso"),
        QStringLiteral("Venezia"),  QStringLiteral("Rovigo"),   QStringLiteral("Belluno"),  QStringLiteral("Udine"),
        QStringLiteral("Trieste"),  QStringLiteral("Gorizia"),  QStringLiteral("Genova"),   QStringLiteral("Savona"),
        QStringLiteral("La Spezia"), QStringLiteral("Bologna"), QStringLiteral("Modena"),   QStringLiteral("Parma"),
        QStringLiteral("Reggio nell'Emilia"), QStringLiteral("Piacenza"), QStringLiteral("Ferrara"),
        QStringLiteral("Ravenna"),  QStringLiteral("Rimini"),   QStringLiteral("Firenze"),  QStringLiteral("Pisa"),
        QStringLiteral("Lucca"),    QStringLiteral("Livorno"),  QStringLiteral("Siena"),    QStringLiteral("Arezzo"),
        QStringLiteral("Perugia"),  QStringLiteral("Terni"),    QStringLiteral("Ancona"),   QStringLiteral("Pesaro"),
        QStringLiteral("Roma"),     QStringLiteral("Latina"),   QStringLiteral("Viterbo"),  QStringLiteral("Pescara"),
        QStringLiteral("Chieti"),   QStringLiteral("Napoli"),   QStringLiteral("Salerno"),  QStringLiteral("Bari"),
        QStringLiteral("Lecce"),    QStringLiteral("Nardò"),    QStringLiteral("Potenza"),  QStringLiteral("Matera"),
        QStringLiteral("Cosenza"),  QStringLiteral("Palermo"),  QStringLiteral("Catania"),  QStringLiteral("Cefalù"),
        QStringLiteral("Paternò"),  QStringLiteral("Cagliari"), QStringLiteral("Sassari"),  QStringLiteral("Agliè"),
        QStringLiteral("Sant'Agata de' Goti"), QStringLiteral("Santa Maria Capua Vetere"), QStringLiteral("Erbè"),
    };
    return list;
}

const QStringList& placeSuffixes()
{
    // Three of the nine entries are null strings, so a uniform pick leaves a place without a
    // suffix one time in three. The others begin with a space, so appending one to a place gives
    // e.g. "Milano Marittima".
    static const QStringList list = {
        QString(), QString(), QString(), QStringLiteral(" di Sopra"), QStringLiteral(" di Sotto"),
        QStringLiteral(" Marittima"), QStringLiteral(" Terme"), QStringLiteral(" Scalo"), QStringLiteral(" Vecchia"),
    };
    return list;
}

const QStringList& streets()
{
    // Street names, one with an abbreviated initial, one with Roman numerals and one with an
    // apostrophe.
    static const QStringList list = {
        QStringLiteral("Via Roma"), QStringLiteral("Corso Garibaldi"), QStringLiteral("Via dell'Industria"),
        QStringLiteral("Piazza Cavour"), QStringLiteral("Viale Europa"), QStringLiteral("Via G. Verdi"),
        QStringLiteral("Via XX Settembre"), QStringLiteral("Località Sant'Andrea"),
    };
    return list;
}

const QStringList& sentences()
{
    // Whole sentences ending in a full stop. Some hold &, <, > or double quotes, and others hold
    // digits and a percent sign, so a value drawn from here exercises escaping as well as length.
    static const QStringList list = {
        QStringLiteral("L'indice evidenzia una situazione di equilibrio finanziario."),
        QStringLiteral("Si segnala un peggioramento rispetto all'esercizio precedente."),
        QStringLiteral("Valore in linea con la media del settore."),
        QStringLiteral("Attenzione: la società presenta un'elevata esposizione verso le banche."),
        QStringLiteral("Il margine di struttura è positivo & in crescita."),
        QStringLiteral("Rapporto < 1: possibile tensione di liquidità."),
        QStringLiteral("Nota: \"valori\" espressi in migliaia di euro."),
        QStringLiteral("La redditività operativa è superiore al costo medio del debito."),
        QStringLiteral("Verificare la recuperabilità dei crediti scaduti da più di 120 giorni."),
        QStringLiteral("Perché il dato sia significativo servono almeno tre esercizi."),
        QStringLiteral("Crescita del fatturato > 10% nell'ultimo triennio."),
        QStringLiteral("Nessuna criticità rilevata."),
    };
    return list;
}

const QStringList& questions()
{
    // Questions that each end in '?'; several hold digits and a percent sign, and most contain an
    // apostrophe.
    static const QStringList list = {
        QStringLiteral("L'azienda dispone di un sistema di controllo di gestione?"),
        QStringLiteral("Esiste un piano industriale approvato dal consiglio d'amministrazione?"),
        QStringLiteral("Il fatturato dipende per più del 30% da un solo cliente?"),
        QStringLiteral("La società ha ottenuto certificazioni di qualità (ISO 9001)?"),
        QStringLiteral("Sono presenti contenziosi con l'Agenzia delle Entrate?"),
        QStringLiteral("Il ricambio generazionale è già stato pianificato?"),
        QStringLiteral("L'impresa esporta più del 20% della produzione?"),
        QStringLiteral("Gli affidamenti bancari sono utilizzati oltre l'80%?"),
    };
    return list;
}

const QStringList& filters()
{
    // Conditions written in SQL syntax over column names such as ZR05_DIPENDENTI and ZR07_SALDO,
    // plus one over bracketed names. They hold single quotes, %, comparison signs and IN lists, so
    // a single quote must be doubled wherever such a value is placed inside an SQL string literal.
    static const QStringList list = {
        QStringLiteral("ZR05_DIPENDENTI > 50 AND ZR05_QUOTATA = 1"),
        QStringLiteral("ZR07_SALDO <> 0"),
        QStringLiteral("ZR05_RAGIONESOCIALE LIKE 'A%'"),
        QStringLiteral("ZR07_ANNO >= 2018 AND ZR07_DARE > ZR07_AVERE"),
        QStringLiteral("ZR15_TIPOCONTO IN ('A', 'P')"),
        QStringLiteral("[RICAVI] < [COSTI] * 1.1"),
    };
    return list;
}

}  // namespace sampledb::words

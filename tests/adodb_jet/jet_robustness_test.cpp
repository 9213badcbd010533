// Damaged and hostile files. Some 2,000 damaged variants of three
// multi-table files (a table of kinds of damage, drawn by a seeded generator)
// each end, for every table, in exactly the rows of the original or a
// run-time error: never fewer rows, never more, in bounded time, without
// taking the test down. The same variants go to mdb-export, whose reads that
// end without an error but short are counted and printed for comparison.
#include "jet_damage_support.h"

#include "adodb/jet/jet_provider.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include <atomic>
#include <functional>
#include <iomanip>
#include <iostream>
#include <map>
#include <optional>
#include <random>
#include <thread>

#include <sys/resource.h>
#include <sys/stat.h>

using namespace jettest;
using jet4::Jet4Type;

namespace {

// ---------------------------------------------------------------- fixtures

struct Fixture {
    // Bare file name, without the directory; the suite joins it to the shared temporary directory,
    // and it also labels failures and the printed table.
    QString name;
    // The whole file as the writer saved it; each damaged variant starts from a fresh copy of
    // these bytes, so one variant's damage never reaches another.
    QByteArray bytes;
    // Table names in the order the tables were added; readVariant and the damage test index their
    // per-table outcomes by this same order.
    QStringList tables;
    std::map<QString, long> written;                // rows per table, as the writer counted them
    std::map<QString, std::vector<QString>> rows;   // per table, as the provider reads the intact file
    // Filled by pageMap in SetUpTestSuite; the damage functions choose the pages they touch from
    // this map, never from the damaged bytes.
    std::vector<PageInfo> pages;
};

// Saves the writer's file as dir/name and reads it back in full, so callers get the bytes exactly
// as they lie on disk.
QByteArray saved(jet4::Jet4Writer& w, const QString& dir, const QString& name)
{
    const QString path = dir + QLatin1Char('/') + name;
    w.save(path);
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// Cycles through four memo forms by i % 4: i = 4 gives null, i = 5 short inline text, i = 6 a
// 606-character run of 'g', and i = 7 a 3070-character run of omegas.
Variant memoValue(int i)
{
    switch (i % 4) {
    case 0: return Variant::null();
    case 1: return QStringLiteral("nota %1: consegna entro fine mese").arg(i);          // inline
    case 2: return QString(600 + i, QChar(u'a' + i % 26));                             // one long-value row
    default: return QString(3000 + 10 * i, QChar(0x03A9));                             // a chain of rows
    }
}

// Null for every fifth row (i = 0, 5, ...); i % 5 == 4 gives a large value of 9000 + i bytes (i =
// 4 gives 9004), and any other i gives 40 + i bytes (i = 1 gives 41), each filled with the byte
// char(i).
Variant oleValue(int i)
{
    if (i % 5 == 0)
        return Variant::null();
    return Variant::fromBytes(QByteArray(i % 5 == 4 ? 9000 + i : 40 + i, char(i)));
}

// Four tables whose pages interleave: plain types, memo and OLE values of
// every form, deleted and moved rows.
Fixture mixedFile(const QString& dir)
{
    // The rows map and the page map stay empty here; SetUpTestSuite fills both after the file is
    // saved.
    Fixture f{QStringLiteral("mixed.mdb"), {}, {}, {}, {}, {}};
    jet4::Jet4Writer w;
    auto& anag = w.addTable(QStringLiteral("ANAGRAFICA"),
                            {{"ID", Jet4Type::Long, true}, {"RAGSOC", Jet4Type::Text, 60}, {"FIDO", Jet4Type::Currency},
                             {"NATO", Jet4Type::DateTime}, {"ATTIVO", Jet4Type::Boolean}, {"LIVELLO", Jet4Type::Integer}});
    auto& note = w.addTable(QStringLiteral("NOTE"), {{"ID", Jet4Type::Long}, {"TESTO", Jet4Type::Memo},
                                                     {"ALLEGATO", Jet4Type::Ole}, {"CODA", Jet4Type::Text, 20}});
    auto& mov = w.addTable(QStringLiteral("MOVIMENTI"), {{"ID", Jet4Type::Long, true}, {"CONTO", Jet4Type::Text, 30},
                                                         {"IMPORTO", Jet4Type::Double}});
    auto& par = w.addTable(QStringLiteral("PARAMETRI"), {{"CHIAVE", Jet4Type::Text, 20}, {"VALORE", Jet4Type::Text, 100}});
    // One pass writes all four tables, so their pages interleave: ANAGRAFICA gets 320 rows, NOTE
    // 200 (i < 200) and PARAMETRI 160 (even i), and each MOVIMENTI row is deleted when i % 6 == 1
    // and moved when i % 6 == 4.
    for (int i = 0; i < 320; ++i) {
        // LIVELLO is null on every fourth row; the other columns vary with i, e.g. i = 2 gives
        // currency 197530 and a date of 36002.5.
        anag.addRow({Variant(), QStringLiteral("Ditta %1 & figli s.r.l.").arg(i), Variant::fromCurrency({i * 98765LL}),
                     Variant::fromDate({36000.0 + i * 1.25}), Variant::fromBoolean(i % 3 == 0),
                     i % 4 == 0 ? Variant::null() : Variant::fromInteger(int16_t(i))});
        if (i < 200)
            note.addRow({Variant::fromLong(i), memoValue(i), oleValue(i), "fine"});
        const std::vector<Variant> m = {Variant(), QStringLiteral("C%1.%2").arg(i % 37).arg(i), Variant::fromDouble(i * -2.5)};
        if (i % 6 == 1)
            mov.addDeletedRow(m);
        else if (i % 6 == 4)
            mov.addMovedRow(m);
        else
            mov.addRow(m);
        if (i % 2 == 0)
            par.addRow({QStringLiteral("P%1").arg(i), QStringLiteral("valore del parametro %1").arg(i)});
    }
    // Tables are saved and read back before their names and counts are recorded, so written holds
    // the writer's own rowCount for comparison with what the provider reads.
    f.bytes = saved(w, dir, f.name);
    for (const jet4::Jet4Table* t : {&anag, &note, &mov, &par}) {
        f.tables << t->name();
        f.written[t->name()] = t->rowCount();
    }
    return f;
}

// Two tables spread over enough pages (long values between their data
// pages) to need the indirect page map.
Fixture spreadFile(const QString& dir)
{
    // Each ALLEGATI row carries an OLE value of 4100 + i bytes, and RIGHE skips every fourth i,
    // leaving it 240 rows against ALLEGATI's 320.
    Fixture f{QStringLiteral("spread.mdb"), {}, {}, {}, {}, {}};
    jet4::Jet4Writer w;
    auto& att = w.addTable(QStringLiteral("ALLEGATI"), {{"ID", Jet4Type::Long, true}, {"NOME", Jet4Type::Text, 120},
                                                        {"FILE", Jet4Type::Ole}});
    auto& righe = w.addTable(QStringLiteral("RIGHE"), {{"ID", Jet4Type::Long}, {"DESCR", Jet4Type::Text, 80},
                                                       {"QTA", Jet4Type::Single}});
    for (int i = 0; i < 320; ++i) {
        // The long values written between the two tables' data pages are what spread the file over
        // enough pages for an indirect page map, which the first test checks.
        att.addRow({Variant(), QStringLiteral("documento %1 allegato alla pratica %1 del protocollo generale.pdf").arg(i),
                    Variant::fromBytes(QByteArray(4100 + i, char('A' + i % 26)))});
        if (i % 4 != 3)
            righe.addRow({Variant::fromLong(i), QStringLiteral("riga %1 dell'ordine").arg(i), Variant::fromSingle(float(i) / 8)});
    }
    f.bytes = saved(w, dir, f.name);
    for (const jet4::Jet4Table* t : {&att, &righe}) {
        f.tables << t->name();
        f.written[t->name()] = t->rowCount();
    }
    return f;
}

// Eight tables written row by row in turn, so that each table's pages
// alternate with the others' and the catalog holds many rows.
Fixture manyTablesFile(const QString& dir)
{
    Fixture f{QStringLiteral("many.mdb"), {}, {}, {}, {}, {}};
    jet4::Jet4Writer w;
    std::vector<jet4::Jet4Table*> tables;
    // arg(t, 2, 10, '0') pads the index to two digits, naming the tables ZR00_TABELLA to
    // ZR07_TABELLA.
    for (int t = 0; t < 8; ++t)
        tables.push_back(&w.addTable(QStringLiteral("ZR%1_TABELLA").arg(t, 2, 10, QLatin1Char('0')),
                                     {{"ID", Jet4Type::Long, true}, {"NOME", Jet4Type::Text, 30},
                                      {"VALORE", Jet4Type::Double}, {"NOTA", Jet4Type::Memo}}));
    // The row loop is outside the table loop, so each round adds one row to each of the eight
    // tables; each table ends with 250 rows, 25 of them (i % 10 == 0) holding a 500-character
    // memo.
    for (int i = 0; i < 250; ++i)
        for (size_t t = 0; t < tables.size(); ++t)
            tables[t]->addRow({Variant(), QStringLiteral("voce %1/%2").arg(t).arg(i), Variant::fromDouble(i * 0.1 + double(t)),
                               i % 10 == 0 ? Variant(QString(500, QChar(u'n'))) : Variant::null()});
    f.bytes = saved(w, dir, f.name);
    for (const jet4::Jet4Table* t : tables) {
        f.tables << t->name();
        f.written[t->name()] = t->rowCount();
    }
    return f;
}

// ----------------------------------------------------------- kinds of damage

// What a variant must give for each table it reads: exactly the original
// rows, or -- where the damage can rewrite values in place, which Jet 4
// cannot detect (it keeps no checksums) -- the original number of rows.
enum class Expect { ExactRows, RowCount };

using Damage = std::function<bool(QByteArray& bytes, const std::vector<PageInfo>& pages, std::mt19937& rng, Expect& expect)>;

// The test makes variantsPerFile variants of each case for each fixture; expect is only the
// starting value, which the damage function may loosen per variant.
struct DamageCase {
    const char* name;
    int variantsPerFile;
    Expect expect;
    Damage damage;
};

// Draws uniformly from 0 to n - 1 inclusive; n must be at least 1, so callers pass page and
// candidate counts that are never zero.
int pick(std::mt19937& rng, int n)
{
    return std::uniform_int_distribution<int>(0, n - 1)(rng);
}

// Flips 1 to 4 bytes of one page of the given kinds, half of the time
// within its first `headBytes` bytes (where a page keeps its counts and
// pointers).
Damage flipIn(std::initializer_list<PageKind> kinds, int headBytes)
{
    // The kinds are copied into a vector because the lambda outlives the initializer_list it was
    // given.
    const std::vector<PageKind> k(kinds);
    return [k, headBytes](QByteArray& bytes, const std::vector<PageInfo>& pages, std::mt19937& rng, Expect&) {
        std::vector<int> candidates;
        for (size_t p = 0; p < pages.size(); ++p)
            if (std::find(k.begin(), k.end(), pages[p].kind) != k.end())
                candidates.push_back(int(p));
        // A file without pages of these kinds makes the variant inapplicable; the test then skips
        // it and does not count it.
        if (candidates.empty())
            return false;
        const qsizetype page = candidates[size_t(pick(rng, int(candidates.size())))];
        const int n = 1 + pick(rng, 4);
        const bool head = pick(rng, 2) == 0;
        for (int i = 0; i < n; ++i) {
            // With head set the offset stays below headBytes, e.g. below 64 on a data page;
            // otherwise it may fall anywhere within the page.
            const qsizetype at = page * JetPage + pick(rng, head ? headBytes : JetPage);
            // XOR with a value from 1 to 255 is never zero, so every chosen byte really changes;
            // two picks of the same byte may still cancel.
            bytes[at] = char(uchar(bytes[at]) ^ uchar(1 + pick(rng, 255)));
        }
        return true;
    };
}

Damage truncate(bool atPageBoundary)
{
    return [atPageBoundary](QByteArray& bytes, const std::vector<PageInfo>& pages, std::mt19937& rng, Expect&) {
        const int n = int(pages.size());
        if (atPageBoundary) {
            // Keeps 1 to n - 1 whole pages, so the first page always survives and at least one
            // page is always lost; the file must have at least two pages.
            bytes.truncate(qsizetype(1 + pick(rng, n - 1)) * JetPage);
        } else {
            // A cut that lands on a page boundary is moved back by 1 to JetPage - 1 bytes, e.g. 3
            // * JetPage becomes 3 * JetPage - k, so the file always ends inside a page.
            qsizetype cut = 1 + pick(rng, int(bytes.size()) - 1);
            if (cut % JetPage == 0)
                cut -= 1 + pick(rng, JetPage - 1);
            bytes.truncate(cut);
        }
        return true;
    };
}

bool zeroPage(QByteArray& bytes, const std::vector<PageInfo>& pages, std::mt19937& rng, Expect&)
{
    // Any page may be picked, the header page and the catalog included, and the case still expects
    // the exact rows or an error.
    const qsizetype page = pick(rng, int(pages.size()));
    bytes.replace(page * JetPage, JetPage, QByteArray(JetPage, '\0'));
    return true;
}

bool junkPage(QByteArray& bytes, const std::vector<PageInfo>& pages, std::mt19937& rng, Expect&)
{
    const qsizetype page = pick(rng, int(pages.size()));
    // Every byte of the page becomes a uniform random value from 0 to 255, unlike the flips, which
    // leave most of a page as it was.
    for (int i = 0; i < JetPage; ++i)
        bytes[page * JetPage + i] = char(pick(rng, 256));
    return true;
}

void swap(QByteArray& bytes, qsizetype a, qsizetype b)
{
    // The first page is copied out before the replace, because replace overwrites it with the
    // second page.
    const QByteArray pa = bytes.mid(a * JetPage, JetPage);
    bytes.replace(a * JetPage, JetPage, bytes.mid(b * JetPage, JetPage));
    bytes.replace(b * JetPage, JetPage, pa);
}

// Two pages trade places. Long values and moved rows point to their data by
// page number alone, so a swap between their pages can trade values unseen.
bool swapPages(QByteArray& bytes, const std::vector<PageInfo>& pages, std::mt19937& rng, Expect& expect)
{
    // b is drawn from one fewer values and stepped past a, so it is uniform over the pages other
    // than a and never equal to it.
    const int a = pick(rng, int(pages.size()));
    int b = pick(rng, int(pages.size()) - 1);
    if (b >= a)
        ++b;
    // Swapping two long-value pages, or a page holding moved rows with any other page, can change
    // values without changing row counts, so only those swaps loosen the variant to RowCount.
    const bool longValues = pages[size_t(a)].kind == PageKind::LongValue && pages[size_t(b)].kind == PageKind::LongValue;
    if (longValues || pages[size_t(a)].movedRows || pages[size_t(b)].movedRows)
        expect = Expect::RowCount;
    swap(bytes, a, b);
    return true;
}

bool swapLongValuePages(QByteArray& bytes, const std::vector<PageInfo>& pages, std::mt19937& rng, Expect&)
{
    // Unlike swapPages, both pages here are always long-value pages, which is why this case is
    // declared RowCount from the start.
    const std::vector<int> lv = pagesOf(pages, {PageKind::LongValue});
    if (lv.size() < 2)
        return false;
    const int a = pick(rng, int(lv.size()));
    int b = pick(rng, int(lv.size()) - 1);
    if (b >= a)
        ++b;
    swap(bytes, lv[size_t(a)], lv[size_t(b)]);
    return true;
}

const std::vector<DamageCase>& damageCases()
{
    // Built once and shared by every worker thread; the counts add up to 670 variants per fixture,
    // 2010 across the three, which is what lets the damage test ask for at least 2000 applicable
    // variants.
    static const std::vector<DamageCase> cases = {
        {"truncated at a page boundary", 40, Expect::ExactRows, truncate(true)},
        {"truncated inside a page", 40, Expect::ExactRows, truncate(false)},
        {"flipped bytes in the header page", 40, Expect::ExactRows, flipIn({PageKind::Header}, 0x100)},
        {"flipped bytes in the catalog", 60, Expect::ExactRows,
         flipIn({PageKind::CatalogDefinition, PageKind::CatalogData}, 64)},
        {"flipped bytes in a table definition", 60, Expect::RowCount, flipIn({PageKind::Definition}, 64)},
        {"flipped bytes in a data page", 80, Expect::RowCount, flipIn({PageKind::Data}, 64)},
        {"flipped bytes in a long-value page", 60, Expect::RowCount, flipIn({PageKind::LongValue}, 64)},
        {"flipped bytes in a usage-map page", 60, Expect::ExactRows, flipIn({PageKind::UsageMap}, 96)},
        {"zeroed page", 60, Expect::ExactRows, zeroPage},
        {"junk page", 60, Expect::ExactRows, junkPage},
        {"swapped pages", 80, Expect::ExactRows, swapPages},
        {"swapped long-value pages", 30, Expect::RowCount, swapLongValuePages},
    };
    return cases;
}

// ------------------------------------------------------------- one variant

enum class Got { Rows, ValuesDiffer, WrongCount, Error };

// Both results start at Error, so a statement that throws keeps Error and only a statement that
// completes overwrites it.
struct TableOutcome {
    Got select = Got::Error;
    Got count = Got::Error;
    size_t rows = 0;
    // Stays -1 when the count statement fails, which is what the failure message then prints.
    long counted = -1;
    // Holds the first error message of the table; a count error does not overwrite a select error.
    QString error;
};

struct VariantOutcome {
    // Index into the suite's fixtures; kind indexes damageCases() and index numbers the variant
    // within its case.
    int file = 0;
    int kind = 0;
    int index = 0;
    // Derived from file, kind and index, so any variant can be rebuilt from the seed printed in
    // its failure message.
    uint32_t seed = 0;
    bool applicable = false;
    // Starts as the case's expectation; swapPages may lower it to RowCount for one variant.
    Expect expect = Expect::ExactRows;
    // One entry per fixture table, in the order of Fixture::tables.
    std::vector<TableOutcome> tables;
    QString unexpected;  // an exception that is not a run-time error
    qint64 ms = 0;
    bool mdbExportShort = false;
    bool mdbExportLong = false;
};

// Rows that mdb-export prints for `table`, or nothing when it fails (error
// status, crash, stall or runaway output), under the limits the reader has.
std::optional<long> mdbExportRows(const QString& path, const QString& table)
{
    // Passed as the row delimiter, so each occurrence counts one row; -H leaves out the header
    // line, so the intact files give exactly their row counts.
    static const QByteArray Mark = "@@ROW@@";
    QProcess p;
    // Runs in the child before mdb-export starts: it caps the address space at 256 MiB (256 << 20)
    // and turns off core dumps.
    p.setChildProcessModifier([] {
        struct rlimit mem = {rlim_t(256) << 20, rlim_t(256) << 20};
        setrlimit(RLIMIT_AS, &mem);
        struct rlimit core = {0, 0};
        setrlimit(RLIMIT_CORE, &core);
    });
    p.setStandardErrorFile(QProcess::nullDevice());
    p.start(QStringLiteral("mdb-export"), {QStringLiteral("-H"), QStringLiteral("-b"), QStringLiteral("strip"),
                                            QStringLiteral("-R"), QString::fromLatin1(Mark), path, table});
    // A program that cannot be started, for example one not on PATH, reads as a failure, the same
    // as a crash.
    if (!p.waitForStarted(5000))
        return std::nullopt;
    QElapsedTimer timer;
    timer.start();
    long rows = 0;
    qint64 total = 0;
    QByteArray tail;
    // The last Mark.size() - 1 bytes are carried into the next read so a marker split across two
    // reads is still counted; the carried tail is too short to hold a whole marker, so none is
    // counted twice, and total grows only by new bytes.
    auto consume = [&] {
        const QByteArray chunk = tail + p.readAllStandardOutput();
        total += chunk.size() - tail.size();
        rows += chunk.count(Mark);
        tail = chunk.right(Mark.size() - 1);
    };
    while (p.state() != QProcess::NotRunning) {
        // A run longer than 5 s or with more than 64 MiB of output is killed and reported as a
        // failure instead of a row count.
        if (timer.elapsed() > 5000 || total > (64 << 20)) {
            p.kill();
            p.waitForFinished();
            return std::nullopt;
        }
        // Waits at most 50 ms, so the time and size limits are checked about that often.
        p.waitForReadyRead(50);
        consume();
    }
    // Drains whatever the process wrote between the last read and its exit.
    consume();
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return std::nullopt;
    return rows;
}

QString firstLine(const QString& s)
{
    // Keeps only the first line of the description, capped at 200 characters, so the printed
    // failures stay one line each.
    return s.section(QLatin1Char('\n'), 0, 0).left(200);
}

void readVariant(const Fixture& f, const QString& path, VariantOutcome& out)
{
    // Every table starts from a fresh outcome, so a connection failure leaves all selects and
    // counts at Error.
    out.tables.assign(size_t(f.tables.size()), TableOutcome{});
    QElapsedTimer timer;
    timer.start();
    try {
        std::unique_ptr<adodb::Connection> cn;
        try {
            cn = openAccess(path);
        } catch (const automation::RuntimeError& e) {
            for (TableOutcome& t : out.tables)
                t.error = firstLine(e.description());
            out.ms = timer.elapsed();
            return;
        }
        for (qsizetype i = 0; i < f.tables.size(); ++i) {
            const QString& table = f.tables[i];
            TableOutcome& t = out.tables[size_t(i)];
            const std::vector<QString>& original = f.rows.at(table);
            try {
                auto rs = cn->Execute(QStringLiteral("select * from ") + table);
                // Both sides are sorted row texts, so row order does not matter; a different
                // number of rows is WrongCount and, at the same number, any changed text is
                // ValuesDiffer.
                const std::vector<QString> rows = sortedRowTexts(*rs);
                t.rows = rows.size();
                t.select = rows.size() != original.size() ? Got::WrongCount
                           : rows != original             ? Got::ValuesDiffer
                                                          : Got::Rows;
            } catch (const automation::RuntimeError& e) {
                t.error = firstLine(e.description());
            }
            // The count runs even after a failed select, so a damaged table is checked both ways.
            try {
                auto rs = cn->Execute(QStringLiteral("Select count(*) as Tot from ") + table);
                t.counted = rs->Fields(0).Value().toLong();
                t.count = t.counted == long(original.size()) ? Got::Rows : Got::WrongCount;
            } catch (const automation::RuntimeError& e) {
                if (t.error.isEmpty())
                    t.error = firstLine(e.description());
            }
        }
    } catch (const std::exception& e) {
        out.unexpected = QString::fromUtf8(e.what());
    }
    out.ms = timer.elapsed();
}

void runMdbExport(const Fixture& f, const QString& path, VariantOutcome& out)
{
    // Tables that mdb-export fails on are skipped; only completed runs that read fewer or more
    // rows than the original set the flags.
    for (const QString& table : f.tables) {
        const std::optional<long> n = mdbExportRows(path, table);
        if (!n)
            continue;
        const long original = long(f.rows.at(table).size());
        out.mdbExportShort = out.mdbExportShort || *n < original;
        out.mdbExportLong = out.mdbExportLong || *n > original;
    }
}

// ------------------------------------------------------------------- tests

class JetRobustnessTest : public ::testing::Test {
protected:
    // Runs once before every test; it sets the reader limits the damage test relies on and builds
    // the three fixtures in a directory shared by all tests.
    static void SetUpTestSuite()
    {
        s_dir = new QTemporaryDir;
        // The limits in force before the suite are kept so TearDownTestSuite can put them back.
        s_saved = adodb::jet::readerLimits();
        adodb::jet::setReaderLimits({4000, 256, {}});
        s_files = new std::vector<Fixture>{mixedFile(s_dir->path()), spreadFile(s_dir->path()),
                                           manyTablesFile(s_dir->path())};
        for (Fixture& f : *s_files) {
            // The reference rows come from the provider reading each intact file, and the first
            // test checks them against the writer's counts.
            f.pages = pageMap(f.bytes);
            auto cn = openAccess(s_dir->filePath(f.name));
            for (const QString& t : f.tables) {
                auto rs = cn->Execute(QStringLiteral("select * from ") + t);
                f.rows[t] = sortedRowTexts(*rs);
            }
        }
    }
    static void TearDownTestSuite()
    {
        adodb::jet::setReaderLimits(s_saved);
        delete s_files;
        delete s_dir;
    }
    // The stall test lowers the first limit to 500 and adds a script, so each test starts again
    // from the suite's limits.
    void SetUp() override { adodb::jet::setReaderLimits({4000, 256, {}}); }

    static const Fixture& mixed() { return s_files->front(); }

    // Writes into this test's own directory, truncating any earlier file of the same name; a
    // failed open is recorded as a test failure but the path is still returned.
    QString write(const QString& name, const QByteArray& bytes)
    {
        const QString path = m_dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        return path;
    }

    static QTemporaryDir* s_dir;
    static std::vector<Fixture>* s_files;
    static adodb::jet::ReaderLimits s_saved;
    // Each test gets its own directory, removed when the test ends, so variant files do not build
    // up across tests.
    QTemporaryDir m_dir;
};

QTemporaryDir* JetRobustnessTest::s_dir = nullptr;
std::vector<Fixture>* JetRobustnessTest::s_files = nullptr;
adodb::jet::ReaderLimits JetRobustnessTest::s_saved;

// Checks the reference data against the writer and mdb-export, then checks that the fixtures hold
// the structures the damage cases aim at.
TEST_F(JetRobustnessTest, TheIntactFilesReadWholeHereAndInMdbExport)
{
    for (const Fixture& f : *s_files) {
        SCOPED_TRACE(f.name.toStdString());
        const QString path = s_dir->filePath(f.name);
        for (const QString& t : f.tables) {
            EXPECT_EQ(long(f.rows.at(t).size()), f.written.at(t)) << t.toStdString();
            EXPECT_EQ(mdbExportRows(path, t), std::optional<long>(f.written.at(t))) << t.toStdString();
        }
        VariantOutcome o;
        readVariant(f, path, o);
        for (const TableOutcome& t : o.tables) {
            EXPECT_EQ(t.select, Got::Rows) << t.error.toStdString();
            EXPECT_EQ(t.count, Got::Rows) << t.error.toStdString();
        }
    }
    // What the damage below is aimed at is there to be aimed at.
    const std::vector<PageInfo>& spread = (*s_files)[1].pages;
    // The indirect map is recognised by the first byte of a usage-map page being 0x05.
    EXPECT_FALSE(pagesOf(spread, {PageKind::UsageMap}).empty());
    bool indirect = false;
    for (int p : pagesOf(spread, {PageKind::UsageMap}))
        indirect = indirect || uchar((*s_files)[1].bytes[qsizetype(p) * JetPage]) == 0x05;
    EXPECT_TRUE(indirect) << "no indirect page map";
    EXPECT_TRUE(std::any_of(mixed().pages.begin(), mixed().pages.end(), [](const PageInfo& p) { return p.movedRows; }));
    for (const Fixture& f : *s_files) {
        // swapLongValuePages needs two long-value pages, and the catalog flips need a catalog data
        // page; without them those cases would not apply.
        EXPECT_GE(pagesOf(f.pages, {PageKind::LongValue}).size(), 2u) << f.name.toStdString();
        EXPECT_GE(pagesOf(f.pages, {PageKind::CatalogData}).size(), 1u) << f.name.toStdString();
    }
}

TEST_F(JetRobustnessTest, DamagedVariantsGiveTheOriginalRowsOrAnError)
{
    const std::vector<DamageCase>& cases = damageCases();
    std::vector<VariantOutcome> variants;
    for (int f = 0; f < int(s_files->size()); ++f)
        for (int k = 0; k < int(cases.size()); ++k)
            for (int i = 0; i < cases[size_t(k)].variantsPerFile; ++i) {
                VariantOutcome v;
                v.file = f;
                v.kind = k;
                v.index = i;
                // i stays below 1009 and k * 1009 below 100003, so every variant gets its own
                // seed; e.g. file 1, kind 2, variant 3 adds 100003 + 2018 + 3 to the base.
                v.seed = 0x13D40000u + uint32_t(f) * 100003u + uint32_t(k) * 1009u + uint32_t(i);
                variants.push_back(v);
            }

    QElapsedTimer timer;
    timer.start();
    std::atomic<size_t> next{0};
    // fetch_add hands each variant index to exactly one worker, and each worker writes only its
    // own entry of variants, which is never resized while the workers run.
    auto work = [&] {
        for (size_t n; (n = next.fetch_add(1)) < variants.size();) {
            VariantOutcome& v = variants[n];
            const Fixture& f = (*s_files)[size_t(v.file)];
            const DamageCase& c = cases[size_t(v.kind)];
            QByteArray bytes = f.bytes;
            std::mt19937 rng(v.seed);
            v.expect = c.expect;
            // The damage runs on a copy of the fixture bytes, with the fixture's page map, and may
            // change v.expect.
            v.applicable = c.damage(bytes, f.pages, rng, v.expect);
            if (!v.applicable)
                continue;
            // The file is named by the variant's index, so concurrent workers never share a file.
            const QString path = m_dir.filePath(QStringLiteral("variant-%1.mdb").arg(n));
            {
                QFile out(path);
                if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size()) {
                    v.unexpected = QStringLiteral("cannot write ") + path;
                    continue;
                }
            }
            readVariant(f, path, v);
            runMdbExport(f, path, v);
            QFile::remove(path);
        }
    };
    std::vector<std::thread> workers;
    // Between 2 and 8 workers, even when hardware_concurrency reports 0.
    const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 2u, 8u);
    for (unsigned t = 0; t < threads; ++t)
        workers.emplace_back(work);
    for (std::thread& t : workers)
        t.join();

    struct Tally {
        int variants = 0, allRead = 0, someError = 0, readerEnded = 0, valuesDiffer = 0, mdbExportShort = 0;
    };
    std::map<int, Tally> tally;
    int applicable = 0;
    int mdbExportShort = 0;
    int mdbExportLong = 0;
    for (const VariantOutcome& v : variants) {
        if (!v.applicable)
            continue;
        ++applicable;
        const Fixture& f = (*s_files)[size_t(v.file)];
        const std::string where = f.name.toStdString() + ", " + cases[size_t(v.kind)].name + " #"
                                  + std::to_string(v.index) + " (seed " + std::to_string(v.seed) + ")";
        EXPECT_TRUE(v.unexpected.isEmpty()) << where << ": " << v.unexpected.toStdString();
        // A stall costs the time-out once per statement at most.
        EXPECT_LT(v.ms, 4000 * (1 + 2 * f.tables.size())) << where;
        Tally& t = tally[v.kind];
        ++t.variants;
        bool anyError = false;
        bool anyDiffer = false;
        bool ended = false;
        for (qsizetype i = 0; i < f.tables.size(); ++i) {
            const TableOutcome& o = v.tables[size_t(i)];
            const std::string table = f.tables[i].toStdString();
            const size_t original = f.rows.at(f.tables[i]).size();
            // Neither statement may ever give a wrong number of rows, whatever the expectation.
            EXPECT_NE(o.select, Got::WrongCount) << where << ", " << table << ": " << o.rows << " rows of " << original;
            EXPECT_NE(o.count, Got::WrongCount) << where << ", " << table << ": count " << o.counted << " of " << original;
            // Changed values are allowed only when the damage can rewrite values in place, that
            // is, under RowCount.
            if (v.expect == Expect::ExactRows) {
                EXPECT_NE(o.select, Got::ValuesDiffer) << where << ", " << table << ": rows differ from the original";
            }
            anyError = anyError || o.select == Got::Error || o.count == Got::Error;
            // The reader died or stalled before its checks found the damage.
            ended = ended || o.error.contains(QLatin1String("the reader "));
            anyDiffer = anyDiffer || o.select == Got::ValuesDiffer;
        }
        // A variant counts once per column of the tally, whichever of its tables had the error or
        // the changed values.
        t.allRead += anyError ? 0 : 1;
        t.someError += anyError ? 1 : 0;
        t.readerEnded += ended ? 1 : 0;
        t.valuesDiffer += anyDiffer ? 1 : 0;
        t.mdbExportShort += v.mdbExportShort ? 1 : 0;
        mdbExportShort += v.mdbExportShort ? 1 : 0;
        mdbExportLong += v.mdbExportLong ? 1 : 0;
    }
    // 2010 variants are planned, so at most 10 may turn out inapplicable.
    EXPECT_GE(applicable, 2000);

    std::cout << "  " << applicable << " damaged variants of " << s_files->size() << " files in " << timer.elapsed() / 1000.0
              << " s on " << threads << " threads\n"
              << "  kind of damage                        variants  read whole  error  (reader died)  values changed"
                 "  mdb-export short\n";
    for (const auto& [kind, t] : tally) {
        std::string name = cases[size_t(kind)].name;
        // Pads the case name to 38 characters so the numeric columns line up under the header.
        name.resize(38, ' ');
        std::cout << "  " << name << std::setw(8) << t.variants << std::setw(12) << t.allRead << std::setw(7)
                  << t.someError << std::setw(15) << t.readerEnded << std::setw(16) << t.valuesDiffer << std::setw(18)
                  << t.mdbExportShort << "\n";
    }
    std::cout << "  mdb-export read " << mdbExportShort << " of " << applicable
              << " variants without an error but short in some table (" << mdbExportLong
              << " with more rows than the original)\n";
}

TEST_F(JetRobustnessTest, HostileFilesAreRefused)
{
    // A fixed seed gives the same junk on every run.
    std::mt19937 rng(7);
    QByteArray junk(64 * JetPage, '\0');
    for (char& c : junk)
        c = char(pick(rng, 256));
    // The header bytes of a real file let the junk get past a first check of the header, so the
    // rest of the file is what has to be refused.
    junk.replace(0, 64, mixed().bytes.left(64));  // a Jet header over junk
    const QString fifo = m_dir.filePath(QStringLiteral("fifo.mdb"));
    // A FIFO opened for reading blocks until a writer appears, so it checks that the reader
    // neither hangs on it nor reads it as a file.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // Junk under a real header, an empty file, a FIFO and a directory must each fail to open with
    // a described run-time error in under 5 s.
    for (const QString& path : {write(QStringLiteral("junk.mdb"), junk), write(QStringLiteral("empty.mdb"), {}), fifo,
                                m_dir.path()}) {
        QElapsedTimer timer;
        timer.start();
        adodb::Connection cn;
        const automation::RuntimeError e = expectRuntimeError([&] { cn.Open(connectionString(path)); });
        EXPECT_FALSE(e.description().isEmpty()) << path.toStdString();
        EXPECT_LT(timer.elapsed(), 5000) << path.toStdString();
    }
}

// Damage aimed at one place is reported as damage, naming the table and the
// page, with the reader's own words; a name that an intact catalog does not
// hold stays "does not exist".
TEST_F(JetRobustnessTest, DamageIsReportedWithItsPlace)
{
    // SEI holds 6 rows; TESTI holds 3 rows whose 5000-character memos are written as long values.
    jet4::Jet4Writer w;
    auto& sei = w.addTable(QStringLiteral("SEI"), {{"ID", Jet4Type::Long, true}, {"NOME", Jet4Type::Text, 20}});
    auto& testi = w.addTable(QStringLiteral("TESTI"), {{"ID", Jet4Type::Long}, {"TESTO", Jet4Type::Memo},
                                                       {"CODA", Jet4Type::Text, 10}});
    for (int i = 0; i < 6; ++i)
        sei.addRow({Variant(), QStringLiteral("riga %1").arg(i)});
    for (int i = 0; i < 3; ++i)
        testi.addRow({Variant::fromLong(i), QString(5000, QChar(u'a' + i)), "fine"});
    const QByteArray base = saved(w, m_dir.path(), QStringLiteral("small.mdb"));
    const std::vector<PageInfo> pages = pageMap(base);
    // Definitions in the order the tables were added.
    const std::vector<int> definitions = pagesOf(pages, {PageKind::Definition});
    // Damage is aimed at definitions[0], SEI's definition, so the file must have exactly these
    // two.
    ASSERT_EQ(definitions.size(), 2u);
    // Returns the first data page owned by the given definition page, or -1 when there is none.
    auto dataPageOf = [&](int definition) {
        for (size_t p = 0; p < pages.size(); ++p)
            if (pages[p].kind == PageKind::Data && pages[p].owner == uint32_t(definition))
                return int(p);
        return -1;
    };
    const int seiData = dataPageOf(definitions[0]);
    ASSERT_GT(seiData, 0);
    // Writes v little-endian: the low byte first, then the high byte.
    auto put16 = [](QByteArray& b, qsizetype at, uint16_t v) {
        b[at] = char(v);
        b[at + 1] = char(v >> 8);
    };
    const QString seiPage = QStringLiteral("page %1").arg(seiData);
    const int32_t unspecified = automation::errc::UnspecifiedError;
    // The unknown-table case expects this number; every case with damage expects UnspecifiedError.
    const int32_t noTable = int32_t(0x80040E37);

    struct Case {
        const char* name;
        std::function<void(QByteArray&)> damage;
        // Cases with an empty statement expect the error at Open, before Execute runs.
        QString statement;  // empty: the error comes at Open
        int32_t number;
        QStringList says;
    };
    // Each case starts from an undamaged copy of the base bytes.
    const std::vector<Case> cases = {
        {"a copy that ends after its catalog", [&](QByteArray& b) { b.truncate(qsizetype(seiData) * JetPage); },
         "Select count(*) as Tot from SEI", unspecified, {"file damaged", "'SEI'", seiPage, "beyond the end of the file"}},
        {"the same copy, every row", [&](QByteArray& b) { b.truncate(qsizetype(seiData) * JetPage); },
         "select * from SEI", unspecified, {"file damaged", "'SEI'", seiPage}},
        {"a zeroed data page", [&](QByteArray& b) { b.replace(qsizetype(seiData) * JetPage, JetPage, QByteArray(JetPage, '\0')); },
         "select * from SEI", unspecified, {"file damaged", "'SEI'", seiPage, "not one of its data pages"}},
        {"a row pointer past its page", [&](QByteArray& b) { put16(b, qsizetype(seiData) * JetPage + 14 + 2 * 2, 0x1FFF); },
         "select * from SEI", unspecified, {"file damaged", "'SEI'", "row 2 of " + seiPage}},
        {"a row count that the rows do not reach",
         [&](QByteArray& b) { put16(b, qsizetype(definitions[0]) * JetPage + 16, 7); },
         "Select count(*) as Tot from SEI", unspecified, {"file damaged", "'SEI'", "6 rows found", "stores 7"}},
        {"long values that lead to pages of another kind",
         [&](QByteArray& b) {
             for (int p : pagesOf(pages, {PageKind::LongValue}))
                 b.replace(qsizetype(p) * JetPage, JetPage, QByteArray(JetPage, '\0'));
         },
         "select * from TESTI", unspecified, {"file damaged", "'TESTI'", "long value of column 'TESTO'"}},
        {"a table that the intact catalog does not hold", [](QByteArray&) {}, "select * from SETTE", noTable, {"SETTE"}},
        {"a catalog whose rows fall short of its count", [&](QByteArray& b) { put16(b, 2 * JetPage + 16, 9); }, {},
         unspecified, {"file damaged", "catalog", "stores 9"}},
        {"a catalog page zeroed",
         [&](QByteArray& b) {
             for (int p : pagesOf(pages, {PageKind::CatalogData}))
                 b.replace(qsizetype(p) * JetPage, JetPage, QByteArray(JetPage, '\0'));
         },
         {}, unspecified, {"file damaged", "catalog"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray bytes = base;
        c.damage(bytes);
        // Every case rewrites the same file, aimed.mdb, in this test's directory.
        const QString path = write(QStringLiteral("aimed.mdb"), bytes);
        const automation::RuntimeError e = expectRuntimeError([&] {
            auto cn = openAccess(path);
            auto rs = cn->Execute(c.statement);
            // Reading every row makes damage that shows only while rows are fetched surface inside
            // the expected error.
            readAll(*rs);
        });
        EXPECT_EQ(e.number(), c.number) << e.what();
        for (const QString& s : c.says)
            EXPECT_TRUE(e.description().contains(s)) << e.description().toStdString() << " lacks " << s.toStdString();
        EXPECT_FALSE(e.description().contains(QLatin1String("unexpected message"))) << e.what();
    }
}

TEST_F(JetRobustnessTest, ACyclicLongValueChainEndsInAnError)
{
    // Point the last row of a long-value chain back at its first row.
    QByteArray bytes = mixed().bytes;
    const std::vector<int> lval = pagesOf(mixed().pages, {PageKind::LongValue});
    // A page's first row starts at the offset stored in its bytes 14 and 15.
    auto rowStart = [&](int page) { return qsizetype(page) * JetPage + le16(bytes, qsizetype(page) * JetPage + 14); };
    std::map<int, int> next;
    std::set<int> targets;
    for (int p : lval) {
        // The first four bytes of that row, shifted right by 8, give the page number of the next
        // link; only links to another long-value page are kept.
        const int n = int(le32(bytes, rowStart(p)) >> 8);
        if (std::find(lval.begin(), lval.end(), n) != lval.end() && n != p) {
            next[p] = n;
            targets.insert(n);
        }
    }
    // The chain's head is a linked page that no other page links to.
    int first = -1;
    for (const auto& [p, n] : next)
        if (!targets.count(p)) {
            first = p;
            break;
        }
    ASSERT_GT(first, 0) << "no long-value chain in the file";
    int last = first;
    // Following the links from the head stops at a page with no link, which becomes the last page
    // of the chain.
    while (next.count(last))
        last = next[last];
    const qsizetype at = rowStart(last);
    // first << 8 puts the head's page number in the upper 24 bits with 0 in the low byte, the same
    // layout the read above decoded, written back little-endian over the last row's first four
    // bytes.
    const uint32_t loop = uint32_t(first) << 8;
    for (int k = 0; k < 4; ++k)
        bytes[at + k] = char((loop >> (8 * k)) & 0xFF);

    VariantOutcome o;
    readVariant(mixed(), write(QStringLiteral("cycle.mdb"), bytes), o);
    // The select of the table holding the value fails; the rest reads.
    int errors = 0;
    for (size_t i = 0; i < o.tables.size(); ++i) {
        errors += o.tables[i].select == Got::Error ? 1 : 0;
        // Only selects read long values here, so every count must still give the original rows.
        EXPECT_EQ(o.tables[i].count, Got::Rows) << o.tables[i].error.toStdString();
        if (o.tables[i].select == Got::Error) {
            EXPECT_TRUE(o.tables[i].error.contains(QLatin1String("file damaged"))) << o.tables[i].error.toStdString();
        }
    }
    // Exactly one table's select must fail: the one whose memo or OLE value holds the cyclic
    // chain.
    EXPECT_EQ(errors, 1);
}

TEST_F(JetRobustnessTest, AReaderThatStallsIsStoppedAndReported)
{
    // The script stands in as the reader and sleeps for 60 seconds, so any progress check has to
    // stop it.
    const QString script = m_dir.filePath(QStringLiteral("stalling-reader"));
    {
        QFile f(script);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\nexec sleep 60\n");
    }
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The first limit drops to 500, so the stall must be cut off well inside the 5 s this test
    // allows; SetUp restores the suite's limits before the next test.
    adodb::jet::setReaderLimits({500, 256, script});
    QElapsedTimer timer;
    timer.start();
    adodb::Connection cn;
    const automation::RuntimeError e = expectRuntimeError([&] { cn.Open(connectionString(write(QStringLiteral("ok.mdb"), mixed().bytes))); });
    EXPECT_LT(timer.elapsed(), 5000);
    // The stall must be reported as damage and must say that the reader made no progress.
    EXPECT_TRUE(e.description().contains(QLatin1String("file damaged"))) << e.what();
    EXPECT_TRUE(e.description().contains(QLatin1String("no progress"))) << e.what();
}

}  // namespace

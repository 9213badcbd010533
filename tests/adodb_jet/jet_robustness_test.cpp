// Damaged and hostile files: every variant ends in a result or a run-time
// error, in bounded time, and never takes the test process down.
#include "jet_test_support.h"

#include "adodb/jet/jet_provider.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>

#include <iostream>
#include <map>
#include <set>

#include <sys/stat.h>

using namespace jettest;
using jet4::Jet4Type;

namespace {

const QStringList Tables = {QStringLiteral("ZR01_SCHEMA"), QStringLiteral("ZR07_VALORIPDC"), QStringLiteral("NOTE")};

QByteArray baseFile(const QString& dir)
{
    const QString path = dir + QStringLiteral("/base.mdb");
    jet4::Jet4Writer w;
    auto& a = w.addTable(Tables[0], {{"ZR01_ID", Jet4Type::Long, true}, {"ZR01_DESCR", Jet4Type::Text, 80},
                                     {"ZR01_ATTIVO", Jet4Type::Boolean}});
    auto& b = w.addTable(Tables[1], {{"ID", Jet4Type::Long, true}, {"CONTO", Jet4Type::Text, 20},
                                     {"IMPORTO", Jet4Type::Currency}, {"DATA", Jet4Type::DateTime},
                                     {"VALORE", Jet4Type::Double}});
    auto& c = w.addTable(Tables[2], {{"ID", Jet4Type::Long}, {"TESTO", Jet4Type::Memo}, {"DATI", Jet4Type::Ole}});
    for (int i = 0; i < 40; ++i)
        a.addRow({Variant(), QStringLiteral("Schema n° %1 dell'anno").arg(i), Variant::fromBoolean(i % 2)});
    for (int i = 0; i < 3000; ++i)
        b.addRow({Variant(), QStringLiteral("%1.%2").arg(i % 97).arg(i), Variant::fromCurrency({i * 12345LL}),
                  Variant::fromDate({40000.0 + i}), Variant::fromDouble(i * 1.5)});
    for (int i = 0; i < 6; ++i)
        c.addRow({Variant::fromLong(i), QString(i * 3000, QChar(0x20AC)), Variant::fromBytes(QByteArray(i * 5000, char(i)))});
    w.save(path);
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

struct Outcome {
    int results = 0;
    int errors = 0;
    std::map<QString, int> kinds;  // what the errors said, in short

    void error(const automation::RuntimeError& e)
    {
        EXPECT_FALSE(e.description().isEmpty());
        ++errors;
        const QString d = e.description();
        if (d.contains(QLatin1String("signal")))
            ++kinds[QStringLiteral("reader died")];
        else if (d.contains(QLatin1String("no progress")))
            ++kinds[QStringLiteral("reader stalled")];
        else if (d.contains(QLatin1String("file damaged")))
            ++kinds[QStringLiteral("damage found")];
        else
            ++kinds[QStringLiteral("other: ") + d.left(40)];
    }
};

// Opens the file and reads every table whole; counts what answered and what
// raised. Any other exception, a crash or a hang fails the test.
void readEverything(const QString& path, Outcome& out)
{
    std::unique_ptr<adodb::Connection> cn;
    try {
        cn = openAccess(path);
    } catch (const automation::RuntimeError& e) {
        out.error(e);
        return;
    }
    for (const QString& t : Tables) {
        for (const QString& statement : {QStringLiteral("select * from ") + t, QStringLiteral("Select count(*) as Tot from ") + t}) {
            try {
                auto rs = cn->Execute(statement);
                readAll(*rs);
                ++out.results;
            } catch (const automation::RuntimeError& e) {
                out.error(e);
            }
        }
    }
}

class JetRobustnessTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_saved = adodb::jet::readerLimits();
        adodb::jet::setReaderLimits({2000, 256, {}});
        m_base = baseFile(m_dir.path());
    }
    void TearDown() override { adodb::jet::setReaderLimits(m_saved); }

    QString write(const QString& name, const QByteArray& bytes)
    {
        const QString path = m_dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        return path;
    }

    void check(const QString& path, Outcome& total)
    {
        QElapsedTimer timer;
        timer.start();
        readEverything(path, total);
        // A stall costs the time-out once per statement at most.
        EXPECT_LT(timer.elapsed(), 20000) << path.toStdString();
    }

    QTemporaryDir m_dir;
    QByteArray m_base;
    adodb::jet::ReaderLimits m_saved;
};

TEST_F(JetRobustnessTest, TheUndamagedFileReadsWhole)
{
    Outcome o;
    readEverything(write(QStringLiteral("ok.mdb"), m_base), o);
    EXPECT_EQ(o.errors, 0);
    EXPECT_EQ(o.results, 6);
}

TEST_F(JetRobustnessTest, TruncatedFilesEndInResultsOrErrors)
{
    Outcome total;
    const qsizetype size = m_base.size();
    const std::vector<qsizetype> cuts = {0, 1, 100, 4095, 4096, 4097, 8192, 3 * 4096 + 17, 4 * 4096, size / 3,
                                         size / 2, size - 4096, size - 1};
    for (qsizetype cut : cuts)
        check(write(QStringLiteral("cut-%1.mdb").arg(cut), m_base.left(cut)), total);
    EXPECT_GT(total.errors, 0);
}

TEST_F(JetRobustnessTest, FlippedBytesAndJunkPagesEndInResultsOrErrors)
{
    Outcome total;
    QRandomGenerator rng(20240611);
    const int pages = int(m_base.size() / 4096);
    for (int v = 0; v < 240; ++v) {
        QByteArray bytes = m_base;
        switch (v % 4) {
        case 0:  // a few random bytes anywhere
            for (int k = 0; k < 1 + v % 16; ++k)
                bytes[rng.bounded(int(bytes.size()))] = char(rng.bounded(256));
            break;
        case 1: {  // junk over part of one of the structural pages (0 to 12)
            const int page = rng.bounded(std::min(pages, 13));
            const int at = page * 4096 + rng.bounded(4096 - 64);
            for (int k = 0; k < 64; ++k)
                bytes[at + k] = char(rng.bounded(256));
            break;
        }
        case 2: {  // a whole page of junk
            const int at = rng.bounded(pages) * 4096;
            for (int k = 0; k < 4096; ++k)
                bytes[at + k] = char(rng.bounded(256));
            break;
        }
        case 3: {  // row pointers and counts of a page set to extremes
            const int at = rng.bounded(1, pages) * 4096;
            for (int k = 2; k < 64; k += 2) {
                bytes[at + k] = char(0xFF);
                bytes[at + k + 1] = char(rng.bounded(256));
            }
            break;
        }
        }
        check(write(QStringLiteral("damaged-%1.mdb").arg(v), bytes), total);
    }
    EXPECT_GT(total.errors + total.results, 240);
    for (const auto& [kind, n] : total.kinds)
        std::cout << "  " << n << " x " << kind.toStdString() << "\n";
}

TEST_F(JetRobustnessTest, HostileFilesAreRefused)
{
    Outcome total;
    QRandomGenerator rng(7);
    QByteArray junk(64 * 4096, '\0');
    for (char& c : junk)
        c = char(rng.bounded(256));
    junk.replace(0, 64, m_base.left(64));  // a Jet header over junk
    check(write(QStringLiteral("junk.mdb"), junk), total);
    check(write(QStringLiteral("empty.mdb"), QByteArray()), total);

    const QString fifo = m_dir.filePath(QStringLiteral("fifo.mdb"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    check(fifo, total);
    check(m_dir.path(), total);
    EXPECT_EQ(total.results, 0);
    EXPECT_GE(total.errors, 4);
}

TEST_F(JetRobustnessTest, ACyclicLongValueChainEndsInAnError)
{
    // Point the last page of a long-value chain back at its first page.
    QByteArray bytes = m_base;
    const int pages = int(bytes.size() / 4096);
    auto u32 = [&](int at) { return uint32_t(uchar(bytes[at])) | uint32_t(uchar(bytes[at + 1])) << 8
                                    | uint32_t(uchar(bytes[at + 2])) << 16 | uint32_t(uchar(bytes[at + 3])) << 24; };
    auto rowStart = [&](int page) { return page * 4096 + (uchar(bytes[page * 4096 + 14]) | uchar(bytes[page * 4096 + 15]) << 8); };
    auto isLval = [&](int page) { return page > 0 && page < pages && bytes.mid(page * 4096 + 4, 4) == "LVAL"; };
    std::map<int, int> next;
    std::set<int> targets;
    for (int p = 1; p < pages; ++p) {
        if (!isLval(p))
            continue;
        const int n = int(u32(rowStart(p)) >> 8);
        if (isLval(n) && n != p) {
            next[p] = n;
            targets.insert(n);
        }
    }
    int first = -1;
    for (const auto& [p, n] : next)
        if (!targets.count(p)) {
            first = p;
            break;
        }
    ASSERT_GT(first, 0) << "no long-value chain in the file";
    int last = first;
    while (next.count(last))
        last = next[last];
    const int at = rowStart(last);
    const uint32_t loop = uint32_t(first) << 8;
    for (int k = 0; k < 4; ++k)
        bytes[at + k] = char((loop >> (8 * k)) & 0xFF);

    Outcome o;
    check(write(QStringLiteral("cycle.mdb"), bytes), o);
    // The select of the table holding the value fails (the reader finds the
    // damage, or dies on its memory limit); the rest reads.
    EXPECT_EQ(o.errors, 1);
    EXPECT_EQ(o.kinds[QStringLiteral("damage found")] + o.kinds[QStringLiteral("reader died")]
                  + o.kinds[QStringLiteral("reader stalled")],
              1);
}

TEST_F(JetRobustnessTest, AReaderThatStallsIsStoppedAndReported)
{
    const QString script = m_dir.filePath(QStringLiteral("stalling-reader"));
    {
        QFile f(script);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\nexec sleep 60\n");
    }
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    adodb::jet::setReaderLimits({500, 256, script});
    QElapsedTimer timer;
    timer.start();
    adodb::Connection cn;
    const automation::RuntimeError e = expectRuntimeError([&] { cn.Open(connectionString(write(QStringLiteral("ok.mdb"), m_base))); });
    EXPECT_LT(timer.elapsed(), 5000);
    EXPECT_TRUE(e.description().contains(QLatin1String("file damaged"))) << e.what();
    EXPECT_TRUE(e.description().contains(QLatin1String("no progress"))) << e.what();
}

}  // namespace

// The committed scripts and data files on the project's PostgreSQL instance:
// the three scripts run batch by batch, as the installer runs them, into a
// scratch database; every table of the schema then exists, every data file
// loads into its table by position (the first field skipped where the
// loader skips it), and the application login can read the new database.
#include "script_batches.h"

#include "data_generator.h"
#include "product_check.h"
#include "product_tables.h"
#include "sql_scripts.h"

#include "adodb/connection.h"
#include "win/system.h"

#include <QRegularExpression>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace sampledb;

namespace {

const QString kShipped = QStringLiteral(MERIDEL_SHIPPED_DIR);
const QString kPassword = QStringLiteral("58140736");

QString server()
{
    return win::computerName() + QStringLiteral("\\SQLEXPRESS");
}

std::unique_ptr<adodb::Connection> connect(const QString& database, const QString& credentials)
{
    auto conn = std::make_unique<adodb::Connection>();
    conn->Open(QStringLiteral("Provider=SQLNCLI;Server=%1;Database=%2;%3;").arg(server(), database, credentials));
    return conn;
}

long count(adodb::Connection& conn, const QString& from)
{
    auto rs = conn.Execute(QStringLiteral("Select count(*) as Tot from ") + from);
    return rs->Fields(QStringLiteral("Tot")).Value().toLong();
}

class ShippedOnServer : public ::testing::Test {
protected:
    // Mixed case, as users type it: the scripts must keep it.
    const QString database = QStringLiteral("MeridelShipped_%1").arg(getpid());

    void SetUp() override
    {
        ASSERT_FALSE(qEnvironmentVariable("MERIDEL_PG_INSTANCE").isEmpty()) << "needs the pg fixture";
        master = connect(QStringLiteral("master"), QStringLiteral(" Trusted_Connection=yes"));
        master->Execute(QStringLiteral("DROP DATABASE IF EXISTS \"%1\"").arg(database));
    }

    void TearDown() override
    {
        if (!master)
            return;
        master->Close();
        auto admin = connect(QStringLiteral("master"), QStringLiteral(" Trusted_Connection=yes"));
        admin->Execute(QStringLiteral("DROP DATABASE IF EXISTS \"%1\" WITH (FORCE)").arg(database));
    }

    // Runs a script as the installer does: "@DB@" replaced everywhere,
    // "@PWD@" in login batches, every non-blank batch executed in order.
    void runScript(const QString& name)
    {
        const QStringList batches = sampledb_test::scriptBatches(kShipped + QStringLiteral("/Script/") + name, database);
        ASSERT_GT(batches.size(), 1) << name.toStdString();
        for (QString batch : batches) {
            if (batch.contains(QLatin1String("CREATE LOGIN")))
                batch.replace(QStringLiteral("@PWD@"), kPassword);
            const QString statement = batch.trimmed();
            if (statement.isEmpty())
                continue;
            try {
                master->Execute(statement);
            } catch (const automation::RuntimeError& e) {
                FAIL() << name.toStdString() << ": " << e.what() << "\n" << statement.toStdString();
            }
        }
    }

    // Copies a data file into its table field by field by position, as the
    // installer's table loader does.
    long load(const QString& key, adodb::Connection& conn)
    {
        const Table* table = tableForKey(schemaOf(), key);
        adodb::Recordset source;
        source.Open(kShipped + QStringLiteral("/TABSTD/") + key + QStringLiteral(".XML"));
        adodb::Recordset target;
        target.Open(QStringLiteral("Select * from ") + table->name, &conn, adodb::adOpenStatic, adodb::adLockOptimistic);
        const int first = skipFirstFieldKeys().contains(key) ? 1 : 0;
        long rows = 0;
        while (!source.Eof()) {
            target.AddNew();
            for (int i = first; i < source.Fields().Count(); ++i)
                target.Fields(i).setValue(source.Fields(i).Value());
            target.Update();
            source.MoveNext();
            ++rows;
        }
        return rows;
    }

    static const Schema& schemaOf()
    {
        static const Schema s = parseSchema(QStringLiteral(SAMPLEDB_SCHEMA));
        return s;
    }

    std::unique_ptr<adodb::Connection> master;
};

TEST_F(ShippedOnServer, ScriptsCreateEveryTableAndTheDataFilesLoad)
{
    runScript(QStringLiteral("CREATEDB.SQL"));
    runScript(objectScriptName(QStringLiteral(MERIDEL_VERSION)));
    runScript(QStringLiteral("LOGIN.SQL"));
    if (HasFatalFailure())
        return;

    // The database answers to its name as typed.
    auto conn = connect(database, QStringLiteral(" Trusted_Connection=yes"));
    for (const Table& t : schemaOf().tables) {
        SCOPED_TRACE(t.name.toStdString());
        try {
            EXPECT_EQ(count(*conn, t.name), 0);
            adodb::Recordset rs;
            rs.Open(QStringLiteral("Select * from ") + t.name, conn.get(), adodb::adOpenStatic, adodb::adLockOptimistic);
            ASSERT_EQ(rs.Fields().Count(), static_cast<int>(t.columns.size()));
            for (int i = 0; i < rs.Fields().Count(); ++i) {
                EXPECT_EQ(rs.Fields(i).Name().compare(t.columns[static_cast<size_t>(i)].name, Qt::CaseInsensitive), 0);
                EXPECT_EQ(rs.Fields(i).Properties(QStringLiteral("ISAUTOINCREMENT")).Value().toBoolean(),
                          t.columns[static_cast<size_t>(i)].identity);
            }
        } catch (const automation::RuntimeError& e) {
            ADD_FAILURE() << e.what();
        }
    }
    EXPECT_EQ(count(*conn, QStringLiteral("pg_views where schemaname = 'public'")), 3);
    EXPECT_EQ(count(*conn, QStringLiteral("pg_proc p join pg_namespace n on n.oid = p.pronamespace "
                                          "where n.nspname = 'public' and p.prokind = 'p'")),
              2);

    for (const QString& key : standardKeys() + demoKeys()) {
        const Table* table = tableForKey(schemaOf(), key);
        SCOPED_TRACE(key.toStdString());
        try {
            EXPECT_EQ(load(key, *conn), table->rows);
            EXPECT_EQ(count(*conn, table->name), table->rows);
        } catch (const automation::RuntimeError& e) {
            ADD_FAILURE() << e.what();
        }
    }

    // Loading a file twice breaks the table's key: the row is refused as an
    // integrity violation.
    try {
        load(QStringLiteral("ZR01"), *conn);
        ADD_FAILURE() << "loaded ZR01 twice";
    } catch (const automation::RuntimeError& e) {
        EXPECT_EQ(e.number(), automation::errc::IntegrityViolation) << e.what();
    }
    conn->Close();

    // The application login reaches the new database and may write in it.
    auto app = connect(database, QStringLiteral("Uid=BghoWJLX; Pwd=") + kPassword);
    EXPECT_EQ(count(*app, QStringLiteral("ZR33_MC")), 60);
    app->Execute(QStringLiteral("UPDATE ZR33_MC SET ZR33_VALORE = 'X' WHERE ZR33_ID = 1"));
    app->Close();

    // The login script runs again on a server that has the login already.
    runScript(QStringLiteral("LOGIN.SQL"));
}

}  // namespace

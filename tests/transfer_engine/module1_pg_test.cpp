// Module1: templates, the two openers and the two lists, against the
// project's PostgreSQL instance where a server is needed.
#include "transfer_test_support.h"

#include "automation/runtime_error.h"
#include "sqldmo/sqldmo.h"

#include <QFile>

using namespace transfertest;
using namespace fennoch;
namespace pg = testsupport::pg;

namespace {

// Records every added item in a plain list so a test can read back exactly what a listing call put
// in; clear() empties it, which is how tests see that a call cleared the list.
class Combo final : public ComboList {
public:
    void clear() override { items.clear(); }
    void addItem(const QString& text) override { items.append(text); }
    int count() const override { return static_cast<int>(items.size()); }
    QStringList items;
};

// Keeps only the last caption set, so an empty caption means no text was ever set.
class Label final : public CaptionTarget {
public:
    void setCaption(const QString& text) override { caption = text; }
    QString caption;
};

class Module1Test : public ::testing::Test {
protected:
    // Runs after each test so shared state does not leak into the next one. The SQL-DMO creators
    // go back to null and the provider registry is reset, undoing any keepOnly list or failing
    // creators the test installed.
    void TearDown() override
    {
        closeConnections();
        Module1::setSqlDmoCreators(nullptr);
        adodb::ProviderRegistry::instance().reset();
    }
};

TEST_F(Module1Test, TemplatesFillOnceAndQuoteValues)
{
    // Each case fills the SQL-login template and gives the exact text expected. The quoted cases
    // show that the quoting depends on the content: double quotes for a value holding ";" or a
    // single quote, and single quotes for one holding a double quote or edge blanks.
    struct Case {
        QString server, database, user, password, filled;
    } cases[] = {
        {"S", "D", "U", "P", "Provider=SQLNCLI;Server=S;Database=D;Uid=U; Pwd=P;MARS Connection=True;"},
        // A placeholder's name inside a value is the value's own text.
        {"x@DB", "D", "U", "P", "Provider=SQLNCLI;Server=x@DB;Database=D;Uid=U; Pwd=P;MARS Connection=True;"},
        // Values holding ";" or quotes, or with edge blanks, stay one value.
        {"S", "a;b", "O'Hara", " p\"w ",
         "Provider=SQLNCLI;Server=S;Database=\"a;b\";Uid=\"O'Hara\"; Pwd=' p\"w ';MARS Connection=True;"},
    };
    for (const Case& c : cases) {
        const QString filled = Module1::fillTemplate(Module1::kSqlLoginTemplate, c.server, c.database, c.user, c.password);
        EXPECT_EQ(filled, c.filled);
        // Parsing the filled string must give back the password unchanged, blanks and quote
        // included, so the quoting survives a round trip. Keys come back lower-cased, hence "pwd".
        const auto props = adodb::parseConnectionString(filled);
        EXPECT_EQ(props.at(QStringLiteral("pwd")), c.password);
    }
    EXPECT_EQ(Module1::kSqlTrustedTemplate,
              QStringLiteral("Provider=SQLNCLI;Server=@SERVER;Database=@DB; Trusted_Connection=yes;MARS Connection=True;"));
    EXPECT_EQ(Module1::kAccessTemplate, QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=@DB;"));
}

TEST_F(Module1Test, MaskPasswordHidesOnlyThePwdValue)
{
    // The masked value is eight asterisks in both cases, whether the original is eight digits or a
    // quoted three-character value. The key keeps its case, a quoted value is replaced together
    // with its quotes and the ";" inside them, and a string with no Pwd key comes back unchanged.
    EXPECT_EQ(Module1::maskPassword(QStringLiteral("Provider=X;Uid=u; Pwd=58140736;MARS Connection=True;")),
              QStringLiteral("Provider=X;Uid=u; Pwd=********;MARS Connection=True;"));
    EXPECT_EQ(Module1::maskPassword(QStringLiteral("Uid=u; PWD=\"a;b\";x=1")), QStringLiteral("Uid=u; PWD=********;x=1"));
    EXPECT_EQ(Module1::maskPassword(QStringLiteral("Server=s;Database=d")), QStringLiteral("Server=s;Database=d"));
}

TEST_F(Module1Test, AccessBlankPathAndMissingFile)
{
    QString tmpl = Module1::kAccessTemplate;
    QString message = QStringLiteral("before");
    // A path of blanks only is refused before anything is filled or opened: message, template and
    // cnAccess stay exactly as they were.
    EXPECT_FALSE(Module1::OpenAccessConnection(tmpl, QStringLiteral("   "), true, message));
    EXPECT_EQ(message, QStringLiteral("before"));
    EXPECT_EQ(tmpl, Module1::kAccessTemplate);
    EXPECT_EQ(Module1::cnAccess, nullptr);

    // A file that cannot be opened does fill message with the numbered error text, and cnAccess is
    // still left empty.
    EXPECT_FALSE(Module1::OpenAccessConnection(tmpl, QStringLiteral("/nonexistent/Toval.mdb"), true, message));
    EXPECT_TRUE(message.startsWith(QStringLiteral("Errore n° "))) << message.toStdString();
    EXPECT_EQ(Module1::cnAccess, nullptr);
}

TEST_F(Module1Test, AccessPathWithEdgeBlanksIsUsedUnchanged)
{
    AccessFiles files;
    // The file name itself begins and ends with a blank, so the open succeeds only if the path is
    // used without trimming, unlike the blank-only check.
    const QString path = files.path(QStringLiteral(" edge.mdb "));
    jet4::Jet4Writer w;
    w.addTable(QStringLiteral("T"), {{"N", jet4::Jet4Type::Long}});
    w.save(path);
    QString tmpl = Module1::kAccessTemplate;
    QString message;
    ASSERT_TRUE(Module1::OpenAccessConnection(tmpl, path, false, message)) << message.toStdString();
    EXPECT_EQ(Module1::cnAccess->State(), adodb::adStateOpen);
    // The template is filled in place: after the call its Data Source equals the path, blanks
    // included.
    EXPECT_EQ(adodb::parseConnectionString(tmpl).at(QStringLiteral("data source")), path);
}

TEST_F(Module1Test, SqlOpenFallsBackOnceAndMasksThePassword)
{
    // Only SQLNCLI10 is registered, so the template's SQLNCLI provider fails and the open retries
    // once with SQLNCLI10, writing that provider back into tmpl.
    adodb::ProviderRegistry::instance().keepOnly({QStringLiteral("SQLNCLI10")});
    QString tmpl = Module1::kSqlTrustedTemplate;
    QString message;
    ASSERT_TRUE(Module1::OpenSqlConnection(tmpl, pg::serverByInstance(), QStringLiteral("postgres"), false, message,
                                           QString(), QString()))
        << message.toStdString();
    EXPECT_TRUE(tmpl.startsWith(QStringLiteral("Provider=SQLNCLI10;Server="))) << tmpl.toStdString();
    const auto opened = Module1::cnSql;
    EXPECT_EQ(opened->State(), adodb::adStateOpen);

    // Neither name: the message shows the string with SQLNCLI10 and the
    // password masked; the open connection stays in place and usable.
    adodb::ProviderRegistry::instance().keepOnly({});
    tmpl = Module1::kSqlLoginTemplate;
    EXPECT_FALSE(Module1::OpenSqlConnection(tmpl, QStringLiteral("S"), QStringLiteral("D"), true, message,
                                            QStringLiteral("BghoWJLX"), QStringLiteral("58140736")));
    EXPECT_TRUE(message.startsWith(QStringLiteral("Errore durante la il tentativo di connessione.\nErrore : 3706 ")))
        << message.toStdString();
    EXPECT_TRUE(message.endsWith(QStringLiteral("\nConnectionString : Provider=SQLNCLI10;Server=S;Database=D;"
                                                "Uid=BghoWJLX; Pwd=********;MARS Connection=True;")))
        << message.toStdString();
    EXPECT_FALSE(message.contains(QStringLiteral("58140736")));
    // A failed open neither replaces nor closes the connection opened earlier. tmpl keeps the
    // filled string with the real password; only the message is masked.
    EXPECT_EQ(Module1::cnSql, opened);
    EXPECT_EQ(opened->State(), adodb::adStateOpen);
    EXPECT_EQ(tmpl, QStringLiteral("Provider=SQLNCLI10;Server=S;Database=D;Uid=BghoWJLX; Pwd=58140736;MARS Connection=True;"));
}

TEST_F(Module1Test, SqlLoginFailureShowsTheServersText)
{
    const auto login = pg::passwordLogin();
    QString tmpl = Module1::kSqlLoginTemplate;
    QString message;
    // A wrong password on a reachable server puts the server's error number at the start of the
    // message and the masked Pwd at its end; no connection is stored.
    EXPECT_FALSE(Module1::OpenSqlConnection(tmpl, pg::serverByPort(), QStringLiteral("postgres"), true, message,
                                            login.user, QStringLiteral("wrong")));
    EXPECT_TRUE(message.startsWith(QStringLiteral("Errore durante la il tentativo di connessione.\nErrore : -2147467259 ")))
        << message.toStdString();
    EXPECT_TRUE(message.endsWith(QStringLiteral(" Pwd=********;MARS Connection=True;"))) << message.toStdString();
    EXPECT_EQ(Module1::cnSql, nullptr);

    // tmpl is reset inside the call because the failed open above left it filled. With
    // closeAfterOpen true the open succeeds, and cnSql is kept but closed.
    ASSERT_TRUE(Module1::OpenSqlConnection(tmpl = Module1::kSqlLoginTemplate, pg::serverByPort(),
                                           QStringLiteral("postgres"), true, message, login.user, login.password))
        << message.toStdString();
    EXPECT_EQ(Module1::cnSql->State(), adodb::adStateClosed);
}

TEST_F(Module1Test, DatabaseListHoldsUserDatabasesOnly)
{
    // The scratch database gives the server one user database whose name is known.
    pg::ScratchDatabase db(QStringLiteral("listed"));
    Combo combo;
    combo.items = {QStringLiteral("stale")};
    // The combo starts with a stale entry to show that the list is cleared before it is filled.
    // System databases such as postgres and template1 are left out.
    Module1::ListDatabases(combo, pg::serverByInstance(), QString(), QString());
    EXPECT_TRUE(combo.items.contains(db.name()));
    EXPECT_FALSE(combo.items.contains(QStringLiteral("postgres")));
    EXPECT_FALSE(combo.items.contains(QStringLiteral("template1")));
    EXPECT_FALSE(combo.items.contains(QStringLiteral("stale")));

    // A server that does not answer: the list stays empty, silently.
    Module1::ListDatabases(combo, QStringLiteral("127.0.0.1,1"), QString(), QString());
    EXPECT_TRUE(combo.items.isEmpty());
}

TEST_F(Module1Test, ServerListAndMissingSqlDmo)
{
    Combo combo;
    Label label;
    // With a server visible, it is listed by its instance name and the caption is not set.
    Module1::ListSqlServers(combo, label);
    EXPECT_TRUE(combo.items.contains(pg::serverByInstance())) << combo.items.join(QLatin1Char(',')).toStdString();
    EXPECT_TRUE(label.caption.isEmpty());

    // SQL-DMO cannot be created: nothing changes, not even the list.
    const Module1::SqlDmoCreators missing{
        []() -> std::unique_ptr<sqldmo::Application> {
            // Both creators throw, so neither the application object nor the server object can be
            // made.
            throw automation::RuntimeError(429, QStringLiteral("ActiveX component can't create object"));
        },
        []() -> std::unique_ptr<sqldmo::SQLServer> {
            throw automation::RuntimeError(429, QStringLiteral("ActiveX component can't create object"));
        },
    };
    Module1::setSqlDmoCreators(&missing);
    const QStringList before = combo.items;
    Module1::ListSqlServers(combo, label);
    EXPECT_EQ(combo.items, before);
    EXPECT_TRUE(label.caption.isEmpty());
    // Unlike ListSqlServers, ListDatabases still clears its list when the SQL-DMO objects cannot
    // be created.
    Module1::ListDatabases(combo, pg::serverByInstance(), QString(), QString());
    EXPECT_TRUE(combo.items.isEmpty());
}

TEST_F(Module1Test, NoServerVisibleSetsTheCaption)
{
    // An empty service file and no default instance on this machine's port.
    AccessFiles files;
    const QString empty = files.path(QStringLiteral("pg_service.conf"));
    QFile f(empty);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    // Both variables are saved first and restored right after the call, before any expectation, so
    // the later refresh and other tests see the machine's real settings.
    const QByteArray saved = qgetenv("PGSERVICEFILE");
    const QByteArray savedPort = qgetenv("PGPORT");
    qputenv("PGSERVICEFILE", empty.toUtf8());
    qputenv("PGPORT", "1");
    Combo combo;
    combo.items = {QStringLiteral("old")};
    Label label;
    Module1::ListSqlServers(combo, label);
    qputenv("PGSERVICEFILE", saved);
    // qgetenv gives a null array when the variable was unset, and then PGPORT is removed rather
    // than set to an empty value.
    if (savedPort.isNull())
        qunsetenv("PGPORT");
    else
        qputenv("PGPORT", savedPort);
    // With no server found, the old entry is cleared and the caption gets the no-server message.
    EXPECT_TRUE(combo.items.isEmpty());
    EXPECT_EQ(label.caption, QStringLiteral("Nessun server trovato. Impossbile effettuare la connessione al database!"));

    // A later refresh that finds servers leaves the caption in place.
    Module1::ListSqlServers(combo, label);
    EXPECT_FALSE(combo.items.isEmpty());
    EXPECT_EQ(label.caption, QStringLiteral("Nessun server trovato. Impossbile effettuare la connessione al database!"));
}

}  // namespace

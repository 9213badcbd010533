// Opening connections from a template, probing a database, listing servers,
// reading the server's version and this computer's name.
#include "connection_layer.h"

#include "install_log.h"
#include "module_state.h"

#include "batch_cutter.h"
#include "script_names.h"

#include "automation/runtime_error.h"
#include "sqldmo/sqldmo.h"
#include "win/msgbox.h"
#include "win/system.h"

namespace dunvale::Global {

using automation::RuntimeError;

// The Windows template has only @SERVER@ and @DATABASE@, so a user and password passed with it
// never reach the string. The SQL-login template also takes @USER@ and @PWD@.
const QString kWindowsAuthTemplate = QStringLiteral(
    "Provider=SQLNCLI;Server=@SERVER@;Database=@DATABASE@; Trusted_Connection=yes;MARS Connection=True;");
const QString kSqlLoginTemplate = QStringLiteral(
    "Provider=SQLNCLI;Server=@SERVER@;Database=@DATABASE@;Uid=@USER@; Pwd=@PWD@;MARS Connection=True;");

namespace {

// An error is formatted as its number, a blank and its description; this is the tail of the
// failure lines this file logs.
QString numberAndText(const RuntimeError& e)
{
    return QString::number(e.number()) + QLatin1Char(' ') + e.description();
}

}  // namespace

std::shared_ptr<adodb::Connection> OpenSQLConn(const QString& connTemplate, const QString& server,
                                               const QString& database, const QString& user,
                                               const QString& password)
{
    // An empty database name opens on master. The provider name SQLNCLI written here is what the
    // fallback below rewrites.
    QString connectionString = script::fillConnectionTemplate(
        connTemplate, server, database.isEmpty() ? QStringLiteral("master") : database, user, password);
    auto conn = std::make_shared<adodb::Connection>();
    // Older client names first: an unregistered provider moves on to the
    // next name, for this open only.
    int fallbacks = 0;
    for (;;) {
        try {
            conn->Open(connectionString, QString(), QString(), adodb::adOptionUnspecified);
            return conn;
        } catch (const RuntimeError& e) {
            // A first ProviderNotFound turns SQLNCLI into SQLNCLI10 and retries, and a second
            // turns that into SQLNCLI11. A third, or any other error, ends the loop, so there are
            // at most three attempts.
            if (e.number() == automation::errc::ProviderNotFound && fallbacks == 0) {
                connectionString.replace(QStringLiteral("SQLNCLI"), QStringLiteral("SQLNCLI10"), Qt::CaseSensitive);
                ++fallbacks;
                continue;
            }
            if (e.number() == automation::errc::ProviderNotFound && fallbacks == 1) {
                connectionString.replace(QStringLiteral("SQLNCLI10"), QStringLiteral("SQLNCLI11"), Qt::CaseSensitive);
                ++fallbacks;
                continue;
            }
            // Every other failure is shown in a message box and logged at level 1. The caller gets
            // a null pointer and must check it before use.
            const QString text = QStringLiteral("OpenSQLConn error : ") + numberAndText(e);
            win::MsgBox(text, win::vbCritical, QStringLiteral("OPEN Connection"));
            WriteLog(text, 1);
            return nullptr;
        }
    }
}

// Unlike OpenSQLConn, the database is filled in as given and only the template's provider is
// tried, so a missing provider returns false like any other failure. Nothing is shown; the failure
// is only logged. True means the connection opened and closed again.
bool TestDB(const QString& connTemplate, const QString& server, const QString& database, const QString& user,
            const QString& password)
{
    try {
        adodb::Connection conn;
        conn.setMode(adodb::adModeReadWrite);
        conn.setConnectionString(script::fillConnectionTemplate(connTemplate, server, database, user, password));
        conn.Open(QString(), QString(), QString(), adodb::adOptionUnspecified);
        conn.Close();
        return true;
    } catch (const RuntimeError& e) {
        WriteLog(QStringLiteral("TestDB - error : ") + numberAndText(e), 1);
        return false;
    }
}

QString GetServerList(ServerListSink& combo)
{
    try {
        sqldmo::Application application;
        // The list is emptied only once the application object exists, and a failure while listing
        // leaves the names added so far.
        combo.clear();
        const sqldmo::NameList servers = application.ListAvailableSQLServers();
        const int count = servers.Count();
        for (int i = 1; i <= count; ++i)
            combo.addItem(servers.Item(i));
        // The caller gets a status text, either success or the error's number and trimmed
        // description; no error leaves this function.
        return QStringLiteral("GetServerList : Operazione riuscita");
    } catch (const RuntimeError& e) {
        return QStringLiteral("GetServerList - Errore : n° ") + QString::number(e.number()) + QLatin1Char(' ')
            + automation::vbTrim(e.description());
    }
}

void GetSQLVersion(bool windowsAuthentication, const QString& server, const QString& user, const QString& password)
{
    try {
        sqldmo::SQLServer sqlServer;
        sqlServer.setLoginTimeout(15);
        sqlServer.setLoginSecure(windowsAuthentication);
        sqlServer.Connect(server, user, password);
        // Both read before either is stored, so a failed read changes neither.
        const int16_t major = sqlServer.VersionMajor();
        const QString text = sqlServer.VersionString();
        moduleState().sqlVersionMajor = major;
        moduleState().sqlVersionString = text;
    } catch (const RuntimeError& e) {
        // A failure is shown but not logged, and the module state keeps its earlier values. A
        // major version that was never read stays 0, which selects the oldest object script.
        win::MsgBox(e.description(), win::vbCritical, QStringLiteral("GetSQLVersion"));
    }
}

QString ComputerName()
{
    try {
        // An empty name stands for a failure, whose error goes to the log at level 1.
        return win::computerName();
    } catch (const RuntimeError& e) {
        WriteLog(QStringLiteral("ComputerName - error : ") + numberAndText(e), 1);
        return QString();
    }
}

}  // namespace dunvale::Global

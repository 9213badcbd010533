/*
 * Holds the process-wide SQL Server and Access connections and their connection strings, fills
 * connection templates, masks passwords for messages, and fills the server and database lists
 * through SQL-DMO objects built by replaceable creators. Each opener puts a new Connection in its
 * global pointer before opening it and puts the previous one back when the open fails. The list
 * routines log their errors and swallow them, so the form never sees them.
 */
#include "module1.h"

#include "../log_category.h"

#include "adodb/connection_template.h"
#include "automation/error_guard.h"
#include "automation/runtime_error.h"
#include "automation/vb_strings.h"
#include "sqldmo/sqldmo.h"

namespace fennoch::Module1 {

using automation::RuntimeError;

const QString kSqlTrustedTemplate =
    QStringLiteral("Provider=SQLNCLI;Server=@SERVER;Database=@DB; Trusted_Connection=yes;MARS Connection=True;");
const QString kSqlLoginTemplate =
    QStringLiteral("Provider=SQLNCLI;Server=@SERVER;Database=@DB;Uid=@USER; Pwd=@PWD;MARS Connection=True;");
const QString kAccessTemplate = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=@DB;");
const QString kNoServerCaption =
    QStringLiteral("Nessun server trovato. Impossbile effettuare la connessione al database!");

std::shared_ptr<adodb::Connection> cnAccess;
std::shared_ptr<adodb::Connection> cnSql;
QString ConnStrSqlTrusted;
QString ConnStrSqlLogin;
QString ConnStrAccess;

namespace {

// Used whenever no creators were set; built once, on the first call.
const SqlDmoCreators& defaultCreators()
{
    static const SqlDmoCreators creators{
        [] { return std::make_unique<sqldmo::Application>(); },
        [] { return std::make_unique<sqldmo::SQLServer>(); },
    };
    return creators;
}

// Not owned: whatever was passed to setSqlDmoCreators must stay alive until it is reset with null.
const SqlDmoCreators* g_creators = nullptr;

const SqlDmoCreators& creators()
{
    return g_creators ? *g_creators : defaultCreators();
}

}  // namespace

void setSqlDmoCreators(const SqlDmoCreators* c)
{
    // Keeps the pointer itself, not a copy of the creators.
    g_creators = c;
}

QString fillTemplate(const QString& connTemplate, const QString& server, const QString& database,
                     const QString& user, const QString& password)
{
    return adodb::fillConnectionTemplate(connTemplate, {{QStringLiteral("@SERVER"), server},
                                                        {QStringLiteral("@DB"), database},
                                                        {QStringLiteral("@USER"), user},
                                                        {QStringLiteral("@PWD"), password}});
}

QString maskPassword(const QString& connectionString)
{
    // Walks key=value pairs as OLE DB splits them, quoted values included.
    QString out;
    const QString& s = connectionString;
    int i = 0;
    const int n = s.size();
    // Worked example: "Server=S;Pwd='a;b';X=1" gives "Server=S;Pwd=********;X=1", since the ';'
    // inside the quotes does not end the value.
    while (i < n) {
        const int eq = s.indexOf(QLatin1Char('='), i);
        const int semi = s.indexOf(QLatin1Char(';'), i);
        // A piece with no '=' before its ';' is copied as it stands, separator included.
        if (eq < 0 || (semi >= 0 && semi < eq)) {
            const int end = semi < 0 ? n : semi + 1;
            out += s.mid(i, end - i);
            i = end;
            continue;
        }
        // The key is compared trimmed and case-insensitively, so " PWD " is masked as well.
        const bool isPwd = s.mid(i, eq - i).trimmed().compare(QLatin1String("pwd"), Qt::CaseInsensitive) == 0;
        out += s.mid(i, eq + 1 - i);
        int j = eq + 1;
        // Leading blanks are skipped only to find an opening quote; an unmasked value is still
        // copied from just after the '='.
        while (j < n && s[j] == QLatin1Char(' '))
            ++j;
        int end;
        if (j < n && (s[j] == QLatin1Char('"') || s[j] == QLatin1Char('\''))) {
            const QChar quote = s[j];
            int k = j + 1;
            while (k < n) {
                if (s[k] == quote) {
                    // A doubled quote stands for one quote inside the value, so it does not close
                    // it.
                    if (k + 1 < n && s[k + 1] == quote) {
                        k += 2;
                        continue;
                    }
                    ++k;
                    break;
                }
                ++k;
            }
            const int next = s.indexOf(QLatin1Char(';'), k);
            end = next < 0 ? n : next;
        } else {
            const int next = s.indexOf(QLatin1Char(';'), j);
            end = next < 0 ? n : next;
        }
        // For Pwd the whole value is replaced, its blanks and quotes included.
        out += isPwd ? QStringLiteral("********") : s.mid(eq + 1, end - eq - 1);
        if (end < n)
            out += QLatin1Char(';');
        // Skips the ';' that was already written.
        i = end + 1;
    }
    return out;
}

void ListSqlServers(ComboList& combo, CaptionTarget& label)
{
    try {
        const auto app = creators().application();
        // Cleared only after the application exists, so a creator that fails leaves the previous
        // list.
        combo.clear();
        const sqldmo::NameList list = app->ListAvailableSQLServers();
        // SQL-DMO lists count from 1.
        for (int i = 1; i <= list.Count(); ++i)
            combo.addItem(list.Item(i));
        // The caption is written only when nothing was found; otherwise it is left unchanged.
        if (combo.count() == 0)
            label.setCaption(kNoServerCaption);
    } catch (const RuntimeError& e) {
        // Silent, as the form expects: the list keeps what it holds.
        automation::logIgnoredError(lcTransfer(), "ListSqlServers", e);
    }
}

void ListDatabases(ComboList& combo, const QString& server, const QString& login, const QString& password)
{
    try {
        // Cleared before anything can fail, unlike the server list.
        combo.clear();
        const auto srv = creators().server();
        srv->setLoginTimeout(15);
        srv->setLoginSecure(true);
        srv->Connect(server, login, password);
        const sqldmo::DatabaseList databases = srv->Databases();
        // System databases are left out.
        for (int i = 1; i <= databases.Count(); ++i)
            if (!databases.Item(i).SystemObject())
                combo.addItem(databases.Item(i).Name());
    } catch (const RuntimeError& e) {
        // Silent too: the list shows the databases read before the error.
        automation::logIgnoredError(lcTransfer(), "ListDatabases", e);
    }
}

bool OpenSqlConnection(QString& connTemplate, const QString& server, const QString& database, bool closeAfterOpen,
                       QString& message, const QString& user, const QString& password)
{
    // Kept so a failed open can put it back.
    const std::shared_ptr<adodb::Connection> previous = cnSql;
    cnSql = std::make_shared<adodb::Connection>();
    // Filled once, before the loop; the fallback edits the already-filled text.
    connTemplate = fillTemplate(connTemplate, server, database, user, password);
    bool fellBack = false;
    for (;;) {
        try {
            cnSql->setConnectionString(connTemplate);
            cnSql->Open(QString(), QString(), QString(), adodb::adOptionUnspecified);
            if (closeAfterOpen)
                cnSql->Close();
            return true;
        } catch (const RuntimeError& e) {
            // On a missing provider, one more attempt is made with the other provider name;
            // `fellBack` limits this to two attempts.
            if (e.number() == automation::errc::ProviderNotFound && !fellBack) {
                connTemplate.replace(QStringLiteral("SQLNCLI"), QStringLiteral("SQLNCLI10"));
                fellBack = true;
                continue;
            }
            // The password never reaches the screen in clear.
            message = QStringLiteral("Errore durante la il tentativo di connessione.\nErrore : ") +
                      QString::number(e.number()) + QLatin1Char(' ') + e.description() +
                      QStringLiteral("\nConnectionString : ") + maskPassword(cnSql->ConnectionString());
            // The message is built from the failed connection's string before the previous
            // connection is put back.
            cnSql = previous;
            return false;
        }
    }
}

bool OpenAccessConnection(QString& connTemplate, const QString& path, bool closeAfterOpen, QString& message)
{
    // A blank path returns false without touching the message, the template or the connection.
    if (automation::vbTrim(path).isEmpty())
        return false;
    const std::shared_ptr<adodb::Connection> previous = cnAccess;
    try {
        cnAccess = std::make_shared<adodb::Connection>();
        // Only the @DB placeholder is filled here.
        connTemplate = adodb::fillConnectionTemplate(connTemplate, {{QStringLiteral("@DB"), path}});
        cnAccess->setConnectionString(connTemplate);
        cnAccess->Open(QString(), QString(), QString(), adodb::adOptionUnspecified);
        if (closeAfterOpen)
            cnAccess->Close();
        return true;
    } catch (const RuntimeError& e) {
        message = QStringLiteral("Errore n° ") + QString::number(e.number()) + QStringLiteral(" : ") + e.description();
        cnAccess = previous;
        return false;
    }
}

}  // namespace fennoch::Module1

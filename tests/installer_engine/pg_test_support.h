#pragma once
// Reaching the project's PostgreSQL instance from the engine's tests.
#include "engine_test_support.h"

#include "adodb/provider.h"
#include "win/system.h"

#include <QFile>
#include <QProcessEnvironment>
#include <unistd.h>

namespace enginetest {

// The instance's service, as the installer names it: "COMPUTERNAME\SQLEXPRESS".
inline QString serverName()
{
    return win::computerName() + QStringLiteral("\\SQLEXPRESS");
}

// The password login role that the instance script creates.
struct Login {
    QString user;
    QString password;
};

inline Login passwordLogin()
{
    Login login;
    QFile f(qEnvironmentVariable("MERIDEL_PG_INSTANCE") + QStringLiteral("/login.env"));
    if (f.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : f.readAll().split('\n')) {
            const int eq = line.indexOf('=');
            if (eq < 0)
                continue;
            const QString key = QString::fromUtf8(line.left(eq));
            const QString value = QString::fromUtf8(line.mid(eq + 1)).trimmed();
            if (key == QStringLiteral("MERIDEL_PG_LOGIN"))
                login.user = value;
            else if (key == QStringLiteral("MERIDEL_PG_PASSWORD"))
                login.password = value;
        }
    }
    return login;
}

// A database name no other test uses (lower case: the scripts leave names unquoted).
inline QString uniqueDatabaseName(const char* stem)
{
    static int serial = 0;
    return QStringLiteral("%1_%2_%3").arg(QString::fromLatin1(stem)).arg(getpid()).arg(++serial);
}

// A connection to "master" for setting up and cleaning up, opened without
// the code under test.
inline std::unique_ptr<adodb::Connection> adminConnection()
{
    auto conn = std::make_unique<adodb::Connection>();
    conn->Open(QStringLiteral("Provider=SQLNCLI11;Server=") + serverName()
               + QStringLiteral(";Database=master; Trusted_Connection=yes;"));
    return conn;
}

inline QString scalar(adodb::Connection& conn, const QString& sql)
{
    auto rs = conn.Execute(sql);
    return rs->Fields(0).Value().toString();
}

// Puts the provider registry back as the program starts with it.
struct RegistryRestorer {
    ~RegistryRestorer() { adodb::ProviderRegistry::instance().reset(); }
};

}  // namespace enginetest

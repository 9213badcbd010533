#pragma once
// The project's PostgreSQL instance as tests reach it (CTest's "pg" fixture
// sets MERIDEL_PG_INSTANCE and PGSERVICEFILE): its server names, its
// password login, connection strings, and scratch databases made and
// dropped with plain libpq, beside the code under test.
#include <QString>
#include <QStringList>

namespace testsupport::pg {

// The instance folder; empty when the test runs without the fixture.
QString instanceDir();
// Why the instance cannot serve a test (no fixture, a server that does not
// answer), as a message that says what to do; empty when it can.
QString instanceProblem();
// The instance's TCP port (0 without the fixture).
int port();

QString serviceName();       // "SQLEXPRESS"
QString serverByInstance();  // "COMPUTERNAME\SQLEXPRESS"
QString serverByPort();      // "127.0.0.1,PORT"

struct Login {
    QString user;
    QString password;
};
// The password login role of the instance (login.env).
Login passwordLogin();

// The superuser role: the OS user running the test.
QString osUser();

// Filled connection templates (the installer's), provider "SQLNCLI" unless told.
QString trustedConnectionString(const QString& server, const QString& database,
                                const QString& provider = QStringLiteral("SQLNCLI"));
QString loginConnectionString(const QString& server, const QString& database, const QString& user,
                              const QString& password, const QString& provider = QStringLiteral("SQLNCLI"));

// Runs SQL as the superuser in `database` ("postgres" by default); throws
// std::runtime_error with the server's message on failure. `query` returns
// the first column of every row.
void exec(const QString& sql, const QString& database = QStringLiteral("postgres"));
QStringList query(const QString& sql, const QString& database = QStringLiteral("postgres"));
QString scalar(const QString& sql, const QString& database = QStringLiteral("postgres"));

// A name as a quoted SQL identifier.
QString quoted(const QString& name);

// A fresh lower-case database name for one test ("stem_PID_N"), unused by
// any other test run; nothing is created.
QString uniqueDatabaseName(const QString& stem);
// Drops a database if it exists, ending the sessions still on it.
void dropDatabase(const QString& name);
bool databaseExists(const QString& name);

// A database of its own for one test: a fresh lower-case name, created at
// once (owned by `owner` when given), dropped (with its sessions) at the end.
class ScratchDatabase {
public:
    explicit ScratchDatabase(const QString& stem = QStringLiteral("scratch"), const QString& owner = {});
    ~ScratchDatabase();
    ScratchDatabase(const ScratchDatabase&) = delete;
    ScratchDatabase& operator=(const ScratchDatabase&) = delete;

    const QString& name() const { return m_name; }
    void exec(const QString& sql) const { pg::exec(sql, m_name); }
    QStringList query(const QString& sql) const { return pg::query(sql, m_name); }
    QString scalar(const QString& sql) const { return pg::scalar(sql, m_name); }

private:
    QString m_name;
};

}  // namespace testsupport::pg

/*
 * Helpers that reach the test PostgreSQL instance through libpq, using the connection service
 * "SQLEXPRESS" with a chosen database. exec, query and scalar each open their own connection
 * through connectTo, run one statement through run, and free the connection and the result through
 * the unique_ptr deleters; any failure becomes std::runtime_error. The instance folder named by
 * MERIDEL_PG_INSTANCE supplies the port and login.env files. instanceProblem checks the
 * environment and pings the server. ScratchDatabase builds on uniqueDatabaseName, dropDatabase and
 * exec: its constructor clears any leftover of its name and then creates the database, and its
 * destructor drops it.
 */
#include "pg_test_env.h"

#include "win/system.h"

#include <QFile>
#include <libpq-fe.h>
#include <memory>
#include <pwd.h>
#include <stdexcept>
#include <unistd.h>

namespace testsupport::pg {

namespace {

struct ConnDeleter {
    void operator()(PGconn* c) const { PQfinish(c); }
};
struct ResultDeleter {
    void operator()(PGresult* r) const { PQclear(r); }
};

void ignoreNotice(void*, const char*) {}

std::unique_ptr<PGconn, ConnDeleter> connectTo(const QString& database)
{
    // db must outlive PQconnectdbParams, because values holds a pointer into its buffer.
    const QByteArray db = database.toUtf8();
    // keys and values are parallel arrays ending in nullptr. The service entry supplies the
    // connection settings, and dbname overrides the database; expand_dbname 0 means dbname is
    // taken literally, not parsed as a connection string.
    const char* keys[] = {"service", "dbname", nullptr};
    const char* values[] = {"SQLEXPRESS", db.constData(), nullptr};
    std::unique_ptr<PGconn, ConnDeleter> conn(PQconnectdbParams(keys, values, 0));
    // libpq returns a connection object even when connecting fails, so the unique_ptr still frees
    // it through PQfinish when this throws.
    if (PQstatus(conn.get()) != CONNECTION_OK)
        throw std::runtime_error(std::string("cannot reach the test instance: ") + PQerrorMessage(conn.get()));
    // libpq's default notice processor prints NOTICE messages to stderr, such as the one DROP
    // DATABASE IF EXISTS raises for a missing database; these are discarded.
    PQsetNoticeProcessor(conn.get(), ignoreNotice, nullptr);
    return conn;
}

std::unique_ptr<PGresult, ResultDeleter> run(const QString& sql, const QString& database)
{
    const auto conn = connectTo(database);
    // The result outlives conn, which is closed when run returns; a PGresult does not depend on
    // its connection.
    std::unique_ptr<PGresult, ResultDeleter> r(PQexec(conn.get(), sql.toUtf8().constData()));
    const ExecStatusType s = PQresultStatus(r.get());
    // Every other status throws with the server message and the SQL text, including an empty query
    // and COPY states.
    if (s != PGRES_COMMAND_OK && s != PGRES_TUPLES_OK)
        throw std::runtime_error(std::string(PQresultErrorMessage(r.get())) + " in: " + sql.toStdString());
    return r;
}

}  // namespace

QString quoted(const QString& name)
{
    QString q = name;
    // Embedded double quotes are doubled, so a"b becomes "a""b". The quoted form also keeps the
    // name's case.
    q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

QString instanceDir()
{
    return qEnvironmentVariable("MERIDEL_PG_INSTANCE");
}

QString instanceProblem()
{
    if (instanceDir().isEmpty())
        return QStringLiteral("this test needs the project's PostgreSQL instance, and MERIDEL_PG_INSTANCE is not set: "
                              "run it through ctest (the fixture \"pg\" starts the instance), or start one with "
                              "\"bash scripts/pg-instance.sh start DIR\" and set what "
                              "\"bash scripts/pg-instance.sh env DIR\" prints");
    // connect_timeout bounds the ping at 5 seconds when nothing answers.
    const char* keys[] = {"service", "dbname", "connect_timeout", nullptr};
    const char* values[] = {"SQLEXPRESS", "postgres", "5", nullptr};
    // A ping does not log in; rejecting connections, no response or no attempt all count as a
    // problem.
    if (PQpingParams(keys, values, 0) != PQPING_OK)
        return QStringLiteral("the project's PostgreSQL instance in %1 does not answer as service \"SQLEXPRESS\" "
                              "(PGSERVICEFILE=%2): start it with \"bash scripts/pg-instance.sh start %1\"")
            .arg(instanceDir(), qEnvironmentVariable("PGSERVICEFILE"));
    return QString();
}

int port()
{
    QFile f(instanceDir() + QStringLiteral("/port"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    // A file without a number also yields 0 through toInt.
    return f.readAll().trimmed().toInt();
}

QString serviceName()
{
    return QStringLiteral("SQLEXPRESS");
}

QString serverByInstance()
{
    return win::computerName() + QLatin1Char('\\') + serviceName();
}

QString serverByPort()
{
    return QStringLiteral("127.0.0.1,%1").arg(port());
}

Login passwordLogin()
{
    Login login;
    QFile f(instanceDir() + QStringLiteral("/login.env"));
    if (!f.open(QIODevice::ReadOnly))
        return login;
    for (const QByteArray& line : f.readAll().split('\n')) {
        // The line is split at the first '=', so a password may contain '='. Lines without '=' and
        // unknown keys are skipped, and a later duplicate key wins.
        const int eq = line.indexOf('=');
        if (eq < 0)
            continue;
        const QByteArray key = line.left(eq).trimmed();
        const QString value = QString::fromUtf8(line.mid(eq + 1).trimmed());
        if (key == "MERIDEL_PG_LOGIN")
            login.user = value;
        else if (key == "MERIDEL_PG_PASSWORD")
            login.password = value;
    }
    return login;
}

QString osUser()
{
    // getpwuid returns null when the uid has no passwd entry; USER is then the fallback.
    if (const passwd* pw = getpwuid(geteuid()))
        return QString::fromLocal8Bit(pw->pw_name);
    return qEnvironmentVariable("USER");
}

QString trustedConnectionString(const QString& server, const QString& database, const QString& provider)
{
    return QStringLiteral("Provider=%1;Server=%2;Database=%3; Trusted_Connection=yes;MARS Connection=True;")
        .arg(provider, server, database);
}

QString loginConnectionString(const QString& server, const QString& database, const QString& user,
                              const QString& password, const QString& provider)
{
    return QStringLiteral("Provider=%1;Server=%2;Database=%3;Uid=%4; Pwd=%5;MARS Connection=True;")
        .arg(provider, server, database, user, password);
}

void exec(const QString& sql, const QString& database)
{
    // The result is discarded; only the thrown error matters.
    run(sql, database);
}

QStringList query(const QString& sql, const QString& database)
{
    const auto r = run(sql, database);
    QStringList out;
    for (int i = 0; i < PQntuples(r.get()); ++i)
        out << (PQgetisnull(r.get(), i, 0) ? QString() : QString::fromUtf8(PQgetvalue(r.get(), i, 0)));
    return out;
}

QString scalar(const QString& sql, const QString& database)
{
    const QStringList rows = query(sql, database);
    // No rows gives a null QString.
    return rows.isEmpty() ? QString() : rows.front();
}

QString uniqueDatabaseName(const QString& stem)
{
    // serial counts up per process, and the pid keeps concurrent processes apart. Stem "Scratch"
    // in pid 4242 gives "scratch_4242_1" and then "scratch_4242_2". The lower case matches
    // PostgreSQL's folding of unquoted identifiers.
    static int serial = 0;
    return QStringLiteral("%1_%2_%3").arg(stem.toLower()).arg(getpid()).arg(++serial);
}

void dropDatabase(const QString& name)
{
    // This runs in "postgres", because a session cannot drop the database it is connected to.
    pg::exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(quoted(name)));
}

bool databaseExists(const QString& name)
{
    QString literal = name;
    // The name goes into a string literal, so single quotes are doubled: o'k becomes 'o''k'.
    // datname is unique, so the count is 0 or 1.
    literal.replace(QLatin1Char('\''), QStringLiteral("''"));
    return scalar(QStringLiteral("select count(*) from pg_database where datname = '%1'").arg(literal)) ==
           QStringLiteral("1");
}

ScratchDatabase::ScratchDatabase(const QString& stem, const QString& owner)
{
    m_name = uniqueDatabaseName(stem);
    // Clears a database of the same name that a run with a reused pid left behind.
    dropDatabase(m_name);
    QString create = QStringLiteral("CREATE DATABASE %1").arg(quoted(m_name));
    if (!owner.isEmpty())
        create += QStringLiteral(" OWNER %1").arg(quoted(owner));
    pg::exec(create);
}

ScratchDatabase::~ScratchDatabase()
{
    // Errors are swallowed, because a destructor must not throw.
    try {
        dropDatabase(m_name);
    } catch (...) {
        // A database left behind is dropped by the next run of the same name.
    }
}

}  // namespace testsupport::pg

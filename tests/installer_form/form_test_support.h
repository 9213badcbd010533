#pragma once
// Shared pieces of the window and loader tests: a program directory of their
// own (with copies or variants of Script/ and TABSTD/), the log, and the
// project's PostgreSQL instance.
#include "support/qt_printers.h"

#include "install_log.h"
#include "install_steps.h"
#include "module_state.h"

#include "adodb/connection.h"
#include "adodb/connection_template.h"
#include "adodb/persisted/persisted_xml.h"
#include "adodb/provider.h"
#include "win/system.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

namespace formtest {

// The shipped scripts and data files in the source tree.
inline QString shippedDir()
{
    return QStringLiteral(DUNVALE_SHIPPED_DIR);
}

// A program directory for the lifetime of the object; Global points at it.
class ProgramDirectory {
public:
    ProgramDirectory()
    {
        EXPECT_TRUE(m_dir.isValid());
        dunvale::Global::setProgramDirectory(m_dir.path());
        QDir(m_dir.path()).mkpath(QStringLiteral("Script"));
        QDir(m_dir.path()).mkpath(QStringLiteral("TABSTD"));
    }
    ~ProgramDirectory() { dunvale::Global::setProgramDirectory(QString()); }

    QString path() const { return m_dir.path(); }
    QString filePath(const QString& relative) const { return m_dir.filePath(relative); }

    // Copies the shipped folder ("Script" or "TABSTD") in.
    void copyShipped(const QString& folder) const
    {
        const QString from = shippedDir() + QLatin1Char('/') + folder;
        QDirIterator it(from, QDir::Files);
        int copied = 0;
        while (it.hasNext()) {
            it.next();
            const QString to = m_dir.filePath(folder + QLatin1Char('/') + it.fileName());
            QFile::remove(to);
            EXPECT_TRUE(QFile::copy(it.filePath(), to)) << it.filePath().toStdString();
            ++copied;
        }
        EXPECT_GT(copied, 0) << "nothing shipped in " << from.toStdString();
    }

    void write(const QString& relative, const QByteArray& bytes) const
    {
        QFile f(m_dir.filePath(relative));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << relative.toStdString();
        f.write(bytes);
    }

    void remove(const QString& relative) const { QFile::remove(m_dir.filePath(relative)); }

    // The log's lines after its three header lines (empty when there is no log).
    QStringList logBody() const
    {
        QFile f(dunvale::Global::logFilePath());
        if (!f.open(QIODevice::ReadOnly))
            return {};
        QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        return lines.mid(3);
    }
    QStringList logHeader() const
    {
        QFile f(dunvale::Global::logFilePath());
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n')).mid(0, 3);
    }

private:
    QTemporaryDir m_dir;
};

// The instance's service, as the installer names it.
inline QString serverName()
{
    return win::computerName() + QStringLiteral("\\SQLEXPRESS");
}

inline QString trustedConnectionString(const QString& database)
{
    return adodb::fillConnectionTemplate(
        QStringLiteral("Provider=SQLNCLI11;Server=@SERVER@;Database=@DATABASE@; Trusted_Connection=yes;"),
        {{QStringLiteral("@SERVER@"), serverName()}, {QStringLiteral("@DATABASE@"), database}});
}

// A connection opened without the code under test.
inline std::unique_ptr<adodb::Connection> openTrusted(const QString& database = QStringLiteral("master"))
{
    auto conn = std::make_unique<adodb::Connection>();
    conn->Open(trustedConnectionString(database));
    return conn;
}

inline automation::Variant scalar(adodb::Connection& conn, const QString& sql)
{
    auto rs = conn.Execute(sql);
    return rs->Fields(0).Value();
}

inline long long count(adodb::Connection& conn, const QString& table)
{
    return scalar(conn, QStringLiteral("select count(*) from ") + table).toDouble();
}

inline QString quoted(const QString& name)
{
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

// Drops a database, ending the sessions still on it.
inline void dropDatabase(const QString& name)
{
    auto admin = openTrusted();
    QString literal = name;
    literal.replace(QLatin1Char('\''), QStringLiteral("''"));
    admin->Execute(QStringLiteral("select pg_terminate_backend(pid) from pg_stat_activity where datname = '") +
                   literal + QStringLiteral("' and pid <> pg_backend_pid()"));
    admin->Execute(QStringLiteral("DROP DATABASE IF EXISTS ") + quoted(name));
}

inline bool databaseExists(const QString& name)
{
    auto admin = openTrusted();
    QString literal = name;
    literal.replace(QLatin1Char('\''), QStringLiteral("''"));
    return scalar(*admin, QStringLiteral("select count(*) from pg_database where datname = '") + literal +
                              QStringLiteral("'"))
               .toDouble() == 1;
}

// A database name no other test run uses.
inline QString uniqueName(const char* stem)
{
    static int serial = 0;
    return QStringLiteral("%1_%2_%3").arg(QString::fromLatin1(stem)).arg(getpid()).arg(++serial);
}

// A persisted-XML data file with the given columns and rows.
inline void writeDataFile(const QString& path, const std::vector<adodb::ColumnInfo>& columns,
                          const std::vector<adodb::Row>& rows)
{
    adodb::persisted::writeFile(path, columns, rows);
}

inline adodb::ColumnInfo column(const char* name, adodb::DataTypeEnum type, long size = 0)
{
    adodb::ColumnInfo c;
    c.name = QString::fromLatin1(name);
    c.type = type;
    c.definedSize = size;
    return c;
}

}  // namespace formtest

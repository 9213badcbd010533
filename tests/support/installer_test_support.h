#pragma once
// Shared pieces of the installer's loader and window tests: the program
// directory and the PostgreSQL instance helpers, the shipped scripts and data
// files (the test target defines DUNVALE_SHIPPED_DIR), data files written for
// a test, and connections opened without the code under test.
#include "support/pg_test_env.h"
#include "support/program_directory.h"
#include "support/qt_printers.h"

#include "install_log.h"
#include "install_steps.h"
#include "module_state.h"

#include "adodb/connection.h"
#include "adodb/connection_template.h"
#include "adodb/persisted/persisted_xml.h"

#include <QString>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace installertest {

namespace pg = testsupport::pg;
using testsupport::ProgramDirectory;
using pg::databaseExists;
using pg::dropDatabase;
using pg::quoted;

// The shipped scripts and data files in the source tree.
inline QString shippedDir()
{
    return QStringLiteral(DUNVALE_SHIPPED_DIR);
}

// Copies the shipped folder ("Script" or "TABSTD") into the program directory.
inline void copyShipped(const ProgramDirectory& dir, const QString& folder)
{
    dir.copyFolder(shippedDir() + QLatin1Char('/') + folder, folder);
}

// The instance's service, as the installer names it.
inline QString serverName()
{
    return pg::serverByInstance();
}

// A trusted connection string to `database`, filled so that a hostile name
// stays one value.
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

}  // namespace installertest

#pragma once
// A recordset over rows numbered 1..N (fields "id" and "name" = "rN"), from
// one of two sources: a table of the project's PostgreSQL instance, opened
// static and optimistic on "select * from numbered order by id", or a
// persisted-XML file (static, read-only). Either source can be cut down to
// its first rows behind the recordset's back, as another program would.
#include "adodb/connection.h"
#include "adodb/persisted/persisted_xml.h"
#include "adodb/recordset.h"
#include "support/pg_test_env.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>

namespace recordsettest {

namespace pg = testsupport::pg;

enum class Source { Postgres, Xml };

inline std::ostream& operator<<(std::ostream& os, Source s)
{
    return os << (s == Source::Postgres ? "Postgres" : "Xml");
}

class NumberedRows {
public:
    NumberedRows(Source source, int rows) : m_source(source)
    {
        if (source == Source::Postgres) {
            m_db = std::make_unique<pg::ScratchDatabase>(QStringLiteral("recordset"));
            m_db->exec(QStringLiteral("create table numbered (id integer primary key, name varchar(20)); "
                                      "insert into numbered select g, 'r' || g from generate_series(1, %1) g")
                           .arg(rows));
            m_conn.Open(pg::trustedConnectionString(pg::serverByInstance(), m_db->name()));
        } else {
            m_path = m_dir.filePath(QStringLiteral("numbered.xml"));
            writeXml(rows);
        }
    }

    Source source() const { return m_source; }

    void open(adodb::Recordset& rs, adodb::CursorTypeEnum cursor = adodb::adOpenStatic)
    {
        if (m_source == Source::Postgres)
            rs.Open(QStringLiteral("select * from numbered order by id"), &m_conn, cursor, adodb::adLockOptimistic);
        else
            rs.Open(m_path);
    }

    // Keeps only the rows 1..count at the source.
    void keepFirst(int count)
    {
        if (m_source == Source::Postgres)
            m_db->exec(QStringLiteral("delete from numbered where id > %1").arg(count));
        else
            writeXml(count);
    }

    // Rows at the source now.
    long rowsAtSource() const
    {
        if (m_source == Source::Postgres)
            return m_db->scalar(QStringLiteral("select count(*) from numbered")).toLong();
        adodb::Recordset rs;
        rs.Open(m_path);
        return rs.RecordCount();
    }

    adodb::Connection& connection() { return m_conn; }
    pg::ScratchDatabase& database() { return *m_db; }

private:
    void writeXml(int rows) const
    {
        std::vector<adodb::ColumnInfo> columns(2);
        columns[0].name = QStringLiteral("id");
        columns[0].type = adodb::adInteger;
        columns[0].nullable = false;
        columns[1].name = QStringLiteral("name");
        columns[1].type = adodb::adVarWChar;
        columns[1].definedSize = 20;
        std::vector<adodb::Row> data;
        for (int i = 1; i <= rows; ++i)
            data.push_back({automation::Variant::fromLong(i), automation::Variant(QStringLiteral("r%1").arg(i))});
        adodb::persisted::writeFile(m_path, columns, data);
    }

    Source m_source;
    std::unique_ptr<pg::ScratchDatabase> m_db;
    adodb::Connection m_conn;
    QTemporaryDir m_dir;
    QString m_path;
};

}  // namespace recordsettest

#pragma once
// Helpers of the Access provider tests: a temporary folder, connection
// strings, and reading a recordset into rows.
#include "adodb/connection.h"
#include "jet4_writer.h"

#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <ostream>
#include <vector>

QT_BEGIN_NAMESPACE
// Readable QStrings in test failures.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}
QT_END_NAMESPACE

namespace jettest {

using automation::Variant;

inline QString connectionString(const QString& path)
{
    return QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=%1;").arg(path);
}

inline std::unique_ptr<adodb::Connection> openAccess(const QString& path)
{
    auto cn = std::make_unique<adodb::Connection>();
    cn->Open(connectionString(path));
    return cn;
}

// Every row of a recordset, each a list of field values.
inline std::vector<std::vector<Variant>> readAll(adodb::Recordset& rs)
{
    std::vector<std::vector<Variant>> rows;
    while (!rs.Eof()) {
        std::vector<Variant> row;
        for (int i = 0; i < rs.Fields().Count(); ++i)
            row.push_back(rs.Fields(i).Value());
        rows.push_back(std::move(row));
        rs.MoveNext();
    }
    return rows;
}

// Runs `body`; the RuntimeError it raises, printed in failures.
template <typename F>
automation::RuntimeError expectRuntimeError(F body)
{
    try {
        body();
    } catch (const automation::RuntimeError& e) {
        return e;
    }
    ADD_FAILURE() << "no RuntimeError raised";
    return automation::RuntimeError(0, {});
}

}  // namespace jettest

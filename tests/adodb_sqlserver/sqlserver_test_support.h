#pragma once
// Shared pieces of the SQL Server provider's tests.
#include "adodb/connection.h"
#include "automation/runtime_error.h"
#include "support/pg_test_env.h"
#include "support/qt_printers.h"
#include "support/raised.h"

#include <gtest/gtest.h>
#include <QString>

namespace sqlservertest {

namespace pg = testsupport::pg;

using testsupport::raised;

inline QString hex(int32_t number)
{
    return QStringLiteral("0x%1").arg(static_cast<uint32_t>(number), 8, 16, QLatin1Char('0')).toUpper();
}

// A scratch database and a trusted connection to it.
class ScratchConnection : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(pg::instanceDir().isEmpty()) << "needs the pg fixture";
        conn.Open(pg::trustedConnectionString(pg::serverByInstance(), db.name()));
    }

    QString scalar(const QString& sql)
    {
        auto rs = conn.Execute(sql);
        return rs->Fields(0).Value().toString();
    }

    pg::ScratchDatabase db{QStringLiteral("adodb")};
    adodb::Connection conn;
};

}  // namespace sqlservertest

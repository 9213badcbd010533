#pragma once
// Reaching the project's PostgreSQL instance from the engine's tests, through
// the instance helpers of tests/support.
#include "engine_test_support.h"

#include "support/pg_test_env.h"

#include "adodb/provider.h"

#include <memory>

namespace enginetest {

namespace pg = testsupport::pg;
using pg::Login;
using pg::passwordLogin;
using pg::uniqueDatabaseName;

// The instance's service, as the installer names it: "COMPUTERNAME\SQLEXPRESS".
inline QString serverName()
{
    return pg::serverByInstance();
}

// A connection to "master" for setting up and cleaning up, opened without
// the code under test.
inline std::unique_ptr<adodb::Connection> adminConnection()
{
    auto conn = std::make_unique<adodb::Connection>();
    conn->Open(pg::trustedConnectionString(serverName(), QStringLiteral("master"), QStringLiteral("SQLNCLI11")));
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

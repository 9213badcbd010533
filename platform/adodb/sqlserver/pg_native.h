#pragma once
// The libpq connection under an open SQL Server connection, for benchmarks
// and tests that compare the provider with plain libpq on the same session.
// Programs never use it.
#include "adodb/adodb_export.h"
#include "adodb/connection.h"

#include <libpq-fe.h>

namespace adodb::sqlserver {

// Raises 3704 when the connection is closed and 3251 when it is not one of
// this provider's.
ADODB_EXPORT PGconn* nativeConnection(Connection& connection);

}  // namespace adodb::sqlserver

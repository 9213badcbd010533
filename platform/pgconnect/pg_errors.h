#pragma once
// Server and libpq failures as run-time errors with ADO's numbers: an
// integrity violation (SQLSTATE class 23) 0x80040E2F, any other statement
// error 0x80040E14, a connection failure 0x80004005. The text is the
// server's (its message, then its detail) or libpq's own.
#include "pgconnect/pgconnect_export.h"
#include "automation/runtime_error.h"
#include "pg_handles.h"

#include <QString>

namespace pgconnect {

// The error of a failed statement; `result` may be null (then the
// connection's message is used).
PGCONNECT_EXPORT automation::RuntimeError statementError(const PGresult* result, PGconn* conn, const QString& statement);

// The error of a connection that could not be made or was lost.
PGCONNECT_EXPORT automation::RuntimeError connectionError(PGconn* conn);

// libpq's message without its trailing line end.
PGCONNECT_EXPORT QString libpqMessage(PGconn* conn);

}  // namespace pgconnect

#pragma once
// Opening a libpq connection for a request, for code that links libpq
// itself (the ADO provider); others use server_session.h.
#include "pgconnect/pgconnect_export.h"
#include "pg_connect.h"
#include "pg_handles.h"

namespace pgconnect {

// Connects, or raises 0x80004005 with libpq's message. A database name that
// is not found as written is tried once more in lower case: unquoted names
// in scripts are folded to lower case when the database is created. The
// session speaks UTF-8, writes dates in ISO form and money in the C locale,
// and its notices are not printed.
PGCONNECT_EXPORT ConnPtr connect(const ConnectRequest& request);

}  // namespace pgconnect

#pragma once
// A login's password as the server's dialect takes it in a statement without
// its clear text: the SCRAM-SHA-256 verifier, computed here on the client
// (as psql's \password does), so the password never reaches the server nor
// its log. The login still connects with the clear password.
#include "adodb/adodb_export.h"
#include "adodb/connection.h"

#include <QString>

namespace adodb::sqlserver {

// "SCRAM-SHA-256$<iterations>:<salt>$<stored key>:<server key>", with a
// fresh salt each call. Raises 3704 when the connection is closed, 3251
// when it is not one of this provider's.
ADODB_EXPORT QString passwordVerifier(Connection& connection, const QString& password);

}  // namespace adodb::sqlserver

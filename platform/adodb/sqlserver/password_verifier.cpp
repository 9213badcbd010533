#include "password_verifier.h"

#include "pg_native.h"
#include "adodb/errors.h"
#include "pgconnect/pg_errors.h"

namespace adodb::sqlserver {

QString passwordVerifier(Connection& connection, const QString& password)
{
    PGconn* conn = nativeConnection(connection);
    const QByteArray clear = password.toUtf8();
    // The user name only salts the older MD5 form; SCRAM does not use it.
    char* verifier = PQencryptPasswordConn(conn, clear.constData(), "", "scram-sha-256");
    if (!verifier)
        throw pgconnect::connectionError(conn);
    const QString text = QString::fromLatin1(verifier);
    PQfreemem(verifier);
    return text;
}

}  // namespace adodb::sqlserver

/*
 * Turns libpq and server failures into RuntimeErrors that carry a source name and, for statements,
 * the statement text and its SQLSTATE.
 */
#include "pg_errors.h"

namespace pgconnect {

using automation::RuntimeError;
namespace errc = automation::errc;

namespace {
const QString kSource = QStringLiteral("Microsoft SQL Server Native Client");
}

QString libpqMessage(PGconn* conn)
{
    // A null connection or an empty message falls back to "out of memory", so the text is never
    // empty.
    QString text = conn ? QString::fromUtf8(PQerrorMessage(conn)).trimmed() : QString();
    if (text.isEmpty())
        text = QStringLiteral("out of memory");
    return text;
}

RuntimeError statementError(const PGresult* result, PGconn* conn, const QString& statement)
{
    const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    const char* primary = result ? PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    if (!state && !primary) {
        // No server error: libpq lost the connection or failed on its own.
        const bool lost = !conn || PQstatus(conn) == CONNECTION_BAD;
        QString text = result ? QString::fromUtf8(PQresultErrorMessage(result)).trimmed() : QString();
        if (text.isEmpty())
            text = libpqMessage(conn);
        return RuntimeError(lost ? errc::UnspecifiedError : errc::StatementError, text, kSource)
            .withStatement(statement);
    }
    const QString sqlState = QString::fromLatin1(state ? state : "");
    // Without a primary message, the whole result message is used.
    QString text = QString::fromUtf8(primary ? primary : PQresultErrorMessage(result)).trimmed();
    // The detail follows the message after a full stop: message "x" and detail "y" give "x. y",
    // and "x." stays "x. y".
    if (const char* detail = PQresultErrorField(result, PG_DIAG_MESSAGE_DETAIL)) {
        if (!text.endsWith(QLatin1Char('.')))
            text += QLatin1Char('.');
        text += QLatin1Char(' ') + QString::fromUtf8(detail).trimmed();
    }
    // Only SQLSTATE class 23, such as 23505, is an integrity violation; all other states are
    // statement errors.
    const int32_t number = sqlState.startsWith(QLatin1String("23")) ? errc::IntegrityViolation : errc::StatementError;
    return RuntimeError(number, text, kSource).withSqlState(sqlState).withStatement(statement);
}

RuntimeError connectionError(PGconn* conn)
{
    return RuntimeError(errc::UnspecifiedError, libpqMessage(conn), kSource);
}

}  // namespace pgconnect

/*
 * Builds a PostgreSQL login request from the properties of a SQL Server connection string and
 * opens a session with it. The provider's open reads each setting under any of its accepted keys
 * and fills in defaults. It requires a login name unless integrated security is on, then connects
 * through libpq and hands the request and the live connection to a PgSession.
 */
#include "pg_provider.h"

#include "pg_session.h"
#include "pgconnect/libpq_connect.h"

namespace adodb::sqlserver {

namespace {

// Tries the keys in the order given and returns the first match, so an earlier key wins when a
// string has several. Returns an empty string when none is present. The lookup matches the key
// text exactly as written here.
QString property(const ConnectionProperties& props, std::initializer_list<const char*> keys)
{
    for (const char* key : keys) {
        const auto it = props.find(QString::fromLatin1(key));
        if (it != props.end())
            return it->second;
    }
    return {};
}

// Case and surrounding spaces are ignored, so " SSPI " counts as yes. "no" or an empty value does
// not.
bool isYes(const QString& value)
{
    const QString v = value.trimmed().toLower();
    return v == QLatin1String("yes") || v == QLatin1String("true") || v == QLatin1String("sspi");
}

class PgProvider final : public Provider {
public:
    std::unique_ptr<Session> open(const ConnectionProperties& props, const QString& user, const QString& password,
                                  ConnectModeEnum) override
    {
        pgconnect::ConnectRequest request;
        request.server = property(props, {"server", "data source", "address"});
        // A blank server name falls back to the local default.
        if (request.server.trimmed().isEmpty())
            request.server = QStringLiteral("(local)");
        request.database = property(props, {"database", "initial catalog"});
        request.trusted = isYes(property(props, {"trusted_connection", "integrated security"}));
        // Open's own user and password take the place of those in the string.
        request.user = user.isEmpty() ? property(props, {"uid", "user id"}) : user;
        // The string's password is used only when Open gave neither a user nor a password. A user
        // given alone keeps the empty password it came with rather than taking the string's.
        request.password = user.isEmpty() && password.isEmpty() ? property(props, {"pwd", "password"}) : password;
        bool ok = false;
        // A value that does not parse, or is negative, leaves the request's own default. For
        // example, "30" sets 30, while "-1" or "abc" changes nothing.
        const int timeout = property(props, {"connect timeout", "connection timeout"}).toInt(&ok);
        if (ok && timeout >= 0)
            request.timeoutSeconds = timeout;
        // Without integrated security a login name is required, and this error is raised before
        // any connection is tried.
        if (!request.trusted && request.user.trimmed().isEmpty())
            throw automation::RuntimeError(automation::errc::UnspecifiedError,
                                           QStringLiteral("Login failed: no login name was given."),
                                           QStringLiteral("Microsoft SQL Server Native Client"));
        pgconnect::ConnPtr conn = pgconnect::connect(request);
        return std::make_unique<PgSession>(std::move(request), std::move(conn));
    }
};

}  // namespace

std::shared_ptr<Provider> makeProvider()
{
    return std::make_shared<PgProvider>();
}

}  // namespace adodb::sqlserver

#pragma once
// The installer's connection layer: connections opened from a template of the
// two authentications, a database probe, the server list, the server's
// version (kept in the module state) and this computer's name.
#include "adodb/connection.h"

#include <QString>
#include <memory>

namespace dunvale {

// The combo list that GetServerList fills.
class ServerListSink {
public:
    virtual ~ServerListSink() = default;
    virtual void clear() = 0;
    virtual void addItem(const QString& name) = 0;
};

namespace Global {

// Connection templates of the two authentications.
extern const QString kWindowsAuthTemplate;
extern const QString kSqlLoginTemplate;

std::shared_ptr<adodb::Connection> OpenSQLConn(const QString& connTemplate, const QString& server,
                                               const QString& database, const QString& user,
                                               const QString& password);
bool TestDB(const QString& connTemplate, const QString& server, const QString& database, const QString& user,
            const QString& password);
QString GetServerList(ServerListSink& combo);
void GetSQLVersion(bool windowsAuthentication, const QString& server, const QString& user, const QString& password);
QString ComputerName();

}  // namespace Global
}  // namespace dunvale

#pragma once
// SQL-DMO as the programs use it: the list of available servers, and a
// server's login, version and databases.
#include "sqldmo/sqldmo_export.h"
#include "automation/runtime_error.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>

namespace sqldmo {

// A list whose items run from 1 to Count.
class SQLDMO_EXPORT NameList {
public:
    explicit NameList(QStringList names = {}) : m_names(std::move(names)) {}
    int Count() const { return static_cast<int>(m_names.size()); }
    QString Item(int index) const;  // 1-based; raises 9 out of range

private:
    QStringList m_names;
};

class SQLDMO_EXPORT Application {
public:
    // The instances the SQL Server provider can resolve: this computer's
    // default instance when it answers, and every service of the connection
    // service file as "COMPUTERNAME\SERVICE".
    NameList ListAvailableSQLServers();
};

class SQLDMO_EXPORT Database {
public:
    Database(QString name, bool system) : m_name(std::move(name)), m_system(system) {}
    const QString& Name() const { return m_name; }
    bool SystemObject() const { return m_system; }

private:
    QString m_name;
    bool m_system;
};

class SQLDMO_EXPORT DatabaseList {
public:
    explicit DatabaseList(std::vector<Database> items = {}) : m_items(std::move(items)) {}
    int Count() const { return static_cast<int>(m_items.size()); }
    const Database& Item(int index) const;  // 1-based; raises 9 out of range

private:
    std::vector<Database> m_items;
};

class SQLDMO_EXPORT SQLServer {
public:
    SQLServer();
    ~SQLServer();
    SQLServer(const SQLServer&) = delete;
    SQLServer& operator=(const SQLServer&) = delete;

    int LoginTimeout() const { return m_loginTimeout; }
    void setLoginTimeout(int seconds) { m_loginTimeout = seconds; }
    bool LoginSecure() const { return m_loginSecure; }
    void setLoginSecure(bool secure) { m_loginSecure = secure; }

    // Server names take SQL Server's forms (HOST, HOST\INSTANCE, HOST,PORT).
    // A server that does not answer fails within the login time-out.
    void Connect(const QString& serverName, const QString& login = {}, const QString& password = {});
    void DisConnect();

    int16_t VersionMajor() const;
    QString VersionString() const;
    DatabaseList Databases() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
    int m_loginTimeout = 60;
    bool m_loginSecure = false;
};

}  // namespace sqldmo

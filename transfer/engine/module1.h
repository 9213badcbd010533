#pragma once
// Fennoch's module Module1: the two connections the transfer works on, the
// three connection templates, the server and database lists, and the two
// connection openers. Engine code: it reaches the form only through the
// narrow interfaces below.
#include "adodb/connection.h"

#include <QString>
#include <functional>
#include <memory>

namespace sqldmo {
class Application;
class SQLServer;
}

namespace fennoch {

// A combo box's list as the list routines fill it.
class ComboList {
public:
    virtual ~ComboList() = default;
    virtual void clear() = 0;
    virtual void addItem(const QString& text) = 0;
    virtual int count() const = 0;
};

// A label whose caption a routine writes.
class CaptionTarget {
public:
    virtual ~CaptionTarget() = default;
    virtual void setCaption(const QString& text) = 0;
};

namespace Module1 {

// The templates' texts, as the form sets them when it loads.
extern const QString kSqlTrustedTemplate;
extern const QString kSqlLoginTemplate;
extern const QString kAccessTemplate;
extern const QString kNoServerCaption;

extern std::shared_ptr<adodb::Connection> cnAccess;
extern std::shared_ptr<adodb::Connection> cnSql;
extern QString ConnStrSqlTrusted;
extern QString ConnStrSqlLogin;
extern QString ConnStrAccess;

// How the routines create the SQL-DMO objects ("SQLDMO.Application",
// "SQLDMO.SQLServer"); a creator may raise 429 when SQL-DMO is missing.
// Null restores the default creators.
struct SqlDmoCreators {
    std::function<std::unique_ptr<sqldmo::Application>()> application;
    std::function<std::unique_ptr<sqldmo::SQLServer>()> server;
};
void setSqlDmoCreators(const SqlDmoCreators* creators);

// "@SERVER", "@DB", "@USER", "@PWD" replaced, every occurrence,
// case-sensitively, by the shared connection-template filler: a value holding
// ";", a quote or edge blanks goes in as one quoted connection-string value,
// and no value is searched for placeholders, so it never becomes syntax.
QString fillTemplate(const QString& connTemplate, const QString& server, const QString& database,
                     const QString& user, const QString& password);

// The connection string with the value of its Pwd key replaced by "********".
QString maskPassword(const QString& connectionString);

void ListSqlServers(ComboList& combo, CaptionTarget& label);
void ListDatabases(ComboList& combo, const QString& server, const QString& login, const QString& password);

// Both fill `connTemplate` in place (the caller sees the filled text and the
// provider change of the fallback) and leave the previous connection in place
// when the open fails.
bool OpenSqlConnection(QString& connTemplate, const QString& server, const QString& database, bool closeAfterOpen,
                       QString& message, const QString& user, const QString& password);
bool OpenAccessConnection(QString& connTemplate, const QString& path, bool closeAfterOpen, QString& message);

}  // namespace Module1
}  // namespace fennoch

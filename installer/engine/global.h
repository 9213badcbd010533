#pragma once
// The installer's module Global: the installation log, the connection layer
// (templates, provider fallback, server list, server version, computer name)
// and the script runner. Engine code: no widgets; it reaches the window only
// through the narrow interfaces below.
#include "adodb/connection.h"

#include <QString>
#include <cstdint>
#include <memory>

namespace dunvale {

// The combo list that GetServerList fills.
class ServerListSink {
public:
    virtual ~ServerListSink() = default;
    virtual void clear() = 0;
    virtual void addItem(const QString& name) = 0;
};

// What the script runner writes on the wizard form.
class ScriptForm {
public:
    enum class Counter { Tables, Views, StoredProcedures, Users, Constraints };  // LblNTab, LblNView, LblNSp, LblNUser, lblNVincoli
    virtual ~ScriptForm() = default;
    virtual void setStatusText(const QString& text) = 0;       // LblBarra caption
    virtual void setProgressValue(double value) = 0;           // Barra value
    virtual double progressValue() const = 0;
    virtual void setProgressMax(double max) = 0;               // Barra maximum
    virtual void setCommandText(const QString& text) = 0;      // TxtCommand
    virtual QString counterCaption(Counter c) const = 0;
    virtual void setCounterCaption(Counter c, const QString& caption) = 0;
    virtual void refresh() = 0;                                // redraw the form
};

namespace Global {

// Connection templates of the two authentications.
extern const QString kWindowsAuthTemplate;
extern const QString kSqlLoginTemplate;

// Module state.
extern int16_t gSqlVersionMajor;
extern QString gSqlVersionString;
extern bool gCreateDbBatch;
extern bool gAbort;

// The program's directory: the executable's folder unless a test points it elsewhere.
QString programDirectory();
void setProgramDirectory(const QString& dir);  // empty restores the default

// "Dunvale.log" in the program's directory.
QString logFilePath();
void WriteLog(const QString& message, int16_t level);

std::shared_ptr<adodb::Connection> OpenSQLConn(const QString& connTemplate, const QString& server,
                                               const QString& database, const QString& user,
                                               const QString& password);
bool TestDB(const QString& connTemplate, const QString& server, const QString& database, const QString& user,
            const QString& password);
QString GetServerList(ServerListSink& combo);
void GetSQLVersion(bool windowsAuthentication, const QString& server, const QString& user, const QString& password);
QString ComputerName();

// The object script's file name for gSqlVersionMajor and the installer's version.
QString objectScriptName();

// The three steps of the database installation, each running one script of
// programDirectory()/Script/ and returning True when it ran to its end.
// CreateDataBase clears gAbort first, so each attempt runs afresh; a failing
// database-creation batch sets it again.
bool CreateDataBase(adodb::Connection& conn, const QString& database, ScriptForm& form);
bool InstallDbObjects(adodb::Connection& conn, const QString& database, ScriptForm& form);
bool INSTALUSER(adodb::Connection& conn, const QString& database, ScriptForm& form);
// True when the run reached its end (failed batches are only logged), False
// after the fatal path: a failing database-creation batch, a lost connection
// or a failing switch of database ("USE") ends the run, as nothing after it
// could run in the database being installed. "@PWD@" in a login batch becomes
// the password's verifier. A script that cannot be read raises its file error
// (53, 75) to the caller, unless the last batch run was a database-creation
// batch: that takes the fatal path instead.
bool ExecScript(adodb::Connection& conn, const QString& scriptPath, const QString& database, ScriptForm& form);

}  // namespace Global
}  // namespace dunvale

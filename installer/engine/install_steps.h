#pragma once
// The three steps of the database installation, each running one script of
// programDirectory()/Script/ and returning True when it ran to its end.
#include "script_runner.h"

#include <QString>

namespace dunvale::Global {

// The object script's file name for the server's major version and the
// installer's version.
QString objectScriptName();

// CreateDataBase clears the module state's abort flag first, so each attempt
// runs afresh; a failing database-creation batch sets it again.
bool CreateDataBase(adodb::Connection& conn, const QString& database, ScriptForm& form);
bool InstallDbObjects(adodb::Connection& conn, const QString& database, ScriptForm& form);
bool INSTALUSER(adodb::Connection& conn, const QString& database, ScriptForm& form);

}  // namespace dunvale::Global

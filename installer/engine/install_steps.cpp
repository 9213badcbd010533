// The three steps of the database installation, each running one script.
#include "install_steps.h"

#include "install_log.h"
#include "module_state.h"

#include "script_names.h"

#include "automation/runtime_error.h"
#include "win/msgbox.h"

#include <QDir>
#include <QFileInfo>

namespace dunvale::Global {

using automation::RuntimeError;

namespace {

QString scriptPath(const QString& fileName)
{
    // Scripts are found in the Script folder of programDirectory(), so a test that redirects that
    // directory redirects the scripts too.
    return QDir(programDirectory()).filePath(QStringLiteral("Script/") + fileName);
}

QString failureLine(const char* routine, const RuntimeError& e)
{
    // For example, a script that cannot be read in CreateDataBase logs "CreateDataBase - error :
    // 53 " followed by the error's description.
    return QString::fromLatin1(routine) + QStringLiteral(" - error : ") + QString::number(e.number())
        + QLatin1Char(' ') + e.description();
}

}  // namespace

QString objectScriptName()
{
    // The server's major version comes from GetSQLVersion. Major 10 with installer 3.5.12 gives
    // "TeskDATA2008_V30512.SQL"; without an earlier GetSQLVersion the major is 0 and the oldest
    // script is chosen.
    return script::objectScriptFileName(moduleState().sqlVersionMajor, DUNVALE_VERSION_MAJOR, DUNVALE_VERSION_MINOR,
                                        DUNVALE_VERSION_REVISION);
}

bool CreateDataBase(adodb::Connection& conn, const QString& database, ScriptForm& form)
{
    // Each attempt starts afresh: a fatal failure of an earlier attempt
    // must not keep a new one from running its scripts.
    moduleState().abort = false;
    // The upper-case name serves only the status texts; ExecScript gets the name as passed.
    const QString name = database.toUpper();
    try {
        form.setStatusText(QStringLiteral("Installazione database ") + name + QStringLiteral(" in corso ....."));
        // The window is repainted before the script run, which holds the thread until the run
        // ends.
        form.refresh();
        // A false from ExecScript means the fatal path has already reported the failure. A script
        // that cannot be read raises instead, and that error is logged below.
        if (!ExecScript(conn, scriptPath(QStringLiteral("CREATEDB.SQL")), database, form))
            return false;
        form.setStatusText(QStringLiteral("Installazione database ") + name + QStringLiteral(" terminata "));
        return true;
    } catch (const RuntimeError& e) {
        WriteLog(failureLine("CreateDataBase", e), 1);
        return false;
    }
}

bool InstallDbObjects(adodb::Connection& conn, const QString& database, ScriptForm& form)
{
    const QString name = database.toUpper();
    try {
        form.setStatusText(QStringLiteral("Installazione oggetti database ") + name
                           + QStringLiteral(" in corso ....."));
        form.refresh();
        // Every counter restarts at "0", so this script's batches count their objects from 1.
        for (ObjectCounter c : kObjectCounters)
            form.setCounterCaption(c, QStringLiteral("0"));
        const QString fileName = objectScriptName();
        const QString path = scriptPath(fileName);
        // The file is checked first so that a missing version-specific script is reported to the
        // user by name rather than raised as a file error.
        if (!QFileInfo(path).isFile()) {
            win::MsgBox(QStringLiteral("File ") + fileName + QStringLiteral(" non trovato. Impossibile continuare"),
                        win::vbExclamation, QStringLiteral("Installazione database"));
            return false;
        }
        if (!ExecScript(conn, path, database, form))
            return false;
        form.setStatusText(QStringLiteral("Installazione oggetti database ") + name + QStringLiteral(" terminata "));
        return true;
    } catch (const RuntimeError&) {
        // This step leaves no failure line of its own; its script's batches
        // have logged theirs.
        return false;
    }
}

bool INSTALUSER(adodb::Connection& conn, const QString& database, ScriptForm& form)
{
    const QString name = database.toUpper();
    try {
        form.setStatusText(QStringLiteral("Installazione utenti ") + name + QStringLiteral(" in corso ....."));
        form.refresh();
        // Only the Users counter is reset; the other counters keep what the object step counted.
        form.setCounterCaption(ObjectCounter::Users, QStringLiteral("0"));
        if (!ExecScript(conn, scriptPath(QStringLiteral("LOGIN.SQL")), database, form))
            return false;
        form.setStatusText(QStringLiteral("Installazione utenti database ") + name + QStringLiteral(" terminata "));
        return true;
    } catch (const RuntimeError& e) {
        WriteLog(failureLine("INSTALUSER", e), 1);
        return false;
    }
}

}  // namespace dunvale::Global

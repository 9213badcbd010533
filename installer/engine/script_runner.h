#pragma once
// The script runner: runs one script of batches on a connection, counting and
// logging each batch by kind, and shows its progress on the window through
// ScriptForm.
#include "object_counter.h"
#include "progress_view.h"

#include "adodb/connection.h"

#include <QString>

namespace dunvale {

// What the script runner writes on the wizard window beyond the progress.
class ScriptForm : public virtual ProgressView {
public:
    virtual void setCommandText(const QString& text) = 0;  // TxtCommand
    virtual QString counterCaption(ObjectCounter c) const = 0;
    virtual void setCounterCaption(ObjectCounter c, const QString& caption) = 0;
};

namespace Global {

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

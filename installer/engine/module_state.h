#pragma once
// The installer's module state: what one step of the installation leaves for
// the next, gathered in one place, and the program's directory that the log,
// the scripts and the data files are found in.
#include <QString>
#include <cstdint>

namespace dunvale::Global {

struct ModuleState {
    int16_t sqlVersionMajor = 0;  // the server's major version, 0 when unknown
    QString sqlVersionString;     // its version text, shown on phase 1
    bool createDbBatch = false;   // the last batch run creates the database
    bool abort = false;           // the fatal path was taken
};

// The one instance of the module state.
ModuleState& moduleState();

// The program's directory: the executable's folder unless a test points it elsewhere.
QString programDirectory();
void setProgramDirectory(const QString& dir);  // empty restores the default

}  // namespace dunvale::Global

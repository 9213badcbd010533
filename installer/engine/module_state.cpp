// The module's shared state and the program's directory.
#include "module_state.h"

#include "win/system.h"

namespace dunvale::Global {

ModuleState& moduleState()
{
    static ModuleState state;
    return state;
}

namespace {
QString& programDirectoryOverride()
{
    static QString dir;
    return dir;
}
}  // namespace

QString programDirectory()
{
    const QString& dir = programDirectoryOverride();
    return dir.isEmpty() ? win::programDirectory() : dir;
}

void setProgramDirectory(const QString& dir)
{
    programDirectoryOverride() = dir;
}

}  // namespace dunvale::Global

// The module's shared state, its connection templates and the program's directory.
#include "global.h"

#include "win/system.h"

namespace dunvale::Global {

const QString kWindowsAuthTemplate = QStringLiteral(
    "Provider=SQLNCLI;Server=@SERVER@;Database=@DATABASE@; Trusted_Connection=yes;MARS Connection=True;");
const QString kSqlLoginTemplate = QStringLiteral(
    "Provider=SQLNCLI;Server=@SERVER@;Database=@DATABASE@;Uid=@USER@; Pwd=@PWD@;MARS Connection=True;");

int16_t gSqlVersionMajor = 0;
QString gSqlVersionString;
bool gCreateDbBatch = false;
bool gAbort = false;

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

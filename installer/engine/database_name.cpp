#include "database_name.h"

namespace dunvale::script {

bool serverCanHoldName(const QString& name)
{
    // A lone surrogate has no UTF-8 form: the server would get another name.
    if (!name.isValidUtf16() || name.toUtf8().size() > kMaxNameBytes)
        return false;
    for (const QChar c : name) {
        if (c == QLatin1Char('"') || c == QLatin1Char('[') || c == QLatin1Char(']') || c == QLatin1Char('\''))
            return false;
        if (c.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

}  // namespace dunvale::script

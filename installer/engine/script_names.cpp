/*
 * Chooses the object script's file name from the server's and the installer's versions, and fills
 * the four placeholders of a connection template through the adodb template helper.
 */
#include "script_names.h"

#include "adodb/connection_template.h"

namespace dunvale::script {

QString objectScriptPrefix(int16_t serverMajor)
{
    // The checks run from the top down, so any major from 10 on, 11 included, takes the 2008
    // script.
    if (serverMajor >= 10)
        return QStringLiteral("TeskDATA2008_V");
    if (serverMajor == 9)
        return QStringLiteral("TeskDATA2005_V");
    return QStringLiteral("TeskDATA2000_V");
}

// For example, server 9 and installer 2.3.7 give "TeskDATA2005_V" + "2" + "03" + "07" + ".SQL",
// which is "TeskDATA2005_V20307.SQL".
QString objectScriptFileName(int16_t serverMajor, int installerMajor, int installerMinor, int installerRevision)
{
    return objectScriptPrefix(serverMajor) + QString::number(installerMajor)
        + QStringLiteral("%1").arg(installerMinor, 2, 10, QLatin1Char('0'))
        + QStringLiteral("%1").arg(installerRevision, 2, 10, QLatin1Char('0')) + QStringLiteral(".SQL");
}

QString fillConnectionTemplate(const QString& connTemplate, const QString& server, const QString& database,
                               const QString& user, const QString& password)
{
    return adodb::fillConnectionTemplate(connTemplate, {{QStringLiteral("@SERVER@"), server},
                                                        {QStringLiteral("@DATABASE@"), database},
                                                        {QStringLiteral("@USER@"), user},
                                                        {QStringLiteral("@PWD@"), password}});
}

}  // namespace dunvale::script

/*
 * Doubles each double quote in the name and wraps the result in quotes, so a"b becomes "a""b",
 * after DROP DATABASE IF EXISTS.
 */
#include "drop_database.h"

namespace dunvale {

QString quoteIdentifier(const QString& name)
{
    QString quoted = name;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString dropDatabaseStatement(const QString& database)
{
    return QStringLiteral("DROP DATABASE IF EXISTS ") + quoteIdentifier(database);
}

}  // namespace dunvale

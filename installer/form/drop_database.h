#pragma once
// The statement that drops the database to be created again ("Cancella se
// esistente"), in the server's dialect: the trimmed name as a quoted
// identifier, so that no name can change the statement.
#include <QString>

namespace dunvale {

QString quoteIdentifier(const QString& name);

// DROP DATABASE IF EXISTS "name", with the name trimmed of blanks.
QString dropDatabaseStatement(const QString& database);

}  // namespace dunvale

#pragma once
// The statement that drops the database to be created again ("Cancella se
// esistente"), in the server's dialect: the name as a quoted identifier, so
// that no name can change the statement. The name is the one the scripts
// then create, as typed: trimming it would drop another database.
#include <QString>

namespace dunvale {

QString quoteIdentifier(const QString& name);

// DROP DATABASE IF EXISTS "name".
QString dropDatabaseStatement(const QString& database);

}  // namespace dunvale

#pragma once
// The installer's three scripts, in PostgreSQL's dialect, as batches
// separated by "GO" lines. The installer replaces "@DB@" with the database
// name in the whole text and "@PWD@" with the application login's password in
// the batches that contain "CREATE LOGIN"; it counts batches by the keywords
// "CREATE TABLE", "CREATE VIEW", "CREATE PROCEDURE", "CREATE LOGIN" and
// "ADD  CONSTRAINT" (two blanks).
#include "schema_model.h"

namespace sampledb {

// The name of the product's fixed application login.
inline const QString kApplicationLogin = QStringLiteral("BghoWJLX");

// Script/CREATEDB.SQL: creates the database, keeping the case of its name.
QString createDatabaseScript();

// The object script: switches to the new database ("USE [@DB@]"), creates
// every table, then the keys and checks, then the schema's extra batches.
QString objectScript(const Schema& schema);

// Script/LOGIN.SQL: creates the application login (or resets its password
// when it exists) and grants it the use of the new database.
QString loginScript();

// The object script's file name for an installer version "major.minor.patch":
// "TeskDATA2008_V" + major + minor and patch as two digits + ".SQL".
QString objectScriptName(const QString& version);

// Faults that would break the installer's batch cutting or its placeholders:
// a line other than a separator that ends in "GO", a character outside ASCII.
QStringList scriptProblems(const QString& script);

}  // namespace sampledb

#pragma once
// The file names of the installer's scripts and its connection templates.
#include <QString>
#include <cstdint>

namespace dunvale::script {

// The object script's prefix for a server's major version: "TeskDATA2000_V"
// up to 8 (0, a version never read, included), "TeskDATA2005_V" for 9 and
// "TeskDATA2008_V" from 10 on (newer servers read the newest script).
QString objectScriptPrefix(int16_t serverMajor);

// Prefix, the installer's major version without leading zeros, its minor
// version and revision as two digits each, and ".SQL".
QString objectScriptFileName(int16_t serverMajor, int installerMajor, int installerMinor, int installerRevision);

// A connection template with "@SERVER@", "@DATABASE@", "@USER@" and "@PWD@"
// replaced, case-sensitively, by the texts; a text that holds ";", a quote
// or blanks at either end is quoted as OLE DB quotes it (see
// adodb/connection_template.h), any other is filled in unchanged.
QString fillConnectionTemplate(const QString& connTemplate, const QString& server, const QString& database,
                               const QString& user, const QString& password);

}  // namespace dunvale::script

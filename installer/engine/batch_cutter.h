#pragma once
// How the script runner turns a script's text into batches: the database
// placeholder, the cut on "GO" followed by CR LF, and VB's blank trimming.
#include "automation/vb_strings.h"

#include <QString>
#include <QStringList>

namespace dunvale::script {

// The four characters that end a batch. Case-sensitive and not bound to the
// start of a line: an identifier ending in "GO" at a line end cuts too.
inline constexpr char16_t kBatchSeparator[] = u"GO\r\n";

// Every "@DB@" replaced, case-sensitively, by the database name.
QString replaceDatabase(const QString& scriptText, const QString& database);

// The batches between separators, separators dropped. Text after the last
// separator is the last batch (empty when the script ends with a "GO" line).
// An empty text gives one empty batch.
QStringList cutBatches(const QString& scriptText);

// A batch is logged and executed only when something besides blanks is left.
bool isRunnable(const QString& batch);

}  // namespace dunvale::script

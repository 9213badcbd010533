#pragma once
// Checks a schema against the product's fixed table lists: every table that
// the installer loads or the transfer copies is there, the data files match
// the installer's lists, and identity columns sit where the loader skips.
#include "schema_model.h"

namespace sampledb {

// The table that the installer loads for a list key, or null.
const Table* tableForKey(const Schema& schema, const QString& key);

// Every mismatch, one line each; empty when the schema fits.
QStringList productProblems(const Schema& schema);

}  // namespace sampledb

#pragma once
// The provider "Microsoft.Jet.OLEDB.4.0": read-only access to Access files.
//
// "Data Source" is the file's path, used as given. The provider answers the
// statements of jet_statement.h through Connection::Execute (and
// Recordset::Open, read-only; a static cursor keeps the rows it has read).
// The file is read by the reader process mdbreader (libmdb in a process of
// its own, with a memory limit and a stall time-out): a damaged file becomes
// a run-time error ("file damaged") and never takes the calling program down.
//
// Errors: a missing file, a file that is not an Access database and a damaged
// file raise 0x80004005; a table that is not in the file 0x80040E37; a
// statement outside the supported forms, an unknown column or a mismatched
// literal 0x80040E14.
#include "adodb/adodb_export.h"
#include "adodb/provider.h"
#include "adodb/jet/reader_process.h"

namespace adodb::jet {

ADODB_EXPORT std::shared_ptr<Provider> makeProvider();

// Limits of the reader process for sessions opened from now on (tests use a
// short stall time-out).
ADODB_EXPORT void setReaderLimits(const ReaderLimits& limits);
ADODB_EXPORT ReaderLimits readerLimits();

}  // namespace adodb::jet

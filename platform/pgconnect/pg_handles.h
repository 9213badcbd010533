#pragma once
// Owning handles for libpq's connection and result objects.
#include "pgconnect/pgconnect_export.h"
#include <libpq-fe.h>

#include <memory>

namespace pgconnect {

struct PGCONNECT_EXPORT ConnDeleter {
    void operator()(PGconn* c) const { PQfinish(c); }
};
struct PGCONNECT_EXPORT ResultDeleter {
    void operator()(PGresult* r) const { PQclear(r); }
};

using ConnPtr = std::unique_ptr<PGconn, ConnDeleter>;
using ResultPtr = std::unique_ptr<PGresult, ResultDeleter>;

}  // namespace pgconnect

#pragma once
// One prepared statement handed to the server without waiting for it: the
// caller works while the server runs it, then waits for its result (under
// the link's command time-out, failures raised as the link raises them).
// Nothing else may go through the link in between.
#include "pg_link.h"

namespace adodb::sqlserver {

class PgSentStatement {
public:
    PgSentStatement(PgLink& link, QByteArray sqlForErrors);
    ~PgSentStatement();
    PgSentStatement(const PgSentStatement&) = delete;
    PgSentStatement& operator=(const PgSentStatement&) = delete;

    // `formats` as PgLink::runPrepared's. The parameter arrays may go once
    // this returns (libpq keeps the message).
    void send(const QByteArray& name, int count, const char* const* values, const int* lengths, const int* formats);
    // Its result; raises its error.
    ResultPtr wait();

private:
    PgLink& m_link;
    PGconn* m_conn = nullptr;
    QByteArray m_sql;
    bool m_waiting = false;
};

}  // namespace adodb::sqlserver

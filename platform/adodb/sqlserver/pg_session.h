#pragma once
// A session of the SQL Server provider: one libpq connection, replaced by a
// new one on the same server with the same credentials when a batch reads
// "USE [name]" (PostgreSQL cannot change database within a session).
#include "pg_link.h"
#include "pg_reader.h"
#include "adodb/provider.h"
#include "pgconnect/libpq_connect.h"

#include <memory>
#include <vector>

namespace adodb::sqlserver {

class PgSession final : public Session {
public:
    PgSession(pgconnect::ConnectRequest request, pgconnect::ConnPtr conn);
    ~PgSession() override;

    std::unique_ptr<RowStream> execute(const QString& commandText) override;
    OpenedSource openSource(const QString& source, CursorTypeEnum cursor, LockTypeEnum lock) override;
    OpenedSource openCommand(const QString& statement, const std::vector<Variant>& parameters, CursorTypeEnum cursor,
                             LockTypeEnum lock) override;
    void close() override;
    void setCommandTimeout(int seconds) override;
    void beginTransaction() override { m_link->begin(); }
    void commitTransaction() override { m_link->commit(); }
    void rollbackTransaction() override { m_link->rollback(); }

    PGconn* native() const { return m_link->handle(); }

private:
    void useDatabase(const QString& name, const QString& statement);

    pgconnect::ConnectRequest m_request;
    std::shared_ptr<PgLink> m_link;
    int m_commandTimeout = 30;
    std::shared_ptr<PgReader> m_reader;  // sessions logged in as static recordsets first read
    // Connections left by USE that recordsets still hold; closed with the session.
    std::vector<std::weak_ptr<PgLink>> m_previous;
    std::vector<std::weak_ptr<PgReader>> m_previousReaders;
};

// The database a batch of the form "USE [name]", "USE name" or USE "name"
// switches to; empty for any other batch.
QString useTarget(const QString& batch);

}  // namespace adodb::sqlserver

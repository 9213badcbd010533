/*
 * Supplies a read-only provider that reads Access files through a separate reader process.
 * JetProvider::open checks the file named by "data source" using the reader limits in force at
 * that moment. Each JetSession parses a statement and answers it by streaming the table, then
 * filtering, sorting or counting the rows. The limits live in one mutex-guarded global, so a
 * change affects only sessions opened afterwards.
 */
#include "jet_provider.h"

#include "jet_row_stream.h"
#include "jet_statement.h"
#include "reader_protocol.h"

#include "automation/runtime_error.h"

#include <algorithm>
#include <mutex>

namespace adodb::jet {

using automation::RuntimeError;

namespace {

// Guards currentLimits, which setReaderLimits and readerLimits may reach from different threads.
std::mutex limitsMutex;
ReaderLimits currentLimits;

class JetSession : public Session {
public:
    JetSession(QString path, ReaderLimits limits) : m_path(std::move(path)), m_limits(limits) {}

    std::unique_ptr<RowStream> execute(const QString& commandText) override
    {
        ensureOpen();
        Statement st = parseStatement(commandText);
        // A count with no WHERE asks the reader for the table's count, and no row is streamed.
        if (st.kind == Statement::Kind::Count && !st.where) {
            const long n = countRows(m_path, st.table, m_limits);
            return countStream(st.countAlias, n);
        }
        auto rows = openTable(m_path, st.table, m_limits);
        // Binding comes before any matching or sorting, which read the rows by the statement's
        // column positions.
        bindStatement(st, rows->columns());
        if (st.kind == Statement::Kind::Count) {
            // A count with a WHERE has to read and test every row of the table.
            long n = 0;
            Row row;
            while (rows->next(row))
                if (matches(*st.where, row))
                    ++n;
            return countStream(st.countAlias, n);
        }
        std::unique_ptr<RowStream> result = filtered(std::move(rows), std::move(st.where));
        if (!st.orderBy.empty())
            result = sorted(std::move(result), st.orderBy);
        return result;
    }

    OpenedSource openSource(const QString& source, CursorTypeEnum, LockTypeEnum) override
    {
        // The first stream serves the first fetch; a requery runs the
        // statement again.
        auto first = std::make_shared<std::unique_ptr<RowStream>>(execute(source));
        OpenedSource opened;
        opened.columns = (*first)->columns();
        opened.rows = [this, first, source]() -> std::unique_ptr<RowStream> {
            if (*first)
                return std::move(*first);
            return execute(source);
        };
        return opened;
    }

    // Only marks the session closed; any later execute raises the closed-object error.
    void close() override { m_open = false; }

private:
    void ensureOpen() const
    {
        if (!m_open)
            throw RuntimeError(automation::errc::ObjectClosed,
                               QStringLiteral("Operation is not allowed when the object is closed."));
    }

    QString m_path;
    ReaderLimits m_limits;
    bool m_open = true;
};

class JetProvider : public Provider {
public:
    std::unique_ptr<Session> open(const ConnectionProperties& props, const QString&, const QString&,
                                  ConnectModeEnum) override
    {
        const auto it = props.find(QStringLiteral("data source"));
        const QString path = it == props.end() ? QString() : it->second;
        // The limits are read once here; the session keeps these even if they change later.
        const ReaderLimits limits = readerLimits();
        // A missing or unreadable file raises here, before any session is made.
        checkDatabase(path, limits);
        return std::make_unique<JetSession>(path, limits);
    }
};

}  // namespace

void setReaderLimits(const ReaderLimits& limits)
{
    std::lock_guard<std::mutex> lock(limitsMutex);
    currentLimits = limits;
}

ReaderLimits readerLimits()
{
    std::lock_guard<std::mutex> lock(limitsMutex);
    return currentLimits;
}

std::shared_ptr<Provider> makeProvider()
{
    return std::make_shared<JetProvider>();
}

}  // namespace adodb::jet

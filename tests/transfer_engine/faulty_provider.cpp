/*
 * Wraps a registered data provider so that a test can make chosen operations fail. The
 * FaultyProvider constructor looks up the real provider by name and registers a factory under that
 * name which wraps it. Each session opened through the wrapper is a FaultySession, and it wraps
 * the row streams and stores it returns. As a result, execute, opening a source or command,
 * fetching a row and inserting all pass through State::maybeFail. All wrappers share one State
 * through shared_ptr, so the call and failure counts span every session, and wrappers that outlive
 * the FaultyProvider stay valid.
 */
#include "faulty_provider.h"

#include "automation/runtime_error.h"

namespace transfertest {

using namespace adodb;

struct FaultyProvider::State {
    Fault fault;
    // calls counts only matching calls. failures counts thrown faults plus stores dropped for
    // ReadOnlyStore.
    int calls = 0;
    int failures = 0;

    void maybeFail(Fault::Operation op, const QString& statement)
    {
        // A call with another operation or a non-matching statement does not advance calls.
        if (op != fault.operation || !statement.contains(fault.statementContains, Qt::CaseInsensitive))
            return;
        ++calls;
        // With from=2 and times=1, the first matching call (calls=1) passes, the second (calls=2)
        // throws and the third passes.
        if (calls >= fault.from && calls < fault.from + fault.times) {
            ++failures;
            throw automation::RuntimeError(automation::errc::StatementError, QStringLiteral("Injected fault"));
        }
    }
};

namespace {

class FaultyStream final : public RowStream {
public:
    FaultyStream(std::unique_ptr<RowStream> inner, std::shared_ptr<FaultyProvider::State> state, QString statement)
        : m_inner(std::move(inner)), m_state(std::move(state)), m_statement(std::move(statement)) {}
    const std::vector<ColumnInfo>& columns() const override { return m_inner->columns(); }
    bool next(Row& row) override
    {
        // The check comes before the inner fetch, so a failing call consumes no row from the inner
        // stream.
        m_state->maybeFail(Fault::NextRow, m_statement);
        return m_inner->next(row);
    }
    // count, canRewind and rewind pass through with no fault check.
    std::optional<long> count() override { return m_inner->count(); }
    bool canRewind() const override { return m_inner->canRewind(); }
    void rewind() override { m_inner->rewind(); }

private:
    std::unique_ptr<RowStream> m_inner;
    std::shared_ptr<FaultyProvider::State> m_state;
    QString m_statement;
};

class FaultyStore final : public RowStore {
public:
    FaultyStore(std::unique_ptr<RowStore> inner, std::shared_ptr<FaultyProvider::State> state, QString statement)
        : m_inner(std::move(inner)), m_state(std::move(state)), m_statement(std::move(statement)) {}
    void insert(Row& values, const std::vector<bool>& assigned) override
    {
        m_state->maybeFail(Fault::Insert, m_statement);
        m_inner->insert(values, assigned);
    }
    // Only inserts can fail; update and remove pass through unchecked.
    void update(const Row& original, Row& values, const std::vector<bool>& changed) override
    {
        m_inner->update(original, values, changed);
    }
    void remove(const Row& original) override { m_inner->remove(original); }

private:
    std::unique_ptr<RowStore> m_inner;
    std::shared_ptr<FaultyProvider::State> m_state;
    QString m_statement;
};

class FaultySession final : public Session {
public:
    FaultySession(std::unique_ptr<Session> inner, std::shared_ptr<FaultyProvider::State> state)
        : m_inner(std::move(inner)), m_state(std::move(state)) {}

    std::unique_ptr<RowStream> execute(const QString& commandText) override
    {
        // The check comes before the inner execute, so a failing statement never runs.
        m_state->maybeFail(Fault::Execute, commandText);
        auto rows = m_inner->execute(commandText);
        // A null stream passes through unwrapped.
        if (!rows)
            return rows;
        return std::make_unique<FaultyStream>(std::move(rows), m_state, commandText);
    }
    OpenedSource openSource(const QString& source, CursorTypeEnum cursor, LockTypeEnum lock) override
    {
        m_state->maybeFail(Fault::OpenSource, source);
        return wrap(m_inner->openSource(source, cursor, lock), source);
    }
    OpenedSource openCommand(const QString& statement, const std::vector<Variant>& parameters, CursorTypeEnum cursor,
                             LockTypeEnum lock) override
    {
        m_state->maybeFail(Fault::OpenCommand, statement);
        return wrap(m_inner->openCommand(statement, parameters, cursor, lock), statement);
    }
    void close() override { m_inner->close(); }

private:
    OpenedSource wrap(OpenedSource opened, const QString& statement)
    {
        // Every row passes through the faulty stream, static cursors' too.
        opened.pages = nullptr;
        if (opened.rows) {
            // The captured factory makes a fresh inner stream on each call, and each stream is
            // wrapped. The shared State keeps counting across reopened streams.
            auto rows = std::move(opened.rows);
            auto state = m_state;
            opened.rows = [rows, state, statement] {
                return std::unique_ptr<RowStream>(std::make_unique<FaultyStream>(rows(), state, statement));
            };
        }
        const Fault& f = m_state->fault;
        // ReadOnlyStore ignores from and times: every matching open loses its store, and each one
        // counts as a failure.
        if (f.operation == Fault::ReadOnlyStore && statement.contains(f.statementContains, Qt::CaseInsensitive)) {
            ++m_state->failures;
            opened.store.reset();
        } else if (opened.store) {
            // Other stores are wrapped so that their inserts can fail.
            opened.store = std::make_unique<FaultyStore>(std::move(opened.store), m_state, statement);
        }
        return opened;
    }
    std::unique_ptr<Session> m_inner;
    std::shared_ptr<FaultyProvider::State> m_state;
};

class FaultyProviderImpl final : public Provider {
public:
    FaultyProviderImpl(std::shared_ptr<Provider> inner, std::shared_ptr<FaultyProvider::State> state)
        : m_inner(std::move(inner)), m_state(std::move(state)) {}
    std::unique_ptr<Session> open(const ConnectionProperties& props, const QString& user, const QString& password,
                                  ConnectModeEnum mode) override
    {
        return std::make_unique<FaultySession>(m_inner->open(props, user, password, mode), m_state);
    }

private:
    std::shared_ptr<Provider> m_inner;
    std::shared_ptr<FaultyProvider::State> m_state;
};

}  // namespace

FaultyProvider::FaultyProvider(const QString& name, Fault fault) : m_name(name), m_state(std::make_shared<State>())
{
    m_state->fault = std::move(fault);
    // The lookup happens before add, so inner is the provider registered under name before the
    // wrapping factory replaces it.
    std::shared_ptr<Provider> inner = ProviderRegistry::instance().find(name);
    auto state = m_state;
    ProviderRegistry::instance().add(name, [inner, state] { return std::make_shared<FaultyProviderImpl>(inner, state); });
}

FaultyProvider::~FaultyProvider()
{
    ProviderRegistry::instance().reset();
}

int FaultyProvider::failures() const
{
    // This count includes stores dropped for ReadOnlyStore as well as thrown errors.
    return m_state->failures;
}

}  // namespace transfertest

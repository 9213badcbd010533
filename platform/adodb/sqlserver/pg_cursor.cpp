#include "pg_cursor.h"

#include "pg_result_stream.h"

#include "adodb/log_category.h"
#include "automation/error_guard.h"

#include <QRegularExpression>
#include <atomic>
#include <utility>

namespace adodb::sqlserver {

namespace {

constexpr long kStreamPage = 100;
// m_next when the cursor stands past its end at a place not known.
constexpr long kPlaceUnknown = -1;

QByteArray nextCursorName()
{
    static std::atomic<unsigned long> serial{0};
    return "meridel_cursor_" + QByteArray::number(static_cast<qulonglong>(++serial));
}

class CursorPages final : public RowPages {
public:
    CursorPages(std::shared_ptr<PgLink> link, std::shared_ptr<PgReader> reader, QByteArray statement)
        : m_cursor(std::move(link), std::move(reader), std::move(statement))
    {
    }
    void read(long first, long count, std::vector<Row>& rows) override { m_cursor.read(first, count, rows); }
    long count() override { return m_cursor.count(); }

private:
    PgCursor m_cursor;
};

class CursorStream final : public RowStream {
public:
    CursorStream(std::shared_ptr<PgLink> link, QByteArray statement, std::vector<ColumnInfo> columns)
        : m_columns(std::move(columns)), m_cursor(std::move(link), nullptr, std::move(statement))
    {
    }

    const std::vector<ColumnInfo>& columns() const override { return m_columns; }

    bool next(Row& row) override
    {
        if (m_at == m_page.size()) {
            if (m_end)
                return false;
            m_page.clear();
            m_at = 0;
            m_cursor.read(-1, kStreamPage, m_page);
            if (static_cast<long>(m_page.size()) < kStreamPage) {
                m_end = true;
                m_cursor.close();
            }
            if (m_page.empty())
                return false;
        }
        row = std::move(m_page[m_at++]);
        return true;
    }

private:
    std::vector<ColumnInfo> m_columns;
    PgCursor m_cursor;
    std::vector<Row> m_page;
    size_t m_at = 0;
    bool m_end = false;
};

}  // namespace

bool cursorCanRead(const QString& statement)
{
    static const QRegularExpression query(QStringLiteral(R"(^\s*\(*\s*(select|values|table)\b)"),
                                          QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression locking(
        QStringLiteral(R"(\bfor\s+(update|share|no\s+key\s+update|key\s+share)\b)"),
        QRegularExpression::CaseInsensitiveOption);
    return query.match(statement).hasMatch() && !locking.match(statement).hasMatch();
}

PgCursor::PgCursor(std::shared_ptr<PgLink> link, std::shared_ptr<PgReader> reader, QByteArray statement)
    : m_link(std::move(link)), m_reader(std::move(reader)), m_statement(std::move(statement)),
      m_name(nextCursorName())
{
}

PgCursor::~PgCursor()
{
    close();
}

QByteArray PgCursor::moveTo(long position) const
{
    if (position == m_next)
        return {};
    return "MOVE ABSOLUTE " + QByteArray::number(static_cast<qlonglong>(position)) + " IN " + m_name + ";";
}

ResultPtr PgCursor::run(const std::function<QByteArray()>& build)
{
    for (bool retried = false;; retried = true) {
        QByteArray text;
        std::shared_ptr<PgLink> on = m_on;
        if (!on) {
            m_next = 0;
            m_count.reset();
            // The statement on lines of its own: a comment at its end stays there.
            const QByteArray held = "DECLARE " + m_name + " SCROLL CURSOR WITH HOLD FOR\n" + m_statement + "\n;";
            const PGTransactionStatusType callers = PQtransactionStatus(m_link->handle());
            if (callers == PQTRANS_INTRANS) {
                const ResultPtr through = m_link->runGuarded(QString::fromUtf8(held + "MOVE FORWARD ALL IN " + m_name));
                m_on = on = m_link;
                m_count = QByteArray(PQcmdTuples(through.get())).toLong();
                m_next = *m_count;
            } else if (m_reader && callers == PQTRANS_IDLE) {
                on = m_reader->acquire();
                // No HOLD: the reader's transaction keeps the cursor, and the
                // server runs the query only as far as it is read.
                text = PgReader::opening(*on) + "DECLARE " + m_name + " SCROLL CURSOR FOR\n" + m_statement + "\n;";
            } else {
                on = m_link;
                text = held;
            }
        }
        text += build();
        try {
            ResultPtr result = on->runGuarded(QString::fromUtf8(text));
            m_on = on;
            return result;
        } catch (const automation::RuntimeError& e) {
            if (!m_on && on != m_link)
                m_reader->release(on);  // never declared there
            // A rollback took the cursor away.
            if (m_on && !retried && e.sqlState() == QLatin1String("34000")) {
                undeclare();
                continue;
            }
            throw;
        }
    }
}

void PgCursor::undeclare()
{
    const std::shared_ptr<PgLink> on = std::exchange(m_on, nullptr);
    if (on && on != m_link)
        m_reader->release(on);
}

void PgCursor::read(long first, long count, std::vector<Row>& rows)
{
    const long from = first >= 0 ? first : m_readEnd;
    // Past a known end there is nothing to read, and the cursor is not moved there.
    if (m_count && from >= *m_count) {
        m_readEnd = from;
        return;
    }
    const ResultPtr result = run([&] {
        return moveTo(from) + "FETCH FORWARD " + QByteArray::number(static_cast<qlonglong>(count)) + " FROM " + m_name;
    });
    const int n = result ? PQntuples(result.get()) : 0;
    for (int i = 0; i < n; ++i)
        readRow(result.get(), i, rows.emplace_back());
    m_readEnd = from + n;
    m_next = m_readEnd;
    if (n < count) {
        // The cursor ran off the end. With rows read, the end is where they
        // stop; without, it lies somewhere before `from` and the cursor's
        // place is not known until it is moved by absolute position.
        if (n > 0 || from == 0)
            m_count = m_readEnd;
        else
            m_next = kPlaceUnknown;
    }
}

long PgCursor::count()
{
    if (!m_count) {
        // From a place past the end the cursor is first brought back to the start.
        const ResultPtr result = run([&] {
            return (m_next == kPlaceUnknown ? moveTo(0) : QByteArray()) + "MOVE FORWARD ALL IN " + m_name;
        });
        const long from = m_next == kPlaceUnknown ? 0 : m_next;
        m_count = from + (result ? QByteArray(PQcmdTuples(result.get())).toLong() : 0);
        m_next = *m_count;
    }
    return *m_count;
}

void PgCursor::close()
{
    if (!m_on)
        return;
    if (m_on != m_link) {
        undeclare();
        return;
    }
    m_on.reset();
    if (!m_link->isOpen())
        return;
    try {
        m_link->runGuarded(QStringLiteral("CLOSE ") + QString::fromLatin1(m_name));
    } catch (const automation::RuntimeError& e) {
        // A cursor that is gone already (rolled back, connection lost) needs no closing.
        automation::logIgnoredError(lcAdodb(), "cursor close", e);
    }
}

std::unique_ptr<RowPages> cursorPages(std::shared_ptr<PgLink> link, std::shared_ptr<PgReader> reader,
                                      QByteArray statement)
{
    return std::make_unique<CursorPages>(std::move(link), std::move(reader), std::move(statement));
}

std::unique_ptr<RowStream> cursorStream(std::shared_ptr<PgLink> link, QByteArray statement,
                                        std::vector<ColumnInfo> columns)
{
    return std::make_unique<CursorStream>(std::move(link), std::move(statement), std::move(columns));
}

}  // namespace adodb::sqlserver

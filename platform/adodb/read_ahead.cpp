/*
 * A producer thread fills batches of rows into a queue shared under one mutex, and the reader
 * takes a whole batch at a time, so the lock is taken once per batch, not once per row. Both sides
 * wait on one condition variable, and each flags that it is waiting so that the other notifies
 * only when needed. The thread starts at the first next. The destructor sets m_stop, wakes the
 * producer and joins it. readAhead wraps a RowStream so that its next runs on that thread.
 */
#include "read_ahead.h"

namespace adodb {

namespace {
// Bounds of one batch; the byte bound applies only when a position function is given.
constexpr size_t kBatchRows = 64;
constexpr qint64 kBatchBytes = 128 * 1024;
// Batches that may wait unread before the producer blocks.
constexpr size_t kWaitingBatches = 2;
}  // namespace

ReadAhead::ReadAhead(std::function<bool(Row&)> produce, std::function<qint64()> position)
    : m_produce(std::move(produce)), m_position(std::move(position))
{
}

ReadAhead::~ReadAhead()
{
    {
        std::lock_guard lock(m_mutex);
        // Set under the lock so that the producer's wait condition sees it. A producer still
        // filling a batch finishes that batch before it stops.
        m_stop = true;
    }
    m_changed.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void ReadAhead::run()
{
    std::vector<Row> batch;
    bool more = true;
    std::exception_ptr error;
    while (more) {
        // Example: with rows of 3 KB of source each, a batch closes after 43 rows rather than 64,
        // since 42 rows are still under 128 KB.
        const qint64 start = m_position ? m_position() : 0;
        batch.clear();
        batch.reserve(kBatchRows);
        try {
            while (batch.size() < kBatchRows && (!m_position || m_position() - start < kBatchBytes)) {
                Row row;
                if (!m_produce(row)) {
                    more = false;
                    break;
                }
                batch.push_back(std::move(row));
            }
        } catch (...) {
            // Production ends, but the rows already made in this batch are still handed over, and
            // the error is kept to be raised after them.
            error = std::current_exception();
            more = false;
        }
        std::unique_lock lock(m_mutex);
        m_producerWaits = true;
        // Blocks while two batches wait; m_stop lets the destructor end this wait.
        m_changed.wait(lock, [this] { return m_stop || m_ready.size() < kWaitingBatches; });
        m_producerWaits = false;
        if (m_stop)
            return;
        if (!batch.empty())
            m_ready.push_back(std::move(batch));
        if (!more) {
            // Set together with the last batch under the lock, so the reader meets the error only
            // once the queue is empty.
            m_finished = true;
            m_error = error;
        }
        // Waking a thread is dear: only a reader that waits is woken.
        const bool wake = m_readerWaits;
        lock.unlock();
        if (wake)
            m_changed.notify_all();
    }
}

bool ReadAhead::next(Row& row)
{
    for (;;) {
        // Only the reader touches m_current and m_at, so the rows of the current batch are taken
        // without the lock.
        if (m_at < m_current.size()) {
            row = std::move(m_current[m_at++]);
            return true;
        }
        // Started lazily, so a ReadAhead that is never read makes no thread.
        if (!m_thread.joinable())
            m_thread = std::thread([this] { run(); });
        std::unique_lock lock(m_mutex);
        m_readerWaits = true;
        m_changed.wait(lock, [this] { return !m_ready.empty() || m_finished; });
        m_readerWaits = false;
        if (m_ready.empty()) {
            // m_error is never cleared, so every call after the end raises the same error again.
            if (m_error)
                std::rethrow_exception(m_error);
            return false;
        }
        m_current = std::move(m_ready.front());
        m_ready.pop_front();
        m_at = 0;
        const bool wake = m_producerWaits;
        lock.unlock();
        if (wake)
            m_changed.notify_all();
    }
}

namespace {

class ReadAheadStream final : public RowStream {
public:
    // Columns and count are read here, on the caller's thread, before the producer exists. With no
    // position function, batches are bounded by rows only.
    explicit ReadAheadStream(std::unique_ptr<RowStream> stream)
        : m_stream(std::move(stream)), m_columns(m_stream->columns()), m_count(m_stream->count()),
          m_ahead([s = m_stream.get()](Row& row) { return s->next(row); }, nullptr)
    {
    }
    const std::vector<ColumnInfo>& columns() const override { return m_columns; }
    std::optional<long> count() override { return m_count; }
    bool next(Row& row) override { return m_ahead.next(row); }

private:
    // Declared before m_ahead and so destroyed after it, once the thread that calls it has been
    // joined.
    std::unique_ptr<RowStream> m_stream;
    std::vector<ColumnInfo> m_columns;
    std::optional<long> m_count;
    ReadAhead m_ahead;  // stopped before the stream goes
};

}  // namespace

std::unique_ptr<RowStream> readAhead(std::unique_ptr<RowStream> stream)
{
    return std::make_unique<ReadAheadStream>(std::move(stream));
}

}  // namespace adodb

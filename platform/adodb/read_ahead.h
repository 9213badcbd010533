#pragma once
// Rows made on a thread of their own a little ahead of the reader: parsing a
// file or decoding what a reader process sends runs while the caller does
// its work with the rows before (and while it waits for a server). At most
// two batches wait (a batch: 64 rows, or fewer when they took 128 KB of
// the source), so memory stays small whatever the source. An error of the
// producer reaches the reader in its place, after the rows made before it.
#include "provider.h"

#include <QtGlobal>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace adodb {

class ReadAhead {
public:
    // `produce` fills the next row, false at the end, and may raise;
    // `position` (may be null) says how far the producer has read. Both run
    // on the thread only, which starts at the first `next`.
    ReadAhead(std::function<bool(Row&)> produce, std::function<qint64()> position);
    ~ReadAhead();
    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;

    // The next row; false at the end; raises the producer's error.
    bool next(Row& row);

private:
    void run();

    std::function<bool(Row&)> m_produce;
    std::function<qint64()> m_position;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::vector<Row>> m_ready;
    bool m_finished = false;
    bool m_stop = false;
    bool m_readerWaits = false;  // each side waiting on m_changed
    bool m_producerWaits = false;
    std::exception_ptr m_error;
    std::vector<Row> m_current;
    size_t m_at = 0;
    std::thread m_thread;
};

// `stream`'s rows read ahead on a thread (its columns and count as it
// gives them at once; its `next` is called on the thread only).
std::unique_ptr<RowStream> readAhead(std::unique_ptr<RowStream> stream);

}  // namespace adodb

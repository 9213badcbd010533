/*
 * Holds the process-wide buffered writer on descriptor 3 and the error path that ends the reader.
 * put flushes before the buffer would pass its capacity, flush writes until everything is out, and
 * fail sends one error message and flushes it itself, because _Exit skips the destructor of out.
 */
#include "output.h"

#include <cerrno>
#include <cstdlib>
#include <unistd.h>

namespace mdbreader {

using namespace adodb::jet::protocol;

Output out;

void Output::put(const void* p, size_t n)
{
    if (m_buf.size() + n > Capacity)
        flush();
    const auto* c = static_cast<const char*>(p);
    m_buf.insert(m_buf.end(), c, c + n);
}

void Output::flush()
{
    size_t at = 0;
    while (at < m_buf.size()) {
        const ssize_t n = ::write(OutputFd, m_buf.data() + at, m_buf.size() - at);
        if (n < 0 && errno == EINTR)
            continue;
        // A closed or failing pipe ends the process at once with status 3.
        if (n <= 0)
            std::_Exit(3);
        at += size_t(n);
    }
    m_buf.clear();
}

void fail(ReaderError code, const std::string& text)
{
    out.u8(MsgError);
    out.u8(code);
    out.u32(uint32_t(text.size()));
    out.put(text.data(), text.size());
    out.flush();
    std::_Exit(0);
}

void damaged(const std::string& where, const std::string& what)
{
    fail(ErrDamaged, "Cannot read " + where + ": " + what + ": file damaged.");
}

}  // namespace mdbreader

#pragma once
// The reader's side of the stream to the provider (reader_protocol.h): a
// buffered writer on descriptor 3, and the error message that ends a run.
#include "reader_protocol.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace mdbreader {

// Bytes of one message, built before any of it is sent.
class Message {
public:
    void clear() { m_bytes.clear(); }
    void put(const void* p, size_t n)
    {
        const auto* c = static_cast<const char*>(p);
        m_bytes.insert(m_bytes.end(), c, c + n);
    }
    void u8(uint8_t v) { put(&v, 1); }
    void u16(uint16_t v) { put(&v, 2); }
    void u32(uint32_t v) { put(&v, 4); }
    void u64(uint64_t v) { put(&v, 8); }
    const std::vector<char>& bytes() const { return m_bytes; }

private:
    std::vector<char> m_bytes;
};

// Buffered writer on the output descriptor; a closed pipe ends the process.
class Output {
public:
    ~Output() { flush(); }
    void put(const void* p, size_t n);
    void u8(uint8_t v) { put(&v, 1); }
    void u32(uint32_t v) { put(&v, 4); }
    void u64(uint64_t v) { put(&v, 8); }
    void send(const Message& m) { put(m.bytes().data(), m.bytes().size()); }
    void flush();

private:
    static constexpr size_t Capacity = 256 * 1024;
    std::vector<char> m_buf;
};

extern Output out;

// Sends the error message and ends the reader. Whatever was sent before is
// whole messages only: rows are built in a Message and sent in one piece.
[[noreturn]] void fail(adodb::jet::protocol::ReaderError code, const std::string& text);

// Ends the reader with "file damaged": `where` names what was being read
// ("table 'T' of 'FILE'", "the catalog of 'FILE'"), `what` the fault.
[[noreturn]] void damaged(const std::string& where, const std::string& what);

}  // namespace mdbreader

// The page file: the pages of the database being written, in a temporary
// file until the writer saves it, and the long values stored on their own pages.
#include "writer_parts.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace jet4 {

using namespace format;

namespace {

// Long values up to this size are stored inside the row.
constexpr int InlineLongValueLimit = 256;

}  // namespace

Jet4Writer::File::File()
{
    QByteArray tmpl = QFile::encodeName(QDir::tempPath() + QStringLiteral("/jet4writer-XXXXXX"));
    fd = ::mkstemp(tmpl.data());
    if (fd < 0)
        throw writerError(QStringLiteral("Cannot create a temporary file: %1").arg(QString::fromLocal8Bit(std::strerror(errno))));
    path = QFile::decodeName(tmpl);
}

Jet4Writer::File::~File()
{
    if (fd >= 0) {
        ::close(fd);
        ::unlink(QFile::encodeName(path).constData());
    }
}

uint32_t Jet4Writer::File::allocate(uint32_t n)
{
    const uint32_t first = nextPage;
    nextPage += n;
    return first;
}

void Jet4Writer::File::write(uint32_t page, const void* data)
{
    const auto* p = static_cast<const char*>(data);
    off_t at = off_t(page) * PageSize;
    size_t left = PageSize;
    while (left > 0) {
        const ssize_t n = ::pwrite(fd, p, left, at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            throw writerError(QStringLiteral("Cannot write %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno))));
        p += n;
        at += n;
        left -= size_t(n);
    }
}

QByteArray Jet4Writer::File::longValue(const QByteArray& data)
{
    QByteArray field(MemoHeaderSize, '\0');
    auto* h = reinterpret_cast<uint8_t*>(field.data());
    const uint32_t len = uint32_t(data.size());
    h[0] = uint8_t(len);
    h[1] = uint8_t(len >> 8);
    h[2] = uint8_t(len >> 16);
    if (data.size() <= InlineLongValueLimit) {
        h[3] = 0x80;
        field.append(data);
        return field;
    }
    const int maxRow = DataPage::maxRowSize();
    if (data.size() <= maxRow) {
        h[3] = 0x40;
        const uint32_t page = allocate();
        DataPage lv(0, true);
        lv.add(data);
        write(page, lv.data());
        put32(h + 4, page << 8);
        return field;
    }
    // A chain of rows, one a page, each starting with the next row's pointer.
    h[3] = 0x00;
    const int chunk = maxRow - 4;
    const uint32_t pages = uint32_t((data.size() + chunk - 1) / chunk);
    const uint32_t first = allocate(pages);
    for (uint32_t i = 0; i < pages; ++i) {
        QByteArray row;
        append32(row, i + 1 < pages ? (first + i + 1) << 8 : 0);
        row.append(data.mid(qsizetype(i) * chunk, chunk));
        DataPage lv(0, true);
        lv.add(row);
        write(first + i, lv.data());
    }
    put32(h + 4, first << 8);
    return field;
}

}  // namespace jet4

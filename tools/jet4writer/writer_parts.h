#pragma once
// The writer's parts, shared by its files (not for users of the writer):
// the page file the pages go to, a table's state while its rows are added,
// and the column layout the definitions and rows follow.
#include "jet4_format.h"
#include "jet4_writer.h"

#include "automation/runtime_error.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

namespace jet4 {

// The writer's own errors (5, "Jet4Writer").
automation::RuntimeError writerError(const QString& text);

// The output file (page_file.cpp): pages are numbered as they are allocated
// and written where they belong, in any order, into a temporary file.
struct Jet4Writer::File {
    int fd = -1;
    QString path;
    uint32_t nextPage = 0;

    File();
    ~File();
    uint32_t allocate(uint32_t n = 1);
    void write(uint32_t page, const void* data);
    // Stores a memo or OLE value: the 12-byte field header, with the data
    // itself for short values, else pointing at long-value pages.
    QByteArray longValue(const QByteArray& data);
};

// A table while its rows are added: its layout (table_layout.cpp), its rows
// (row_encoding.cpp) and the data page being filled.
struct Jet4Table::State {
    Jet4Writer::File* file = nullptr;
    QString name;
    std::vector<Jet4Column> columns;
    bool system = false;
    uint32_t tdefPage = 0;
    uint32_t tdefPageCount = 1;
    uint32_t mapPage = 0;
    std::vector<int> fixedOffset;  // per column; -1 for variable columns
    std::vector<int> varIndex;     // per column; -1 for fixed columns
    int fixedAreaSize = 0;
    int varCount = 0;
    std::unique_ptr<format::DataPage> current;
    std::vector<uint32_t> dataPages;
    long rows = 0;
    int64_t nextAutoNumber = 1;

    QByteArray definition(uint32_t usageMapRow, uint32_t freeMapRow) const;
    QByteArray encodeRow(const std::vector<Variant>& values);
    void flush();
    void writeMaps();
};

// Column layout (table_layout.cpp). Bytes in the fixed area; -1 for
// variable-length columns.
int fixedSize(Jet4Type t);
// A table's state with its columns checked and laid out; raises 5 for a
// table the writer cannot store.
std::unique_ptr<Jet4Table::State> makeState(const QString& name, const std::vector<Jet4Column>& columns);
// Pages a definition of `bytes` bytes takes: the first page holds a whole
// page, each continuation page all but its 8-byte header.
uint32_t definitionPages(qsizetype bytes);
void writeDefinition(Jet4Writer::File& file, uint32_t firstPage, uint32_t pageCount, const QByteArray& def);

}  // namespace jet4

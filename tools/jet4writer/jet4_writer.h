#pragma once
// Writes Access (Jet 4) database files for tests and tools: tables of the
// usual column types, AutoNumber columns, Null values, memo and OLE values of
// any length, as many rows as wanted. Rows go to disk as their pages fill, so
// a table of millions of rows costs the writer only a few pages of memory.
//
// The files hold what libmdb (mdbtools) needs to read them: the catalog
// (MSysObjects), table definitions, data pages, long-value pages and page
// usage maps (inline, or indirect through map pages for large tables). They
// hold no index, relationship or property data. Deleted rows and moved rows
// (as Jet leaves them after deletes and updates) can be written too.
//
//     jet4::Jet4Writer w;
//     auto& t = w.addTable("BA19_TIPOVALUTAZIONI",
//                          {{"BA19_ID", jet4::Jet4Type::Long, true},
//                           {"BA19_DESCR", jet4::Jet4Type::Text, 50}});
//     t.addRow({automation::Variant(), "Prima"});   // Empty AutoNumber: next number
//     w.save("/tmp/x.mdb");
#include "automation/variant.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

namespace jet4 {

using automation::Variant;

enum class Jet4Type {
    Boolean,        // Yes/No
    Byte,
    Integer,        // 16 bits
    Long,           // 32 bits
    Currency,
    Single,
    Double,
    DateTime,
    Text,           // size = characters (1..255)
    Memo,
    Ole,            // long binary
    ReplicationId,  // GUID
    Numeric,        // Decimal: precision and scale
};

struct Jet4Column {
    Jet4Column(QString n, Jet4Type t, int textSize = 0) : name(std::move(n)), type(t), size(textSize) {}
    Jet4Column(QString n, Jet4Type t, bool autoNum) : name(std::move(n)), type(t), autoNumber(autoNum) {}
    Jet4Column(const char* n, Jet4Type t, int textSize = 0) : Jet4Column(QString::fromUtf8(n), t, textSize) {}
    Jet4Column(const char* n, Jet4Type t, bool autoNum) : Jet4Column(QString::fromUtf8(n), t, autoNum) {}
    static Jet4Column numeric(QString n, int precision, int scale);

    QString name;
    Jet4Type type;
    int size = 0;             // Text: characters; 0 means 255
    bool autoNumber = false;  // Long only
    int precision = 18;       // Numeric only
    int scale = 0;            // Numeric only
};

class Jet4Writer;

class Jet4Table {
public:
    ~Jet4Table();
    // One value per column, in column order. Null stores Null (a Yes/No
    // column stores False: Jet has no Null Yes/No). An Empty value in an
    // AutoNumber column takes the next number; any other value is stored as
    // given and moves the counter past it. Raises a RuntimeError (13, 6 or 5)
    // for a value that does not fit its column.
    void addRow(const std::vector<Variant>& values);
    // Stores a row as Jet leaves it after a delete: its data stays on the
    // page, flagged deleted, and the table's row count leaves it out.
    void addDeletedRow(const std::vector<Variant>& values);
    // Stores a row as Jet leaves one that grew after it was written: its
    // place holds a pointer to its data, stored elsewhere on the page and
    // flagged so that a scan passes it. Counted and read as any other row.
    void addMovedRow(const std::vector<Variant>& values);
    const QString& name() const;
    long rowCount() const;

    struct State;  // implementation

private:
    friend class Jet4Writer;
    explicit Jet4Table(std::unique_ptr<State> state);
    std::unique_ptr<State> d;
};

class Jet4Writer {
public:
    Jet4Writer();  // pages go to a temporary file until save()
    ~Jet4Writer();
    Jet4Writer(const Jet4Writer&) = delete;
    Jet4Writer& operator=(const Jet4Writer&) = delete;

    // Raises a RuntimeError (5) for a duplicate or empty name, no columns,
    // more than 255 columns, a bad Text size or an AutoNumber that is not Long.
    Jet4Table& addTable(const QString& name, const std::vector<Jet4Column>& columns);
    // Writes the catalog and the table definitions and puts the database at
    // `path`, replacing an earlier file only once the new one is whole on
    // disk; raises 75 naming `path` when it cannot. The writer is finished
    // afterwards.
    void save(const QString& path);

    // Pages written so far (for tests that need many pages).
    uint32_t pageCount() const;

    struct File;  // implementation

private:
    std::unique_ptr<File> m_file;
    std::vector<std::unique_ptr<Jet4Table>> m_tables;
    bool m_saved = false;
};

}  // namespace jet4

// The writer: tables added row by row, and the save that writes the catalog
// and the table definitions and puts the finished file in place.
#include "writer_parts.h"

#include "automation/atomic_file.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace jet4 {

using namespace format;

automation::RuntimeError writerError(const QString& text)
{
    return automation::RuntimeError(automation::errc::InvalidProcedureCall, text, QStringLiteral("Jet4Writer"));
}

Jet4Column Jet4Column::numeric(QString n, int precision, int scale)
{
    Jet4Column c(std::move(n), Jet4Type::Numeric);
    c.precision = precision;
    c.scale = scale;
    return c;
}

Jet4Table::Jet4Table(std::unique_ptr<State> state) : d(std::move(state)) {}
Jet4Table::~Jet4Table() = default;

const QString& Jet4Table::name() const
{
    return d->name;
}

long Jet4Table::rowCount() const
{
    return d->rows;
}

void Jet4Table::addRow(const std::vector<Variant>& values)
{
    // Encoding happens before the space check, so the long values in this row may take pages
    // before the current data page is flushed.
    const QByteArray row = d->encodeRow(values);
    // encodeRow rejects rows over maxRowSize (4080 bytes), and a fresh page holds exactly that
    // much: its one-entry row table ends at 16 = 4096 - 4080.
    if (!d->current->fits(int(row.size())))
        d->flush();
    d->current->add(row);
    ++d->rows;
}

void Jet4Table::addDeletedRow(const std::vector<Variant>& values)
{
    const QByteArray row = d->encodeRow(values);
    // The row is not added to rows, so rowCount leaves it out.
    if (!d->current->fits(int(row.size())))
        d->flush();
    // Jet sets both flags on a deleted row.
    d->current->add(row, RowDeleted | RowMoved);
}

void Jet4Table::addMovedRow(const std::vector<Variant>& values)
{
    const QByteArray row = d->encodeRow(values);
    // A moved row needs its data, a 4-byte pointer row and a second row-table entry. Any row up to
    // 4074 bytes passes this guard, and that is also the largest that the fits check below accepts
    // on a fresh page.
    if (row.size() + 4 + 2 > DataPage::maxRowSize())
        throw writerError(QStringLiteral("Row of %1 bytes is too long to be stored moved in table %2").arg(row.size()).arg(d->name));
    if (!d->current->fits(int(row.size()) + 4, 2))
        d->flush();
    d->current->addMoved(row);
    ++d->rows;
}

Jet4Writer::Jet4Writer() : m_file(std::make_unique<File>())
{
    // Pages 0 and 1 take the header and a spare page at save. The catalog uses page 2 for its
    // definition and page 3 for its maps.
    m_file->allocate(4);  // header, spare, catalog definition, catalog maps
}

Jet4Writer::~Jet4Writer() = default;

uint32_t Jet4Writer::pageCount() const
{
    return m_file->nextPage;
}

Jet4Table& Jet4Writer::addTable(const QString& name, const std::vector<Jet4Column>& columns)
{
    if (m_saved)
        throw writerError(QStringLiteral("The database has been saved already"));
    // Names are compared without regard to case, so "T" and "t" clash.
    for (const auto& t : m_tables)
        if (t->name().compare(name, Qt::CaseInsensitive) == 0)
            throw writerError(QStringLiteral("Table %1 exists already").arg(name));
    auto state = makeState(name, columns);
    state->file = m_file.get();
    // The definition is built here with zero map pointers only to learn how many pages it needs,
    // because the map page is not allocated yet.
    state->tdefPageCount = definitionPages(state->definition(0, 0).size());
    state->tdefPage = m_file->allocate(state->tdefPageCount);
    state->mapPage = m_file->allocate();
    state->current = std::make_unique<DataPage>(state->tdefPage);
    // new is needed because the constructor is private. The tables are held by pointer, so the
    // reference returned stays valid as more tables are added.
    m_tables.push_back(std::unique_ptr<Jet4Table>(new Jet4Table(std::move(state))));
    return *m_tables.back();
}

void Jet4Writer::save(const QString& path)
{
    if (m_saved)
        throw writerError(QStringLiteral("The database has been saved already"));
    File& f = *m_file;

    // The catalog: one row per table, MSysObjects itself included.
    auto catalog = makeState(QStringLiteral("MSysObjects"),
                             {{"Id", Jet4Type::Long}, {"ParentId", Jet4Type::Long}, {"Name", Jet4Type::Text, 128},
                              {"Type", Jet4Type::Integer}, {"Flags", Jet4Type::Long}, {"LvProp", Jet4Type::Ole}});
    catalog->file = &f;
    catalog->system = true;
    catalog->tdefPage = 2;
    catalog->mapPage = 3;
    catalog->current = std::make_unique<DataPage>(2);
    // Each catalog row's Id is the page of that table's definition; MSysObjects itself has Id 2.
    auto addCatalogRow = [&](uint32_t id, const QString& name, bool system) {
        const QByteArray row = catalog->encodeRow(
            {Variant::fromLong(int32_t(id)), Variant::fromLong(0x0F000001), Variant::fromString(name),
             Variant::fromInteger(1), Variant::fromLong(system ? int32_t(0x80000002u) : 0), Variant::null()});
        if (!catalog->current->fits(int(row.size())))
            catalog->flush();
        catalog->current->add(row);
        ++catalog->rows;
    };
    addCatalogRow(2, QStringLiteral("MSysObjects"), true);
    for (const auto& t : m_tables)
        addCatalogRow(t->d->tdefPage, t->d->name, false);
    catalog->flush();
    catalog->writeMaps();
    // Both map pointers use the same layout as the moved-row pointers, with the row number in the
    // low byte and the page above it: rows 0 and 1 of page 3.
    writeDefinition(f, 2, 1, catalog->definition(3u << 8, (3u << 8) | 1));

    for (const auto& t : m_tables) {
        auto& s = *t->d;
        // Each table's last partial page is written here, before its maps and definition are
        // built.
        s.flush();
        s.writeMaps();
        writeDefinition(f, s.tdefPage, s.tdefPageCount, s.definition(s.mapPage << 8, (s.mapPage << 8) | 1));
    }

    // Page 1 is filled with an empty data page whose owner is 0.
    DataPage spare(0);
    f.write(1, spare.data());
    f.write(0, headerPage().constData());
    // The finished pages are copied beside `path` and renamed over it, so an
    // earlier file is replaced only by a whole database.
    automation::AtomicFile out(path);
    // The temporary file is copied from its start, in 1 MiB chunks, into the atomic file.
    if (::lseek(f.fd, 0, SEEK_SET) != 0)
        throw writerError(QStringLiteral("Cannot read %1: %2").arg(f.path, QString::fromLocal8Bit(std::strerror(errno))));
    QByteArray chunk(1 << 20, Qt::Uninitialized);
    for (;;) {
        const ssize_t n = ::read(f.fd, chunk.data(), size_t(chunk.size()));
        // An interrupted read is retried; any other failure throws before commit.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw writerError(QStringLiteral("Cannot read %1: %2").arg(f.path, QString::fromLocal8Bit(std::strerror(errno))));
        if (n == 0)
            break;
        // fromRawData wraps the buffer without copying, and only the n bytes read are passed on.
        out.write(QByteArray::fromRawData(chunk.constData(), n));
    }
    out.commit();
    // m_saved is set only after commit, so later addTable and save calls are refused.
    m_saved = true;
}

}  // namespace jet4

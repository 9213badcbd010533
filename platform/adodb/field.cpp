#include "field.h"

#include "errors.h"
#include "recordset.h"

namespace adodb {

using namespace automation;

const ColumnInfo& Field::info() const
{
    return m_owner->column(m_index);
}

const QString& Field::Name() const { return info().name; }
DataTypeEnum Field::Type() const { return info().type; }
long Field::DefinedSize() const { return info().definedSize; }
int Field::Precision() const { return info().precision; }
int Field::NumericScale() const { return info().numericScale; }

Variant Field::Value() const
{
    return m_owner->value(m_index);
}

void Field::setValue(const Variant& value)
{
    m_owner->setValue(m_index, value);
}

Property Field::Properties(const QString& name) const
{
    // The name the copy asks for every column of every row needs no copy.
    const QString key = name == QLatin1String("ISAUTOINCREMENT") ? name : name.trimmed().toUpper();
    if (key == QLatin1String("ISAUTOINCREMENT"))
        return Property(QStringLiteral("ISAUTOINCREMENT"), Variant::fromBoolean(info().autoIncrement));
    if (key == QLatin1String("ISNULLABLE"))
        return Property(QStringLiteral("ISNULLABLE"), Variant::fromBoolean(info().nullable));
    throw adoError(errc::ItemNotFound);
}

int Fields::Count() const
{
    m_owner->ensureOpen();
    return static_cast<int>(m_items.size());
}

Field& Fields::Item(int index)
{
    m_owner->ensureOpen();
    if (index < 0 || index >= static_cast<int>(m_items.size()))
        throw adoError(errc::ItemNotFound);
    return m_items[static_cast<size_t>(index)];
}

Field& Fields::Item(const QString& name)
{
    m_owner->ensureOpen();
    // Callers look the same few names up for every row: each name found is
    // kept, as asked, with its field's position (a short list compared
    // exactly costs less than hashing the name).
    for (const auto& [asked, index] : m_asked)
        if (asked == name)
            return m_items[static_cast<size_t>(index)];
    const QString wanted = name.trimmed();
    for (size_t i = 0; i < m_items.size(); ++i) {
        if (m_items[i].Name().compare(wanted, Qt::CaseInsensitive) == 0) {
            if (m_asked.size() < 2 * m_items.size())
                m_asked.emplace_back(name, static_cast<int>(i));
            return m_items[i];
        }
    }
    throw adoError(errc::ItemNotFound);
}

void Fields::rebuild(int count)
{
    m_items.clear();
    m_asked.clear();
    m_items.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        m_items.emplace_back(m_owner, i);
}

}  // namespace adodb

#pragma once
// Field and Fields of a recordset, as ADO offers them: Name, Type, Value
// (read and written), DefinedSize and Properties("ISAUTOINCREMENT").
#include "adodb/adodb_export.h"
#include "provider.h"

#include <QString>
#include <utility>
#include <vector>

namespace adodb {

class Recordset;

class ADODB_EXPORT Property {
public:
    Property(QString name, Variant value) : m_name(std::move(name)), m_value(std::move(value)) {}
    const QString& Name() const { return m_name; }
    const Variant& Value() const { return m_value; }

private:
    QString m_name;
    Variant m_value;
};

class ADODB_EXPORT Field {
public:
    Field(Recordset* owner, int index) : m_owner(owner), m_index(index) {}

    const QString& Name() const;
    DataTypeEnum Type() const;
    long DefinedSize() const;
    int Precision() const;
    int NumericScale() const;
    // The current row's value; raises 3021 when there is no current row.
    Variant Value() const;
    // Writes into the row being added or edited (an edit starts on a fetched
    // row), converted to the field's type at once (field_value.h); raises
    // 0x80040E21 when the field cannot take the value, leaving the row as it was.
    void setValue(const Variant& value);
    // "ISAUTOINCREMENT", "ISNULLABLE"; other names raise 3265.
    Property Properties(const QString& name) const;

private:
    const ColumnInfo& info() const;
    Recordset* m_owner;
    int m_index;
};

class ADODB_EXPORT Fields {
public:
    explicit Fields(Recordset* owner) : m_owner(owner) {}
    int Count() const;
    // Zero-based position; raises 3265 when out of range.
    Field& Item(int index);
    // Case-insensitive name; raises 3265 when absent.
    Field& Item(const QString& name);
    Field& operator[](int index) { return Item(index); }
    Field& operator[](const QString& name) { return Item(name); }

private:
    friend class Recordset;
    void rebuild(int count);
    Recordset* m_owner;
    std::vector<Field> m_items;
    std::vector<std::pair<QString, int>> m_asked;  // names found, as asked, and their position
};

}  // namespace adodb

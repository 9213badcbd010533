#pragma once
// ADO's Command with positional parameters: a statement whose "?" marks are
// bound to the values of Parameters in order, never pasted into its text.
// Opened as a recordset through Recordset::Open(Command&, ...).
#include "adodb/adodb_export.h"
#include "provider.h"

#include <vector>

namespace adodb {

class Connection;

enum ParameterDirectionEnum { adParamInput = 1 };

class ADODB_EXPORT Parameter {
public:
    Parameter(QString name, DataTypeEnum type, Variant value)
        : m_name(std::move(name)), m_type(type), m_value(std::move(value)) {}
    const QString& Name() const { return m_name; }
    DataTypeEnum Type() const { return m_type; }
    const Variant& Value() const { return m_value; }
    void setValue(const Variant& value) { m_value = value; }

private:
    QString m_name;
    DataTypeEnum m_type;
    Variant m_value;
};

class ADODB_EXPORT Parameters {
public:
    void Append(Parameter parameter) { m_items.push_back(std::move(parameter)); }
    int Count() const { return static_cast<int>(m_items.size()); }
    Parameter& Item(int index);  // zero-based; raises 3265 out of range
    const std::vector<Parameter>& items() const { return m_items; }

private:
    std::vector<Parameter> m_items;
};

class ADODB_EXPORT Command {
public:
    Connection* ActiveConnection() const { return m_connection; }
    void setActiveConnection(Connection* connection) { m_connection = connection; }
    const QString& CommandText() const { return m_text; }
    void setCommandText(const QString& text) { m_text = text; }
    adodb::Parameters& Parameters() { return m_parameters; }
    const adodb::Parameters& Parameters() const { return m_parameters; }

    // ADO's CreateParameter for an input parameter.
    static Parameter CreateParameter(const QString& name, DataTypeEnum type, ParameterDirectionEnum direction,
                                     long size, const Variant& value);

private:
    Connection* m_connection = nullptr;
    QString m_text;
    adodb::Parameters m_parameters;
};

}  // namespace adodb

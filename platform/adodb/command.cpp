/*
 * Implements Parameters' bounds-checked access and Command's parameter factory.
 */
#include "command.h"

#include "errors.h"

namespace adodb {

Parameter& Parameters::Item(int index)
{
    // Only 0 to Count() − 1 is accepted.
    if (index < 0 || index >= Count())
        throw adoError(automation::errc::ItemNotFound);
    return m_items[static_cast<size_t>(index)];
}

// The direction and size are ignored; only the name, type and value are kept.
Parameter Command::CreateParameter(const QString& name, DataTypeEnum type, ParameterDirectionEnum, long,
                                   const Variant& value)
{
    return Parameter(name, type, value);
}

}  // namespace adodb

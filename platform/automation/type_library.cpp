/*
 * Declares and searches type-library metadata. The helpers build parameters and members by
 * layering one change on another: byRef starts from byVal, propertyPut from propertyGet, and
 * propertyPutRef from propertyPut. Every lookup is a linear scan returning a pointer into the
 * library's own vectors, or null when nothing matches, so a pointer is good only until that vector
 * changes. Class lookups ignore case; interface and enumeration names must match exactly.
 */
#include "type_library.h"

namespace automation {

// Counts parameters not marked optional, wherever they sit: byVal a, optional(b), byVal c gives 2.
int MemberInfo::requiredParams() const
{
    int n = 0;
    for (const auto& p : params)
        n += p.optional ? 0 : 1;
    return n;
}

ParameterInfo byVal(const QString& name, const QString& type)
{
    ParameterInfo p;
    p.name = name;
    p.type = type;
    return p;
}

ParameterInfo byRef(const QString& name, const QString& type)
{
    ParameterInfo p = byVal(name, type);
    p.byRef = true;
    return p;
}

ParameterInfo optional(ParameterInfo p, std::optional<Variant> defaultValue)
{
    p.optional = true;
    p.defaultValue = std::move(defaultValue);
    return p;
}

MemberInfo propertyGet(const QString& name, int32_t id, const QString& type, std::vector<ParameterInfo> index)
{
    MemberInfo m;
    m.name = name;
    m.id = id;
    m.kind = InvokeKind::Get;
    m.type = type;
    m.params = std::move(index);
    return m;
}

// The index parameters come first and the assigned value is appended last, the order
// MemberInfo::params expects for a write.
MemberInfo propertyPut(const QString& name, int32_t id, const QString& type, ParameterInfo value,
                       std::vector<ParameterInfo> index)
{
    MemberInfo m = propertyGet(name, id, type, std::move(index));
    m.kind = InvokeKind::Put;
    m.params.push_back(std::move(value));
    return m;
}

// Built without index parameters, so params holds only the value; kind is the one field that
// differs from propertyPut.
MemberInfo propertyPutRef(const QString& name, int32_t id, const QString& type, ParameterInfo value)
{
    MemberInfo m = propertyPut(name, id, type, std::move(value));
    m.kind = InvokeKind::PutRef;
    return m;
}

MemberInfo method(const QString& name, int32_t id, std::vector<ParameterInfo> params, const QString& type)
{
    MemberInfo m;
    m.name = name;
    m.id = id;
    m.kind = InvokeKind::Method;
    m.params = std::move(params);
    m.type = type;
    return m;
}

InterfaceInfo InterfaceInfo::make(const QString& name, const QUuid& id, bool dual, bool hidden)
{
    InterfaceInfo i;
    i.name = name;
    i.id = id;
    i.dual = dual;
    i.hidden = hidden;
    return i;
}

ClassInfo ClassInfo::make(const QString& name, const QUuid& id, const QString& progId, uint32_t miscStatus,
                          bool control, const QString& defaultInterface, const QString& eventInterface)
{
    ClassInfo c;
    c.name = name;
    c.id = id;
    c.progId = progId;
    c.miscStatus = miscStatus;
    c.control = control;
    c.defaultInterface = defaultInterface;
    c.eventInterface = eventInterface;
    return c;
}

// True for the current identity or any alias's identity, so an identity taken from an alias
// matches too.
bool InterfaceInfo::answersTo(const QUuid& iid) const
{
    if (iid == id)
        return true;
    for (const auto& a : aliases)
        if (a.id == iid)
            return true;
    return false;
}

// Kind is part of the match because a property's read and write share one id; the first member in
// slot order with both wins.
const MemberInfo* InterfaceInfo::find(int32_t memberId, InvokeKind kind) const
{
    for (const auto& m : members)
        if (m.id == memberId && m.kind == kind)
            return &m;
    return nullptr;
}

// A read replaces whatever was found before, so a property answers with its Get whichever order
// Get and Put were declared in; with no Get, the first match in slot order is kept.
const MemberInfo* InterfaceInfo::findByName(const QString& memberName) const
{
    const MemberInfo* found = nullptr;
    for (const auto& m : members) {
        if (m.name.compare(memberName, Qt::CaseInsensitive) != 0)
            continue;
        if (!found || m.kind == InvokeKind::Get)
            found = &m;
    }
    return found;
}

bool InterfaceInfo::hasId(int32_t memberId) const
{
    for (const auto& m : members)
        if (m.id == memberId)
            return true;
    return false;
}

const ClassInfo* TypeLibrary::findClass(const QUuid& classId) const
{
    for (const auto& c : classes)
        if (c.id == classId)
            return &c;
    return nullptr;
}

const ClassInfo* TypeLibrary::findClass(const QString& nameOrProgId) const
{
    for (const auto& c : classes)
        if (c.name.compare(nameOrProgId, Qt::CaseInsensitive) == 0
            || c.progId.compare(nameOrProgId, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

const InterfaceInfo* TypeLibrary::findInterface(const QString& interfaceName) const
{
    for (const auto& i : interfaces)
        if (i.name == interfaceName)
            return &i;
    return nullptr;
}

const EnumerationInfo* TypeLibrary::findEnumeration(const QString& enumName) const
{
    for (const auto& e : enumerations)
        if (e.name == enumName)
            return &e;
    return nullptr;
}

QString guidText(const QUuid& id)
{
    return id.toString(QUuid::WithBraces);
}

// Surrounding blanks are ignored; text QUuid cannot parse gives a null QUuid.
QUuid guidFromText(const QString& text)
{
    return QUuid::fromString(text.trimmed());
}

}  // namespace automation

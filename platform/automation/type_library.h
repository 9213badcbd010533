#pragma once
// Type-library metadata: what a component library says about itself so that
// a host can register its classes, create them by name and reach their
// members and events by identifier without the library's headers.
#include "automation/automation_export.h"
#include "variant.h"

#include <QString>
#include <QUuid>
#include <cstdint>
#include <optional>
#include <vector>

namespace automation {

// OLE status bits a control class registers.
namespace olemisc {
constexpr uint32_t RecomposeOnResize = 0x1;
constexpr uint32_t CantLinkInside = 0x10;
constexpr uint32_t InsideOut = 0x80;
constexpr uint32_t ActivateWhenVisible = 0x100;
constexpr uint32_t Alignable = 0x8000;
constexpr uint32_t SetClientSiteFirst = 0x20000;
}  // namespace olemisc

// Member identifiers with a fixed meaning.
namespace dispid {
constexpr int32_t Value = 0;      // the default member
constexpr int32_t Font = -512;    // the standard font property
}  // namespace dispid

// How a member is reached; the values are the automation invoke flags.
enum class InvokeKind : int { Method = 1, Get = 2, Put = 4, PutRef = 8 };

struct AUTOMATION_EXPORT ParameterInfo {
    QString name;
    QString type;           // the declared type's name ("Integer", "String", "Variant", an enumeration…)
    bool byRef = false;     // written back to the caller
    bool optional = false;  // may be left out; then the callee sees it missing
    std::optional<Variant> defaultValue;
};

struct AUTOMATION_EXPORT MemberInfo {
    QString name;
    int32_t id = 0;
    InvokeKind kind = InvokeKind::Method;
    std::vector<ParameterInfo> params;  // for a write, the value is the last parameter
    QString type;                        // the value's type; empty for a method without result
    QString helpString;
    bool bindable = false;
    bool defaultBind = false;   // the class's default bound property
    bool nonBrowsable = false;  // hidden from property browsers

    bool isDefaultMember() const { return id == dispid::Value; }
    int requiredParams() const;

    // Chained settings for declaring members.
    MemberInfo& help(const QString& text) { helpString = text; return *this; }
    MemberInfo& markBindable(bool defaultBound) { bindable = true; defaultBind = defaultBound; return *this; }
    MemberInfo& markNonBrowsable() { nonBrowsable = true; return *this; }
};

// An identity from its text ("{xxxxxxxx-...}").
inline QUuid uuid(const char* text)
{
    return QUuid::fromString(QLatin1String(text));
}

// Declaring parameters and members in slot order.
AUTOMATION_EXPORT ParameterInfo byVal(const QString& name, const QString& type);
AUTOMATION_EXPORT ParameterInfo byRef(const QString& name, const QString& type);
AUTOMATION_EXPORT ParameterInfo optional(ParameterInfo p, std::optional<Variant> defaultValue = std::nullopt);
AUTOMATION_EXPORT MemberInfo propertyGet(const QString& name, int32_t id, const QString& type, std::vector<ParameterInfo> index = {});
AUTOMATION_EXPORT MemberInfo propertyPut(const QString& name, int32_t id, const QString& type, ParameterInfo value,
                       std::vector<ParameterInfo> index = {});
AUTOMATION_EXPORT MemberInfo propertyPutRef(const QString& name, int32_t id, const QString& type, ParameterInfo value);
AUTOMATION_EXPORT MemberInfo method(const QString& name, int32_t id, std::vector<ParameterInfo> params = {}, const QString& type = {});

// An identity an interface had in an earlier version, kept as a hidden alias.
struct AUTOMATION_EXPORT InterfaceAlias {
    QString name;
    QUuid id;
    QString version;
};

struct AUTOMATION_EXPORT InterfaceInfo {
    QString name;
    QUuid id;
    bool dual = false;
    bool hidden = false;
    std::vector<MemberInfo> members;  // in slot order
    std::vector<InterfaceAlias> aliases;

    // The current identity or one of the aliases.
    static InterfaceInfo make(const QString& name, const QUuid& id, bool dual = false, bool hidden = false);

    bool answersTo(const QUuid& iid) const;
    const MemberInfo* find(int32_t id, InvokeKind kind) const;
    // Any member of that name, case-insensitively (a property's read first).
    const MemberInfo* findByName(const QString& name) const;
    bool hasId(int32_t id) const;
};

struct AUTOMATION_EXPORT EnumMemberInfo {
    QString name;
    int32_t value = 0;
    QString helpString;
};

struct AUTOMATION_EXPORT EnumerationInfo {
    QString name;
    QUuid id;
    std::vector<EnumMemberInfo> members;
};

struct AUTOMATION_EXPORT ClassInfo {
    static ClassInfo make(const QString& name, const QUuid& id, const QString& progId, uint32_t miscStatus,
                          bool control, const QString& defaultInterface, const QString& eventInterface);

    QString name;
    QUuid id;
    QString progId;  // library name, a dot and the class name
    uint32_t miscStatus = 0;
    bool control = false;
    bool creatable = true;
    bool appObject = false;  // also the library's global application object (globalObject)
    int toolboxBitmap = 0;   // the library's bitmap resource number of its toolbox picture; 0: none
    QString defaultInterface;  // names of interfaces in the same library
    QString eventInterface;
};

// Another type library this one takes types from.
struct AUTOMATION_EXPORT LibraryReference {
    QString name;
    QUuid id;
    QString version;
};

struct AUTOMATION_EXPORT TypeLibrary {
    QString name;
    QUuid id;
    int majorVersion = 1;
    int minorVersion = 0;
    uint32_t locale = 0;
    QString helpString;
    std::vector<LibraryReference> references;
    std::vector<ClassInfo> classes;
    std::vector<InterfaceInfo> interfaces;
    std::vector<EnumerationInfo> enumerations;

    QString version() const { return QStringLiteral("%1.%2").arg(majorVersion).arg(minorVersion); }
    const ClassInfo* findClass(const QUuid& id) const;
    const ClassInfo* findClass(const QString& nameOrProgId) const;
    const InterfaceInfo* findInterface(const QString& name) const;
    const EnumerationInfo* findEnumeration(const QString& name) const;
};

// A class identity in registry text form ("{xxxxxxxx-…}"), and back; an
// empty QUuid when the text is not one.
AUTOMATION_EXPORT QString guidText(const QUuid& id);
AUTOMATION_EXPORT QUuid guidFromText(const QString& text);

}  // namespace automation

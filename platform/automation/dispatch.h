#pragma once
// Late binding: an object's members reached by identifier with Variant
// arguments, as a host reaches a class it knows only by its type library.
#include "automation/automation_export.h"
#include "type_library.h"
#include "variant.h"

#include <QUuid>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace automation {

class EventSink;

// An automation object. Arguments are in declaration order; a trailing
// optional argument may be left out. By-reference arguments are written back
// into `args`. For a write the value is the last argument (after any index).
class AUTOMATION_EXPORT Dispatch : public Object {
public:
    virtual const InterfaceInfo& interfaceInfo() const = 0;
    virtual Variant invoke(int32_t id, InvokeKind kind, std::vector<Variant>& args) = 0;

    // Event connection: a sink under an event-interface identity. Raises
    // errc::NoConnection when the object offers no such interface.
    virtual int connectEvents(const QUuid& eventInterfaceId, std::shared_ptr<EventSink> sink);
    virtual void disconnectEvents(int cookie);
    virtual const InterfaceInfo* eventInterfaceInfo() const { return nullptr; }

    // Conveniences over invoke.
    Variant get(int32_t id, std::vector<Variant> index = {});
    void put(int32_t id, Variant value);
    void put(int32_t id, std::vector<Variant> index, Variant value);
    void putRef(int32_t id, Variant value);
    Variant call(int32_t id, std::vector<Variant>& args);
    Variant call(int32_t id, std::vector<Variant>&& args = {});
    // The identifier of a member by name (case-insensitive); raises 438.
    int32_t idOf(const QString& name) const;
};

// The members of one interface bound to handlers. invoke checks the member
// and the argument count against the metadata (438 for a member or access
// the interface does not have, 450 for a wrong argument count).
class AUTOMATION_EXPORT DispatchTable {
public:
    using Handler = std::function<Variant(std::vector<Variant>& args)>;

    explicit DispatchTable(const InterfaceInfo& info) : m_info(info) {}
    // Out of line, so that the handler map's code stays in this library.
    ~DispatchTable();

    // Binds a member the interface declares; binding an undeclared one is a
    // programming error and throws std::logic_error.
    DispatchTable& bind(int32_t id, InvokeKind kind, Handler handler);
    Variant invoke(int32_t id, InvokeKind kind, std::vector<Variant>& args) const;
    const InterfaceInfo& info() const { return m_info; }

private:
    const InterfaceInfo& m_info;
    std::map<std::pair<int32_t, int>, Handler> m_handlers;
};

}  // namespace automation

/*
 * Dispatch's conveniences all funnel into the object's own invoke, each packing its value into an
 * argument vector with the written value last. DispatchTable checks a call against the interface
 * metadata before it runs the handler bound under the member's identifier and access kind.
 */
#include "dispatch.h"

#include <stdexcept>

namespace automation {

// An object that overrides neither connection method refuses every sink, and disconnecting does
// nothing.
int Dispatch::connectEvents(const QUuid&, std::shared_ptr<EventSink>)
{
    throw vbError(errc::NoConnection);
}

void Dispatch::disconnectEvents(int) {}

Variant Dispatch::get(int32_t id, std::vector<Variant> index)
{
    return invoke(id, InvokeKind::Get, index);
}

void Dispatch::put(int32_t id, Variant value)
{
    std::vector<Variant> args{std::move(value)};
    invoke(id, InvokeKind::Put, args);
}

void Dispatch::put(int32_t id, std::vector<Variant> index, Variant value)
{
    // The value goes after the index: put(5, {i, j}, v) passes (i, j, v).
    index.push_back(std::move(value));
    invoke(id, InvokeKind::Put, index);
}

void Dispatch::putRef(int32_t id, Variant value)
{
    std::vector<Variant> args{std::move(value)};
    invoke(id, InvokeKind::PutRef, args);
}

Variant Dispatch::call(int32_t id, std::vector<Variant>& args)
{
    return invoke(id, InvokeKind::Method, args);
}

Variant Dispatch::call(int32_t id, std::vector<Variant>&& args)
{
    return invoke(id, InvokeKind::Method, args);
}

int32_t Dispatch::idOf(const QString& name) const
{
    if (const MemberInfo* m = interfaceInfo().findByName(name))
        return m->id;
    throw vbError(errc::MemberNotFound);
}

DispatchTable::~DispatchTable() = default;

DispatchTable& DispatchTable::bind(int32_t id, InvokeKind kind, Handler handler)
{
    if (!m_info.find(id, kind))
        throw std::logic_error("binding a member the interface does not declare");
    // Binding the same identifier and kind again replaces the earlier handler.
    m_handlers[{id, int(kind)}] = std::move(handler);
    return *this;
}

Variant DispatchTable::invoke(int32_t id, InvokeKind kind, std::vector<Variant>& args) const
{
    const MemberInfo* member = m_info.find(id, kind);
    const auto handler = m_handlers.find({id, int(kind)});
    if (!member || handler == m_handlers.end())
        throw vbError(errc::MemberNotFound);
    const int n = int(args.size());
    // If requiredParams() is 2 and params has 3 entries, 2 or 3 arguments pass; 1 or 4 raise
    // WrongArguments.
    if (n < member->requiredParams() || n > int(member->params.size()))
        throw vbError(errc::WrongArguments);
    return handler->second(args);
}

}  // namespace automation

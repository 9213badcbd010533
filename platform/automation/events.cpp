#include "events.h"

namespace automation {

EventHandlers& EventHandlers::on(int32_t id, Handler handler)
{
    m_handlers[id] = std::move(handler);
    return *this;
}

EventHandlers& EventHandlers::on(const QString& name, Handler handler)
{
    const MemberInfo* event = m_events ? m_events->findByName(name) : nullptr;
    if (!event)
        throw vbError(errc::MemberNotFound);
    return on(event->id, std::move(handler));
}

void EventHandlers::invoke(int32_t id, std::vector<Variant>& args)
{
    const auto it = m_handlers.find(id);
    if (it != m_handlers.end())
        it->second(args);
}

int EventSource::connect(const QUuid& eventInterfaceId, std::shared_ptr<EventSink> sink)
{
    if (!sink || !m_events.answersTo(eventInterfaceId))
        throw vbError(errc::NoConnection);
    const int cookie = m_nextCookie++;
    m_sinks.emplace_back(cookie, std::move(sink));
    return cookie;
}

void EventSource::disconnect(int cookie)
{
    std::erase_if(m_sinks, [cookie](const auto& s) { return s.first == cookie; });
}

void EventSource::raise(int32_t id, std::vector<Variant>& args)
{
    // A handler may disconnect sinks while the event runs.
    const auto sinks = m_sinks;
    for (const auto& [cookie, sink] : sinks)
        sink->invoke(id, args);
}

void EventSource::raise(int32_t id)
{
    std::vector<Variant> none;
    raise(id, none);
}

}  // namespace automation

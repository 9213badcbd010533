#include "events.h"

#include "declared_type.h"
#include "error_guard.h"

#include <algorithm>
#include <exception>
#include <optional>

namespace automation {

EventSink::~EventSink() = default;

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
    const MemberInfo* event = m_events.find(id, InvokeKind::Method);
    for (const auto& [cookie, sink] : sinks) {
        if (!event) {
            sink->invoke(id, args);
            continue;
        }
        const std::vector<Variant> before = args;
        try {
            sink->invoke(id, args);
        } catch (...) {
            const std::exception_ptr failure = std::current_exception();
            // The sink's own error is the one raised; one settling the
            // arguments after it is only logged.
            guarded([&] { settleByRefArgs(*event, args, before); }, ignoreAndLog(lcAutomation(), "event arguments"));
            std::rethrow_exception(failure);
        }
        settleByRefArgs(*event, args, before);
    }
}

// Each by-reference argument is stored as its declared type; one that does
// not fit is set back to its value before the sink. The first such error is
// raised once every argument is settled.
void EventSource::settleByRefArgs(const MemberInfo& event, std::vector<Variant>& args,
                                  const std::vector<Variant>& before) const
{
    std::optional<RuntimeError> first;
    const size_t n = std::min({event.params.size(), args.size(), before.size()});
    for (size_t i = 0; i < n; ++i) {
        if (!event.params[i].byRef)
            continue;
        try {
            args[i] = asDeclaredType(args[i], event.params[i].type, m_library);
        } catch (const RuntimeError& e) {
            args[i] = before[i];
            if (!first)
                first = e;
        }
    }
    if (first)
        throw *first;
}

void EventSource::raise(int32_t id)
{
    std::vector<Variant> none;
    raise(id, none);
}

}  // namespace automation

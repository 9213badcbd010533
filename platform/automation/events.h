#pragma once
// Events by event-interface identity: a host connects a sink, the object
// raises events by identifier, and by-reference arguments come back to the
// raiser (a handler that zeroes a key code drops the key).
#include "automation/automation_export.h"
#include "type_library.h"
#include "variant.h"

#include <QUuid>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace automation {

class AUTOMATION_EXPORT EventSink {
public:
    virtual ~EventSink();
    virtual void invoke(int32_t id, std::vector<Variant>& args) = 0;
};

// A sink made of handlers, by event identifier or by the event's name in the
// event interface given at construction.
class AUTOMATION_EXPORT EventHandlers : public EventSink {
public:
    using Handler = std::function<void(std::vector<Variant>& args)>;

    explicit EventHandlers(const InterfaceInfo* events = nullptr) : m_events(events) {}

    EventHandlers& on(int32_t id, Handler handler);
    // Raises 438 when the event interface has no event of that name.
    EventHandlers& on(const QString& name, Handler handler);
    void invoke(int32_t id, std::vector<Variant>& args) override;

private:
    const InterfaceInfo* m_events;
    std::map<int32_t, Handler> m_handlers;
};

// The connection point of one event interface. It accepts connections under
// the interface's identity and its aliases (earlier versions) and refuses
// every other identity with errc::NoConnection.
class AUTOMATION_EXPORT EventSource {
public:
    // `library`, when given, names the enumerations among the arguments'
    // declared types.
    explicit EventSource(const InterfaceInfo& events, const TypeLibrary* library = nullptr)
        : m_events(events), m_library(library)
    {
    }

    int connect(const QUuid& eventInterfaceId, std::shared_ptr<EventSink> sink);
    void disconnect(int cookie);
    // Calls every connected sink in connection order; each sees what the one
    // before wrote into by-reference arguments. What a sink writes back is
    // stored as the argument's declared type: a value the type cannot hold
    // (6, 13) is an error of that sink, the argument keeps the value it had
    // before the sink, and the error ends the raise like any other error of
    // a sink. By-reference arguments always leave holding their type.
    void raise(int32_t id, std::vector<Variant>& args);
    void raise(int32_t id);
    const InterfaceInfo& info() const { return m_events; }

private:
    void settleByRefArgs(const MemberInfo& event, std::vector<Variant>& args, const std::vector<Variant>& before) const;
    const InterfaceInfo& m_events;
    const TypeLibrary* m_library;
    std::vector<std::pair<int, std::shared_ptr<EventSink>>> m_sinks;
    int m_nextCookie = 1;
};

}  // namespace automation

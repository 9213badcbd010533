#pragma once
// The grid libraries as hosts reach them: registered in a registry file of
// the test's own (MERIDEL_REGISTRY, which Gallomer also reads to create
// Carrowel's class), created by registered name, driven by member id.
#include "automation/events.h"
#include "automation/registry.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace gridlibs {

using automation::Variant;

class Registered {
public:
    Registered()
    {
        EXPECT_TRUE(m_dir.isValid());
        m_path = m_dir.filePath(QStringLiteral("registry.json"));
        qputenv("MERIDEL_REGISTRY", m_path.toLocal8Bit());
        automation::Registry registry(m_path);
        registry.registerServer(QStringLiteral(CARROWEL_LIBRARY));
        registry.registerServer(QStringLiteral(GALLOMER_LIBRARY));
    }
    ~Registered() { qunsetenv("MERIDEL_REGISTRY"); }
    automation::Registry registry() const { return automation::Registry(m_path); }

private:
    QTemporaryDir m_dir;
    QString m_path;
};

inline Variant call(automation::Dispatch& o, int32_t id, std::vector<Variant> args = {})
{
    return o.call(id, args);
}

inline Variant object(std::shared_ptr<automation::Object> o)
{
    return Variant::fromObject(std::move(o));
}

// Records the events of one object, by event identifier, with the first argument.
struct EventLog : automation::EventSink {
    QStringList seen;
    std::function<void(int32_t, std::vector<Variant>&)> handler;
    void invoke(int32_t id, std::vector<Variant>& args) override
    {
        seen.append(args.empty() ? QString::number(id) : QStringLiteral("%1:%2").arg(id).arg(args[0].toString()));
        if (handler)
            handler(id, args);
    }
};

}  // namespace gridlibs

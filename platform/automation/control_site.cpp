/*
 * Keeps the host site's records: every property notice, the names changed since the last save, and
 * the errors of controls' steps, which are also logged.
 */
#include "control_site.h"

#include "error_guard.h"

namespace automation {

ControlSite::~ControlSite() = default;

// The ambient font of a form that sets none.
HostSite::HostSite() : m_font(Font::create(QStringLiteral("MS Sans Serif"), 8.25)) {}

void HostSite::propertyChanged(const QString& name)
{
    m_notices << name;
    // A name changed twice, in any case, is marked once and keeps its first position.
    if (!m_changed.contains(name, Qt::CaseInsensitive))
        m_changed << name;
    if (m_onChanged)
        m_onChanged(name);
}

void HostSite::stepFailed(const RuntimeError& error)
{
    m_stepErrors.push_back(error);
    logIgnoredError(lcAutomation(), "control step", error);
}

}  // namespace automation

#include "control_site.h"

namespace automation {

// The ambient font of a form that sets none.
HostSite::HostSite() : m_font(Font::create(QStringLiteral("MS Sans Serif"), 8.25)) {}

void HostSite::propertyChanged(const QString& name)
{
    m_notices << name;
    if (!m_changed.contains(name, Qt::CaseInsensitive))
        m_changed << name;
    if (m_onChanged)
        m_onChanged(name);
}

}  // namespace automation

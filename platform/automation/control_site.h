#pragma once
// What a host offers the controls it places: ambient properties (font, user
// mode), property-change notices and the errors of the control's own steps.
// A notice carries the property's name and marks the value for the host's
// next save.
#include "automation/automation_export.h"
#include "font.h"
#include "runtime_error.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace automation {

class AUTOMATION_EXPORT ControlSite {
public:
    // Out of line: its vtable and type information live in this library only.
    virtual ~ControlSite();
    virtual FontPtr ambientFont() const = 0;
    // False at design time, True when the host runs its form.
    virtual bool ambientUserMode() const = 0;
    virtual void propertyChanged(const QString& name) = 0;
    // An error of a step the form engine runs for the control (an event
    // forwarded from an inner part, a layout, a repaint): no member call
    // is there to raise it to, so it comes to the host here.
    virtual void stepFailed(const RuntimeError& error) = 0;
};

// A ready host site: settable ambient properties, and the names of the
// properties changed since the last save, in the order they first changed.
class AUTOMATION_EXPORT HostSite : public ControlSite {
public:
    HostSite();

    FontPtr ambientFont() const override { return m_font; }
    bool ambientUserMode() const override { return m_userMode; }
    void propertyChanged(const QString& name) override;
    // Kept in arrival order and logged under "meridel.automation".
    void stepFailed(const RuntimeError& error) override;

    void setAmbientFont(FontPtr font) { m_font = std::move(font); }
    void setUserMode(bool userMode) { m_userMode = userMode; }

    // Every notice in arrival order, and the names marked for the next save.
    const QStringList& notices() const { return m_notices; }
    const QStringList& changedSinceSave() const { return m_changed; }
    bool isDirty() const { return !m_changed.isEmpty(); }
    void markSaved() { m_changed.clear(); }
    void clearNotices() { m_notices.clear(); }

    // Called after each notice.
    void setOnPropertyChanged(std::function<void(const QString&)> f) { m_onChanged = std::move(f); }

    // The errors of the controls' own steps, in arrival order.
    const std::vector<RuntimeError>& stepErrors() const { return m_stepErrors; }
    void clearStepErrors() { m_stepErrors.clear(); }

private:
    FontPtr m_font;
    bool m_userMode = true;
    QStringList m_notices;
    QStringList m_changed;
    std::function<void(const QString&)> m_onChanged;
    std::vector<RuntimeError> m_stepErrors;
};

}  // namespace automation

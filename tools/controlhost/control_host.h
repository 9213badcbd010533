#pragma once
// A small control host: a window that creates a control by registered name,
// shows it at its design size, lets it take the focus and type into it, and
// saves its property bag to a file and loads it back (creating the control
// anew from the bag, as a form loader does). It knows controls only by
// registered name and late binding.
#include "automation/control_site.h"
#include "hosting/control.h"
#include "hosting/control_library.h"
#include "automation/registry.h"

#include <QWidget>

class QLabel;
class QLineEdit;

namespace controlhost {

class ControlHost : public QWidget {
    Q_OBJECT

public:
    explicit ControlHost(automation::Registry registry, QWidget* parent = nullptr);

    automation::HostSite& site() { return m_site; }
    // False: design time (run-time-only members raise 387).
    void setUserMode(bool userMode) { m_site.setUserMode(userMode); }

    // A newly placed control of that class, replacing the one shown.
    hosting::Control* place(const QString& progIdOrClassId);
    // A control of that class loaded from a bag, replacing the one shown.
    hosting::Control* load(const QString& progIdOrClassId, const automation::PropertyBag& bag);
    hosting::Control* control() const { return m_control; }

    // The control's bag as the host saves it, on disk; the control is then
    // no longer marked as changed.
    automation::PropertyBag saveBag(const QString& path);
    // The control created anew from a saved bag.
    hosting::Control* reloadBag(const QString& path);

    // Focus on the control, or on the host's own field beside it.
    void focusControl();
    void focusElsewhere();
    QLineEdit* elsewhere() const { return m_elsewhere; }

private:
    hosting::Control* make(const QString& progIdOrClassId);
    void saveClicked();
    void reloadClicked();
    automation::Registry m_registry;
    automation::HostSite m_site;
    QString m_progId;
    QWidget* m_stage;
    QLabel* m_status;
    QLineEdit* m_bagPath;
    QLineEdit* m_elsewhere;
    hosting::Control* m_control = nullptr;
};

}  // namespace controlhost

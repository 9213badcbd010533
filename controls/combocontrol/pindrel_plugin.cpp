// Pindrel's library: its type library and its one control class.
#include "hosting/control_library.h"
#include "combo_control.h"
#include "pindrel_type_library.h"

#include <QObject>
#include <QtPlugin>

// Exposes the library to the host as a Qt plugin. Through it the host can read the shared type
// library and ask for controls by class id.
class PindrelLibrary : public QObject, public hosting::ControlLibrary {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID MERIDEL_CONTROL_LIBRARY_IID)
    Q_INTERFACES(automation::ComponentLibrary hosting::ControlLibrary)

public:
    const automation::TypeLibrary& typeLibrary() const override { return pindrel::typeLibrary(); }
    std::shared_ptr<automation::Dispatch> createObject(const QUuid&) override { return nullptr; }
    // Only the one class id from the type library yields a control. Any other id gets nullptr, as
    // createObject does for every id.
    hosting::Control* createControl(const QUuid& classId, automation::ControlSite& site, QWidget* parent) override
    {
        if (classId != pindrel::comboControlClassId())
            return nullptr;
        return new pindrel::ComboControl(site, parent);
    }
};

#include "pindrel_plugin.moc"

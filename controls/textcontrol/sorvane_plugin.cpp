// Sorvane's library: its type library and its one control class.
#include "hosting/control_library.h"
#include "sorvane_text_control.h"
#include "sorvane_type_library.h"

#include <QObject>
#include <QtPlugin>

// The plugin object the host loads: it hands out Sorvane's cached type library and builds its text
// control.
class SorvaneLibrary : public QObject, public hosting::ControlLibrary {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID MERIDEL_CONTROL_LIBRARY_IID)
    Q_INTERFACES(automation::ComponentLibrary hosting::ControlLibrary)

public:
    const automation::TypeLibrary& typeLibrary() const override { return sorvane::typeLibrary(); }
    // The library has no creatable non-control objects, so every class id gets nullptr.
    std::shared_ptr<automation::Dispatch> createObject(const QUuid&) override { return nullptr; }
    hosting::Control* createControl(const QUuid& classId, automation::ControlSite& site, QWidget* parent) override
    {
        // Any class id other than the single declared control class gets no control.
        if (classId != sorvane::textControlClassId())
            return nullptr;
        return new sorvane::TextControl(site, parent);
    }
};

#include "sorvane_plugin.moc"

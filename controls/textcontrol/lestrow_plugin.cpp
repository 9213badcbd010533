// Lestrow's library: its type library and its one control class.
#include "hosting/control_library.h"
#include "lestrow_text_control.h"
#include "lestrow_type_library.h"

#include <QObject>
#include <QtPlugin>

// The plugin object the host loads: it hands out Lestrow's cached type library and builds its text
// control.
class LestrowLibrary : public QObject, public hosting::ControlLibrary {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID MERIDEL_CONTROL_LIBRARY_IID)
    Q_INTERFACES(automation::ComponentLibrary hosting::ControlLibrary)

public:
    const automation::TypeLibrary& typeLibrary() const override { return lestrow::typeLibrary(); }
    // The library has no creatable non-control objects, so every class id gets nullptr.
    std::shared_ptr<automation::Dispatch> createObject(const QUuid&) override { return nullptr; }
    hosting::Control* createControl(const QUuid& classId, automation::ControlSite& site, QWidget* parent) override
    {
        // Any class id other than the single declared control class gets no control.
        if (classId != lestrow::textControlClassId())
            return nullptr;
        return new lestrow::TextControl(site, parent);
    }
};

#include "lestrow_plugin.moc"

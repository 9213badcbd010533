// The Carrowel library as a component library: its type library and its one
// creatable class, which is also its global application object.
#include "carrowel_type_library.h"
#include "popup_menu_manager.h"

#include "automation/component_library.h"

#include <QObject>
#include <QtPlugin>

namespace carrowel {

class CarrowelLibrary final : public QObject, public automation::ComponentLibrary {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID MERIDEL_COMPONENT_LIBRARY_IID)
    Q_INTERFACES(automation::ComponentLibrary)
public:
    const automation::TypeLibrary& typeLibrary() const override { return carrowel::typeLibrary(); }
    std::shared_ptr<automation::Dispatch> createObject(const QUuid& classId) override
    {
        if (classId != kClassId)
            return nullptr;
        return std::make_shared<PopUpMenuManager>();
    }
};

}  // namespace carrowel

#include "carrowel_library.moc"

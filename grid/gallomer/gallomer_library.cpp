// The Gallomer library as a component library: its type library and its one
// creatable class.
#include "gallomer_type_library.h"
#include "grid_manager.h"

#include "automation/component_library.h"

#include <QObject>
#include <QtPlugin>

namespace gallomer {

class GallomerLibrary final : public QObject, public automation::ComponentLibrary {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID MERIDEL_COMPONENT_LIBRARY_IID)
    Q_INTERFACES(automation::ComponentLibrary)
public:
    const automation::TypeLibrary& typeLibrary() const override { return gallomer::typeLibrary(); }
    std::shared_ptr<automation::Dispatch> createObject(const QUuid& classId) override
    {
        if (classId != kClassId)
            return nullptr;
        return std::make_shared<GridManager>();
    }
};

}  // namespace gallomer

#include "gallomer_library.moc"

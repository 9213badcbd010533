// A component library whose identities come from its own file name, so that
// copies of this one module under different names are different libraries
// to the registry (the registration race test registers twenty at once).
#include "automation/component_library.h"

#include <QFileInfo>
#include <QObject>
#include <QtPlugin>
#include <dlfcn.h>

namespace {

using namespace automation;

const QUuid kNamespace = QUuid::fromString(QStringLiteral("{5b0f3c52-8e44-4f0a-9a3e-0c7d2f6a1b90}"));
int g_marker;

// "race07" for the copy named librace07.so.
QString ownName()
{
    Dl_info info{};
    if (!::dladdr(&g_marker, &info) || !info.dli_fname)
        return QStringLiteral("race");
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).completeBaseName().mid(3);  // without "lib"
}

const TypeLibrary& raceLibrary()
{
    static const TypeLibrary lib = [] {
        const QString name = ownName();
        TypeLibrary t;
        t.name = name;
        t.id = QUuid::createUuidV5(kNamespace, name);
        t.locale = 0x410;
        auto item = InterfaceInfo::make(QStringLiteral("_cItem"), QUuid::createUuidV5(kNamespace, name + QStringLiteral("._cItem")),
                                        true, true);
        t.interfaces = {item};
        t.classes = {ClassInfo::make(QStringLiteral("cItem"), QUuid::createUuidV5(kNamespace, name + QStringLiteral(".cItem")),
                                     name + QStringLiteral(".cItem"), 0, false, QStringLiteral("_cItem"), QString())};
        return t;
    }();
    return lib;
}

}  // namespace

class RaceLibraryPlugin : public QObject, public automation::ComponentLibrary {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID MERIDEL_COMPONENT_LIBRARY_IID)
    Q_INTERFACES(automation::ComponentLibrary)

public:
    const TypeLibrary& typeLibrary() const override { return raceLibrary(); }
    std::shared_ptr<Dispatch> createObject(const QUuid&) override { return nullptr; }
};

#include "race_library.moc"

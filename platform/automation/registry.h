#pragma once
// The class registry: a file recording, for every registered class, its
// registered name, identity, library and toolbox picture, and every
// registered type library.
// Registering a library (self-registration, as its installer does) loads it
// and writes what its type library declares; a host then creates a class by
// registered name or class identity without the library's headers.
#include "component_library.h"

#include <QString>
#include <QUuid>
#include <optional>
#include <vector>

namespace automation {

struct ClassRegistration {
    QString progId;
    QUuid classId;
    QString name;
    QString libraryPath;
    QUuid typeLibraryId;
    QString typeLibraryVersion;
    uint32_t miscStatus = 0;
    bool control = false;
    QString toolboxBitmap;  // its toolbox picture: "<library>,<resource number>"; empty when none
};

struct TypeLibraryRegistration {
    QUuid id;
    QString name;
    QString version;
    uint32_t locale = 0;
    QString helpString;
    QString libraryPath;
};

class Registry {
public:
    // The registry file named by MERIDEL_REGISTRY, else "registry.json" in
    // the user's configuration folder for this project.
    Registry();
    explicit Registry(QString filePath);

    static QString defaultPath();
    const QString& filePath() const { return m_path; }

    // Loads the library and records its type library and creatable classes,
    // replacing earlier records of the same identities or names. The file is
    // replaced only once the new text is complete. Raises 429 when the file
    // is not a component library, 75 when the registry cannot be written.
    void registerServer(const QString& libraryPath);
    // Removes every record that names the library.
    void unregisterServer(const QString& libraryPath);

    // By registered name (case-insensitive) or by identity text "{…}".
    std::optional<ClassRegistration> findClass(const QString& progIdOrClassId) const;
    std::vector<ClassRegistration> classes() const;
    std::optional<TypeLibraryRegistration> findTypeLibrary(const QUuid& id) const;

private:
    struct Contents {
        std::vector<ClassRegistration> classes;
        std::vector<TypeLibraryRegistration> libraries;
    };
    Contents read() const;
    void write(const Contents& c) const;
    QString m_path;
};

// The library at that path, loaded once per process and kept loaded; raises
// 429 with the loader's reason when it is not a component library.
ComponentLibrary& loadComponentLibrary(const QString& libraryPath);
// The library's plugin root object, for hosts that ask it for another
// plugin interface (control libraries).
QObject* loadLibraryInstance(const QString& libraryPath);

// The registration of a creatable class, or 429 when there is none.
ClassRegistration registeredClass(const Registry& registry, const QString& progIdOrClassId);

// A new object of a registered class that is not a control, created by its
// registered name ("Carrowel.cGridExPopUpManager") or class identity.
std::shared_ptr<Dispatch> createObject(const QString& progIdOrClassId, const Registry& registry = Registry());

// The global application object of a class its library marks as such: one
// instance per process, created on first use, whose members a host calls
// without creating an instance of its own. 429 for any other class.
std::shared_ptr<Dispatch> globalObject(const QString& progIdOrClassId, const Registry& registry = Registry());

}  // namespace automation

#pragma once
// The class registry: a file recording, for every registered class, its
// registered name, identity, library and toolbox picture, and every
// registered type library.
// Registering a library (self-registration, as its installer does) loads it
// and writes what its type library declares; a host then creates a class by
// registered name or class identity without the library's headers.
#include "automation/automation_export.h"
#include "component_library.h"

#include <QJsonValue>
#include <QString>
#include <QUuid>
#include <functional>
#include <optional>
#include <vector>

namespace automation {

struct AUTOMATION_EXPORT ClassRegistration {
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

struct AUTOMATION_EXPORT TypeLibraryRegistration {
    QUuid id;
    QString name;
    QString version;
    uint32_t locale = 0;
    QString helpString;
    QString libraryPath;
};

class AUTOMATION_EXPORT Registry {
public:
    // The registry file named by MERIDEL_REGISTRY, else "registry.json" in
    // the user's configuration folder for this project.
    Registry();
    explicit Registry(QString filePath);

    static QString defaultPath();
    const QString& filePath() const { return m_path; }

    // Loads the library and records its type library and creatable classes,
    // replacing earlier records of the same identities or names. Several
    // processes may register at once: each reads, edits and writes the file
    // under its lock file, and the file is replaced only once the new text is
    // whole on disk. Records of other libraries stay as they were, damaged
    // ones too. Raises 429 when the file is not a component library, 321
    // naming the registry when it is not a registry (it is left alone), 75
    // when it cannot be locked or written.
    void registerServer(const QString& libraryPath);
    // Removes every record that names the library, under the same rules.
    void unregisterServer(const QString& libraryPath);

    // By registered name (case-insensitive) or by identity text "{…}".
    // Damaged records are passed over.
    std::optional<ClassRegistration> findClass(const QString& progIdOrClassId) const;
    std::vector<ClassRegistration> classes() const;
    std::optional<TypeLibraryRegistration> findTypeLibrary(const QUuid& id) const;

private:
    // The records as the file holds them, damaged ones included.
    struct Contents {
        std::vector<QJsonValue> classes;
        std::vector<QJsonValue> libraries;
    };
    Contents read() const;
    void write(const Contents& c) const;
    // Read, edit and write under the registry's lock file.
    void change(const std::function<void(Contents&)>& edit) const;
    QString m_path;
};

// The library at that path, loaded once per process and kept loaded; raises
// 429 with the loader's reason when it is not a component library.
AUTOMATION_EXPORT ComponentLibrary& loadComponentLibrary(const QString& libraryPath);
// The library's plugin root object, for hosts that ask it for another
// plugin interface (control libraries).
AUTOMATION_EXPORT QObject* loadLibraryInstance(const QString& libraryPath);

// The registration of a creatable class, or 429 when there is none.
AUTOMATION_EXPORT ClassRegistration registeredClass(const Registry& registry, const QString& progIdOrClassId);

// A new object of a registered class that is not a control, created by its
// registered name ("Carrowel.cGridExPopUpManager") or class identity.
AUTOMATION_EXPORT std::shared_ptr<Dispatch> createObject(const QString& progIdOrClassId, const Registry& registry = Registry());

// The global application object of a class its library marks as such: one
// instance per process, created on first use, whose members a host calls
// without creating an instance of its own. 429 for any other class.
AUTOMATION_EXPORT std::shared_ptr<Dispatch> globalObject(const QString& progIdOrClassId, const Registry& registry = Registry());

}  // namespace automation

/*
 * Keeps the registered classes and type libraries in one JSON file and creates objects from them.
 * Every edit goes through change(), which holds a lock file next to the registry, reads the file,
 * applies the edit and writes it back atomically; lookups read the file afresh without the lock
 * and skip records that classFromJson or typeLibraryFromJson cannot read. Records are held as raw
 * JSON values, so damaged ones survive a write unchanged. Libraries are loaded once per canonical
 * path through QPluginLoader and stay loaded; createObject asks a library for a new object and
 * globalObject keeps one instance per class id.
 */
#include "registry.h"

#include "atomic_file.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPluginLoader>
#include <QLockFile>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QThread>
#include <cmath>
#include <map>

namespace automation {

ComponentLibrary::~ComponentLibrary() = default;

namespace {

const QString kFormat = QStringLiteral("meridel-class-registry");

RuntimeError cantCreate(const QString& detail)
{
    return RuntimeError(errc::CantCreateObject, vbErrorText(errc::CantCreateObject) + QStringLiteral(": ") + detail);
}

// canonicalFilePath is empty for a path that does not exist, so the absolute path is used instead;
// records and the loader cache both use this form, so two spellings of one library's path match.
QString canonicalLibraryPath(const QString& path)
{
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}

// Waiting for another process's registration: each holds the lock only to
// read, edit and write the file.
constexpr int kLockWaitMs = 30000;

// QLockFile's own wait doubles a fixed pause, so processes that begin to
// wait together retry together and all but one miss every time; a short
// random pause spreads them out.
bool waitForLock(QLockFile& lock)
{
    // tryLock(0) never blocks; an error other than LockFailedError, such as a lock file that
    // cannot be created, ends the wait at once, and otherwise the loop pauses 5 to 49 ms between
    // tries until 30 seconds pass.
    const QDeadlineTimer deadline(kLockWaitMs);
    while (!lock.tryLock(0)) {
        if (lock.error() != QLockFile::LockFailedError || deadline.hasExpired())
            return false;
        QThread::msleep(QRandomGenerator::global()->bounded(5, 50));
    }
    return true;
}

bool arrayOrMissing(const QJsonValue& v)
{
    // A file with no classes or typeLibraries key reads as having none.
    return v.isArray() || v.isUndefined();
}

// A 32-bit unsigned field; a missing one is 0. Checked before conversion.
std::optional<uint32_t> unsignedField(const QJsonObject& o, const char* key)
{
    // Traced: -1, 1.5, 4294967296 and a string all give nullopt, which marks the record as
    // damaged.
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined())
        return 0u;
    const double d = v.toDouble();
    if (!v.isDouble() || !(d >= 0.0 && d <= double(UINT32_MAX)) || d != std::trunc(d))
        return std::nullopt;
    return uint32_t(d);
}

QJsonObject classToJson(const ClassRegistration& r)
{
    // miscStatus is written as a double, which holds every 32-bit unsigned value exactly.
    return QJsonObject{{"progId", r.progId},
                       {"classId", guidText(r.classId)},
                       {"name", r.name},
                       {"library", r.libraryPath},
                       {"typeLibrary", guidText(r.typeLibraryId)},
                       {"typeLibraryVersion", r.typeLibraryVersion},
                       {"miscStatus", double(r.miscStatus)},
                       {"control", r.control},
                       {"toolboxBitmap", r.toolboxBitmap}};
}

QJsonObject typeLibraryToJson(const TypeLibraryRegistration& r)
{
    return QJsonObject{{"id", guidText(r.id)},         {"name", r.name},
                       {"version", r.version},         {"locale", double(r.locale)},
                       {"helpString", r.helpString},   {"library", r.libraryPath}};
}

// A record that cannot be read whole (no identity or library, a number out
// of range) is damaged: lookups pass over it, writes keep it as it was.
std::optional<ClassRegistration> classFromJson(const QJsonValue& v)
{
    // Every field is read before validation; a non-object value reads as an empty object, so those
    // reads are harmless and the isObject test below rejects it.
    const QJsonObject o = v.toObject();
    ClassRegistration r;
    r.progId = o.value("progId").toString();
    r.classId = guidFromText(o.value("classId").toString());
    r.name = o.value("name").toString();
    r.libraryPath = o.value("library").toString();
    r.typeLibraryId = guidFromText(o.value("typeLibrary").toString());
    r.typeLibraryVersion = o.value("typeLibraryVersion").toString();
    const auto miscStatus = unsignedField(o, "miscStatus");
    r.control = o.value("control").toBool();
    r.toolboxBitmap = o.value("toolboxBitmap").toString();
    // Only the class id, the library path and miscStatus are required; an empty progId or name
    // still gives a record.
    if (!v.isObject() || r.classId.isNull() || r.libraryPath.isEmpty() || !miscStatus)
        return std::nullopt;
    r.miscStatus = *miscStatus;
    return r;
}

std::optional<TypeLibraryRegistration> typeLibraryFromJson(const QJsonValue& v)
{
    const QJsonObject o = v.toObject();
    TypeLibraryRegistration r;
    r.id = guidFromText(o.value("id").toString());
    r.name = o.value("name").toString();
    r.version = o.value("version").toString();
    const auto locale = unsignedField(o, "locale");
    r.helpString = o.value("helpString").toString();
    r.libraryPath = o.value("library").toString();
    // A type library record needs only its id and a valid locale; its library path may be empty.
    if (!v.isObject() || r.id.isNull() || !locale)
        return std::nullopt;
    r.locale = *locale;
    return r;
}

}  // namespace

Registry::Registry() : m_path(defaultPath()) {}

Registry::Registry(QString filePath) : m_path(std::move(filePath)) {}

QString Registry::defaultPath()
{
    // The environment variable, when set and not empty, overrides the standard config location.
    const QString fromEnv = qEnvironmentVariable("MERIDEL_REGISTRY");
    if (!fromEnv.isEmpty())
        return fromEnv;
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/meridel/registry.json");
}

Registry::Contents Registry::read() const
{
    Contents c;
    QFile file(m_path);
    // A missing file is an empty registry, so the first registration creates it.
    if (!file.exists())
        return c;
    if (!file.open(QIODevice::ReadOnly))
        throw RuntimeError(errc::PathFileAccessError, vbErrorText(errc::PathFileAccessError) + QStringLiteral(": ") + m_path);
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll());
    const QJsonObject root = doc.object();
    // Both non-JSON text and a root that is not an object fail doc.isObject and raise
    // errc::InvalidFileFormat.
    if (!doc.isObject() || root.value("format").toString() != kFormat || !arrayOrMissing(root.value("classes"))
        || !arrayOrMissing(root.value("typeLibraries")))
        throw RuntimeError(errc::InvalidFileFormat, vbErrorText(errc::InvalidFileFormat) + QStringLiteral(": ") + m_path);
    for (const QJsonValue& v : root.value("classes").toArray())
        c.classes.push_back(v);
    for (const QJsonValue& v : root.value("typeLibraries").toArray())
        c.libraries.push_back(v);
    return c;
}

void Registry::write(const Contents& c) const
{
    QJsonArray classes;
    for (const QJsonValue& r : c.classes)
        classes.append(r);
    QJsonArray libraries;
    for (const QJsonValue& r : c.libraries)
        libraries.append(r);
    const QJsonObject root{{"format", kFormat}, {"classes", classes}, {"typeLibraries", libraries}};
    writeFileAtomically(m_path, QJsonDocument(root).toJson(QJsonDocument::Indented));
}

void Registry::change(const std::function<void(Contents&)>& edit) const
{
    // The directory is made first so the lock file can be created in a fresh config location.
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    QLockFile lock(m_path + QStringLiteral(".lock"));
    if (!waitForLock(lock)) {
        const QString reason = lock.error() == QLockFile::LockFailedError
            ? QStringLiteral("another process holds its lock file")
            : QStringLiteral("its lock file cannot be created");
        throw FileWriteError(m_path, reason);
    }
    // Reading only after the lock is held keeps another process's edit made meanwhile; if edit
    // throws, nothing is written, and the lock is released when lock goes out of scope.
    Contents c = read();
    edit(c);
    write(c);
}

void Registry::registerServer(const QString& libraryPath)
{
    const QString path = canonicalLibraryPath(libraryPath);
    // The library is loaded before the lock is taken, so loading time does not hold other
    // processes back.
    const TypeLibrary& lib = loadComponentLibrary(path).typeLibrary();
    change([&](Contents& c) {
        // A type library record is replaced when it has the same id or came from the same path.
        std::erase_if(c.libraries, [&](const QJsonValue& r) {
            return guidFromText(r["id"].toString()) == lib.id || r["library"].toString() == path;
        });
        c.libraries.push_back(typeLibraryToJson({lib.id, lib.name, lib.version(), lib.locale, lib.helpString, path}));
        for (const ClassInfo& cls : lib.classes) {
            // Any record with this class id or progId (compared without case) is dropped, whatever
            // library it came from; a class that is not creatable thus also clears an older record
            // and is not added back.
            std::erase_if(c.classes, [&](const QJsonValue& r) {
                return guidFromText(r["classId"].toString()) == cls.id
                    || r["progId"].toString().compare(cls.progId, Qt::CaseInsensitive) == 0;
            });
            if (!cls.creatable)
                continue;
            // Traced: bitmap 3 in /x/lib.so gives "/x/lib.so,3"; a bitmap of 0 or less stores an
            // empty text.
            const QString toolboxBitmap =
                cls.toolboxBitmap > 0 ? path + QLatin1Char(',') + QString::number(cls.toolboxBitmap) : QString();
            c.classes.push_back(classToJson(
                {cls.progId, cls.id, cls.name, path, lib.id, lib.version(), cls.miscStatus, cls.control, toolboxBitmap}));
        }
    });
}

void Registry::unregisterServer(const QString& libraryPath)
{
    const QString path = canonicalLibraryPath(libraryPath);
    // The library is not loaded here; records are matched by the canonical path that
    // registerServer stored.
    change([&](Contents& c) {
        std::erase_if(c.classes, [&](const QJsonValue& r) { return r["library"].toString() == path; });
        std::erase_if(c.libraries, [&](const QJsonValue& r) { return r["library"].toString() == path; });
    });
}

std::optional<ClassRegistration> Registry::findClass(const QString& progIdOrClassId) const
{
    // Text that reads as a GUID matches by class id, any other by progId without regard to case;
    // the first readable match wins.
    const QUuid asId = guidFromText(progIdOrClassId);
    for (const QJsonValue& v : read().classes) {
        const auto r = classFromJson(v);
        if (r && (!asId.isNull() ? r->classId == asId : r->progId.compare(progIdOrClassId, Qt::CaseInsensitive) == 0))
            return r;
    }
    return std::nullopt;
}

std::vector<ClassRegistration> Registry::classes() const
{
    std::vector<ClassRegistration> out;
    for (const QJsonValue& v : read().classes)
        if (const auto r = classFromJson(v))
            out.push_back(*r);
    return out;
}

std::optional<TypeLibraryRegistration> Registry::findTypeLibrary(const QUuid& id) const
{
    for (const QJsonValue& v : read().libraries)
        if (const auto r = typeLibraryFromJson(v); r && r->id == id)
            return r;
    return std::nullopt;
}

QObject* loadLibraryInstance(const QString& libraryPath)
{
    // Libraries stay loaded for the life of the process, as in-process
    // servers do while their objects may live.
    // (A loader's end does not unload its library.)
    static std::map<QString, std::unique_ptr<QPluginLoader>> loaded;
    const QString path = canonicalLibraryPath(libraryPath);
    // A failed load is not cached, so a later call tries the library again.
    auto it = loaded.find(path);
    if (it == loaded.end()) {
        auto loader = std::make_unique<QPluginLoader>(path);
        if (!loader->load())
            throw cantCreate(loader->errorString());
        it = loaded.emplace(path, std::move(loader)).first;
    }
    QObject* instance = it->second->instance();
    if (!instance)
        throw cantCreate(it->second->errorString());
    return instance;
}

ComponentLibrary& loadComponentLibrary(const QString& libraryPath)
{
    const QString path = canonicalLibraryPath(libraryPath);
    // qobject_cast succeeds only when the plugin's root object declares the ComponentLibrary
    // interface.
    auto* lib = qobject_cast<ComponentLibrary*>(loadLibraryInstance(path));
    if (!lib)
        throw cantCreate(path + QStringLiteral(" is not a component library"));
    return *lib;
}

ClassRegistration registeredClass(const Registry& registry, const QString& progIdOrClassId)
{
    const auto r = registry.findClass(progIdOrClassId);
    if (!r)
        throw cantCreate(progIdOrClassId + QStringLiteral(" is not registered"));
    return *r;
}

std::shared_ptr<Dispatch> createObject(const QString& progIdOrClassId, const Registry& registry)
{
    const ClassRegistration r = registeredClass(registry, progIdOrClassId);
    // Controls are refused here; a library that returns no object also raises
    // errc::CantCreateObject.
    if (r.control)
        throw cantCreate(r.progId + QStringLiteral(" is a control and needs a host"));
    auto object = loadComponentLibrary(r.libraryPath).createObject(r.classId);
    if (!object)
        throw cantCreate(r.progId);
    return object;
}

std::shared_ptr<Dispatch> globalObject(const QString& progIdOrClassId, const Registry& registry)
{
    const ClassRegistration r = registeredClass(registry, progIdOrClassId);
    ComponentLibrary& library = loadComponentLibrary(r.libraryPath);
    // The check uses the loaded library's own type information, not just the registry record, so a
    // class must be marked appObject there.
    const ClassInfo* info = library.typeLibrary().findClass(r.classId);
    if (!info || !info->appObject || r.control)
        throw cantCreate(r.progId + QStringLiteral(" is not a global object"));
    // Never destroyed: the objects live until the process ends, past QApplication.
    static auto* instances = new std::map<QUuid, std::shared_ptr<Dispatch>>;
    // operator[] inserts an empty pointer on first use; if creation throws or returns null the
    // entry stays empty and a later call tries again.
    auto& instance = (*instances)[r.classId];
    if (!instance) {
        instance = library.createObject(r.classId);
        if (!instance)
            throw cantCreate(r.progId);
    }
    return instance;
}

}  // namespace automation

#include "registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPluginLoader>
#include <QSaveFile>
#include <QStandardPaths>
#include <map>

namespace automation {

namespace {

const QString kFormat = QStringLiteral("meridel-class-registry");

RuntimeError cantCreate(const QString& detail)
{
    return RuntimeError(errc::CantCreateObject, vbErrorText(errc::CantCreateObject) + QStringLiteral(": ") + detail);
}

QString canonicalLibraryPath(const QString& path)
{
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}

}  // namespace

Registry::Registry() : m_path(defaultPath()) {}

Registry::Registry(QString filePath) : m_path(std::move(filePath)) {}

QString Registry::defaultPath()
{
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
    if (!file.exists())
        return c;
    if (!file.open(QIODevice::ReadOnly))
        throw RuntimeError(errc::PathFileAccessError, vbErrorText(errc::PathFileAccessError) + QStringLiteral(": ") + m_path);
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll());
    const QJsonObject root = doc.object();
    if (!doc.isObject() || root.value("format").toString() != kFormat)
        throw RuntimeError(errc::InvalidFileFormat, vbErrorText(errc::InvalidFileFormat) + QStringLiteral(": ") + m_path);
    for (const QJsonValue& v : root.value("classes").toArray()) {
        const QJsonObject o = v.toObject();
        ClassRegistration r;
        r.progId = o.value("progId").toString();
        r.classId = guidFromText(o.value("classId").toString());
        r.name = o.value("name").toString();
        r.libraryPath = o.value("library").toString();
        r.typeLibraryId = guidFromText(o.value("typeLibrary").toString());
        r.typeLibraryVersion = o.value("typeLibraryVersion").toString();
        r.miscStatus = uint32_t(o.value("miscStatus").toDouble());
        r.control = o.value("control").toBool();
        r.toolboxBitmap = o.value("toolboxBitmap").toString();
        if (!r.classId.isNull() && !r.libraryPath.isEmpty())
            c.classes.push_back(r);
    }
    for (const QJsonValue& v : root.value("typeLibraries").toArray()) {
        const QJsonObject o = v.toObject();
        TypeLibraryRegistration r;
        r.id = guidFromText(o.value("id").toString());
        r.name = o.value("name").toString();
        r.version = o.value("version").toString();
        r.locale = uint32_t(o.value("locale").toDouble());
        r.helpString = o.value("helpString").toString();
        r.libraryPath = o.value("library").toString();
        if (!r.id.isNull())
            c.libraries.push_back(r);
    }
    return c;
}

void Registry::write(const Contents& c) const
{
    QJsonArray classes;
    for (const auto& r : c.classes)
        classes.append(QJsonObject{{"progId", r.progId},
                                   {"classId", guidText(r.classId)},
                                   {"name", r.name},
                                   {"library", r.libraryPath},
                                   {"typeLibrary", guidText(r.typeLibraryId)},
                                   {"typeLibraryVersion", r.typeLibraryVersion},
                                   {"miscStatus", double(r.miscStatus)},
                                   {"control", r.control},
                                   {"toolboxBitmap", r.toolboxBitmap}});
    QJsonArray libraries;
    for (const auto& r : c.libraries)
        libraries.append(QJsonObject{{"id", guidText(r.id)},
                                     {"name", r.name},
                                     {"version", r.version},
                                     {"locale", double(r.locale)},
                                     {"helpString", r.helpString},
                                     {"library", r.libraryPath}});
    const QJsonObject root{{"format", kFormat}, {"classes", classes}, {"typeLibraries", libraries}};
    const QByteArray text = QJsonDocument(root).toJson(QJsonDocument::Indented);

    QDir().mkpath(QFileInfo(m_path).absolutePath());
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit())
        throw RuntimeError(errc::PathFileAccessError, vbErrorText(errc::PathFileAccessError) + QStringLiteral(": ") + m_path);
}

void Registry::registerServer(const QString& libraryPath)
{
    const QString path = canonicalLibraryPath(libraryPath);
    const TypeLibrary& lib = loadComponentLibrary(path).typeLibrary();
    Contents c = read();
    std::erase_if(c.libraries, [&](const auto& r) { return r.id == lib.id || r.libraryPath == path; });
    c.libraries.push_back({lib.id, lib.name, lib.version(), lib.locale, lib.helpString, path});
    for (const ClassInfo& cls : lib.classes) {
        std::erase_if(c.classes, [&](const auto& r) {
            return r.classId == cls.id || r.progId.compare(cls.progId, Qt::CaseInsensitive) == 0;
        });
        if (!cls.creatable)
            continue;
        const QString toolboxBitmap =
            cls.toolboxBitmap > 0 ? path + QLatin1Char(',') + QString::number(cls.toolboxBitmap) : QString();
        c.classes.push_back(
            {cls.progId, cls.id, cls.name, path, lib.id, lib.version(), cls.miscStatus, cls.control, toolboxBitmap});
    }
    write(c);
}

void Registry::unregisterServer(const QString& libraryPath)
{
    const QString path = canonicalLibraryPath(libraryPath);
    Contents c = read();
    std::erase_if(c.classes, [&](const auto& r) { return r.libraryPath == path; });
    std::erase_if(c.libraries, [&](const auto& r) { return r.libraryPath == path; });
    write(c);
}

std::optional<ClassRegistration> Registry::findClass(const QString& progIdOrClassId) const
{
    const QUuid asId = guidFromText(progIdOrClassId);
    for (const auto& r : read().classes) {
        if (!asId.isNull() ? r.classId == asId : r.progId.compare(progIdOrClassId, Qt::CaseInsensitive) == 0)
            return r;
    }
    return std::nullopt;
}

std::vector<ClassRegistration> Registry::classes() const
{
    return read().classes;
}

std::optional<TypeLibraryRegistration> Registry::findTypeLibrary(const QUuid& id) const
{
    for (const auto& r : read().libraries)
        if (r.id == id)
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
    const ClassInfo* info = library.typeLibrary().findClass(r.classId);
    if (!info || !info->appObject || r.control)
        throw cantCreate(r.progId + QStringLiteral(" is not a global object"));
    // Never destroyed: the objects live until the process ends, past QApplication.
    static auto* instances = new std::map<QUuid, std::shared_ptr<Dispatch>>;
    auto& instance = (*instances)[r.classId];
    if (!instance) {
        instance = library.createObject(r.classId);
        if (!instance)
            throw cantCreate(r.progId);
    }
    return instance;
}

}  // namespace automation

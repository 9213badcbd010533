#include "property_bag.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace automation {

namespace {

const QString kFormat = QStringLiteral("meridel-property-bag");

bool isNumber(VarType t)
{
    switch (t) {
    case VarType::Integer:
    case VarType::Long:
    case VarType::Single:
    case VarType::Double:
    case VarType::Currency:
    case VarType::Byte:
    case VarType::Boolean:
        return true;
    default:
        return false;
    }
}

RuntimeError badFormat()
{
    return vbError(errc::InvalidFileFormat);
}

QJsonObject fontToJson(const Font& f)
{
    return QJsonObject{{"name", f.name()},         {"size", f.size()},
                       {"weight", f.weight()},     {"italic", f.italic()},
                       {"underline", f.underline()}, {"strikethrough", f.strikethrough()},
                       {"charset", f.charset()}};
}

FontPtr fontFromJson(const QJsonObject& o)
{
    if (!o.value("name").isString() || !o.value("size").isDouble())
        throw badFormat();
    auto f = Font::create(o.value("name").toString(), o.value("size").toDouble());
    f->setWeight(o.value("weight").toInt(400));
    f->setItalic(o.value("italic").toBool());
    f->setUnderline(o.value("underline").toBool());
    f->setStrikethrough(o.value("strikethrough").toBool());
    f->setCharset(o.value("charset").toInt());
    return f;
}

QJsonObject entryToJson(const QString& key, const Variant& v)
{
    QJsonObject o{{"name", key}};
    switch (v.type()) {
    case VarType::Empty: o["type"] = "Empty"; break;
    case VarType::Null: o["type"] = "Null"; break;
    case VarType::Integer: o["type"] = "Integer"; o["value"] = v.toInteger(); break;
    case VarType::Long: o["type"] = "Long"; o["value"] = v.toLong(); break;
    case VarType::Byte: o["type"] = "Byte"; o["value"] = v.toByte(); break;
    case VarType::Single: o["type"] = "Single"; o["value"] = double(v.toSingle()); break;
    case VarType::Double: o["type"] = "Double"; o["value"] = v.toDouble(); break;
    case VarType::Currency: o["type"] = "Currency"; o["value"] = QString::number(v.toCurrency().scaled); break;
    case VarType::Date: o["type"] = "Date"; o["value"] = v.toDate().serial; break;
    case VarType::Boolean: o["type"] = "Boolean"; o["value"] = v.toBoolean(); break;
    case VarType::String: o["type"] = "String"; o["value"] = v.toString(); break;
    case VarType::Object:
        if (const FontPtr f = fontOf(v)) {
            o["type"] = "Font";
            o["value"] = fontToJson(*f);
            break;
        }
        [[fallthrough]];
    default:
        // Only values a bag can give back the same way are stored.
        throw vbError(errc::TypeMismatch);
    }
    return o;
}

int64_t wholeNumber(const QJsonValue& v, int64_t min, int64_t max)
{
    if (!v.isDouble())
        throw badFormat();
    const double d = v.toDouble();
    if (d != double(int64_t(d)) || d < double(min) || d > double(max))
        throw badFormat();
    return int64_t(d);
}

Variant entryFromJson(const QJsonObject& o)
{
    const QString type = o.value("type").toString();
    const QJsonValue v = o.value("value");
    if (type == "Empty") return Variant();
    if (type == "Null") return Variant::null();
    if (type == "Integer") return Variant::fromInteger(int16_t(wholeNumber(v, INT16_MIN, INT16_MAX)));
    if (type == "Long") return Variant::fromLong(int32_t(wholeNumber(v, INT32_MIN, INT32_MAX)));
    if (type == "Byte") return Variant::fromByte(uint8_t(wholeNumber(v, 0, 255)));
    if (type == "Single" && v.isDouble()) return Variant::fromSingle(float(v.toDouble()));
    if (type == "Double" && v.isDouble()) return Variant::fromDouble(v.toDouble());
    if (type == "Date" && v.isDouble()) return Variant::fromDate(Date{v.toDouble()});
    if (type == "Boolean" && v.isBool()) return Variant::fromBoolean(v.toBool());
    if (type == "String" && v.isString()) return Variant::fromString(v.toString());
    if (type == "Currency" && v.isString()) {
        bool ok = false;
        const qlonglong scaled = v.toString().toLongLong(&ok);
        if (ok)
            return Variant::fromCurrency(Currency{scaled});
    }
    if (type == "Font" && v.isObject()) return Variant::fromObject(fontFromJson(v.toObject()));
    throw badFormat();
}

}  // namespace

bool sameAsDefault(const Variant& value, const Variant& defaultValue)
{
    const VarType a = value.type();
    const VarType b = defaultValue.type();
    if (isNumber(a) && isNumber(b))
        return value.toDouble() == defaultValue.toDouble();
    if (a == VarType::Object && b == VarType::Object) {
        const FontPtr fa = fontOf(value);
        const FontPtr fb = fontOf(defaultValue);
        if (fa && fb)
            return fa->sameLook(*fb);
        return value.toObject() == defaultValue.toObject();
    }
    return value == defaultValue;
}

Variant PropertyBag::read(const QString& key, const Variant& defaultValue) const
{
    for (const auto& [k, v] : m_entries) {
        if (k.compare(key, Qt::CaseInsensitive) != 0)
            continue;
        // A font read from a bag is a new object, as one read from a file.
        if (const FontPtr f = fontOf(v))
            return Variant::fromObject(f->clone());
        return v;
    }
    return defaultValue;
}

void PropertyBag::write(const QString& key, const Variant& value, const Variant& defaultValue)
{
    const auto same = [&key](const auto& e) { return e.first.compare(key, Qt::CaseInsensitive) == 0; };
    if (sameAsDefault(value, defaultValue)) {
        std::erase_if(m_entries, same);
        return;
    }
    // A stored font is the bag's own copy: later changes of the control's
    // font must not rewrite what was saved.
    Variant stored = value;
    if (const FontPtr f = fontOf(value))
        stored = Variant::fromObject(f->clone());
    for (auto& e : m_entries) {
        if (same(e)) {
            e.second = stored;
            return;
        }
    }
    m_entries.emplace_back(key, stored);
}

bool PropertyBag::contains(const QString& key) const
{
    for (const auto& e : m_entries)
        if (e.first.compare(key, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

Variant PropertyBag::value(const QString& key) const
{
    return read(key, Variant());
}

QStringList PropertyBag::keys() const
{
    QStringList out;
    for (const auto& e : m_entries)
        out << e.first;
    return out;
}

QByteArray PropertyBag::toJson() const
{
    QJsonArray entries;
    for (const auto& [k, v] : m_entries)
        entries.append(entryToJson(k, v));
    const QJsonObject doc{{"format", kFormat}, {"version", 1}, {"properties", entries}};
    return QJsonDocument(doc).toJson(QJsonDocument::Indented);
}

PropertyBag PropertyBag::fromJson(const QByteArray& json)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        throw badFormat();
    const QJsonObject root = doc.object();
    if (root.value("format").toString() != kFormat || root.value("version").toInt() != 1
        || !root.value("properties").isArray())
        throw badFormat();
    PropertyBag bag;
    for (const QJsonValue& e : root.value("properties").toArray()) {
        const QJsonObject o = e.toObject();
        const QString key = o.value("name").toString();
        if (key.isEmpty() || bag.contains(key))
            throw badFormat();
        bag.m_entries.emplace_back(key, entryFromJson(o));
    }
    return bag;
}

void PropertyBag::saveToFile(const QString& path) const
{
    const QByteArray text = toJson();
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit())
        throw RuntimeError(errc::PathFileAccessError, vbErrorText(errc::PathFileAccessError) + QStringLiteral(": ") + path);
}

PropertyBag PropertyBag::loadFromFile(const QString& path)
{
    QFile file(path);
    if (!file.exists())
        throw RuntimeError(errc::FileNotFound, vbErrorText(errc::FileNotFound) + QStringLiteral(": ") + path);
    if (!file.open(QIODevice::ReadOnly))
        throw RuntimeError(errc::PathFileAccessError, vbErrorText(errc::PathFileAccessError) + QStringLiteral(": ") + path);
    // A bag holds a handful of properties; anything far larger is not one.
    constexpr qint64 kMaxBagBytes = 4 * 1024 * 1024;
    if (file.size() > kMaxBagBytes)
        throw badFormat();
    return fromJson(file.readAll());
}

}  // namespace automation

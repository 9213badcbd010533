/*
 * Holds a control's properties as an ordered list of key/value pairs with case-insensitive keys,
 * and writes and reads them as a JSON document tagged with kFormat and version 1. write() drops a
 * value that sameAsDefault finds equal to its default, and both read() and write() clone fonts so
 * the bag never shares a font object with a caller. toJson turns each entry into {name, type,
 * value} through entryToJson; parse checks the document and rebuilds each entry through
 * entryFromJson, where Source turns any malformed or out-of-range value into
 * errc::InvalidFileFormat naming the file and key.
 */
#include "property_bag.h"

#include "atomic_file.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>
#include <limits>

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

// Where a bag is read from: the file (empty for text given in memory), so
// that every refusal names the file and, for a bad value, its key.
struct Source {
    QString file;

    // The message reads as the error's text, then ": " and the file when there is one, then the
    // key in quotes when given.
    RuntimeError badFormat(const QString& key = {}) const
    {
        QString text = vbErrorText(errc::InvalidFileFormat);
        if (!file.isEmpty())
            text += QStringLiteral(": ") + file;
        if (!key.isEmpty())
            text += QStringLiteral(" (key \"%1\")").arg(key);
        return RuntimeError(errc::InvalidFileFormat, text);
    }

    // A JSON number that is whole and within [min, max]; checked before any
    // conversion, so 1e19 or 1e300 is refused rather than converted.
    int64_t wholeNumber(const QJsonValue& v, int64_t min, int64_t max, const QString& key) const
    {
        const double d = v.toDouble();
        if (!v.isDouble() || !(d >= double(min) && d <= double(max)) || d != std::trunc(d))
            throw badFormat(key);
        return int64_t(d);
    }

    double number(const QJsonValue& v, double min, double max, const QString& key) const
    {
        const double d = v.toDouble();
        if (!v.isDouble() || !(d >= min && d <= max))
            throw badFormat(key);
        return d;
    }
};

QJsonObject fontToJson(const Font& f)
{
    return QJsonObject{{"name", f.name()},         {"size", f.size()},
                       {"weight", f.weight()},     {"italic", f.italic()},
                       {"underline", f.underline()}, {"strikethrough", f.strikethrough()},
                       {"charset", f.charset()}};
}

// The font's own limits: a size above 0 up to 2160 points, a weight of 0 to
// 1000, a character set of one byte.
FontPtr fontFromJson(const QJsonObject& o, const Source& source, const QString& key)
{
    // Size zero is refused here as a format error; number() alone would accept it and setSize
    // would then raise 380.
    const QJsonValue size = o.value("size");
    if (!o.value("name").isString() || !size.isDouble() || !(size.toDouble() > 0.0))
        throw source.badFormat(key);
    // Sizes above 2160 are refused by number() before create() would raise 380; create rounds the
    // stored size to 4 decimals.
    auto f = Font::create(o.value("name").toString(), source.number(size, 0.0, 2160.0, key));
    const QJsonValue weight = o.value("weight");
    // A missing weight or charset takes 400 or 0; a present one that is not a whole number in
    // range, null included, is refused. Missing style flags read as false.
    f->setWeight(weight.isUndefined() ? 400 : int(source.wholeNumber(weight, 0, 1000, key)));
    f->setItalic(o.value("italic").toBool());
    f->setUnderline(o.value("underline").toBool());
    f->setStrikethrough(o.value("strikethrough").toBool());
    const QJsonValue charset = o.value("charset");
    f->setCharset(charset.isUndefined() ? 0 : int(source.wholeNumber(charset, 0, 255, key)));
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
    // The scaled Currency is written as text because a JSON number is a double and cannot hold
    // every 64-bit value exactly.
    case VarType::Currency: o["type"] = "Currency"; o["value"] = QString::number(v.toCurrency().scaled); break;
    case VarType::Date: o["type"] = "Date"; o["value"] = v.toDate().serial; break;
    case VarType::Boolean: o["type"] = "Boolean"; o["value"] = v.toBoolean(); break;
    case VarType::String: o["type"] = "String"; o["value"] = v.toString(); break;
    // Only objects that are fonts are stored; any other object falls through to
    // errc::TypeMismatch.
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

// An unknown type, or a value of the wrong JSON kind for its type, ends at badFormat; a missing
// value reads as undefined and fails the same checks.
Variant entryFromJson(const QJsonObject& o, const Source& source, const QString& key)
{
    const QString type = o.value("type").toString();
    const QJsonValue v = o.value("value");
    if (type == "Empty") return Variant();
    if (type == "Null") return Variant::null();
    if (type == "Integer") return Variant::fromInteger(int16_t(source.wholeNumber(v, INT16_MIN, INT16_MAX, key)));
    if (type == "Long") return Variant::fromLong(int32_t(source.wholeNumber(v, INT32_MIN, INT32_MAX, key)));
    if (type == "Byte") return Variant::fromByte(uint8_t(source.wholeNumber(v, 0, 255, key)));
    if (type == "Single") {
        // Bounding by float's largest value keeps the float conversion finite.
        const double max = std::numeric_limits<float>::max();
        return Variant::fromSingle(float(source.number(v, -max, max, key)));
    }
    if (type == "Double") {
        const double max = std::numeric_limits<double>::max();
        return Variant::fromDouble(source.number(v, -max, max, key));
    }
    if (type == "Date") {
        try {
            // The number goes through a Double's conversion to Date, whose Overflow for an
            // out-of-range serial becomes a format error naming the key.
            return Variant::fromDate(Variant::fromDouble(source.number(v, -HUGE_VAL, HUGE_VAL, key)).toDate());
        } catch (const RuntimeError& e) {
            if (e.number() != errc::Overflow)
                throw;
            throw source.badFormat(key);  // outside the years 100 to 9999
        }
    }
    if (type == "Boolean" && v.isBool()) return Variant::fromBoolean(v.toBool());
    if (type == "String" && v.isString()) return Variant::fromString(v.toString());
    if (type == "Currency" && v.isString()) {
        bool ok = false;
        // Text that is not a whole number or overflows 64 bits leaves ok false and falls through
        // to badFormat.
        const qlonglong scaled = v.toString().toLongLong(&ok);
        if (ok)
            return Variant::fromCurrency(Currency{scaled});
    }
    if (type == "Font" && v.isObject()) return Variant::fromObject(fontFromJson(v.toObject(), source, key));
    throw source.badFormat(key);
}

}  // namespace

// Traced: an Integer 5 and a Long 5 are the same, as are two distinct fonts with equal attributes;
// a font against a non-font object compares by identity, and mixed kinds such as String and
// Integer go to Variant's own equality.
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

// The first key matching without regard to case wins; the clone lets the caller change the
// returned font without touching the stored one.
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
    // Writing the default removes the key's entry, so a later read gives whatever default that
    // read passes.
    if (sameAsDefault(value, defaultValue)) {
        std::erase_if(m_entries, same);
        return;
    }
    // A stored font is the bag's own copy: later changes of the control's
    // font must not rewrite what was saved.
    Variant stored = value;
    if (const FontPtr f = fontOf(value))
        stored = Variant::fromObject(f->clone());
    // An existing key keeps its first spelling and its place in the order; only a new key is
    // appended.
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

// Goes through read(), so a stored font comes back as a clone here too.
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

// entryToJson raises errc::TypeMismatch for a value it cannot store, so a bag holding one cannot
// be turned into JSON or saved.
QByteArray PropertyBag::toJson() const
{
    QJsonArray entries;
    for (const auto& [k, v] : m_entries)
        entries.append(entryToJson(k, v));
    const QJsonObject doc{{"format", kFormat}, {"version", 1}, {"properties", entries}};
    return QJsonDocument(doc).toJson(QJsonDocument::Indented);
}

// With no file name, errors from this text name only the key.
PropertyBag PropertyBag::fromJson(const QByteArray& json)
{
    return parse(json, QString());
}

PropertyBag PropertyBag::parse(const QByteArray& json, const QString& file)
{
    const Source source{file};
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        throw source.badFormat();
    const QJsonObject root = doc.object();
    if (root.value("format").toString() != kFormat || root.value("version").toInt() != 1
        || !root.value("properties").isArray())
        throw source.badFormat();
    PropertyBag bag;
    for (const QJsonValue& e : root.value("properties").toArray()) {
        // A non-object entry reads as an empty object, whose empty name is refused; a name already
        // present, compared without case, is refused as a duplicate.
        const QJsonObject o = e.toObject();
        const QString key = o.value("name").toString();
        if (key.isEmpty() || bag.contains(key))
            throw source.badFormat(key);
        bag.m_entries.emplace_back(key, entryFromJson(o, source, key));
    }
    return bag;
}

void PropertyBag::saveToFile(const QString& path) const
{
    writeFileAtomically(path, toJson());
}

PropertyBag PropertyBag::loadFromFile(const QString& path)
{
    QFile file(path);
    // Existence is checked before opening so a missing file gives errc::FileNotFound rather than
    // an access error.
    if (!file.exists())
        throw RuntimeError(errc::FileNotFound, vbErrorText(errc::FileNotFound) + QStringLiteral(": ") + path);
    if (!file.open(QIODevice::ReadOnly))
        throw RuntimeError(errc::PathFileAccessError, vbErrorText(errc::PathFileAccessError) + QStringLiteral(": ") + path);
    // A bag holds a handful of properties; anything far larger is not one.
    constexpr qint64 kMaxBagBytes = 4 * 1024 * 1024;
    // The size limit is checked before readAll, so a huge file is never read into memory.
    if (file.size() > kMaxBagBytes)
        throw Source{path}.badFormat();
    return parse(file.readAll(), path);
}

}  // namespace automation

#pragma once
// The property bag a host keeps a control's design-time properties in. As in
// VB: reading a missing key gives the default; writing a value equal to its
// default stores nothing (and drops an earlier value of that key). Values
// keep their type (Integer, Long, Boolean, String, a font object…) in memory
// and through a save to disk and back.
#include "automation/automation_export.h"
#include "font.h"
#include "variant.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

namespace automation {

class AUTOMATION_EXPORT PropertyBag {
public:
    Variant read(const QString& key, const Variant& defaultValue) const;
    void write(const QString& key, const Variant& value, const Variant& defaultValue);

    bool contains(const QString& key) const;
    // The stored value (Empty when missing) and the keys in writing order.
    Variant value(const QString& key) const;
    QStringList keys() const;
    void clear() { m_entries.clear(); }

    // The bag as a file: a small JSON document of typed entries in order.
    // Saving replaces the file only once the whole new text is on disk
    // (writeFileAtomically); a failed save raises errc::PathFileAccessError
    // naming the file and leaves the old file as it was. Loading a file that
    // is not a bag, or one with a value out of its type's range, raises
    // errc::InvalidFileFormat naming the file (and the key); a missing or
    // unreadable one errc::FileNotFound / PathFileAccessError.
    void saveToFile(const QString& path) const;
    static PropertyBag loadFromFile(const QString& path);
    QByteArray toJson() const;
    static PropertyBag fromJson(const QByteArray& json);

private:
    static PropertyBag parse(const QByteArray& json, const QString& file);
    std::vector<std::pair<QString, Variant>> m_entries;
};

// Equality as a bag's default test sees it: numbers (and Booleans) by value
// whatever their width, texts exactly, fonts by their attributes, other
// objects by identity.
AUTOMATION_EXPORT bool sameAsDefault(const Variant& value, const Variant& defaultValue);

}  // namespace automation

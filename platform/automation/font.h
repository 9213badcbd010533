#pragma once
// The standard font object. Controls and hosts share one by reference: a
// font set on an inner box is the same object the control hands out, and a
// change made through any holder reaches every holder that listens.
#include "automation/automation_export.h"
#include "variant.h"

#include <QString>
#include <functional>
#include <map>
#include <memory>

namespace automation {

class AUTOMATION_EXPORT Font : public Object {
public:
    static std::shared_ptr<Font> create(const QString& name, double size, bool bold = false, bool italic = false);

    QString name() const { return m_name; }
    double size() const { return m_size; }  // points, kept to 4 decimals as the original's currency value
    bool bold() const { return m_weight >= 600; }
    int weight() const { return m_weight; }
    bool italic() const { return m_italic; }
    bool underline() const { return m_underline; }
    bool strikethrough() const { return m_strikethrough; }
    int charset() const { return m_charset; }

    void setName(const QString& name);
    void setSize(double size);  // raises 380 for a size not above zero
    void setBold(bool bold);    // weight 700 or 400
    void setWeight(int weight);
    void setItalic(bool italic);
    void setUnderline(bool underline);
    void setStrikethrough(bool strikethrough);
    void setCharset(int charset);

    // A new object with the same attributes.
    std::shared_ptr<Font> clone() const;
    // Every attribute equal.
    bool sameLook(const Font& other) const;

    // A holder follows the font's changes; the token ends it.
    int subscribe(std::function<void()> changed);
    void unsubscribe(int token);

private:
    void changed();
    QString m_name;
    double m_size = 8.25;
    int m_weight = 400;
    bool m_italic = false;
    bool m_underline = false;
    bool m_strikethrough = false;
    int m_charset = 0;
    std::map<int, std::function<void()>> m_listeners;
    int m_nextToken = 1;
};

using FontPtr = std::shared_ptr<Font>;

// The font a Variant refers to, or nullptr when it holds no font object.
AUTOMATION_EXPORT FontPtr fontOf(const Variant& v);

}  // namespace automation

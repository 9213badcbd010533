/*
 * Keeps a font's name, size, weight, style flags and character set; each setter stores its value
 * and then calls changed(), which runs every subscribed listener, so holders sharing the object
 * see the change. create() builds a font through setSize, clone() copies the attributes into a new
 * object without the listeners, and subscribe/unsubscribe manage listeners by token.
 */
#include "font.h"

#include <cmath>

namespace automation {

// The size goes through setSize, so create raises 380 for a size outside (0, 2160] just as the
// setter does.
std::shared_ptr<Font> Font::create(const QString& name, double size, bool bold, bool italic)
{
    auto f = std::make_shared<Font>();
    f->m_name = name;
    f->setSize(size);
    f->m_weight = bold ? 700 : 400;
    f->m_italic = italic;
    return f;
}

void Font::setName(const QString& name)
{
    m_name = name;
    changed();
}

void Font::setSize(double size)
{
    // The negated test also refuses NaN; the kept size is rounded to 4 decimals, so 8.123456
    // becomes 8.1235.
    if (!(size > 0.0) || size > 2160.0)
        throw RuntimeError(380, QStringLiteral("Invalid property value"));
    m_size = std::round(size * 10000.0) / 10000.0;
    changed();
}

void Font::setBold(bool bold)
{
    m_weight = bold ? 700 : 400;
    changed();
}

void Font::setWeight(int weight)
{
    m_weight = weight;
    changed();
}

void Font::setItalic(bool italic)
{
    m_italic = italic;
    changed();
}

void Font::setUnderline(bool underline)
{
    m_underline = underline;
    changed();
}

void Font::setStrikethrough(bool strikethrough)
{
    m_strikethrough = strikethrough;
    changed();
}

void Font::setCharset(int charset)
{
    m_charset = charset;
    changed();
}

std::shared_ptr<Font> Font::clone() const
{
    auto f = std::make_shared<Font>();
    f->m_name = m_name;
    f->m_size = m_size;
    f->m_weight = m_weight;
    f->m_italic = m_italic;
    f->m_underline = m_underline;
    f->m_strikethrough = m_strikethrough;
    f->m_charset = m_charset;
    return f;
}

bool Font::sameLook(const Font& o) const
{
    return m_name.compare(o.m_name, Qt::CaseInsensitive) == 0 && m_size == o.m_size && m_weight == o.m_weight
        && m_italic == o.m_italic && m_underline == o.m_underline && m_strikethrough == o.m_strikethrough
        && m_charset == o.m_charset;
}

int Font::subscribe(std::function<void()> listener)
{
    // Tokens only grow, so an ended token is never handed out again.
    const int token = m_nextToken++;
    m_listeners.emplace(token, std::move(listener));
    return token;
}

void Font::unsubscribe(int token)
{
    m_listeners.erase(token);
}

void Font::changed()
{
    // A listener may unsubscribe while it runs.
    const auto listeners = m_listeners;
    // A listener removed during this loop still runs this time, since the loop works on the copy.
    for (const auto& [token, listener] : listeners)
        listener();
}

FontPtr fontOf(const Variant& v)
{
    if (v.type() != VarType::Object)
        return nullptr;
    return std::dynamic_pointer_cast<Font>(v.toObject());
}

}  // namespace automation

/*
 * Binds a widget's look to a shared font object. The widget subscribes to the font's changes and
 * re-applies a converted QFont each time, then calls an optional follow-up.
 */
#include "font_binding.h"

#include <QWidget>
#include <algorithm>

namespace widgets {

QFont toQFont(const automation::Font& font)
{
    QFont f(font.name());
    f.setPointSizeF(font.size());
    // The weight is clamped to 100..900 so that it stays within QFont's weight range.
    f.setWeight(QFont::Weight(std::clamp(font.weight(), 100, 900)));
    f.setItalic(font.italic());
    f.setUnderline(font.underline());
    f.setStrikeOut(font.strikethrough());
    return f;
}

FontBinding::~FontBinding()
{
    // Unsubscribing here stops the font from calling back into a binding that no longer exists.
    if (m_font)
        m_font->unsubscribe(m_token);
}

void FontBinding::set(automation::FontPtr font)
{
    // A missing font is rejected before the old font is touched.
    if (!font)
        throw automation::vbError(automation::errc::ObjectRequired);
    // The old font is unsubscribed before it is replaced, so its later changes no longer reach
    // this widget.
    if (m_font)
        m_font->unsubscribe(m_token);
    m_font = std::move(font);
    m_token = m_font->subscribe([this] { apply(); });
    apply();
}

void FontBinding::apply()
{
    m_target->setFont(toQFont(*m_font));
    if (m_onApplied)
        m_onApplied();
}

}  // namespace widgets

#pragma once
// A widget that shows a shared font object: it holds the object by
// reference and follows its changes, so a font set on it is the very object
// a reader gets back.
#include "widgets/common/widgets_common_export.h"
#include "automation/font.h"

#include <QFont>
#include <functional>

class QWidget;

namespace widgets {

WIDGETS_COMMON_EXPORT QFont toQFont(const automation::Font& font);

class WIDGETS_COMMON_EXPORT FontBinding {
public:
    explicit FontBinding(QWidget* target) : m_target(target) {}
    ~FontBinding();
    FontBinding(const FontBinding&) = delete;
    FontBinding& operator=(const FontBinding&) = delete;

    // Raises 424 (object required) for no font.
    void set(automation::FontPtr font);
    const automation::FontPtr& get() const { return m_font; }
    // Called after the widget took a new look from the font.
    void setOnApplied(std::function<void()> f) { m_onApplied = std::move(f); }

private:
    void apply();
    QWidget* m_target;
    automation::FontPtr m_font;
    int m_token = 0;
    std::function<void()> m_onApplied;
};

}  // namespace widgets

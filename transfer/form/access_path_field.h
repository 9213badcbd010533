#pragma once
// The Access-path field txtDBAcc as the window uses it: the default
// property Text (read and written) and the Change event. The field is
// Sorvane's ctlTextControl, created by its registered name through the
// control-hosting layer; the window knows it only through this interface.
#include "automation/control_site.h"

#include <QString>
#include <functional>
#include <memory>

class QWidget;

namespace automation {
class Control;
}

namespace fennoch {

class AccessPathField {
public:
    virtual ~AccessPathField() = default;
    virtual QString text() const = 0;
    virtual void setText(const QString& text) = 0;  // raises Change
    virtual QWidget* widget() const = 0;
    // Runs on every Change event of the control.
    std::function<void()> changed;
};

// The registered name of the control class.
inline constexpr char16_t kPathFieldClass[] = u"Sorvane.ctlTextControl";

// Creates the control by registered name as a child of `parent`, placed at
// left, top, width, height (twips) with the window's font; raises 429 when
// the class is not registered or its library does not load.
std::unique_ptr<AccessPathField> createPathField(QWidget* parent, double left, double top, double width,
                                                 double height);

}  // namespace fennoch

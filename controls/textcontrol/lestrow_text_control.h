#pragma once
// Lestrow's ctlTextControl: the same framed text field over the platform's
// standard text box (single line, no scroll bars), without a key filter;
// while it has the focus it shows fixed colours and the sunken frame.
#include "text_control_base.h"

namespace lestrow {

class TextControl : public textcontrol::TextControlBase {
public:
    TextControl(automation::ControlSite& site, QWidget* parent);

    bool hasFocusLook() const { return m_hasFocus; }

protected:
    void readProperties(const automation::PropertyBag& bag) override;
    void writeProperties(automation::PropertyBag& bag) override;
    void paintControl() override;

private:
    widgets::StandardTextBox& standardBox() const;
    bool m_hasFocus = false;
};

}  // namespace lestrow

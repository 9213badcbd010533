#pragma once
// Sorvane's ctlTextControl: a framed text field over the windowless text
// box, with the key filter of SetCaratteri and a light-yellow background
// while it has the focus (the colour it had is restored when it leaves).
#include "text_control_base.h"

namespace sorvane {

class TextControl : public textcontrol::TextControlBase {
public:
    TextControl(automation::ControlSite& site, QWidget* parent);

    int32_t setCaratteri() const { return m_setCaratteri; }

protected:
    void readProperties(const automation::PropertyBag& bag) override;
    void writeProperties(automation::PropertyBag& bag) override;
    void paintControl() override;

private:
    widgets::WindowlessTextBox& windowlessBox() const;
    int32_t m_setCaratteri = 0;
    uint32_t m_savedBackColor = 0;
};

}  // namespace sorvane

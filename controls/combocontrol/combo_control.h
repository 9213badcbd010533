#pragma once
// Pindrel's ctlComboControl: a framed combo field over the windowless combo
// box. Unfocused, two rectangle shapes draw a flat frame over the combo;
// focused, the shapes are hidden (the combo's own sunken border shows) and
// the combo takes a highlight colour pair.
#include "hosting/control.h"
#include "widgets/combobox/combo_box.h"
#include "widgets/shapes/rectangle_shape.h"

namespace pindrel {

class ComboControl : public hosting::Control {
public:
    ComboControl(automation::ControlSite& site, QWidget* parent);
    ~ComboControl() override;

    // The focused look (shapes hidden) and the unfocused one (shapes shown
    // above the combo).
    void control3D();
    void control2D();

protected:
    void initProperties() override;
    void readProperties(const automation::PropertyBag& bag) override;
    void writeProperties(automation::PropertyBag& bag) override;
    void resizeControl() override;
    void paintControl() override;
    // Every repaint runs the paint step (see lookChanged).
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // The members by job, in combo_members.cpp: the look (style, frame
    // methods, colours, font, enabled), the text, the list's items, and the
    // selection and item data, which check for design time (387).
    void bindMembers();
    void bindLookMembers();
    void bindTextMembers();
    void bindListMembers();
    void bindRunTimeListMembers();
    void lookChanged();
    widgets::RectangleShape* m_outline;  // shComboControl2
    widgets::RectangleShape* m_band;     // ShComboControl1
    widgets::WindowlessComboBox* m_combo;
    bool m_hasFocus = false;
    bool m_inPaint = false;
    bool m_showingOwnLook = false;
};

}  // namespace pindrel

#pragma once
// What both text controls share: the inner box on the control's own drawing
// surface, the frame methods, the layout, the Change and DblClick events
// forwarded from the box, and the members that pass straight through to the
// box. Each library gives its own member identifiers.
#include "hosting/control.h"
#include "member_ids.h"
#include "widgets/surface/drawing_surface.h"
#include "widgets/textbox/text_box.h"

#include <functional>

namespace textcontrol {

// The events of both controls' event interfaces.
constexpr int32_t kChangeEvent = 1;
constexpr int32_t kDblClickEvent = 2;

class TextControlBase : public hosting::Control {
public:
    ~TextControlBase() override;

    // Draw the sunken and the flat frame on the control's surface.
    void control3D();
    void control2D();

protected:
    using BoxMaker = std::function<widgets::TextBoxBase*(QWidget* parent)>;
    TextControlBase(const automation::TypeLibrary& library, const QUuid& classId, automation::ControlSite& site,
                    QWidget* parent, const BoxMaker& makeBox, const SharedMemberIds& ids);

    widgets::TextBoxBase& box() const { return *m_box; }
    widgets::DrawingSurface& surface() const { return *m_surface; }
    bool boxEnabled() const;
    // The host's ambient font as a new object for the box (never the
    // host's own object, which the box would then change).
    automation::Variant ambientFontCopy() const;
    automation::Variant ambientFont() const;

    // The stretch of load and save that both libraries keep alike, in their
    // order: load "Text", "BackColor", "Font", "Enabled", "MaxLength"; save
    // those, then "MultiLine" and "Locked".
    void readCommonProperties(const automation::PropertyBag& bag);
    void writeCommonProperties(automation::PropertyBag& bag) const;

    void resizeControl() override;

private:
    void bindSharedMembers(const SharedMemberIds& ids);
    widgets::DrawingSurface* m_surface;
    widgets::TextBoxBase* m_box;
};

}  // namespace textcontrol

/*
 * Builds Lestrow's text control on TextControlBase, which already made the surface, the standard
 * box and the shared bindings. The constructor places the box, recolours it and redraws the frame
 * on each focus change, and binds the members this library handles itself: ScrollBars as
 * read-only, plus Alignment and MultiLine. paintControl picks the frame from m_hasFocus, so
 * repaints keep the frame the focus handlers chose. The property methods wrap the common ones,
 * with Alignment before them and Locked after.
 */
#include "lestrow_text_control.h"

#include "hosting/control_values.h"
#include "lestrow_type_library.h"

namespace lestrow {

using automation::InvokeKind;
using automation::Variant;

namespace {

constexpr uint32_t kTooltipBackground = 0x80000018;
constexpr uint32_t kRed = 0xFF;
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kBlack = 0x0;

}  // namespace

TextControl::TextControl(automation::ControlSite& site, QWidget* parent)
    : TextControlBase(
          lestrow::typeLibrary(), textControlClassId(), site, parent,
          [](QWidget* p) { return new widgets::StandardTextBox(p, false, 0); }, id::Shared)
{
    // These fixed coordinates hold only until resizeControl runs, which replaces them through
    // layOutInnerBox.
    auto& b = standardBox();
    b.setLeft(180);
    b.setTop(360);
    b.setBoxWidth(1905);
    b.setBoxHeight(255);

    connect(&b, &widgets::TextBoxBase::gotFocus, this, [this] {
        runStep([this] {
            // m_hasFocus is set first because paintControl reads it to choose the frame, so later
            // repaints agree with the colours set here.
            m_hasFocus = true;
            standardBox().setBackColor(kTooltipBackground);
            standardBox().setForeColor(kRed);
            control3D();
        });
    });
    connect(&b, &widgets::TextBoxBase::lostFocus, this, [this] {
        runStep([this] {
            m_hasFocus = false;
            standardBox().setBackColor(kWhite);
            standardBox().setForeColor(kBlack);
            control2D();
        });
    });

    auto& m = members();
    // ScrollBars gets only a reader, matching the library, which declares no ScrollBars writer.
    // The box's value is narrowed to Integer by checkedInteger.
    m.bind(id::ScrollBars, InvokeKind::Get, [this](auto&) {
        return Variant::fromInteger(automation::checkedInteger(standardBox().scrollBars()));
    });
    m.bind(id::Alignment, InvokeKind::Get, [this](auto&) { return Variant::fromLong(box().alignment()); });
    // A write narrows the Long argument through checkedInteger before it reaches the box, while
    // the reader returns the box's value as a Long.
    m.bind(id::Alignment, InvokeKind::Put, [this](auto& a) {
        box().setAlignment(automation::checkedInteger(a[0].toLong()));
        notifyChanged(QStringLiteral("Alignment"));
        return Variant();
    });
    m.bind(id::MultiLine, InvokeKind::Get, [this](auto&) { return Variant::fromBoolean(standardBox().multiLine()); });
    // The box's line mode is fixed when it is made; a write only checks its
    // argument as a Boolean and marks the property for saving.
    m.bind(id::MultiLine, InvokeKind::Put, [this](auto& a) {
        static_cast<void>(a[0].toBoolean());
        notifyChanged(QStringLiteral("MultiLine"));
        return Variant();
    });
}

// The static_cast holds because the box maker passed to the base constructor creates a
// StandardTextBox.
widgets::StandardTextBox& TextControl::standardBox() const
{
    return static_cast<widgets::StandardTextBox&>(box());
}

void TextControl::readProperties(const automation::PropertyBag& bag)
{
    auto& b = standardBox();
    // MultiLine is not read back: the box's line mode is set when it is created.
    b.setAlignment(automation::checkedInteger(bag.read(QStringLiteral("Alignment"), Variant::fromLong(0)).toLong()));
    readCommonProperties(bag);
    b.setLocked(bag.read(QStringLiteral("Locked"), Variant::fromBoolean(false)).toBoolean());
}

void TextControl::writeProperties(automation::PropertyBag& bag)
{
    const auto& b = standardBox();
    // Alignment is saved as an Integer, through checkedInteger, with a Long 0 as its default.
    // ScrollBars is saved with an Integer 0 default.
    bag.write(QStringLiteral("Alignment"), Variant::fromInteger(automation::checkedInteger(b.alignment())),
              Variant::fromLong(0));
    writeCommonProperties(bag);
    bag.write(QStringLiteral("ScrollBars"), Variant::fromInteger(automation::checkedInteger(b.scrollBars())),
              Variant::fromInteger(0));
}

// The sunken frame shows while the box has the focus and the flat one otherwise.
void TextControl::paintControl()
{
    if (m_hasFocus)
        control3D();
    else
        control2D();
}

}  // namespace lestrow

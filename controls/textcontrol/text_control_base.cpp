/*
 * Holds what both text controls share: a DrawingSurface covering the control, and a text box
 * inside it created by the subclass's BoxMaker with the surface as parent. The constructor
 * forwards the box's change and dblClick to control events and the surface's paint to
 * runPaintStep, and binds the shared members under the subclass's ids. Each handler goes through
 * runStep. Subclasses call readCommonProperties and writeCommonProperties between their own
 * properties, and resizeControl keeps the surface and the box in step with the control's size.
 */
#include "text_control_base.h"

#include "frame_drawing.h"

#include "hosting/control_values.h"

namespace textcontrol {

using automation::InvokeKind;
using automation::Variant;
using hosting::fontArg;
using hosting::oleColourArg;
using hosting::oleColourValue;

namespace {

constexpr uint32_t kWindowBackground = 0x80000005;

}  // namespace

TextControlBase::TextControlBase(const automation::TypeLibrary& library, const QUuid& classId,
                                 automation::ControlSite& site, QWidget* parent, const BoxMaker& makeBox,
                                 const SharedMemberIds& ids)
    : Control(library, classId, site, parent), m_surface(new widgets::DrawingSurface(this))
{
    m_surface->setObjectName(QStringLiteral("surface"));
    m_surface->setBackColor(0xC0C0C0);
    // Subclasses static_cast box() back to the type their maker creates, so the maker and that
    // cast must agree.
    m_box = makeBox(m_surface);
    m_box->setObjectName(QStringLiteral("txtTextControl"));
    // With the box as focus proxy, focus given to the control lands on the box, whose gotFocus and
    // lostFocus the subclasses watch.
    setFocusProxy(m_box);
    setDesignSize(2910, 1470);
    // This font holds until readCommonProperties replaces it with the saved Font or, when none is
    // saved, with a copy of the ambient font.
    m_box->setBoxFont(automation::Font::create(QStringLiteral("Arial"), 8.25));
    // Both events are raised from inside runStep, like every other handler here.
    connect(m_box, &widgets::TextBoxBase::change, this, [this] { runStep([this] { raiseEvent(kChangeEvent); }); });
    connect(m_box, &widgets::TextBoxBase::dblClick, this, [this] { runStep([this] { raiseEvent(kDblClickEvent); }); });
    connect(m_surface, &widgets::DrawingSurface::paint, this, [this] { runPaintStep(); });
    bindSharedMembers(ids);
}

TextControlBase::~TextControlBase()
{
    // The box loses the focus while the widget tree is taken down, after the
    // control's own parts are gone: it must not reach them any more.
    QObject::disconnect(m_box, nullptr, this, nullptr);
}

void TextControlBase::control3D()
{
    drawSunkenFrame(*m_surface);
}

void TextControlBase::control2D()
{
    drawFlatFrame(*m_surface);
}

bool TextControlBase::boxEnabled() const
{
    // Qt sets WA_ForceDisabled only when setEnabled(false) is called on the widget itself, so
    // Enabled reports the box's own setting, not a disabled parent.
    return !m_box->testAttribute(Qt::WA_ForceDisabled);
}

Variant TextControlBase::ambientFont() const
{
    // Used only as the default that writeCommonProperties compares the box's font against.
    return Variant::fromObject(site().ambientFont());
}

Variant TextControlBase::ambientFontCopy() const
{
    // Used as the default Font when the bag has none; it passes the result of clone() instead of
    // the site's font object.
    return Variant::fromObject(site().ambientFont()->clone());
}

void TextControlBase::readCommonProperties(const automation::PropertyBag& bag)
{
    // The defaults are an empty Text, kWindowBackground for BackColor, the ambient font copy,
    // Enabled true and MaxLength 0. Subclasses read MultiLine and Locked themselves.
    m_box->setText(bag.read(QStringLiteral("Text"), Variant("")).toString());
    // Since C++20 the int32_t cast keeps the bit pattern, so a value above INT32_MAX is stored as
    // a negative Long.
    m_box->setBackColor(oleColourArg(bag.read(QStringLiteral("BackColor"), Variant::fromLong(int32_t(kWindowBackground)))));
    m_box->setBoxFont(fontArg(bag.read(QStringLiteral("Font"), ambientFontCopy())));
    m_box->setEnabled(bag.read(QStringLiteral("Enabled"), Variant::fromBoolean(true)).toBoolean());
    m_box->setMaxLength(bag.read(QStringLiteral("MaxLength"), Variant::fromInteger(0)).toLong());
}

void TextControlBase::writeCommonProperties(automation::PropertyBag& bag) const
{
    // Each default here is the value readCommonProperties falls back to for the same name, except
    // Font, which is compared with the site's font object and not with a copy.
    bag.write(QStringLiteral("Text"), Variant(m_box->text()), Variant(""));
    bag.write(QStringLiteral("BackColor"), oleColourValue(m_box->backColor()),
              Variant::fromLong(int32_t(kWindowBackground)));
    bag.write(QStringLiteral("Font"), Variant::fromObject(m_box->boxFont()), ambientFont());
    bag.write(QStringLiteral("Enabled"), Variant::fromBoolean(boxEnabled()), Variant::fromBoolean(true));
    bag.write(QStringLiteral("MaxLength"), Variant::fromLong(m_box->maxLength()), Variant::fromInteger(0));
    bag.write(QStringLiteral("MultiLine"), Variant::fromBoolean(m_box->multiLine()), Variant::fromBoolean(false));
    bag.write(QStringLiteral("Locked"), Variant::fromBoolean(m_box->locked()), Variant::fromBoolean(false));
}

void TextControlBase::resizeControl()
{
    // The surface covers the whole control, and its scale follows the control's, so the frame's
    // twip coordinates track every resize. A scale of 2910 by 1470 puts the box at 50,50 with size
    // 2830 by 1390.
    m_surface->setGeometry(rect());
    m_surface->setScale(scaleWidth(), scaleHeight());
    // The control has no border: its full height is its scale height.
    layOutInnerBox(*m_box, scaleWidth(), extentHeight());
}

void TextControlBase::bindSharedMembers(const SharedMemberIds& ids)
{
    auto& m = members();
    // Writes to Locked, SelStart, SelLength and SelText change the box without notifyChanged.
    // Writes to Text, MaxLength, BackColor, Font and Enabled call it.
    m.bind(ids.locked, InvokeKind::Put, [this](auto& a) {
        m_box->setLocked(a[0].toBoolean());
        return Variant();
    });
    m.bind(ids.locked, InvokeKind::Get, [this](auto&) { return Variant::fromBoolean(m_box->locked()); });
    // Both methods draw straight onto the surface and return an empty Variant.
    m.bind(ids.control3D, InvokeKind::Method, [this](auto&) {
        control3D();
        return Variant();
    });
    m.bind(ids.control2D, InvokeKind::Method, [this](auto&) {
        control2D();
        return Variant();
    });
    m.bind(ids.text, InvokeKind::Get, [this](auto&) { return Variant(m_box->text()); });
    m.bind(ids.text, InvokeKind::Put, [this](auto& a) {
        m_box->setText(a[0].toString());
        notifyChanged(QStringLiteral("Text"));
        return Variant();
    });
    // The readers narrow the box's values to Integer through checkedInteger, and the writers take
    // their arguments with toInteger.
    m.bind(ids.maxLength, InvokeKind::Get, [this](auto&) {
        return Variant::fromInteger(automation::checkedInteger(m_box->maxLength()));
    });
    m.bind(ids.maxLength, InvokeKind::Put, [this](auto& a) {
        m_box->setMaxLength(a[0].toInteger());
        notifyChanged(QStringLiteral("MaxLength"));
        return Variant();
    });
    m.bind(ids.selStart, InvokeKind::Get, [this](auto&) {
        return Variant::fromInteger(automation::checkedInteger(m_box->selStart()));
    });
    m.bind(ids.selStart, InvokeKind::Put, [this](auto& a) {
        m_box->setSelStart(a[0].toInteger());
        return Variant();
    });
    m.bind(ids.selLength, InvokeKind::Get, [this](auto&) {
        return Variant::fromInteger(automation::checkedInteger(m_box->selLength()));
    });
    m.bind(ids.selLength, InvokeKind::Put, [this](auto& a) {
        m_box->setSelLength(a[0].toInteger());
        return Variant();
    });
    m.bind(ids.selText, InvokeKind::Get, [this](auto&) { return Variant(m_box->selText()); });
    m.bind(ids.selText, InvokeKind::Put, [this](auto& a) {
        m_box->setSelText(a[0].toString());
        return Variant();
    });
    // Colours pass through oleColourValue and oleColourArg in both directions.
    m.bind(ids.backColor, InvokeKind::Get, [this](auto&) { return oleColourValue(m_box->backColor()); });
    m.bind(ids.backColor, InvokeKind::Put, [this](auto& a) {
        m_box->setBackColor(oleColourArg(a[0]));
        notifyChanged(QStringLiteral("BackColor"));
        return Variant();
    });
    m.bind(automation::dispid::Font, InvokeKind::Get, [this](auto&) { return Variant::fromObject(m_box->boxFont()); });
    // Font is bound for PutRef only, matching the propertyPutRef that commonMembers declares;
    // there is no plain Put binding.
    m.bind(automation::dispid::Font, InvokeKind::PutRef, [this](auto& a) {
        m_box->setBoxFont(fontArg(a[0]));
        notifyChanged(QStringLiteral("Font"));
        return Variant();
    });
    // The reader uses boxEnabled, the same test that writeCommonProperties saves.
    m.bind(ids.enabled, InvokeKind::Get, [this](auto&) { return Variant::fromBoolean(boxEnabled()); });
    m.bind(ids.enabled, InvokeKind::Put, [this](auto& a) {
        m_box->setEnabled(a[0].toBoolean());
        notifyChanged(QStringLiteral("Enabled"));
        return Variant();
    });
}

}  // namespace textcontrol

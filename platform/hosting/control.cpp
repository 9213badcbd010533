/*
 * Binds a QWidget to a class of a type library: the constructor resolves the class and its default
 * interface, or throws logic_error. Member calls go to the DispatchTable and event sinks to the
 * EventSource, and a class without an event interface refuses connections. initNew and load each
 * end in resizeControl then paintControl. The twips extent is the master size: setExtent stores it
 * and resizes the widget, and a resize from the host's layout is converted back to twips through
 * runStep.
 */
#include "control.h"

#include "widgets/common/twips.h"

#include <QResizeEvent>
#include <stdexcept>

namespace hosting {

using namespace automation;

namespace {

const ClassInfo& classOf(const TypeLibrary& lib, const QUuid& id)
{
    const ClassInfo* c = lib.findClass(id);
    if (!c)
        throw std::logic_error("a control of a class its library does not declare");
    return *c;
}

const InterfaceInfo& defaultInterfaceOf(const TypeLibrary& lib, const ClassInfo& c)
{
    const InterfaceInfo* i = lib.findInterface(c.defaultInterface);
    if (!i)
        throw std::logic_error("a control class without its default interface");
    return *i;
}

const InterfaceInfo& noEvents()
{
    // The EventSource gets this empty interface when the class declares no events, so it always
    // has one to refer to.
    static const InterfaceInfo none;
    return none;
}

}  // namespace

// Members are initialised in their declared order, so m_class is already set when m_interface is
// looked up from it.
Control::Control(const TypeLibrary& typeLibrary, const QUuid& classId, ControlSite& site, QWidget* parent)
    : QWidget(parent),
      m_library(typeLibrary),
      m_class(classOf(typeLibrary, classId)),
      m_interface(defaultInterfaceOf(typeLibrary, m_class)),
      m_eventInterface(typeLibrary.findInterface(m_class.eventInterface)),
      m_site(site),
      m_members(m_interface),
      m_events(m_eventInterface ? *m_eventInterface : noEvents(), &typeLibrary)
{
}

Control::~Control() = default;

Variant Control::invoke(int32_t id, InvokeKind kind, std::vector<Variant>& args)
{
    return m_members.invoke(id, kind, args);
}

int Control::connectEvents(const QUuid& eventInterfaceId, std::shared_ptr<EventSink> sink)
{
    if (!m_eventInterface)
        throw vbError(errc::NoConnection);
    return m_events.connect(eventInterfaceId, std::move(sink));
}

void Control::disconnectEvents(int cookie)
{
    m_events.disconnect(cookie);
}

void Control::requireUserMode() const
{
    if (!m_site.ambientUserMode())
        throw vbError(errc::SetNotPermitted);
}

void Control::initNew()
{
    initProperties();
    layOutAndPaint();
}

void Control::load(const PropertyBag& bag)
{
    readProperties(bag);
    layOutAndPaint();
}

void Control::save(PropertyBag& bag)
{
    writeProperties(bag);
}

void Control::setExtent(double widthTwips, double heightTwips)
{
    // The exact comparison skips layout and paint when nothing changed.
    if (widthTwips == m_width && heightTwips == m_height)
        return;
    // The extent is stored before resize(), so the resizeEvent that resize() causes finds matching
    // pixels and does not call setExtent again.
    m_width = widthTwips;
    m_height = heightTwips;
    resize(widgets::twipsToPixels(widthTwips), widgets::twipsToPixels(heightTwips));
    layOutAndPaint();
}

void Control::refresh()
{
    paintControl();
    // The control paints first; update then only schedules the widget's repaint.
    update();
}

void Control::layOutAndPaint()
{
    // Layout runs before paint, so paintControl sees the sizes resizeControl has just computed.
    resizeControl();
    refresh();
}

void Control::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // A host layout that sizes the widget in pixels sizes the control too;
    // our own twips extent already matches its rounded pixels.
    const QSize s = event->size();
    // This fires only when the host chose a pixel size the extent does not already round to. Any
    // error from the resulting layout goes to the site's stepFailed.
    if (s.width() != widgets::twipsToPixels(m_width) || s.height() != widgets::twipsToPixels(m_height))
        runStep([&] { setExtent(widgets::pixelsToTwips(s.width()), widgets::pixelsToTwips(s.height())); });
}

}  // namespace hosting

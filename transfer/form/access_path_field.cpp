/*
 * Hosts an external control, created by its registered class name, as the Access-path field and
 * adapts it to AccessPathField. The text accessors read and write the control's Value property,
 * and the control's Change event is forwarded to the changed callback. The host site gives the
 * control the window's font as its ambient font and user mode before the control is created.
 */
#include "access_path_field.h"

#include "hosting/control.h"
#include "hosting/control_library.h"
#include "automation/events.h"
#include "automation/font.h"
#include "widgets/common/twips.h"

namespace fennoch {

namespace {

class HostedPathField final : public AccessPathField {
public:
    // The site's ambient font and user mode are set before createControl receives the site.
    // initNew runs before name, size and position are set. The extent is passed in twips as given,
    // while the position is converted to pixels.
    HostedPathField(QWidget* parent, double left, double top, double width, double height)
    {
        // The window's font (Tahoma 8.25) reaches the new control as the ambient font.
        auto font = std::make_shared<automation::Font>();
        font->setName(QStringLiteral("Tahoma"));
        font->setSize(8.25);
        m_site.setAmbientFont(font);
        m_site.setUserMode(true);
        m_control = hosting::createControl(QString::fromUtf16(kPathFieldClass), m_site, parent);
        m_control->initNew();
        m_control->setObjectName(QStringLiteral("txtDBAcc"));
        m_control->setExtent(width, height);
        m_control->move(widgets::twipsToPixels(left), widgets::twipsToPixels(top));
        // A control without an event interface gets no sink, so changed never runs for it.
        if (const automation::InterfaceInfo* events = m_control->eventInterfaceInfo()) {
            auto sink = std::make_shared<automation::EventHandlers>(events);
            // The handler tests changed on each event, so the callback can be assigned after
            // construction, as the window does.
            sink->on(QStringLiteral("Change"), [this](std::vector<automation::Variant>&) {
                if (changed)
                    changed();
            });
            // The connection cookie is kept in m_cookie.
            m_cookie = m_control->connectEvents(events->id, sink);
        }
    }

    QString text() const override { return m_control->get(automation::dispid::Value).toString(); }
    void setText(const QString& text) override
    {
        m_control->put(automation::dispid::Value, automation::Variant::fromString(text));
    }
    QWidget* widget() const override { return m_control; }

private:
    automation::HostSite m_site;
    hosting::Control* m_control = nullptr;  // owned by its parent widget
    int m_cookie = 0;
};

}  // namespace

std::unique_ptr<AccessPathField> createPathField(QWidget* parent, double left, double top, double width,
                                                 double height)
{
    return std::make_unique<HostedPathField>(parent, left, top, width, height);
}

}  // namespace fennoch

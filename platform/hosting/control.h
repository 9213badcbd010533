#pragma once
// The base of every control a control library makes: a QWidget that is also
// an automation object. The host reaches it by member identifier (Dispatch),
// connects event sinks by event-interface identity, sizes it in twips (the
// extender), and has it initialise, load and save its design-time
// properties through a property bag. The control reaches its host through
// the ControlSite: ambient properties and property-change notices.
#include "hosting/hosting_export.h"
#include "automation/control_site.h"
#include "automation/dispatch.h"
#include "automation/error_guard.h"
#include "automation/events.h"
#include "automation/property_bag.h"
#include "automation/type_library.h"

#include <QSizeF>
#include <QWidget>

namespace hosting {

class HOSTING_EXPORT Control : public QWidget, public automation::Dispatch {
public:
    // `typeLibrary` must outlive the control (a library's own static data);
    // so must `site` (the host's).
    Control(const automation::TypeLibrary& typeLibrary, const QUuid& classId, automation::ControlSite& site,
            QWidget* parent);
    ~Control() override;

    // Late binding over the class's default interface.
    const automation::InterfaceInfo& interfaceInfo() const override { return m_interface; }
    const automation::InterfaceInfo* eventInterfaceInfo() const override { return m_eventInterface; }
    automation::Variant invoke(int32_t id, automation::InvokeKind kind, std::vector<automation::Variant>& args) override;
    int connectEvents(const QUuid& eventInterfaceId, std::shared_ptr<automation::EventSink> sink) override;
    void disconnectEvents(int cookie) override;

    const automation::TypeLibrary& typeLibrary() const { return m_library; }
    const automation::ClassInfo& classInfo() const { return m_class; }
    // The default interface's identity or one of its older aliases.
    bool answersTo(const QUuid& interfaceId) const { return m_interface.answersTo(interfaceId); }

    // The form loader's steps: a newly placed control initialises itself, a
    // saved one reads its bag; either is then laid out and painted.
    void initNew();
    void load(const automation::PropertyBag& bag);
    void save(automation::PropertyBag& bag);

    // The extender: the control's size in twips, kept exactly (pixels are
    // derived for display). A change runs the control's layout and paint.
    QSizeF designSize() const { return m_designSize; }
    void setExtent(double widthTwips, double heightTwips);
    double extentWidth() const { return m_width; }
    double extentHeight() const { return m_height; }
    // A repaint: the control's paint step, then the widget is updated.
    void refresh();

    automation::ControlSite& site() const { return m_site; }

protected:
    automation::DispatchTable& members() { return m_members; }
    void raiseEvent(int32_t id, std::vector<automation::Variant>& args) { m_events.raise(id, args); }
    void raiseEvent(int32_t id) { m_events.raise(id); }
    void notifyChanged(const QString& property) { m_site.propertyChanged(property); }
    bool userMode() const { return m_site.ambientUserMode(); }
    // Raises errc::SetNotPermitted at design time (run-time-only members).
    void requireUserMode() const;
    void setDesignSize(double widthTwips, double heightTwips) { m_designSize = QSizeF(widthTwips, heightTwips); }

    // The inner size in twips (the control has no border of its own).
    double scaleWidth() const { return m_width; }
    double scaleHeight() const { return m_height; }

    // Runs one of the steps the form engine runs for the control (the
    // handler of an inner part's signal, an event handler, a repaint): an
    // error ends the step and goes to the host's site, never further.
    template <typename Step>
    void runStep(Step&& step) noexcept
    {
        automation::guarded(std::forward<Step>(step),
                            [this](const automation::RuntimeError& e) { m_site.stepFailed(e); });
    }
    // The paint step as a repaint of the window runs it.
    void runPaintStep() noexcept { runStep([this] { paintControl(); }); }

    // The control's own steps, as the form engine runs them.
    virtual void initProperties() {}
    virtual void readProperties(const automation::PropertyBag& bag) { Q_UNUSED(bag); }
    virtual void writeProperties(automation::PropertyBag& bag) { Q_UNUSED(bag); }
    virtual void resizeControl() {}
    virtual void paintControl() {}

    void resizeEvent(QResizeEvent* event) override;

private:
    void layOutAndPaint();
    const automation::TypeLibrary& m_library;
    const automation::ClassInfo& m_class;
    const automation::InterfaceInfo& m_interface;
    const automation::InterfaceInfo* m_eventInterface;
    automation::ControlSite& m_site;
    automation::DispatchTable m_members;
    automation::EventSource m_events;
    QSizeF m_designSize;
    double m_width = 0;
    double m_height = 0;
};

}  // namespace hosting

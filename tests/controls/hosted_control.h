#pragma once
// A control hosted by the control host, created by registered name in a
// registry of its own, with the means to type, move the focus, read what
// the control's surface drew and where its parts stand in twips.
#include "control_host.h"
#include "support/qt_printers.h"
#include "support/raised.h"

#include "automation/events.h"
#include "widgets/common/twips_geometry.h"
#include "widgets/surface/drawing_surface.h"

#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace controltest {

using automation::Variant;

inline std::ostream& operator<<(std::ostream& os, const widgets::LineCommand& l)
{
    return os << "(" << l.x1 << ", " << l.y1 << ")-(" << l.x2 << ", " << l.y2 << ") &H" << std::hex << l.colour
              << std::dec << " w" << l.penWidth;
}

class HostedControl : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        for (const char* library : {SORVANE_LIBRARY, LESTROW_LIBRARY, PINDREL_LIBRARY})
            registry.registerServer(QString::fromUtf8(library));
        host = std::make_unique<controlhost::ControlHost>(registry);
    }

    // A newly placed control, shown in an active window.
    hosting::Control* place(const QString& progId, bool userMode = true)
    {
        host->setUserMode(userMode);
        hosting::Control* c = host->place(progId);
        showHost();
        return c;
    }

    hosting::Control* load(const QString& progId, const automation::PropertyBag& bag, bool userMode = true)
    {
        host->setUserMode(userMode);
        hosting::Control* c = host->load(progId, bag);
        showHost();
        return c;
    }

    void showHost()
    {
        host->show();
        host->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(host.get()));
        host->focusElsewhere();
    }

    hosting::Control& control() const { return *host->control(); }
    QWidget* part(const QString& name) const
    {
        QWidget* w = control().findChild<QWidget*>(name);
        EXPECT_NE(w, nullptr) << name.toStdString();
        return w;
    }
    QRectF placeOf(const QString& name) const { return widgets::twipsGeometry(part(name)); }
    std::vector<widgets::LineCommand> surfaceLines() const { return widgets::recordedLines(part("surface")); }

    // Types each character as a key with that text (backspace and carriage
    // return as their keys) into the focused widget.
    static void type(const QString& text)
    {
        for (const QChar c : text) {
            QWidget* target = QApplication::focusWidget();
            ASSERT_NE(target, nullptr);
            Qt::Key key = Qt::Key_unknown;
            if (c == QLatin1Char('\b'))
                key = Qt::Key_Backspace;
            else if (c == QLatin1Char('\r'))
                key = Qt::Key_Return;
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
            QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(c));
            QApplication::sendEvent(target, &press);
            QApplication::sendEvent(target, &release);
        }
    }

    // Posts each character as a key press and release to the focused
    // widget and runs an event loop until they are handled: the keys reach
    // the control as the window system's keys do.
    static void typeThroughEventLoop(const QString& text)
    {
        QWidget* target = QApplication::focusWidget();
        ASSERT_NE(target, nullptr);
        for (const QChar c : text) {
            for (const auto type : {QEvent::KeyPress, QEvent::KeyRelease})
                QCoreApplication::postEvent(target, new QKeyEvent(type, Qt::Key_unknown, Qt::NoModifier, QString(c)));
        }
        QEventLoop loop;
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);  // after the keys
        loop.exec();
    }

    // The window system's repaints: the host window hidden and shown again,
    // or the control asked to update; each followed by event loop turns.
    void hideAndShowHost()
    {
        host->hide();
        QTest::qWait(10);
        showHost();
        QTest::qWait(20);
    }
    void updateControl()
    {
        control().update();
        QTest::qWait(20);
    }

    // Event names in arrival order, from a sink connected under `eventInterfaceId`.
    QStringList& listen(const QUuid& eventInterfaceId)
    {
        auto sink = std::make_shared<automation::EventHandlers>(control().eventInterfaceInfo());
        for (const auto& m : control().eventInterfaceInfo()->members) {
            const QString name = m.name;
            sink->on(m.id, [this, name](std::vector<Variant>&) { events << name; });
        }
        control().connectEvents(eventInterfaceId, sink);
        return events;
    }

    Variant get(const char* name) { return control().get(control().idOf(QString::fromLatin1(name))); }
    void put(const char* name, Variant v) { control().put(control().idOf(QString::fromLatin1(name)), std::move(v)); }

    // The saved bag as it comes back from the disk.
    automation::PropertyBag savedBag()
    {
        const QString path = dir.filePath(QStringLiteral("control.bag"));
        host->saveBag(path);
        return automation::PropertyBag::loadFromFile(path);
    }

    QStringList events;  // outlives the host, whose end moves the focus
    QTemporaryDir dir;
    automation::Registry registry{dir.filePath(QStringLiteral("registry.json"))};
    std::unique_ptr<controlhost::ControlHost> host;
};

inline std::vector<widgets::LineCommand> flatFrame(double w, double h)
{
    return {{20, 20, w - 20, 20, 0, 1}, {20, 20, 20, h - 20, 0, 1}, {20, h - 20, w, h - 20, 0, 1},
            {w - 20, 20, w - 20, h - 20, 0, 1}};
}

inline std::vector<widgets::LineCommand> sunkenFrame(double w, double h)
{
    return {{30, 30, w - 30, 30, 0x000000, 1},         {30, 30, 30, h - 30, 0x000000, 1},
            {20, 20, w - 20, 20, 0x808080, 1},         {20, 20, 20, h - 20, 0x808080, 1},
            {30, h - 30, w - 30, h - 30, 0xC0C0C0, 1}, {w - 30, 30, w - 30, h - 30, 0xC0C0C0, 1},
            {20, h - 20, w, h - 20, 0xFFFFFF, 1},      {w - 20, 20, w - 20, h - 20, 0xFFFFFF, 1}};
}

}  // namespace controltest

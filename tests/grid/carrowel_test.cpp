// Carrowel's popup menu manager, created by its registered name and driven
// by member id, on a real grid offscreen.
#include "grid_libraries.h"

#include "carrowel_ids.h"
#include "support/qt_printers.h"
#include "support/raised.h"
#include "widgets/grid/grid_control.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTableView>
#include <QTest>

using namespace carrowel;
using namespace gridlibs;
using automation::Variant;
using testsupport::raised;

namespace {

// Each test gets a shown 400 x 300 grid with one unbound column, plus a manager created from its
// registered name. The event log is connected before any member is called, so every event raised
// is recorded.
class Carrowel : public ::testing::Test {
protected:
    Carrowel()
    {
        grid->resize(400, 300);
        grid->setUnboundColumns({QStringLiteral("a")});
        grid->show();
        manager = automation::createObject(kProgId, libs.registry());
        manager->connectEvents(kEventInterfaceId, log);
    }
    ~Carrowel() override
    {
        // Tests that release the manager themselves skip this Destroy.
        if (manager)
            call(*manager, member::Destroy);
    }

    // Init takes the grid and the enabled flag. Passing False leaves the manager without a menu
    // (see FailuresReachTheCaller).
    void init(bool enabled = true) { call(*manager, member::Init, {object(grid), Variant::fromBoolean(enabled)}); }
    // ChangeState is sent only when given, so a call without it exercises the manager's own
    // default.
    void enableMenu(bool enable, int32_t command, std::optional<bool> change = std::nullopt)
    {
        std::vector<Variant> args{Variant::fromBoolean(enable), Variant::fromLong(command)};
        if (change)
            args.push_back(Variant::fromBoolean(*change));
        call(*manager, member::EnableMenu, args);
    }
    // GetMenuState answers from the manager's stored permission, which can differ from whether the
    // item is enabled.
    bool state(int32_t index) { return call(*manager, member::GetMenuState, {Variant::fromLong(index)}).toBoolean(); }

    // The menu of the manager's form (one manager's form is alive in a test).
    QMenu* menu() const
    {
        // The form is looked up by object name among the top-level widgets. A nullptr result tells
        // the tests that Init made no menu, or that Destroy removed it.
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->objectName() == QStringLiteral("frmMenu"))
                return w->findChild<QMenu*>(QStringLiteral("mnuGrid"));
        }
        return nullptr;
    }
    // Dereferences menu() directly, so it must only be called while a menu exists.
    QAction* item(const char* name) const { return menu()->findChild<QAction*>(QString::fromLatin1(name)); }
    void press(Qt::MouseButton button, Qt::KeyboardModifiers modifiers = {})
    {
        // A complete press and release at (20, 20) on the grid's viewport, which is where the
        // manager listens for the opening button.
        QTest::mousePress(grid->view()->viewport(), button, modifiers, QPoint(20, 20));
        QTest::mouseRelease(grid->view()->viewport(), button, modifiers, QPoint(20, 20));
    }

    Registered libs;
    std::shared_ptr<gridex::GridControl> grid = std::make_shared<gridex::GridControl>();
    std::shared_ptr<automation::Dispatch> manager;
    std::shared_ptr<EventLog> log = std::make_shared<EventLog>();
};

TEST_F(Carrowel, RegisteredCreatableAndGlobal)
{
    const auto r = libs.registry().findClass(QStringLiteral("carrowel.cgridexpopupmanager"));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->classId, kClassId);
    EXPECT_EQ(r->typeLibraryId, kLibraryId);
    // Each createObject gives a new object, while globalObject returns the same instance on every
    // call. That instance was never given Init here, so its Enabled is False.
    EXPECT_NE(automation::createObject(kProgId, libs.registry()), manager);
    const auto global = automation::globalObject(kProgId, libs.registry());
    EXPECT_EQ(automation::globalObject(kProgId, libs.registry()), global);
    EXPECT_FALSE(global->get(member::Enabled).toBoolean());
    EXPECT_EQ(manager->interfaceInfo().id, kInterfaceId);
}

TEST_F(Carrowel, TheMenuHasItsCaptionsInOrderAllEnabled)
{
    // No form exists until Init makes one.
    EXPECT_EQ(menu(), nullptr);
    init();
    ASSERT_NE(menu(), nullptr);
    EXPECT_EQ(menu()->title(), QStringLiteral("GRIDEX"));
    EXPECT_EQ(menu()->parentWidget()->windowTitle(), QStringLiteral("Form1"));
    EXPECT_FALSE(menu()->parentWidget()->isVisible());
    QStringList captions;
    for (QAction* a : menu()->actions()) {
        captions.append(a->isSeparator() ? QStringLiteral("-") : a->text());
        EXPECT_TRUE(a->isEnabled());
    }
    EXPECT_EQ(captions, QStringList({"&Nuovo", "&Modifica", "&Cancella", "-", "&Ripristina Layout", "&Salva Layout",
                                     "C&arica Layout", "-", "An&teprima", "Stam&pa"}));
    EXPECT_TRUE(manager->get(member::Enabled).toBoolean());
}

TEST_F(Carrowel, ItemsRaiseTheirCommands)
{
    init();
    for (const char* name : {"mnuNew", "mnuEdit", "mnuDelete", "mnuRestoreLayout", "mnuSaveLayout", "mnuLoadLayout",
                             "mnuPreview", "mnuPrint"})
        item(name)->trigger();
    // Each trigger logs one entry, in menu order. The commands run 0 to 2, 10 to 12 and 20 to 21.
    EXPECT_EQ(log->seen, QStringList({"1:0", "1:1", "1:2", "1:10", "1:11", "1:12", "1:20", "1:21"}));
}

TEST_F(Carrowel, TwoLevelEnabling)
{
    init();
    // With ChangeState, the stored permission is set to the Enable value. Enabling an item needs
    // that permission to be True, while disabling works regardless: here the permission becomes
    // False, so the following enable leaves Cancella off.
    enableMenu(false, Cancella, true);
    enableMenu(true, Cancella, false);
    EXPECT_FALSE(item("mnuDelete")->isEnabled());
    EXPECT_FALSE(state(CancellaIndex));
    enableMenu(true, Cancella);  // ChangeState defaults to True
    EXPECT_TRUE(item("mnuDelete")->isEnabled());
    EXPECT_TRUE(state(CancellaIndex));

    // Disabling without ChangeState turns the item off but keeps the stored permission True.
    enableMenu(false, Modifica, false);
    EXPECT_FALSE(item("mnuEdit")->isEnabled());
    EXPECT_TRUE(state(ModificaIndex));

    // Preview and Print, and numbers that match no command, never disable anything.
    for (int32_t command : {int32_t(PreviewGrid), int32_t(PrintGrid), 3, -1, 99}) {
        enableMenu(false, command, true);
        EXPECT_TRUE(item("mnuPreview")->isEnabled());
        EXPECT_TRUE(item("mnuPrint")->isEnabled());
    }
    // The three layout commands and Nuovo are disabled the same way as Cancella.
    const std::pair<int32_t, const char*> layoutItems[] = {
        {RestoreLayout, "mnuRestoreLayout"}, {SaveLayout, "mnuSaveLayout"}, {LoadLayout, "mnuLoadLayout"}, {Nuovo, "mnuNew"}};
    for (const auto& [command, name] : layoutItems) {
        enableMenu(false, command, true);
        EXPECT_FALSE(item(name)->isEnabled()) << name;
    }
    EXPECT_FALSE(state(RestoreLayoutIndex));
    EXPECT_FALSE(state(NuovoIndex));

    // Enabled set to False: EnableMenu changes nothing, the right button still opens the menu.
    manager->put(member::Enabled, Variant::fromBoolean(false));
    enableMenu(true, Nuovo, true);
    EXPECT_FALSE(item("mnuNew")->isEnabled());
    EXPECT_FALSE(state(NuovoIndex));
    press(Qt::RightButton);
    EXPECT_TRUE(menu()->isVisible());
}

TEST_F(Carrowel, GetMenuStateAnswersForTheSixStoredPermissionsOnly)
{
    init();
    struct Case {
        int32_t index;
        bool expected;
    };
    // Indexes 0, 1 and 6 are among the stored permissions. Preview, Print and out-of-range indexes
    // answer False.
    for (const Case& c : {Case{0, true}, Case{1, true}, Case{6, true}, Case{PreviewIndex, false}, Case{PrintIndex, false},
                          Case{-1, false}, Case{1000, false}})
        EXPECT_EQ(state(c.index), c.expected) << c.index;
    // A value that is not a number answers False without error.
    EXPECT_FALSE(call(*manager, member::GetMenuState, {Variant(QStringLiteral("x"))}).toBoolean());
}

TEST_F(Carrowel, OnlyTheRightButtonOpensTheMenu)
{
    init();
    struct Case {
        Qt::MouseButton button;
        Qt::KeyboardModifiers modifiers;
        bool opens;
    };
    // Only the button decides: a right press with Shift held still opens the menu.
    for (const Case& c : {Case{Qt::LeftButton, {}, false}, Case{Qt::MiddleButton, {}, false},
                          Case{Qt::RightButton, Qt::ShiftModifier, true}, Case{Qt::RightButton, {}, true}}) {
        // The menu is hidden before each press, so its visibility afterwards reflects that press
        // alone.
        menu()->hide();
        press(c.button, c.modifiers);
        EXPECT_EQ(menu()->isVisible(), c.opens) << int(c.button);
    }
}

TEST_F(Carrowel, FailuresReachTheCaller)
{
    // Inert after Init with False: no menu; setting Enabled later makes
    // EnableMenu and Show fail for want of one.
    init(false);
    EXPECT_EQ(menu(), nullptr);
    enableMenu(false, Cancella, true);  // returns at once
    // Nothing was stored, because the call returned before touching the permission.
    EXPECT_TRUE(state(CancellaIndex));
    press(Qt::RightButton);
    EXPECT_EQ(menu(), nullptr);
    manager->put(member::Enabled, Variant::fromBoolean(true));
    // Now enabled but with no menu, EnableMenu raises error 91 after it has already stored the
    // permission.
    EXPECT_EQ(raised([&] { enableMenu(false, Cancella, true); }).number(), 91);
    EXPECT_FALSE(state(CancellaIndex));  // what was done before the error stays
    EXPECT_EQ(raised([&] { call(*manager, member::Show); }).number(), 91);

    // A parent that is not a grid: Enabled stored, no menu.
    auto other = automation::createObject(kProgId, libs.registry());
    // Passing the manager itself where a grid is expected raises 13, but Enabled has already been
    // stored by then.
    EXPECT_EQ(raised([&] { call(*other, member::Init, {object(manager), Variant::fromBoolean(true)}); }).number(), 13);
    EXPECT_TRUE(other->get(member::Enabled).toBoolean());
    EXPECT_EQ(menu(), nullptr);
    // Destroy on this manager, which has no menu, must not raise.
    call(*other, member::Destroy);
}

TEST_F(Carrowel, DestroyRunsOnce)
{
    init();
    ASSERT_NE(menu(), nullptr);
    // Destroy closes the form and stops the manager from answering Show.
    call(*manager, member::Destroy);
    EXPECT_EQ(menu(), nullptr);
    EXPECT_EQ(raised([&] { call(*manager, member::Show); }).number(), 91);
    press(Qt::RightButton);  // the grid is no longer listened to
    // A second Destroy does nothing and raises nothing.
    call(*manager, member::Destroy);
    manager.reset();  // release: the teardown does not run again
    EXPECT_EQ(menu(), nullptr);
}

}  // namespace

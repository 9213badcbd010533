// Pindrel's events as a host sees them: KeyPress handlers that write a value
// the Integer key code cannot hold, keys typed through a running event
// loop, and Change counted around the list operations with Text read in
// the handler.
#include "hosted_control.h"

using namespace controltest;
using automation::Variant;
namespace errc = automation::errc;

namespace {

// The same ProgID and event interface id as the control tests.
const QString kProgId = QStringLiteral("Pindrel.ctlComboControl");
const QUuid kEvents = QUuid::fromString(QStringLiteral("{469FED3D-67D0-4D9C-B328-707212A8C2CC}"));

// Dispatch ids of the members used here; Text is id 0.
constexpr int32_t kStyle = 0x68030007;
constexpr int32_t kAddItem = 0x60030011;
constexpr int32_t kRemoveItem = 0x60030014;
constexpr int32_t kListIndex = 0x68030002;
constexpr int32_t kClear = 0x60030017;

using ComboEvents = HostedControl;

// One value a KeyPress handler writes into the key code, the error expected to reach the site (0
// for none), and the text that typing "a" leaves in the combo.
struct KeyAsciiWrite {
    const char* name;
    Variant written;
    int32_t error;     // 0: none
    QString inserted;  // what typing "a" puts in the combo
};

TEST_F(ComboEvents, KeyAsciiWritesAreCheckedAgainstInteger)
{
    // 70000 and -70000 do not fit an Integer and "testo" is not numeric, so "a" goes in as typed.
    // "81" converts to 81 and gives Q, 66 gives B, and 67.4 rounds to 67 and gives C.
    const KeyAsciiWrite cases[] = {
        {"Long 70000", Variant::fromLong(70000), errc::Overflow, QStringLiteral("a")},
        {"Long -70000", Variant::fromLong(-70000), errc::Overflow, QStringLiteral("a")},
        {"a text", Variant(QStringLiteral("testo")), errc::TypeMismatch, QStringLiteral("a")},
        {"a numeric text", Variant(QStringLiteral("81")), 0, QStringLiteral("Q")},
        {"a Long that fits", Variant::fromLong(66), 0, QStringLiteral("B")},
        {"a Double, rounded", Variant::fromDouble(67.4), 0, QStringLiteral("C")},
    };
    // Each case places a fresh control, and its errors are cleared at the end, so no case sees
    // another's state.
    for (const KeyAsciiWrite& k : cases) {
        SCOPED_TRACE(k.name);
        auto* c = place(kProgId);
        auto sink = std::make_shared<automation::EventHandlers>(c->eventInterfaceInfo());
        sink->on(QStringLiteral("KeyPress"), [&](std::vector<Variant>& a) { a[0] = k.written; });
        c->connectEvents(kEvents, sink);
        host->focusControl();
        // Handler failures during event-loop delivery are collected in the site's stepErrors,
        // which are checked below.
        typeThroughEventLoop(QStringLiteral("a"));

        // The key is handled as a handler that wrote nothing: the code the
        // combo offered stays, so the key goes in as typed.
        EXPECT_EQ(c->get(0), Variant(k.inserted));
        // A reference to the site's list, read before it is cleared for the next case.
        const auto& errors = host->site().stepErrors();
        if (k.error) {
            ASSERT_EQ(errors.size(), 1u);
            EXPECT_EQ(errors[0].number(), k.error);
        } else {
            EXPECT_TRUE(errors.empty());
        }
        host->site().clearStepErrors();
    }
}

TEST_F(ComboEvents, AFailingHandlerLeavesWhatAnEarlierHandlerWrote)
{
    auto* c = place(kProgId);
    // Two sinks on one interface are called in connection order. The dropper writes 0 first, and
    // the overflower then sees that 0.
    auto dropper = std::make_shared<automation::EventHandlers>(c->eventInterfaceInfo());
    dropper->on(QStringLiteral("KeyPress"), [](std::vector<Variant>& a) { a[0] = Variant::fromInteger(0); });
    QList<Variant> seenBySecond;
    auto overflower = std::make_shared<automation::EventHandlers>(c->eventInterfaceInfo());
    overflower->on(QStringLiteral("KeyPress"), [&](std::vector<Variant>& a) {
        seenBySecond << a[0];
        a[0] = Variant::fromLong(70000);
    });
    c->connectEvents(kEvents, dropper);
    c->connectEvents(kEvents, overflower);
    host->focusControl();
    typeThroughEventLoop(QStringLiteral("xy"));

    // The overflower's 70000 is rejected, so the 0 written by the dropper stays and both keys are
    // dropped.
    EXPECT_EQ(c->get(0), Variant(QString()));  // both keys dropped by the first handler
    EXPECT_EQ(seenBySecond, (QList<Variant>{Variant::fromInteger(0), Variant::fromInteger(0)}));
    // Two keys give two errors, one per key from the overflower.
    ASSERT_EQ(host->site().stepErrors().size(), 2u);
    EXPECT_EQ(host->site().stepErrors()[1].number(), errc::Overflow);
}

TEST_F(ComboEvents, AnErrorRaisedByTheHandlerReachesTheHostAndTheKeyPasses)
{
    auto* c = place(kProgId);
    auto sink = std::make_shared<automation::EventHandlers>(c->eventInterfaceInfo());
    // The KeyPress handler's automation error keeps its number, and 'k' still goes in.
    sink->on(QStringLiteral("KeyPress"),
             [](std::vector<Variant>&) { throw automation::vbError(errc::InvalidProcedureCall); });
    // A non-automation exception reaches the site as UnspecifiedError carrying its message. Here
    // it comes from the Change raised by typing 'k'.
    sink->on(QStringLiteral("Change"),
             [](std::vector<Variant>&) { throw std::runtime_error("not an automation error"); });
    c->connectEvents(kEvents, sink);
    host->focusControl();
    typeThroughEventLoop(QStringLiteral("k"));

    EXPECT_EQ(c->get(0), Variant(QStringLiteral("k")));
    const auto& errors = host->site().stepErrors();
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0].number(), errc::InvalidProcedureCall);
    EXPECT_EQ(errors[1].number(), errc::UnspecifiedError);
    EXPECT_EQ(errors[1].description(), QStringLiteral("not an automation error"));
}

// One step of runSteps: the step's action, the Text values read inside each Change it raised, and
// the Text and ListIndex expected afterwards.
struct ListStep {
    const char* name;
    std::function<void(hosting::Control&)> run;
    QStringList changeTexts;  // Text as each Change handler read it
    QString textAfter;
    int listIndexAfter;
};

// One Change sink serves all the steps. The texts are cleared before each step, so changeTexts
// holds only that step's Changes, and the Text is read at the moment each Change fires.
void runSteps(automation::HostSite& site, hosting::Control& c, const std::vector<ListStep>& steps)
{
    QStringList texts;
    auto sink = std::make_shared<automation::EventHandlers>(c.eventInterfaceInfo());
    sink->on(QStringLiteral("Change"), [&](std::vector<Variant>&) { texts << c.get(0).toString(); });
    c.connectEvents(kEvents, sink);
    for (const ListStep& step : steps) {
        SCOPED_TRACE(step.name);
        texts.clear();
        step.run(c);
        EXPECT_EQ(texts, step.changeTexts);
        EXPECT_EQ(c.get(0), Variant(step.textAfter));
        // ListIndex is compared as an Integer, hence the 16-bit cast.
        EXPECT_EQ(c.get(kListIndex), Variant::fromInteger(int16_t(step.listIndexAfter)));
    }
    // No handler error was raised during any step.
    EXPECT_TRUE(site.stepErrors().empty());
}

void add(hosting::Control& c, const char* item)
{
    // AddItem with only the item, so it is appended or placed by sort order.
    c.call(kAddItem, {Variant(QString::fromUtf8(item))});
}

TEST_F(ComboEvents, ListOperationsKeepTheTextAndRaiseNoChange)
{
    auto* c = place(kProgId);
    // In the editable combo, AddItem, RemoveItem and Clear never raise Change or alter Text.
    // Typing raises one Change per key, and a new ListIndex raises Change with the item's text,
    // while setting the same index again raises none. Inserting before the selection moves it from
    // 2 to 3, and removing it moves back to 2. Removing the selected item leaves "due" with index
    // -1.
    runSteps(host->site(), *c,
             {
                 {"AddItem into an empty combo", [](auto& c) { add(c, "uno"); }, {}, "", -1},
                 {"typing",
                  [](auto& c) {
                      // Keys go to the focused widget, so the focus is given first. Typing "te"
                      // raises Change twice, reading "t" and then "te".
                      c.setFocus();
                      typeThroughEventLoop(QStringLiteral("te"));
                  }, {"t", "te"}, "te", -1},
                 {"Text written", [](auto& c) { c.put(0, Variant(QStringLiteral("testo"))); }, {"testo"}, "testo", -1},
                 {"two AddItem", [](auto& c) { add(c, "due"); add(c, "tre"); }, {}, "testo", -1},
                 {"AddItem at the front", [](auto& c) { c.call(kAddItem, {Variant("zero"), Variant::fromInteger(0)}); },
                  {}, "testo", -1},
                 {"ListIndex", [](auto& c) { c.put(kListIndex, Variant::fromInteger(2)); }, {"due"}, "due", 2},
                 {"the same ListIndex", [](auto& c) { c.put(kListIndex, Variant::fromInteger(2)); }, {}, "due", 2},
                 {"AddItem before the selection",
                  [](auto& c) { c.call(kAddItem, {Variant("meno"), Variant::fromInteger(0)}); },
                  {}, "due", 3},
                 {"RemoveItem before the selection", [](auto& c) { c.call(kRemoveItem, {Variant::fromInteger(0)}); },
                  {}, "due", 2},
                 {"RemoveItem of the selection", [](auto& c) { c.call(kRemoveItem, {Variant::fromInteger(2)}); },
                  {}, "due", -1},
                 {"ListIndex -1", [](auto& c) { c.put(kListIndex, Variant::fromInteger(-1)); }, {""}, "", -1},
                 {"ListIndex 0", [](auto& c) { c.put(kListIndex, Variant::fromInteger(0)); }, {"zero"}, "zero", 0},
                 {"Clear", [](auto& c) { c.call(kClear); }, {}, "zero", -1},
             });
}

TEST_F(ComboEvents, ADropDownListLosesOnlyTheTextOfItsRemovedItem)
{
    auto* c = place(kProgId);
    // Style 2 is set before the steps, so every step runs on a list without an editable text.
    c->put(kStyle, Variant::fromLong(2));
    // Removing the item before the selection moves the index from 1 to 0 and keeps "due". Removing
    // the selected item empties Text and gives -1, without a Change, and Clear also empties Text
    // here, unlike style 0.
    runSteps(host->site(), *c,
             {
                 {"AddItem into an empty list", [](auto& c) { add(c, "uno"); add(c, "due"); }, {}, "", -1},
                 {"ListIndex", [](auto& c) { c.put(kListIndex, Variant::fromInteger(1)); }, {"due"}, "due", 1},
                 {"RemoveItem before the selection", [](auto& c) { c.call(kRemoveItem, {Variant::fromInteger(0)}); },
                  {}, "due", 0},
                 {"AddItem", [](auto& c) { add(c, "tre"); }, {}, "due", 0},
                 {"RemoveItem of the selection", [](auto& c) { c.call(kRemoveItem, {Variant::fromInteger(0)}); },
                  {}, "", -1},
                 {"ListIndex again", [](auto& c) { c.put(kListIndex, Variant::fromInteger(0)); }, {"tre"}, "tre", 0},
                 {"Clear", [](auto& c) { c.call(kClear); }, {}, "", -1},
             });
}

}  // namespace

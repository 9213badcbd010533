/*
 * Implements the grid's popup menu manager as a dispatch object. The constructor binds each member
 * identifier to a method, and invoke routes calls through that table. Init ties the manager to a
 * grid, whose mouse-down events reach MouseDown, and then builds the menu. EnableMenu and
 * GetMenuState share m_state, and Destroy, which the destructor also runs, drops the menu and the
 * grid.
 */
#include "popup_menu_manager.h"

#include "carrowel_type_library.h"
#include "log_category.h"

#include "automation/error_guard.h"

#include <QAction>
#include <QCursor>
#include <QMenu>

namespace carrowel {

using automation::InvokeKind;
using automation::Variant;

namespace {

// A trailing argument the caller left out counts as True, the default the type library gives both
// optional Boolean parameters.
bool optionalBoolean(const std::vector<Variant>& args, size_t at)
{
    return args.size() > at ? args[at].toBoolean() : true;
}

// An object argument: Empty and Nothing are no object.
std::shared_ptr<automation::Object> objectArgument(const Variant& v)
{
    return v.isEmpty() ? nullptr : v.toObject();
}

}  // namespace

PopUpMenuManager::PopUpMenuManager()
    : m_table(*typeLibrary().findInterface(QStringLiteral("_cGridExPopUpManager"))),
      m_events(*typeLibrary().findInterface(QStringLiteral("__cGridExPopUpManager")), &typeLibrary())
{
    m_table.bind(member::Enabled, InvokeKind::Get, [this](auto&) { return Variant::fromBoolean(Enabled()); });
    m_table.bind(member::Enabled, InvokeKind::Put, [this](auto& a) {
        setEnabled(a[0].toBoolean());
        return Variant();
    });
    m_table.bind(member::Init, InvokeKind::Method, [this](auto& a) {
        Init(objectArgument(a[0]), optionalBoolean(a, 1));
        return Variant();
    });
    m_table.bind(member::CreateMenu, InvokeKind::Method, [this](auto&) { CreateMenu(); return Variant(); });
    m_table.bind(member::Show, InvokeKind::Method, [this](auto&) { Show(); return Variant(); });
    m_table.bind(member::Destroy, InvokeKind::Method, [this](auto&) { Destroy(); return Variant(); });
    m_table.bind(member::EnableMenu, InvokeKind::Method, [this](auto& a) {
        EnableMenu(a[0].toBoolean(), a[1].toLong(), optionalBoolean(a, 2));
        return Variant();
    });
    // A RuntimeError while reading the index argument is logged and answered with False instead of
    // reaching the caller.
    m_table.bind(member::GetMenuState, InvokeKind::Method, [this](auto& a) {
        bool state = false;
        try {
            state = GetMenuState(a[0].toLong());
        } catch (const automation::RuntimeError& e) {
            automation::logIgnoredError(lcGrid(), "GetMenuState", e);
        }
        return Variant::fromBoolean(state);
    });
}

PopUpMenuManager::~PopUpMenuManager()
{
    Destroy();
}

Variant PopUpMenuManager::invoke(int32_t id, InvokeKind kind, std::vector<Variant>& args)
{
    return m_table.invoke(id, kind, args);
}

int PopUpMenuManager::connectEvents(const QUuid& iid, std::shared_ptr<automation::EventSink> sink)
{
    return m_events.connect(iid, std::move(sink));
}

void PopUpMenuManager::disconnectEvents(int cookie)
{
    m_events.disconnect(cookie);
}

void PopUpMenuManager::setParent(std::shared_ptr<gridex::Grid> grid)
{
    // The old grid is unadvised before the new one is advised, so mouse-down events come from only
    // one grid at a time.
    if (m_parent)
        m_parent->unadvise(this);
    m_parent = std::move(grid);
    if (m_parent)
        m_parent->advise(this);
}

void PopUpMenuManager::Init(const std::shared_ptr<automation::Object>& parent, bool enabled)
{
    m_enabled = enabled;
    // A disabled Init stores the flag and stops there, so any earlier parent and menu stay as they
    // were.
    if (!enabled)
        return;
    auto grid = std::dynamic_pointer_cast<gridex::Grid>(parent);
    // Passing no object leaves the manager without a grid but still builds the menu. Any other
    // non-grid object raises Type Mismatch after m_enabled has already been stored.
    if (parent && !grid)
        throw automation::vbError(automation::errc::TypeMismatch);
    setParent(std::move(grid));
    CreateMenu();
}

void PopUpMenuManager::CreateMenu()
{
    releaseReferences();
    // A new form each time; an earlier one goes with its items.
    if (m_form)
        delete m_form.data();
    m_form = new FrmMenu;
    m_menuPopup = m_form->mnuGrid;
    m_menuNew = m_form->mnuNew;
    m_menuEdit = m_form->mnuEdit;
    m_menuDelete = m_form->mnuDelete;
    m_menuRestoreLayout = m_form->mnuRestoreLayout;
    m_menuSaveLayout = m_form->mnuSaveLayout;
    m_menuLoadLayout = m_form->mnuLoadLayout;
    m_menuPreview = m_form->mnuPreview;
    m_menuPrint = m_form->mnuPrint;
    const std::pair<QAction*, GridExCommand> items[] = {
        {m_menuNew, Nuovo},
        {m_menuEdit, Modifica},
        {m_menuDelete, Cancella},
        {m_menuRestoreLayout, RestoreLayout},
        {m_menuSaveLayout, SaveLayout},
        {m_menuLoadLayout, LoadLayout},
        {m_menuPreview, PreviewGrid},
        {m_menuPrint, PrintGrid},
    };
    // command is copied into its own capture because C++17 lambdas cannot capture a structured
    // binding.
    for (const auto& [action, command] : items)
        m_clicks.push_back(QObject::connect(action, &QAction::triggered, [this, command = command] { click(command); }));
}

// An error of the command's handler (a failed print started from the menu)
// comes back here; the menu shows no message, so it ends with the click.
void PopUpMenuManager::click(int32_t command)
{
    std::vector<Variant> args{Variant::fromLong(command)};
    automation::guarded([&] { m_events.raise(kPopUpMenuClick, args); },
                        automation::ignoreAndLog(lcGrid(), "PopUpMenuClick"));
}

void PopUpMenuManager::Show()
{
    if (!m_form || !m_menuPopup)
        throw automation::vbError(automation::errc::ObjectNotSet);
    m_menuPopup->popup(QCursor::pos());
}

void PopUpMenuManager::releaseReferences()
{
    for (const auto& c : m_clicks)
        QObject::disconnect(c);
    m_clicks.clear();
    m_menuPopup = nullptr;
    m_menuNew = m_menuEdit = m_menuDelete = m_menuRestoreLayout = m_menuSaveLayout = m_menuLoadLayout = m_menuPreview =
        m_menuPrint = nullptr;
}

void PopUpMenuManager::Destroy()
{
    // Runs only once: later calls, including the destructor's, return at once.
    if (m_destroyed)
        return;
    m_destroyed = true;
    releaseReferences();
    if (m_form)
        delete m_form.data();
    setParent(nullptr);
}

void PopUpMenuManager::EnableMenu(bool enable, int32_t command, bool changeState)
{
    if (!m_enabled)
        return;
    // Commands map to indexes 1–6 of m_state, the same numbers as NuovoIndex to LoadLayoutIndex.
    // Preview, print and any other value return without effect.
    int index = 0;
    QPointer<QAction>* item = nullptr;
    switch (command) {
    case Nuovo: index = 1; item = &m_menuNew; break;
    case Modifica: index = 2; item = &m_menuEdit; break;
    case Cancella: index = 3; item = &m_menuDelete; break;
    case RestoreLayout: index = 4; item = &m_menuRestoreLayout; break;
    case SaveLayout: index = 5; item = &m_menuSaveLayout; break;
    case LoadLayout: index = 6; item = &m_menuLoadLayout; break;
    default: return;  // the preview and print items cannot be disabled
    }
    // With changeState set, the call also stores enable as the item's permission, and the item is
    // enabled only when both the permission and enable hold. For example, (False, Cancella, True)
    // stores False at 3 and disables the item. A later (True, Cancella, False) gives False &&
    // True, so the item stays disabled.
    if (changeState)
        m_state[size_t(index)] = enable;
    // The permission is stored before this check, so it still changes when there is no menu and 91
    // is raised.
    if (!*item)
        throw automation::vbError(automation::errc::ObjectNotSet);
    (*item)->setEnabled(m_state[size_t(index)] && enable);
}

bool PopUpMenuManager::GetMenuState(int32_t index) const
{
    // Index 0 is never written by EnableMenu and stays True. PreviewIndex (7) and PrintIndex (8)
    // fall outside 0–6 and give False.
    if (index < 0 || index > 6)
        return false;
    return m_state[size_t(index)];
}

void PopUpMenuManager::MouseDown(int16_t button, int16_t, float, float)
{
    // Only button value 2 shows the menu, and Show raises 91 here as well when no menu exists.
    if (button == 2)
        Show();
}

}  // namespace carrowel

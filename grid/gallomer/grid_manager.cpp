/*
 * Exposes the grid manager to automation clients and drives the grid it is given. The constructor
 * builds a dispatch table in which each member id and invoke kind maps to a lambda that converts
 * the positional Variant arguments and calls the matching method. The manager holds one grid,
 * advised for its events in setGrid and unadvised in releaseGrid, an optional recordset, and a
 * menu manager whose PopUpMenuClick events reach menuClick through a MenuSink connected in
 * setMenu. Init, Refresh and Destroy wrap each grid or menu action in its own ResumeNext step or
 * test. Destroy runs once, and the destructor also calls it, before releasing the menu and the
 * grid.
 */
#include "grid_manager.h"

#include "log_category.h"

#include "gallomer_type_library.h"

#include "carrowel_ids.h"

#include "automation/registry.h"
#include "automation/resume_next.h"

#include "adodb/recordset.h"

#include <QFileInfo>

namespace gallomer {

using automation::InvokeKind;
using automation::ResumeNext;
using automation::Variant;

namespace {

// An Empty Variant becomes a null object, so a caller can leave an object argument Empty; any
// other value goes through toObject.
std::shared_ptr<automation::Object> objectArgument(const Variant& v)
{
    return v.isEmpty() ? nullptr : v.toObject();
}

// Empty gives a null recordset. A non-empty value must be a gridex::RecordsetObject or
// TypeMismatch is thrown, and the wrapped recordset is returned.
std::shared_ptr<adodb::Recordset> recordsetArgument(const Variant& v)
{
    auto o = objectArgument(v);
    if (!o)
        return nullptr;
    auto rs = std::dynamic_pointer_cast<gridex::RecordsetObject>(o);
    if (!rs)
        throw automation::vbError(automation::errc::TypeMismatch);
    return rs->recordset;
}

// The menu manager's events, handed to the grid manager while it lives.
class MenuSink final : public automation::EventSink {
public:
    explicit MenuSink(std::function<void(int32_t)> click) : m_click(std::move(click)) {}
    // Only PopUpMenuClick with at least one argument is forwarded, its first argument read as a
    // long. Every other event id is ignored.
    void invoke(int32_t id, std::vector<Variant>& args) override
    {
        if (id == carrowel::kPopUpMenuClick && !args.empty())
            m_click(args[0].toLong());  // a change to the command is not passed back
    }

private:
    // The callback that receives the clicked command; setMenu binds it to menuClick.
    std::function<void(int32_t)> m_click;
};

}  // namespace

// An empty path is rejected without touching the file system. QFileInfo::exists is also true for
// plain files.
bool directoryTest(const QString& path)
{
    return !path.isEmpty() && QFileInfo::exists(path);
}

bool fileTest(const QString& path)
{
    // isFile is false for directories and missing paths, so both fail the test, as hidden files
    // do.
    const QFileInfo info(path);
    return info.isFile() && !info.isHidden();
}

// Both interfaces are looked up by name in the type library and dereferenced; the event source
// also keeps the library for its event signatures.
GridManager::GridManager()
    : m_table(*typeLibrary().findInterface(QStringLiteral("_cGridManager"))),
      m_events(*typeLibrary().findInterface(QStringLiteral("__cGridManager")), &typeLibrary())
{
    // Shared by the void methods: it ignores the arguments and returns an Empty Variant.
    auto none = [](auto&&) { return Variant(); };
    m_table.bind(member::Init, InvokeKind::Method, [this](auto& a) {
        // The fifth argument is optional, so a call with four arguments binds with the popup menu
        // enabled.
        Init(objectArgument(a[0]), recordsetArgument(a[1]), a[2].toString(), a[3].toString(),
             a.size() > 4 ? a[4].toBoolean() : true);
        return Variant();
    });
    m_table.bind(member::InitUnbound, InvokeKind::Method, [this](auto& a) {
        InitUnbound(objectArgument(a[0]), a[1], a[2].toString(), a[3].toString());
        return Variant();
    });
    m_table.bind(member::SaveLayout, InvokeKind::Method, [this, none](auto& a) { SaveLayout(); return none(a); });
    m_table.bind(member::RestoreLayout, InvokeKind::Method, [this, none](auto& a) { RestoreLayout(); return none(a); });
    m_table.bind(member::LoadLayout, InvokeKind::Method, [this, none](auto& a) { LoadLayout(); return none(a); });
    m_table.bind(member::Destroy, InvokeKind::Method, [this, none](auto& a) { Destroy(); return none(a); });
    m_table.bind(member::MoveRs, InvokeKind::Method, [this](auto& a) { MoveRs(a[0].toLong()); return Variant(); });
    m_table.bind(member::AddDropDown, InvokeKind::Method, [this](auto& a) {
        AddDropDown(objectArgument(a[0]), a[1].toString(), a[2].toInteger());
        return Variant();
    });
    m_table.bind(member::Find, InvokeKind::Method,
                 [this](auto& a) { return Variant::fromBoolean(Find(a[0].toString(), a[1].toInteger())); });
    m_table.bind(member::Refresh, InvokeKind::Method, [this, none](auto& a) { Refresh(); return none(a); });
    // Returns the current menu manager, which is null before Init or after Destroy.
    m_table.bind(member::PopUpMenuManager, InvokeKind::Get,
                 [this](auto&) { return Variant::fromObject(m_menuMgr); });
    m_table.bind(member::PopUpMenuManager, InvokeKind::PutRef, [this](auto& a) {
        setPopUpMenuManager(objectArgument(a[0]));
        return Variant();
    });
    m_table.bind(member::PrintPreview, InvokeKind::Method, [this](auto& a) {
        // With no argument the preview covers every row, not only the selected ones.
        PrintPreview(!a.empty() && a[0].toBoolean());
        return Variant();
    });
    m_table.bind(member::UnboundData, InvokeKind::Get, [this](auto&) { return UnboundData(); });
}

// Destroy runs while the grid and the menu are still set. The following calls cover the cases
// where Destroy returned early, for example with no grid bound or after an earlier Destroy: they
// disconnect the menu sink and unadvise the grid.
GridManager::~GridManager()
{
    Destroy();
    setMenu(nullptr);
    releaseGrid();
}

Variant GridManager::invoke(int32_t id, InvokeKind kind, std::vector<Variant>& args)
{
    return m_table.invoke(id, kind, args);
}

int GridManager::connectEvents(const QUuid& iid, std::shared_ptr<automation::EventSink> sink)
{
    return m_events.connect(iid, std::move(sink));
}

void GridManager::disconnectEvents(int cookie)
{
    m_events.disconnect(cookie);
}

gridex::Grid& GridManager::grid() const
{
    // Throwing ObjectNotSet lets a step that needs the grid fail as one step instead of
    // dereferencing null.
    if (!m_grid)
        throw automation::vbError(automation::errc::ObjectNotSet);
    return *m_grid;
}

automation::Dispatch& GridManager::menu() const
{
    if (!m_menuMgr)
        throw automation::vbError(automation::errc::ObjectNotSet);
    return *m_menuMgr;
}

// A null object just clears the grid. A non-grid object throws before anything is released, so the
// old grid stays bound. The old grid is unadvised before the new one is advised, so events never
// come from two grids.
void GridManager::setGrid(const std::shared_ptr<automation::Object>& object)
{
    auto grid = std::dynamic_pointer_cast<gridex::Grid>(object);
    if (object && !grid)
        throw automation::vbError(automation::errc::TypeMismatch);
    releaseGrid();
    m_grid = std::move(grid);
    if (m_grid)
        m_grid->advise(this);
}

void GridManager::releaseGrid()
{
    // Unadvising first makes sure the grid no longer calls back into this manager once the pointer
    // is dropped.
    if (m_grid)
        m_grid->unadvise(this);
    m_grid.reset();
}

// The old manager is released without an explicit Destroy (its own release runs it).
void GridManager::setMenu(std::shared_ptr<automation::Dispatch> manager)
{
    // The old manager is moved out first, so m_menuMgr is already null while its sink is
    // disconnected. A cookie of 0 means no sink is connected.
    std::shared_ptr<automation::Dispatch> old = std::move(m_menuMgr);
    if (old && m_menuCookie)
        old->disconnectEvents(m_menuCookie);
    m_menuCookie = 0;
    if (manager)
        m_menuCookie = manager->connectEvents(carrowel::kEventInterfaceId,
                                              std::make_shared<MenuSink>([this](int32_t c) { menuClick(c); }));
    m_menuMgr = std::move(manager);
}

void GridManager::setPopUpMenuManager(const std::shared_ptr<automation::Object>& object)
{
    auto manager = std::dynamic_pointer_cast<automation::Dispatch>(object);
    // A null object clears the manager. Anything else must be a Dispatch whose interface id is
    // carrowel::kInterfaceId.
    if (object && (!manager || manager->interfaceInfo().id != carrowel::kInterfaceId))
        throw automation::vbError(automation::errc::TypeMismatch);
    setMenu(std::move(manager));
}

void GridManager::enableMenu(bool enable, int32_t command, bool changeState)
{
    // Goes through menu(), so it throws ObjectNotSet when no menu manager is set.
    menu().call(carrowel::member::EnableMenu,
                {Variant::fromBoolean(enable), Variant::fromLong(command), Variant::fromBoolean(changeState)});
}

void GridManager::raiseShowData()
{
    m_events.raise(kShowData);
}

// Stores the recordset, binds the grid, creates a new menu manager and sets up the layout paths.
// It then binds the recordset and the layout, and finally sets the first row and the menu commands
// from the row count.
void GridManager::Init(const std::shared_ptr<automation::Object>& gridObject,
                       const std::shared_ptr<adodb::Recordset>& rs, const QString& pathLayout,
                       const QString& layoutName, bool enablePopMenu)
{
    ResumeNext r(lcGrid(), "Init");
    // Taken before setGrid, so it is true only when no grid was bound. A second Init therefore
    // keeps the current row and the remembered top row.
    const bool firstBinding = !m_grid;
    // Stored before any step can fail, so Destroy still closes this recordset if binding fails.
    m_rs = rs;
    r.step([&] { setGrid(gridObject); });
    r.step([&] { setMenu(automation::createObject(carrowel::kProgId)); });
    r.step([&] { menu().call(carrowel::member::Init, {Variant::fromObject(gridObject), Variant::fromBoolean(enablePopMenu)}); });
    // The parts are joined without a separator, so pathLayout must end with one: "layouts/" and
    // "orders.lay" give "layouts/orders.lay", and the standard file is "layouts/Std/orders.lay".
    m_layoutFile = pathLayout + layoutName;
    m_pathExists = directoryTest(pathLayout);
    // RestoreLayout is disabled in the menu when there is no Std directory or no standard file.
    // When the layout directory itself is missing, the menu is left as it is.
    if (m_pathExists) {
        m_stdExists = directoryTest(pathLayout + QStringLiteral("Std"));
        if (m_stdExists) {
            m_stdLayoutFile = pathLayout + QStringLiteral("Std/") + layoutName;
            if (!fileTest(m_stdLayoutFile))
                r.step([&] { enableMenu(false, carrowel::RestoreLayout, true); });
        } else {
            r.step([&] { enableMenu(false, carrowel::RestoreLayout, true); });
        }
    }
    r.step([&] { grid().setBoundRecordset(rs); });
    r.step([&] { grid().PostBindCall(); });
    // LoadLayout runs its own steps and returns at once when the directory is missing.
    if (m_pathExists)
        LoadLayout();
    // With rows present, the first binding selects row 1, the view scrolls back to the remembered
    // top row, Cancella and Modifica are enabled and ShowData is raised. An empty grid only
    // disables the two commands.
    if (r.test([&] { return grid().RowCount() > 0; })) {
        if (firstBinding) {
            m_topRow = 1;
            r.step([&] { grid().setCurrentRow(1); });
        }
        if (m_topRow > 0)
            r.step([&] { grid().setFirstVisibleRow(m_topRow); });
        r.step([&] { enableMenu(true, carrowel::Cancella, false); });
        r.step([&] { enableMenu(true, carrowel::Modifica, false); });
        r.step([&] { raiseShowData(); });
    } else {
        r.step([&] { enableMenu(false, carrowel::Cancella, false); });
        r.step([&] { enableMenu(false, carrowel::Modifica, false); });
    }
}

// This method does not use ResumeNext, so a bad array or a failing setGrid throws to the caller.
// The array check comes first, so a rejected call changes nothing. No menu manager is created
// here.
void GridManager::InitUnbound(const std::shared_ptr<automation::Object>& gridObject, const Variant& data,
                              const QString& pathLayout, const QString& layoutName)
{
    // The data must be a two-dimensional VariantArray. The manager keeps what copy() returns, and
    // the unbound read and write handlers index into it.
    auto array = std::dynamic_pointer_cast<automation::VariantArray>(objectArgument(data));
    if (!array || array->dimensions() != 2)
        throw automation::vbError(automation::errc::TypeMismatch);
    m_unboundData = array->copy();
    setGrid(gridObject);
    m_pathExists = directoryTest(pathLayout);
    m_layoutFile = pathLayout + layoutName;
    if (m_pathExists)
        LoadLayout();
}

// m_refreshing stays true until the end. While it is true, AfterScroll keeps the remembered top
// row unchanged and RowColChange does nothing during the rebind.
void GridManager::Refresh()
{
    ResumeNext r(lcGrid(), "Refresh");
    m_refreshing = true;
    int32_t kept = 0;
    // The current row is saved before the requery so it can be restored afterwards.
    r.step([&] { kept = grid().CurrentRow(); });
    std::shared_ptr<adodb::Recordset> rs;
    r.step([&] { rs = grid().BoundRecordset(); });
    r.step([&] {
        // Without a bound recordset this step fails on its own, and the later steps still run.
        if (!rs)
            throw automation::vbError(automation::errc::ObjectNotSet);
        rs->Requery();
    });
    r.step([&] { grid().RequeryCall(); });
    r.step([&] { grid().setBooleanSetting(gridex::dispid::KeepLayoutOnRebind, true); });
    r.step([&] { grid().setBoundRecordset(rs); });
    LoadLayout();
    // The smaller of the saved row and the remembered top row is used, so the saved row stays in
    // view: saved row 3 with top row 10 scrolls to row 3.
    if (m_topRow > 0)
        r.step([&] { grid().setFirstVisibleRow(std::min(kept, m_topRow)); });
    if (r.test([&] { return grid().RowCount() > 0; })) {
        // If the requery removed rows, the selection falls back to the last row: a saved row 40
        // with 25 rows left selects row 25.
        if (r.test([&] { return grid().RowCount() >= kept; }))
            r.step([&] { grid().setCurrentRow(kept); });
        else
            r.step([&] { grid().setCurrentRow(grid().RowCount()); });
        r.step([&] { enableMenu(true, carrowel::Cancella, false); });
        r.step([&] { enableMenu(true, carrowel::Modifica, false); });
        r.step([&] { raiseShowData(); });
    } else {
        r.step([&] { enableMenu(false, carrowel::Cancella, false); });
        r.step([&] { enableMenu(false, carrowel::Modifica, false); });
    }
    m_refreshing = false;
}

// m_destroyed is set before any work is done, so a later call, including the one from the
// destructor, returns at once even if this one stopped early. With no grid, the menu and the
// recordset are not touched here.
void GridManager::Destroy()
{
    if (m_destroyed)
        return;
    m_destroyed = true;
    ResumeNext r(lcGrid(), "Destroy");
    if (r.test([&] { return !m_grid; }))
        return;
    r.step([&] { menu().call(carrowel::member::Destroy); });
    setMenu(nullptr);
    // The layout is saved only while the grid is visible.
    if (r.test([&] { return grid().Visible(); }))
        SaveLayout();
    // The grid is unbound before the recordset is closed.
    r.step([&] { grid().setBoundRecordset(nullptr); });
    // The recordset is closed only when its State is not adStateClosed. A null m_rs throws inside
    // the test or the step, so that test or step fails as a unit.
    if (r.test([&] {
            if (!m_rs)
                throw automation::vbError(automation::errc::ObjectNotSet);
            return m_rs->State() != adodb::adStateClosed;
        }))
        r.step([&] {
            if (!m_rs)
                throw automation::vbError(automation::errc::ObjectNotSet);
            m_rs->Close();
        });
    m_rs.reset();
    releaseGrid();
}

// Returns Empty when no array is held; otherwise each call returns a new copy of the held array.
Variant GridManager::UnboundData() const
{
    if (!m_unboundData)
        return Variant();
    return Variant::fromObject(m_unboundData->copy());
}

}  // namespace gallomer

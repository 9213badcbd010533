#pragma once
// cGridExPopUpManager: the grid's right-click menu. It listens to the
// grid's mouse-button event and pops up frmMenu's mnuGrid on the right
// button, turns each chosen item into PopUpMenuClick with its command, and
// keeps for six items a stored permission combined with the caller's
// momentary enabling (EnableMenu).
#include "carrowel_ids.h"
#include "frm_menu.h"

#include "automation/dispatch.h"
#include "automation/events.h"
#include "widgets/grid/grid_services.h"

#include <QPointer>
#include <array>
#include <memory>

class QAction;
class QMenu;

namespace carrowel {

class PopUpMenuManager final : public automation::Dispatch, private gridex::GridEvents {
public:
    PopUpMenuManager();
    ~PopUpMenuManager() override;  // runs Destroy

    // Dispatch
    const automation::InterfaceInfo& interfaceInfo() const override { return m_table.info(); }
    const automation::InterfaceInfo* eventInterfaceInfo() const override { return &m_events.info(); }
    automation::Variant invoke(int32_t id, automation::InvokeKind kind, std::vector<automation::Variant>& args) override;
    int connectEvents(const QUuid& iid, std::shared_ptr<automation::EventSink> sink) override;
    void disconnectEvents(int cookie) override;

    bool Enabled() const { return m_enabled; }
    void setEnabled(bool enabled) { m_enabled = enabled; }
    // Keeps `parent` (a grid, or nothing) and creates the menu when `enabled`;
    // raises 13 after storing `enabled` when `parent` is not a grid.
    void Init(const std::shared_ptr<automation::Object>& parent, bool enabled);
    void CreateMenu();
    void Show();  // 91 when there is no menu
    void Destroy();
    void EnableMenu(bool enable, int32_t command, bool changeState);
    bool GetMenuState(int32_t index) const;

    // The menu form (tests look at its items); null before CreateMenu and after Destroy.
    FrmMenu* form() const { return m_form; }

private:
    void MouseDown(int16_t button, int16_t shift, float x, float y) override;
    void click(int32_t command);
    void setParent(std::shared_ptr<gridex::Grid> grid);
    void releaseReferences();

    automation::DispatchTable m_table;
    automation::EventSource m_events;
    bool m_enabled = false;
    std::array<bool, 7> m_state{true, true, true, true, true, true, true};
    bool m_destroyed = false;
    QPointer<FrmMenu> m_form;
    QPointer<QMenu> m_menuPopup;
    QPointer<QAction> m_menuNew, m_menuEdit, m_menuDelete, m_menuRestoreLayout, m_menuSaveLayout, m_menuLoadLayout,
        m_menuPreview, m_menuPrint;
    std::vector<QMetaObject::Connection> m_clicks;
    std::shared_ptr<gridex::Grid> m_parent;
};

}  // namespace carrowel

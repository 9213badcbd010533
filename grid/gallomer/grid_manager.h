#pragma once
// cGridManager: takes charge of one grid on a host's list screen. Binds a
// recordset (Init) or an array (InitUnbound), keeps the column layout in
// files, gives the grid its right-click menu (Carrowel's class, created by
// registered name and reached by member id), handles the grid's events,
// navigates, finds, refreshes keeping the user's place, prints and previews.
// The grid is reached through the members of gridex::Grid only.
#include "gallomer_ids.h"

#include "automation/dispatch.h"
#include "automation/events.h"
#include "automation/variant_array.h"
#include "widgets/grid/grid_services.h"

#include <memory>

namespace gallomer {

class GridManager final : public automation::Dispatch, private gridex::GridEvents {
public:
    GridManager();
    ~GridManager() override;  // runs Destroy

    // Dispatch
    const automation::InterfaceInfo& interfaceInfo() const override { return m_table.info(); }
    const automation::InterfaceInfo* eventInterfaceInfo() const override { return &m_events.info(); }
    automation::Variant invoke(int32_t id, automation::InvokeKind kind, std::vector<automation::Variant>& args) override;
    int connectEvents(const QUuid& iid, std::shared_ptr<automation::EventSink> sink) override;
    void disconnectEvents(int cookie) override;

    void Init(const std::shared_ptr<automation::Object>& grid, const std::shared_ptr<adodb::Recordset>& rs,
              const QString& pathLayout, const QString& layoutName, bool enablePopMenu);
    void InitUnbound(const std::shared_ptr<automation::Object>& grid, const automation::Variant& data,
                     const QString& pathLayout, const QString& layoutName);
    void SaveLayout();
    void RestoreLayout();
    void LoadLayout();
    void Destroy();
    void MoveRs(int32_t position);
    void AddDropDown(const std::shared_ptr<automation::Object>& gridDropDown, const QString& boundColumn,
                     int16_t replaceColumn);
    bool Find(const QString& dataToFind, int16_t columnIndex);
    void Refresh();
    std::shared_ptr<automation::Dispatch> PopUpMenuManager() const { return m_menuMgr; }
    void setPopUpMenuManager(const std::shared_ptr<automation::Object>& manager);
    void PrintPreview(bool selectedRow);
    automation::Variant UnboundData() const;

private:
    // The grid's events.
    void BeforeColUpdate(int32_t row, int16_t columnIndex, const QString& oldText, gridex::CancelFlag& cancel) override;
    void ColumnHeaderClick(gridex::GridColumn& column) override;
    void AfterScroll() override;
    void RowColChange(int32_t lastRow, int16_t lastColumn) override;
    void UnboundReadData(int32_t rowIndex, const automation::Variant& bookmark, gridex::RowValues& values) override;
    void UnboundWriteData(int32_t rowIndex, const automation::Variant& bookmark, gridex::RowValues& values) override;
    // The menu manager's PopUpMenuClick.
    void menuClick(int32_t command);

    void PrintGridData(bool selectedRow);
    void preparePrintSettings(bool forPrinting);
    bool selectionFlag();

    gridex::Grid& grid() const;                  // 91 when there is none
    automation::Dispatch& menu() const;          // 91 when there is none
    void setGrid(const std::shared_ptr<automation::Object>& grid);  // 13 when not a grid
    void releaseGrid();
    void setMenu(std::shared_ptr<automation::Dispatch> manager);
    void enableMenu(bool enable, int32_t command, bool changeState);
    void raiseShowData();

    automation::DispatchTable m_table;
    automation::EventSource m_events;

    std::shared_ptr<gridex::Grid> m_grid;
    std::shared_ptr<adodb::Recordset> m_rs;
    std::shared_ptr<automation::Dispatch> m_menuMgr;
    int m_menuCookie = 0;
    bool m_destroyed = false;
    QString m_layoutFile;
    QString m_stdLayoutFile;
    std::shared_ptr<automation::VariantArray> m_unboundData;
    bool m_pathExists = false;
    bool m_stdExists = false;
    int32_t m_topRow = 1;
    bool m_refreshing = false;
};

// The file and directory tests of the layout routines.
bool directoryTest(const QString& path);  // any entry, directories included
bool fileTest(const QString& path);       // ordinary files only (not hidden)

}  // namespace gallomer

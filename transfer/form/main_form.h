#pragma once
// Main: Fennoch's only window. The Access pane (path field, file choice,
// connection test), the SQL Server pane (authentication, server and database
// lists, fixed application login, connection test), the table list, the
// docking toolbar with the start tool and the two progress tools, and the
// elapsed-time status bar. The run itself is the engine's TransferRun; the
// window implements RunForm for it.
#include "access_path_field.h"
#include "module1.h"
#include "transfer_form.h"
#include "transfer_run.h"

#include "widgets/listview/image_list.h"
#include "win/services.h"
#include "win/timer.h"

#include <QWidget>
#include <memory>

class QLabel;

namespace widgets {
class CaptionedPane;
class CommandButton;
class DockStatusArea;
class DockToolbar;
class EditableComboBox;
class ListView;
class OptionButton;
class TextBox;
}  // namespace widgets

namespace fennoch {

class Main : public QWidget, public RunForm {
    Q_OBJECT
public:
    // Builds the window and runs its load step (Form_Load).
    explicit Main(QWidget* parent = nullptr);
    ~Main() override;

    static const QString kFixedLogin;     // "BghoWJLX"
    static const QString kFixedPassword;  // the application login's (product/application_login.h)

    bool accessOk() const { return m_accessOk; }
    bool sqlOk() const { return m_sqlOk; }
    const TransferRun& run() const { return *m_run; }
    AccessPathField& pathField() const { return *m_path; }
    widgets::DockToolbar& toolbar() const { return *DS1; }
    widgets::DockStatusArea& statusArea() const { return *DS2; }
    widgets::ListView& tableListView() const { return *LwTab; }
    const QString& accessWorkingString() const { return m_accessWorking; }
    const QString& sqlWorkingString() const { return m_sqlWorking; }
    win::Timer& timer() { return Timer1; }

    // The handlers and routines of the window.
    void ZR_BUTTON1_Click();
    void txtDBAcc_Change();
    void cmdRefresh_Click();
    void cmdBrowseDB_Click();
    void TxtDataBase_GotFocus();
    void TxtDataBase_Click();
    void optAuthType_Click();
    void TxtUser_Change();
    void cmdTestConnection_Click();
    void cmdTestConnectionAcc_Click();
    bool TestSqlConnection(bool closeAfterOpen);
    bool TestAccessConnection(bool closeAfterOpen);
    void EnableStartTool();
    void DS1_ToolClick(const QString& key);

    // RunForm.
    ProgressTool& barraTab() override;
    ProgressTool& barraTrasf() override;
    void refresh() override;
    TableList& tableList() override;
    void setHourglass(bool on) override;
    void setTimerEnabled(bool on) override;
    bool testAccessConnection(bool closeAfterOpen) override { return TestAccessConnection(closeAfterOpen); }
    bool testSqlConnection(bool closeAfterOpen) override { return TestSqlConnection(closeAfterOpen); }
    void setElapsedCaption(const QString& text) override;
    void endProgram() override;

protected:
    void closeEvent(QCloseEvent* event) override;  // Form_Unload

private:
    class ListAdapter;
    class ProgressAdapter;
    class ComboAdapter;
    class LabelAdapter;

    void buildToolbars();
    void buildAccessPane();
    void buildSqlPane();
    void buildTablePane();
    void Form_Load();
    void applyTestButtons();
    void setStatus(QLabel* label, const QString& text, uint32_t oleColour);

    bool m_accessOk = false;
    bool m_sqlOk = false;
    QString m_accessWorking;
    QString m_sqlWorking;
    // The test buttons' states by their own rules; while a run is under way
    // they (and the start tool) stay disabled.
    bool m_accessTestWanted = false;
    bool m_sqlTestWanted = false;
    bool m_hourglass = false;

    widgets::ImageList ImageList1;
    widgets::DockToolbar* DS1 = nullptr;
    widgets::DockStatusArea* DS2 = nullptr;
    QLabel* Label8 = nullptr;
    widgets::CaptionedPane* FramePlus4 = nullptr;
    widgets::CaptionedPane* FramePlus3 = nullptr;
    widgets::CaptionedPane* FramePlus1 = nullptr;
    std::unique_ptr<AccessPathField> m_path;
    widgets::CommandButton* ZR_BUTTON1 = nullptr;
    widgets::CommandButton* cmdTestConnectionAcc = nullptr;
    QLabel* lblMsgAcc = nullptr;
    widgets::OptionButton* optAuthType[2] = {nullptr, nullptr};
    widgets::EditableComboBox* TxtServer = nullptr;
    widgets::CommandButton* cmdRefresh = nullptr;
    widgets::TextBox* TxtUser = nullptr;
    widgets::TextBox* TxtPassword = nullptr;
    widgets::EditableComboBox* TxtDataBase = nullptr;
    widgets::CommandButton* cmdBrowseDB = nullptr;
    widgets::CommandButton* cmdTestConnection = nullptr;
    QLabel* lblMsgSQL = nullptr;
    widgets::ListView* LwTab = nullptr;
    win::Timer Timer1;
    win::CommonDialog cmdlg;

    std::unique_ptr<ListAdapter> m_list;
    std::unique_ptr<ProgressAdapter> m_barraTab;
    std::unique_ptr<ProgressAdapter> m_barraTrasf;
    std::unique_ptr<TransferRun> m_run;
};

}  // namespace fennoch

#pragma once
// FrmDunvale: the installer's only window, a wizard in four phases (connection
// to the server, creation of the database, standard tables, demo data) beside
// a summary column of the phases. It holds the wizard state that every phase
// shares and offers the script runner and the table loader the narrow
// interfaces through which they write on it.
#include "connection_layer.h"
#include "script_runner.h"
#include "table_loader.h"

#include "widgets/listview/image_list.h"

#include <QWidget>
#include <array>
#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;

namespace widgets {
class CommandButton;
class ListView;
class ProgressBar;
}  // namespace widgets

namespace dunvale {

class FrmDunvale : public QWidget, public ScriptForm, public TableLoadForm {
    Q_OBJECT
public:
    // Builds the window and runs its load step (Form_Load): the window is
    // ready to be shown when the constructor returns.
    explicit FrmDunvale(QWidget* parent = nullptr);

    // The title of the window's message boxes.
    static inline const QString kTitle = QStringLiteral("Installazione database");
    ~FrmDunvale() override;

    // What "&Fine" calls to end the program at once; by default it leaves
    // the application's event loop (QCoreApplication::exit) without closing
    // the window, so its closing question does not follow.
    void setEndProgramHandler(std::function<void()> handler);

    // The wizard state.
    int16_t step() const { return mStep; }
    bool step1Ok() const { return mStep1Ok; }
    bool step2Ok() const { return mStep2Ok; }
    bool step3Ok() const { return mStep3Ok; }
    bool step4Ok() const { return mStep4Ok; }
    const QString& connTemplate() const { return mConnTemplate; }
    adodb::Connection* connection() const { return mConn.get(); }
    // True while phase 2 or a table list runs.
    bool isBusy() const { return mBusy > 0; }

    const widgets::ImageList& imageList() const { return ImageList2; }

    // ScriptForm and TableLoadForm: Barra, LblBarra, TxtCommand, the object
    // counters, the pointer and a repaint.
    void setStatusText(const QString& text) override;
    void setStatusVisible(bool visible) override;
    void setProgressVisible(bool visible) override;
    void setProgressMin(double min) override;
    void setProgressMax(double max) override;
    void setProgressValue(double value) override;
    double progressValue() const override;
    void setCommandText(const QString& text) override;
    QString counterCaption(ObjectCounter c) const override;
    void setCounterCaption(ObjectCounter c, const QString& caption) override;
    void setBusyPointer(bool busy) override;
    void refresh() override;

public slots:
    // Navigation, closing, authentication, log and server list.
    void cmdAvanti_Click();
    void cmdIndietro_Click();
    void cmdFine_Click();
    void optAuthType_Click(int index);
    void cmdLog_Click();
    void cmdRefresh_Click();
    // Phases 1 and 2, the checks on entering phases 3 and 4.
    void cmdTestConnStep1_Click();
    void cmdExec_Click();
    // Phases 3 and 4.
    void cmdInstTab_Click();
    void cmdInstTab2_Click();

public:
    // Records a phase's outcome in the summary column and in the log.
    void MarkStepResult(int16_t step, bool success);
    bool CheckServerConnection(const QString& database, QLabel* resultLabel, bool skipDatabaseCheck);
    void PrepareStdTablesStep();
    void PrepareDemoTablesStep();
    // The two table lists.
    void FillStdTableList();
    void FillDemoTableList();
    void AddStdTableItem(const QString& key, const QString& text);
    void AddDemoTableItem(const QString& key, const QString& text);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    class BusyScope;
    friend class BusyScope;

    void Form_Load();
    // Returns true in `cancel` to keep the window open.
    void Form_Unload(bool& cancel);

    void buildWindow();
    void buildPhase1();
    void buildPhase2();
    void buildPhase3();
    void buildPhase4();
    void buildSummary();
    void setTabOrderOfPhase1();
    QLabel* counterLabel(ObjectCounter c) const;
    void setImage(QLabel* image, const QString& imageKey);
    void setResultColour(QLabel* label, uint32_t oleColour);
    void resetProgressDisplay();
    void endPhase2Early(bool nextWasEnabled);
    void recordFailedPhase2(const QString& errorText);
    static void addTableItem(widgets::ListView* list, const QString& key, const QString& text);
    static void fitTableColumns(widgets::ListView* list);

    // Wizard state.
    std::shared_ptr<adodb::Connection> mConn;
    QString mConnTemplate;
    int16_t mStep = 1;
    bool mStep1Ok = false;
    bool mStep2Ok = false;
    bool mStep3Ok = false;
    bool mStep4Ok = false;

    int mBusy = 0;  // phase 2 or table lists running
    std::function<void()> mEndProgram;

    widgets::ImageList ImageList2;

    // Window.
    QLabel* Image2 = nullptr;
    QLabel* imgTesk = nullptr;
    std::array<QFrame*, 4> FrameStep{};
    QGroupBox* Frame4 = nullptr;
    QLabel* LblBarra = nullptr;
    widgets::ProgressBar* Barra = nullptr;
    widgets::CommandButton* cmdIndietro = nullptr;
    widgets::CommandButton* cmdAvanti = nullptr;
    widgets::CommandButton* cmdFine = nullptr;

    // Phase 1.
    std::array<QRadioButton*, 2> optAuthType{};
    QComboBox* TxtServer = nullptr;
    widgets::CommandButton* cmdRefresh = nullptr;
    QLineEdit* txtUser = nullptr;
    QLineEdit* txtPWD = nullptr;
    widgets::CommandButton* cmdTestConnStep1 = nullptr;
    QLabel* lblconn = nullptr;
    QLabel* lblSQLServer = nullptr;

    // Phase 2.
    QLineEdit* txtDataBase = nullptr;
    QPlainTextEdit* TxtCommand = nullptr;
    QCheckBox* ChkDelDB = nullptr;
    widgets::CommandButton* cmdExec = nullptr;
    QLabel* ImgStep1 = nullptr;
    QLabel* ImgStep2 = nullptr;
    QLabel* ImgStep3 = nullptr;
    QLabel* LblNTab = nullptr;
    QLabel* LblNView = nullptr;
    QLabel* LblNSp = nullptr;
    QLabel* lblNVincoli = nullptr;
    QLabel* LblNUser = nullptr;

    // Phase 3.
    widgets::ListView* LwTab = nullptr;
    QCheckBox* ChkDelAllData = nullptr;
    widgets::CommandButton* cmdInstTab = nullptr;

    // Phase 4.
    widgets::ListView* LwTab2 = nullptr;
    QCheckBox* ChkDelAllData2 = nullptr;
    widgets::CommandButton* cmdInstTab2 = nullptr;
    QLabel* lblConn2 = nullptr;

    // Summary.
    std::array<QLabel*, 4> imgPos{};
    std::array<QLabel*, 4> imgOK{};
    std::array<QLabel*, 4> imgErr{};
    widgets::CommandButton* cmdLog = nullptr;
};

}  // namespace dunvale

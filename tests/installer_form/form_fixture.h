#pragma once
// A wizard window on the offscreen platform, with its own program directory,
// scripted message boxes and a recorded end of the program.
#include "form_test_support.h"

#include "frm_dunvale.h"
#include "table_map.h"

#include "support/scripted_message_boxes.h"
#include "widgets/button/command_button.h"
#include "widgets/listview/list_view.h"
#include "widgets/progress/progress_bar.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <algorithm>

namespace formtest {

class WindowFixture : public ::testing::Test {
protected:
    void TearDown() override
    {
        form.reset();
        for (const QString& db : databasesToDrop)
            dropDatabase(db);
    }

    void openWindow()
    {
        form = std::make_unique<dunvale::FrmDunvale>();
        form->setEndProgramHandler([this] { ++ended; });
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    }

    template <typename W = QWidget>
    W* child(const QString& name) const
    {
        W* w = form->findChild<W*>(name);
        EXPECT_NE(w, nullptr) << "no control " << name.toStdString();
        return w;
    }
    QLabel* label(const QString& name) const { return child<QLabel>(name); }
    widgets::CommandButton* button(const QString& name) const { return child<widgets::CommandButton>(name); }
    bool shown(const QString& name) const { return child(name)->isVisibleTo(form.get()); }
    bool enabled(const QString& name) const { return child(name)->isEnabled(); }

    // A click as the user makes it: the button must be on screen and enabled.
    void click(const QString& name)
    {
        auto* b = button(name);
        ASSERT_TRUE(b->isVisible()) << name.toStdString() << " is not shown";
        ASSERT_TRUE(b->isEnabled()) << name.toStdString() << " is disabled";
        QTest::mouseClick(b, Qt::LeftButton);
    }

    void typeInto(const QString& name, const QString& text)
    {
        if (auto* combo = form->findChild<QComboBox*>(name)) {
            combo->setEditText(text);
            return;
        }
        auto* edit = child<QLineEdit>(name);
        edit->clear();
        // Key clicks carry printable ASCII only; other text is put in as a paste would.
        const bool ascii = std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u' ' && c <= u'~'; });
        if (ascii)
            QTest::keyClicks(edit, text);
        else
            edit->insert(text);
    }

    void chooseSqlLogin() { QTest::mouseClick(child<QRadioButton>(QStringLiteral("optAuthType(1)")), Qt::LeftButton); }
    void chooseWindows() { QTest::mouseClick(child<QRadioButton>(QStringLiteral("optAuthType(0)")), Qt::LeftButton); }
    void setDeleteExisting(bool on) { child<QCheckBox>(QStringLiteral("ChkDelDB"))->setChecked(on); }

    QColor textColour(const QString& name) const { return label(name)->palette().color(QPalette::WindowText); }
    QString imageKey(const QString& name) const { return label(name)->property("imageKey").toString(); }

    // The summary row of a phase: "OK", "NO" or "" when neither image is shown.
    QString summary(int step) const
    {
        const bool ok = shown(QStringLiteral("imgOK(%1)").arg(step - 1));
        const bool err = shown(QStringLiteral("imgErr(%1)").arg(step - 1));
        EXPECT_FALSE(ok && err);
        return ok ? QStringLiteral("OK") : err ? QStringLiteral("NO") : QString();
    }
    int arrowRow() const
    {
        int row = -1;
        for (int i = 0; i < 4; ++i)
            if (shown(QStringLiteral("imgPos(%1)").arg(i))) {
                EXPECT_EQ(row, -1) << "two arrows shown";
                row = i;
            }
        return row;
    }
    QWidget* focused() const { return form->focusWidget(); }

    ProgramDirectory dir;
    testsupport::ScriptedMessageBoxes boxes;
    std::unique_ptr<dunvale::FrmDunvale> form;
    int ended = 0;
    QStringList databasesToDrop;
};

// Small scripts for the phase tests: the creation script creates the database
// named in the window (quoted, so that the name is kept as typed) and moves to
// it, the object script makes two tables (one of them ZR01_SCHEMA) and a view, the login script counts a
// login and changes nothing.
inline void writeSmallScripts(const ProgramDirectory& dir)
{
    dir.write(QStringLiteral("Script/CREATEDB.SQL"), "CREATE DATABASE \"@DB@\"\r\nGO\r\nUSE [@DB@]\r\nGO\r\n");
    const QByteArray objects = "CREATE TABLE t_one (id integer primary key)\r\nGO\r\n"
                               "CREATE TABLE ZR01_SCHEMA (c integer)\r\nGO\r\n"
                               "CREATE VIEW v_one AS SELECT id FROM t_one\r\nGO\r\n";
    const int16_t held = dunvale::Global::moduleState().sqlVersionMajor;
    for (int16_t major : {int16_t(0), int16_t(9), int16_t(10)}) {
        dunvale::Global::moduleState().sqlVersionMajor = major;
        dir.write(QStringLiteral("Script/") + dunvale::Global::objectScriptName(), objects);
    }
    dunvale::Global::moduleState().sqlVersionMajor = held;
    dir.write(QStringLiteral("Script/LOGIN.SQL"), "-- CREATE LOGIN: the login exists already\r\nSELECT 1\r\nGO\r\n");
}

// A data file without rows for every item of both lists: each loads at once.
inline void writeEmptyDataFiles(const ProgramDirectory& dir)
{
    for (const auto* list : {&dunvale::standardTableList(), &dunvale::demoTableList()})
        for (const auto& item : *list)
            writeDataFile(dir.filePath(QStringLiteral("TABSTD/") + item.key + QStringLiteral(".XML")),
                          {column("c", adodb::adInteger)}, {});
}

}  // namespace formtest

// Layouts: the grid writes and reads its own files; the manager names them,
// tests for them and copies the standard file over the user's.
#include "grid_manager.h"

#include "log_category.h"

#include "automation/atomic_file.h"
#include "automation/resume_next.h"

#include <QFile>

namespace gallomer {

using automation::ResumeNext;

namespace {
// The light blue the current row is painted in (red 171, green 196, blue 252).
constexpr uint32_t kCurrentRowColour = 16565419;
}  // namespace

void GridManager::SaveLayout()
{
    if (!m_pathExists)
        return;
    ResumeNext r(lcGrid(), "SaveLayout");
    QString caption, noRowsText;
    r.step([&] { caption = grid().TextSetting(gridex::dispid::Caption); });
    r.step([&] { noRowsText = grid().TextSetting(gridex::dispid::NoRowsText); });
    r.step([&] { grid().setTextSetting(gridex::dispid::Caption, QString()); });
    r.step([&] { grid().setTextSetting(gridex::dispid::NoRowsText, QString()); });
    r.step([&] { grid().SaveLayoutFile(m_layoutFile); });
    r.step([&] { grid().setTextSetting(gridex::dispid::Caption, caption); });
    r.step([&] { grid().setTextSetting(gridex::dispid::NoRowsText, noRowsText); });
}

void GridManager::LoadLayout()
{
    if (!m_pathExists)
        return;
    ResumeNext r(lcGrid(), "LoadLayout");
    r.step([&] { grid().setGridReady(false); });
    if (fileTest(m_layoutFile)) {
        r.step([&] { grid().LoadLayoutFile(m_layoutFile, false); });
    } else {
        int columns = 0;
        r.step([&] { columns = grid().ColumnCount(); });
        for (int i = 1; i <= columns; ++i)
            r.step([&] { grid().Column(i).setEditKind(gridex::EditKind::TextBox); });
    }
    r.step([&] { grid().setBooleanSetting(gridex::dispid::HighlightCurrentRow, true); });
    r.step([&] { grid().setColourSetting(gridex::dispid::CurrentRowBackColor, kCurrentRowColour); });
    r.step([&] { grid().setBooleanSetting(gridex::dispid::RowHeaders, false); });
    r.step([&] { grid().setGridReady(true); });
}

void GridManager::RestoreLayout()
{
    if (!m_stdExists)
        return;
    ResumeNext r(lcGrid(), "RestoreLayout");
    if (fileTest(m_stdLayoutFile)) {
        r.step([&] {
            // The copy replaces the user's file only once it is whole on disk;
            // a failed copy keeps the user's file and still leads to the load.
            QFile standard(m_stdLayoutFile);
            if (!standard.open(QIODevice::ReadOnly))
                throw automation::RuntimeError(automation::errc::PathFileAccessError,
                                               QStringLiteral("Path/File access error: %1").arg(m_stdLayoutFile));
            automation::writeFileAtomically(m_layoutFile, standard.readAll());
        });
    }
    LoadLayout();
}

}  // namespace gallomer

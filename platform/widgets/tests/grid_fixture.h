/*
 * Builds test recordsets by writing numbered rows to a persisted-XML file in a temporary directory
 * and opening that file. It also supplies Recorder, a grid event listener. Recorder logs each
 * event it handles as one line of text. It passes unbound row reads and writes, and the cancel
 * decision of BeforeColUpdate, to callbacks that each test may set.
 */
#pragma once
// Pieces shared by the grid tests: recordsets from persisted-XML files,
// and a listener that records the grid's events.
#include "widgets/grid/grid_control.h"
#include "support/pdf_printing.h"

#include "adodb/persisted/persisted_xml.h"
#include "adodb/recordset.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace gridtest {

using automation::Variant;

// A static recordset of `rows` rows: id (Long), name (text), amount (Double), day (Date).
inline std::shared_ptr<adodb::Recordset> numberedRecordset(const QTemporaryDir& dir, int rows,
                                                           const QString& file = QStringLiteral("rows.xml"))
{
    // The order here fixes the grid column indexes 1 to 4 used by the tests.
    std::vector<adodb::ColumnInfo> columns = {{QStringLiteral("id"), adodb::adInteger},
                                              {QStringLiteral("name"), adodb::adVarWChar, false, true, 40},
                                              {QStringLiteral("amount"), adodb::adDouble},
                                              {QStringLiteral("day"), adodb::adDBTimeStamp}};
    std::vector<adodb::Row> data;
    for (int i = 1; i <= rows; ++i) {
        // Names are padded to four digits: row 7 gives "name 0007", so text order matches row
        // order. The amount is 1.5 times i (row 3 gives 4.5), and the day goes up by one per row.
        data.push_back({Variant::fromLong(i), Variant(QStringLiteral("name %1").arg(i, 4, 10, QLatin1Char('0'))),
                        Variant::fromDouble(i * 1.5),
                        Variant::fromDate(automation::Date{45000.0 + i})});
    }
    const QString path = dir.filePath(file);
    // The file is written inside dir, so it goes away with the temporary directory.
    adodb::persisted::writeFile(path, columns, data);
    auto rs = std::make_shared<adodb::Recordset>();
    // The recordset is opened from the file just written, so it holds exactly these rows.
    rs->Open(path);
    return rs;
}

struct Recorder : gridex::GridEvents {
    // One line per event in arrival order, so a test can compare the whole sequence.
    QStringList events;
    // Optional hooks. When unset, reads leave the values as given and BeforeColUpdate leaves the
    // cancel flag as given.
    std::function<void(int32_t, gridex::RowValues&)> read;
    std::function<void(int32_t, gridex::RowValues&)> write;
    std::function<void(gridex::CancelFlag&)> check;

    void MouseDown(int16_t button, int16_t shift, float, float) override
    {
        events.append(QStringLiteral("MouseDown %1 %2").arg(button).arg(shift));
    }
    void BeforeColUpdate(int32_t row, int16_t column, const QString& oldText, gridex::CancelFlag& cancel) override
    {
        events.append(QStringLiteral("BeforeColUpdate %1 %2 %3").arg(row).arg(column).arg(oldText));
        if (check)
            check(cancel);
    }
    void ColumnHeaderClick(gridex::GridColumn& column) override
    {
        events.append(QStringLiteral("ColumnHeaderClick %1").arg(column.Key()));
    }
    void AfterScroll() override { events.append(QStringLiteral("AfterScroll")); }
    // Only the row that was left is logged; the column is dropped.
    void RowColChange(int32_t lastRow, int16_t) override { events.append(QStringLiteral("RowColChange %1").arg(lastRow)); }
    void UnboundReadData(int32_t row, const Variant&, gridex::RowValues& values) override
    {
        // Reads are not logged; tests that care track them in their read callback.
        if (read)
            read(row, values);
    }
    void UnboundWriteData(int32_t row, const Variant&, gridex::RowValues& values) override
    {
        // The write is logged before the callback runs.
        events.append(QStringLiteral("UnboundWriteData %1").arg(row));
        if (write)
            write(row, values);
    }
};

}  // namespace gridtest

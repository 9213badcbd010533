#pragma once
// Pieces shared by the transfer's engine tests: progress tools and a form
// that record what the transfer writes, Access fixtures written by the Jet 4
// writer, and both connections opened on a scratch database.
#include "module1.h"
#include "transfer_form.h"

#include "jet4_writer.h"
#include "support/pg_test_env.h"
#include "support/qt_printers.h"

#include "automation/runtime_error.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>
#include <vector>

namespace transfertest {

using automation::Variant;

// A progress tool that keeps every value it was given, and refuses values
// outside its range with 380, as the toolbar's tool does.
class RecordingProgress final : public fennoch::ProgressTool {
public:
    int32_t min() const override { return m_min; }
    int32_t max() const override { return m_max; }
    int32_t value() const override { return m_value; }
    void setMin(int32_t v) override { m_min = v; }
    void setMax(int32_t v) override { m_max = v; }
    void setValue(int32_t v) override
    {
        if (v < m_min || v > m_max)
            throw automation::RuntimeError(380, QStringLiteral("Invalid property value"));
        m_value = v;
        values.push_back(v);
    }
    std::vector<int32_t> values;

private:
    int32_t m_min = 0;
    int32_t m_max = 100;
    int32_t m_value = 0;
};

class RecordingCopyForm : public fennoch::CopyForm {
public:
    fennoch::ProgressTool& barraTab() override { return tab; }
    fennoch::ProgressTool& barraTrasf() override { return total; }
    void refresh() override { ++refreshes; }
    RecordingProgress tab;
    RecordingProgress total;
    int refreshes = 0;
};

// A folder for the test's Access files.
class AccessFiles {
public:
    QString path(const QString& name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
};

// Opens Module1's two connections (left open) on the .mdb file and the database.
inline void openConnections(const QString& mdbPath, const QString& database)
{
    QString access = fennoch::Module1::kAccessTemplate;
    QString message;
    ASSERT_TRUE(fennoch::Module1::OpenAccessConnection(access, mdbPath, false, message)) << message.toStdString();
    QString sql = fennoch::Module1::kSqlTrustedTemplate;
    ASSERT_TRUE(fennoch::Module1::OpenSqlConnection(sql, testsupport::pg::serverByInstance(), database, false,
                                                    message, QString(), QString()))
        << message.toStdString();
}

inline void closeConnections()
{
    fennoch::Module1::cnAccess.reset();
    fennoch::Module1::cnSql.reset();
}

}  // namespace transfertest

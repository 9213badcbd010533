#include "product_database.h"

#include "connection_layer.h"
#include "install_steps.h"
#include "module_state.h"
#include "support/pg_test_env.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

namespace transfertest {

namespace {

class SilentScriptForm final : public dunvale::ScriptForm {
public:
    void setStatusText(const QString&) override {}
    void setProgressValue(double v) override { m_value = v; }
    double progressValue() const override { return m_value; }
    void setProgressMax(double) override {}
    void setCommandText(const QString&) override {}
    QString counterCaption(dunvale::ObjectCounter) const override { return QStringLiteral("0"); }
    void setCounterCaption(dunvale::ObjectCounter, const QString&) override {}
    void refresh() override {}

private:
    double m_value = 0;
};

}  // namespace

ProductDatabase::ProductDatabase(const QString& stem)
    : m_name(stem + QStringLiteral("_") + QString::number(QCoreApplication::applicationPid()))
{
    namespace pg = testsupport::pg;
    pg::exec(QStringLiteral("DROP DATABASE IF EXISTS \"%1\" WITH (FORCE)").arg(m_name));
    const QDir shipped(QStringLiteral(DUNVALE_SHIPPED_DIR "/Script"));
    QDir(m_programDir.path()).mkpath(QStringLiteral("Script"));
    for (const QString& f : shipped.entryList(QDir::Files))
        QFile::copy(shipped.filePath(f), m_programDir.path() + QStringLiteral("/Script/") + f);
    dunvale::Global::setProgramDirectory(m_programDir.path());
    const auto conn = dunvale::Global::OpenSQLConn(dunvale::Global::kWindowsAuthTemplate, pg::serverByInstance(),
                                                   QString(), QString(), QString());
    SilentScriptForm form;
    dunvale::Global::GetSQLVersion(true, pg::serverByInstance(), QString(), QString());
    m_installed = conn && dunvale::Global::CreateDataBase(*conn, m_name, form) &&
                  dunvale::Global::InstallDbObjects(*conn, m_name, form) &&
                  dunvale::Global::INSTALUSER(*conn, m_name, form);
    if (conn)
        conn->Close();
    dunvale::Global::setProgramDirectory(QString());
}

ProductDatabase::~ProductDatabase()
{
    try {
        testsupport::pg::exec(QStringLiteral("DROP DATABASE IF EXISTS \"%1\" WITH (FORCE)").arg(m_name));
    } catch (...) {
    }
}

QString sampleAccessPath()
{
    return QStringLiteral(TOVAL_MDB);
}

}  // namespace transfertest

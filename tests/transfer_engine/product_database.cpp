/*
 * Installs the product database under a name made of the stem and this process's id, so test
 * processes running side by side do not share it. The shipped scripts are copied into a temporary
 * program directory and Global is pointed at it. The create, install and user steps then run in
 * that order on a trusted connection. installed() holds whether every step succeeded, and the
 * destructor drops the database.
 */
#include "product_database.h"

#include "connection_layer.h"
#include "install_steps.h"
#include "module_state.h"
#include "silent_script_form.h"
#include "support/pg_test_env.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

namespace transfertest {

ProductDatabase::ProductDatabase(const QString& stem)
    : m_name(stem + QStringLiteral("_") + QString::number(QCoreApplication::applicationPid()))
{
    namespace pg = testsupport::pg;
    pg::dropDatabase(m_name);
    const QDir shipped(QStringLiteral(DUNVALE_SHIPPED_DIR "/Script"));
    QDir(m_programDir.path()).mkpath(QStringLiteral("Script"));
    for (const QString& f : shipped.entryList(QDir::Files))
        QFile::copy(shipped.filePath(f), m_programDir.path() + QStringLiteral("/Script/") + f);
    dunvale::Global::setProgramDirectory(m_programDir.path());
    const auto conn = dunvale::Global::OpenSQLConn(dunvale::Global::kWindowsAuthTemplate, pg::serverByInstance(),
                                                   QString(), QString(), QString());
    dunvale::SilentScriptForm form;
    dunvale::Global::GetSQLVersion(true, pg::serverByInstance(), QString(), QString());
    // The && chain stops at the first failing step, and a null connection gives false without
    // running any step.
    m_installed = conn && dunvale::Global::CreateDataBase(*conn, m_name, form) &&
                  dunvale::Global::InstallDbObjects(*conn, m_name, form) &&
                  dunvale::Global::INSTALUSER(*conn, m_name, form);
    if (conn)
        conn->Close();
    // The program directory is cleared because the temporary directory goes away with this object.
    dunvale::Global::setProgramDirectory(QString());
}

ProductDatabase::~ProductDatabase()
{
    // Exceptions are swallowed because one escaping a destructor would end the test program.
    try {
        testsupport::pg::dropDatabase(m_name);
    } catch (...) {
    }
}

QString sampleAccessPath()
{
    return QStringLiteral(TOVAL_MDB);
}

}  // namespace transfertest

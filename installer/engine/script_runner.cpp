// ExecScript: reads a script, cuts it into batches, counts and logs each
// batch by kind, executes it, and retries the failed ones once at the end.
#include "script_runner.h"

#include "install_log.h"
#include "module_state.h"

#include "batch_cutter.h"
#include "batch_kinds.h"
#include "script_file.h"

#include "../log_category.h"

#include "adodb/errors.h"
#include "adodb/sqlserver/password_verifier.h"
#include "automation/resume_next.h"
#include "automation/runtime_error.h"
#include "product/application_login.h"
#include "win/msgbox.h"
#include "win/system.h"

#include <vector>

namespace dunvale::Global {

using automation::RuntimeError;

namespace {

// A failure while the database itself is being created: nothing after it can
// work, so the run stops and the phase is told through the module state's
// abort flag. Error texts can quote the statement, so the login password is
// masked wherever they go.
void takeFatalPath(const RuntimeError& error)
{
    const QString text = QStringLiteral("Si è verificato un errore durante la creazione del database.\nErrore : ")
        + script::maskPassword(error.description());
    win::MsgBox(text, win::vbCritical, QStringLiteral("ExecScript"));
    WriteLog(QStringLiteral("*** ") + text, 2);
    moduleState().abort = true;
}

void logBatchError(const RuntimeError& error)
{
    WriteLog(QStringLiteral("*** Errore : ") + script::maskPassword(error.description()), 2);
}

}  // namespace

bool ExecScript(adodb::Connection& conn, const QString& scriptPath, const QString& database, ScriptForm& form)
{
    QString text;
    try {
        text = script::readScriptFile(scriptPath, [] { win::doEvents(); });
    } catch (const RuntimeError& e) {
        if (moduleState().createDbBatch) {
            takeFatalPath(e);
            return false;
        }
        throw;
    }

    const QStringList batches = script::cutBatches(script::replaceDatabase(text, database));
    form.setProgressValue(0);
    form.setProgressMax(batches.size());

    // The login password goes to the server only as its verifier, computed
    // once per run on first need.
    QString verifier;
    const auto withLoginPassword = [&](const QString& batch) {
        if (!script::awaitsLoginPassword(batch))
            return batch;
        if (verifier.isEmpty())
            verifier = adodb::sqlserver::passwordVerifier(conn, QString::fromUtf16(product::kApplicationPassword));
        return script::insertLoginPassword(batch, verifier);
    };
    // Nothing may go on after a failure that leaves no database to work in:
    // the database's creation, a lost connection, or a switch of database
    // (what followed would run in the database the connection is still on).
    const auto endsRun = [](const RuntimeError& e, const QString& batch) {
        return moduleState().createDbBatch || adodb::isConnectionLost(e) || script::switchesDatabase(batch);
    };

    std::vector<QString> retryList;
    for (QString batch : batches) {
        // A failed step is logged and the batch's handling goes on with the
        // next step; the batch, as it stands at the end, is set aside for the
        // retry pass.
        bool setAside = false;
        bool fatal = false;
        const auto failed = [&](const RuntimeError& e) {
            if (endsRun(e, batch)) {
                takeFatalPath(e);
                fatal = true;
                return;
            }
            setAside = true;
            logBatchError(e);
        };
        const auto step = [&](auto&& body) {
            if (fatal)
                return;
            automation::ResumeNext onError(lcInstaller(), "ExecScript");
            if (!onError.step(body))
                failed(*onError.lastError());
        };

        step([&] { form.setCommandText(batch); });

        for (const script::BatchKindRule& rule : script::batchKindTable()) {
            if (fatal)
                break;
            const bool matches = batch.contains(QString::fromUtf16(rule.keyword), Qt::CaseSensitive);
            if (rule.createsDatabase)
                moduleState().createDbBatch = matches;
            if (!matches)
                continue;
            if (rule.counter) {
                const ObjectCounter counter = *rule.counter;
                step([&] { form.setCounterCaption(counter, script::incrementedCounter(form.counterCaption(counter))); });
            }
            if (rule.insertsPassword)
                step([&] { batch = withLoginPassword(batch); });
            if (!fatal)
                WriteLog(QString::fromUtf16(rule.logLine), 1);
        }

        // A login batch still waiting for its password never runs as it stands.
        if (!fatal && script::isRunnable(batch) && !script::awaitsLoginPassword(batch)) {
            WriteLog(script::logHead(batch), 2);
            step([&] {
                conn.Execute(automation::vbTrim(batch), adodb::adOptionUnspecified);
                WriteLog(QStringLiteral("OPERAZIONE RIUSCITA"), 2);
            });
        }
        step([&] { form.setProgressValue(form.progressValue() + 1); });
        if (fatal)
            return false;
        if (setAside)
            retryList.push_back(batch);
        win::doEvents();
    }

    // The retry pass: objects that depend on later ones usually succeed now.
    for (const QString& batch : retryList) {
        if (!script::isRunnable(batch))
            continue;
        automation::ResumeNext onError(lcInstaller(), "ExecScript");
        if (!onError.step([&] { conn.Execute(withLoginPassword(batch), adodb::adOptionUnspecified); })) {
            const RuntimeError& error = *onError.lastError();
            if (endsRun(error, batch)) {
                takeFatalPath(error);
                return false;
            }
            logBatchError(error);
        }
    }
    return true;
}

}  // namespace dunvale::Global

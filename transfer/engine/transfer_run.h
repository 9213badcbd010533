#pragma once
// The run of Fennoch: the table list, the start tool, the count pass, the
// copy pass, the two merges, the elapsed time and the closing refusal. The
// window owns one TransferRun and implements RunForm for it.
#include "transfer_form.h"

#include <QDateTime>
#include <functional>
#include <cstdint>

namespace fennoch {

class TransferRun {
public:
    explicit TransferRun(RunForm& form) : m_form(form) {}

    // FillTableList: the 61 items with the icon "TABELLA", the one tag.
    void FillTableList();
    // DS1_ToolClick: "tbStart" (exact) zeroes BarraTrasf and starts a run.
    void toolClick(const QString& toolKey);
    void StartTransfer();
    // Timer1_Timer: the elapsed-time caption.
    void timerTick();
    // Form_Unload: the cancel value (refused while a run is under way).
    bool unloadCancel() const { return m_busy; }

    bool busy() const { return m_busy; }
    int32_t totRecord() const { return m_totRecord; }

    // "Tempo trascorso : H ore, M min, S sec".
    static QString elapsedText(qint64 seconds);

    // The clock the run reads (tests move it).
    void setClock(std::function<QDateTime()> now) { m_now = std::move(now); }

private:
    void runPasses();
    void failRun();

    RunForm& m_form;
    bool m_busy = false;
    QDateTime m_start;
    int32_t m_totRecord = 0;
    std::function<QDateTime()> m_now = [] { return QDateTime::currentDateTime(); };
};

}  // namespace fennoch

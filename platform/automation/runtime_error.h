#pragma once
// A run-time error as the system's error handlers read it: a number, a
// description and a source. Database errors also carry the server's SQLSTATE
// and the statement that failed, so a test failure or a log line can show
// everything a reader needs.
#include "automation/automation_export.h"
#include <QString>
#include <QByteArray>
#include <cstdint>
#include <exception>

namespace automation {

namespace errc {
constexpr int32_t Overflow = 6;
constexpr int32_t TypeMismatch = 13;
constexpr int32_t FileNotFound = 53;
constexpr int32_t BadFileNameOrNumber = 52;
constexpr int32_t PathFileAccessError = 75;
constexpr int32_t InvalidUseOfNull = 94;
constexpr int32_t InvalidProcedureCall = 5;
constexpr int32_t ObjectNotSet = 91;                                  // object variable not set
constexpr int32_t ObjectRequired = 424;
constexpr int32_t SubscriptOutOfRange = 9;
// Automation and control hosting.
constexpr int32_t InvalidFileFormat = 321;
constexpr int32_t ResourceNotFound = 326;                             // no resource of that number in the library
constexpr int32_t InvalidPicture = 481;
constexpr int32_t SetNotPermitted = 387;                              // a run-time-only member at design time
constexpr int32_t CantCreateObject = 429;                             // class not registered or not loadable
constexpr int32_t MemberNotFound = 438;                               // object doesn't support the member
constexpr int32_t WrongArguments = 450;                               // wrong number of arguments
constexpr int32_t NoConnection = static_cast<int32_t>(0x80040200);    // event interface not offered
// ADO's numbers.
constexpr int32_t ItemNotFound = 3265;                               // item not in collection
constexpr int32_t ObjectClosed = 3704;                               // operation on a closed object
constexpr int32_t ProviderNotFound = 3706;
constexpr int32_t ObjectOpen = 3705;                                 // operation on an open object
constexpr int32_t NoCurrentRecord = 3021;                            // BOF or EOF
constexpr int32_t NotSupported = 3251;                               // operation the provider cannot do
constexpr int32_t IntegrityViolation = static_cast<int32_t>(0x80040E2F);
constexpr int32_t StatementError = static_cast<int32_t>(0x80040E14);
constexpr int32_t UnspecifiedError = static_cast<int32_t>(0x80004005);
constexpr int32_t TypeConversion = static_cast<int32_t>(0x80040E21);  // multiple-step / value does not fit
constexpr int32_t QueryTimeout = static_cast<int32_t>(0x80040E31);    // "Query timeout expired"
constexpr int32_t NoTransaction = static_cast<int32_t>(0x8004D00E);   // commit or rollback without BeginTrans
}  // namespace errc

class AUTOMATION_EXPORT RuntimeError : public std::exception {
public:
    RuntimeError(int32_t number, QString description, QString source = {});

    int32_t number() const { return m_number; }
    const QString& description() const { return m_description; }
    const QString& source() const { return m_source; }

    // Database details; empty where the error did not come from a server.
    const QString& sqlState() const { return m_sqlState; }
    const QString& statement() const { return m_statement; }
    RuntimeError& withSqlState(QString s) { m_sqlState = std::move(s); refreshWhat(); return *this; }
    RuntimeError& withStatement(QString s) { m_statement = std::move(s); refreshWhat(); return *this; }

    // Number, description, SQLSTATE and statement on one line, for test output.
    const char* what() const noexcept override;

private:
    void refreshWhat();
    int32_t m_number;
    QString m_description;
    QString m_source;
    QString m_sqlState;
    QString m_statement;
    QByteArray m_what;
};

}  // namespace automation

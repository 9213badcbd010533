#pragma once
// The kinds of batch the script runner recognises, the counters they raise,
// and the fixed application login's password placeholder.
#include "object_counter.h"

#include <QString>
#include <array>
#include <optional>
#include <vector>

namespace dunvale::script {

struct BatchKindRule {
    const char16_t* keyword;  // searched case-sensitively anywhere in the batch
    std::optional<ObjectCounter> counter;  // the counter a matching batch raises, if any
    const char16_t* logLine;  // written at level 1 for each matching batch
    bool createsDatabase;     // sets the database-creation flag
    bool insertsPassword;     // "@PWD@" replaced in the batch
};

// In the order the runner applies them; a batch can match several.
const std::array<BatchKindRule, 6>& batchKindTable();

// The rules whose keyword the batch holds, in table order.
std::vector<const BatchKindRule*> matchingKinds(const QString& batch);

// What stands for the fixed application login's password
// (product/application_login.h) wherever a batch or an error reaches the log.
inline constexpr char16_t kPasswordMask[] = u"********";

// Every "@PWD@" replaced by `passwordText`: in the server's dialect the
// password's verifier, so that the clear password never reaches the server.
QString insertLoginPassword(const QString& batch, const QString& passwordText);

// A login batch whose password has not been put in yet.
bool awaitsLoginPassword(const QString& batch);

// A batch that switches the connection to another database ("USE ..."):
// when it fails, what follows would run in the wrong database.
bool switchesDatabase(const QString& batch);

// Every occurrence of the password, and of any password verifier the batches
// carry in its place (a short password is easily found from one), replaced
// by the mask.
QString maskPassword(const QString& text);

// What the log shows of a batch: its first 50 characters (line ends
// included), taken after the password is masked.
QString logHead(const QString& batch);

// A counter label's next caption: the caption read as a 16-bit integer plus
// one. Raises 13 for a caption that is not a number and 6 past 32767.
QString incrementedCounter(const QString& caption);

}  // namespace dunvale::script

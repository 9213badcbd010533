#pragma once
// Italian words and phrases that the generated sample rows are made of. They
// hold apostrophes, accented letters and the characters that XML escapes, so
// the data files exercise the whole path from file to table.
#include <QStringList>

namespace sampledb::words {

const QStringList& descriptions();  // accounting items and ratios
const QStringList& qualifiers();    // what may follow a description
const QStringList& surnames();
const QStringList& firstNames();
const QStringList& activities();    // company names
const QStringList& legalForms();
const QStringList& places();        // Italian towns
const QStringList& placeSuffixes();
const QStringList& streets();
const QStringList& sentences();     // comments on a ratio or a balance sheet
const QStringList& questions();     // questionnaire items
const QStringList& filters();       // conditions written as SQL expressions

}  // namespace sampledb::words

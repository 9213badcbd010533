#pragma once
// Connection templates: OLE DB connection strings whose values are
// placeholders ("Server=@SERVER@;Database=@DATABASE@;..."), filled with what
// a user typed. A value that could change the string's syntax (a ";", a
// quote, blanks at either end) is quoted as OLE DB quotes it, so that
// parseConnectionString reads back exactly the value given; any other value
// is filled in as it is.
#include "adodb/adodb_export.h"
#include <QString>
#include <utility>
#include <vector>

namespace adodb {

// The value as it may stand after "key=": unchanged when it needs no quotes,
// else in double quotes (single quotes when it holds a double quote and no
// single one), the enclosing quote doubled inside.
ADODB_EXPORT QString quoteConnectionValue(const QString& value);

// One placeholder and the value that takes its place.
using TemplateValue = std::pair<QString, QString>;

// Every occurrence of each placeholder replaced, case-sensitively, by its
// quoted value. The template is read once from left to right, trying the
// placeholders in the order given at each position; inserted values are
// never searched for placeholders. Each placeholder must stand as a whole
// value in the template.
ADODB_EXPORT QString fillConnectionTemplate(const QString& connectionTemplate, const std::vector<TemplateValue>& values);

}  // namespace adodb

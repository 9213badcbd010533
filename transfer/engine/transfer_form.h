#pragma once
// What the transfer writes on the window, as narrow interfaces: the window
// implements them over its widgets, tests implement them over plain data.
#include <QString>
#include <cstdint>

namespace fennoch {

// A progress tool of the docking toolbar: 32-bit minimum, maximum and value.
// Setting a value outside minimum..maximum raises 380.
class ProgressTool {
public:
    virtual ~ProgressTool() = default;
    virtual int32_t min() const = 0;
    virtual int32_t max() const = 0;
    virtual int32_t value() const = 0;
    virtual void setMin(int32_t v) = 0;
    virtual void setMax(int32_t v) = 0;
    virtual void setValue(int32_t v) = 0;
};

// The table list LwTab: items by position in list order, keys unique.
class TableList {
public:
    virtual ~TableList() = default;
    virtual void clear() = 0;
    virtual void addItem(const QString& key, const QString& text, const QString& smallIcon) = 0;
    virtual int count() const = 0;
    virtual QString key(int item) const = 0;
    virtual QString tag(int item) const = 0;
    virtual void setTag(int item, const QString& tag) = 0;
    virtual QString smallIcon(int item) const = 0;
    virtual void setSmallIcon(int item, const QString& imageKey) = 0;
    virtual QString subItem(int item, int n) const = 0;
    virtual void setSubItem(int item, int n, const QString& text) = 0;
    virtual void ensureVisible(int item) = 0;
};

// What the table copy touches besides the data: the two progress tools and
// the repaint of the form.
class CopyForm {
public:
    virtual ~CopyForm() = default;
    virtual ProgressTool& barraTab() = 0;
    virtual ProgressTool& barraTrasf() = 0;
    virtual void refresh() = 0;
};

// What the run touches: the table list, the pointer, the timer, the
// connection tests of the two panes, the elapsed-time label and the end of
// the program.
class RunForm : public CopyForm {
public:
    virtual TableList& tableList() = 0;
    virtual void setHourglass(bool on) = 0;
    virtual void setTimerEnabled(bool on) = 0;
    virtual bool testAccessConnection(bool closeAfterOpen) = 0;
    virtual bool testSqlConnection(bool closeAfterOpen) = 0;
    virtual void setElapsedCaption(const QString& text) = 0;
    // The program ends; the window's closing handling does not run.
    virtual void endProgram() = 0;
};

}  // namespace fennoch

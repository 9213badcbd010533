#pragma once
// The docking toolbar area: a QToolBar whose tools are found by key. Button
// tools have a caption and an enabled state and raise toolClick(key); label
// tools show a caption; progress tools have 32-bit Min, Max and Value, and
// refuse a Value outside Min..Max, or a Max below Min, with run-time error
// 380 ("Invalid property value"). Looking up a key the area lacks raises
// 35601 ("Element not found"). DockStatusArea is the second kind of area:
// bars of label tools, the first bar a status bar.
#include "widgets/toolbar/widgets_toolbar_export.h"

#include <QString>
#include <QToolBar>
#include <QWidget>
#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

class QLabel;
class QProgressBar;
class QToolButton;

namespace widgets {

class WIDGETS_TOOLBAR_EXPORT DockTool {
public:
    enum class Kind { Button, Label, Progress };
    virtual ~DockTool() = default;
    virtual Kind kind() const = 0;
    const QString& key() const { return m_key; }

    virtual QString caption() const = 0;
    virtual void setCaption(const QString& text) = 0;
    virtual bool enabled() const = 0;
    virtual void setEnabled(bool on) = 0;

protected:
    explicit DockTool(QString key) : m_key(std::move(key)) {}

private:
    QString m_key;
};

class WIDGETS_TOOLBAR_EXPORT ProgressTool final : public DockTool {
public:
    ProgressTool(QString key, QProgressBar* bar);
    Kind kind() const override { return Kind::Progress; }
    QString caption() const override { return QString(); }
    void setCaption(const QString&) override {}
    bool enabled() const override;
    void setEnabled(bool on) override;

    int32_t min() const { return m_min; }
    int32_t max() const { return m_max; }
    int32_t value() const { return m_value; }
    void setMin(int32_t v);
    void setMax(int32_t v);
    void setValue(int32_t v);
    QProgressBar* bar() const { return m_bar; }

private:
    void sync();
    QProgressBar* m_bar;
    int32_t m_min = 0;
    int32_t m_max = 100;
    int32_t m_value = 0;
};

class WIDGETS_TOOLBAR_EXPORT DockToolbar : public QToolBar {
    Q_OBJECT
public:
    explicit DockToolbar(QWidget* parent = nullptr);
    ~DockToolbar() override;

    // Each raises 35602 for a key already in use.
    DockTool& addButtonTool(const QString& key, const QString& caption, const QIcon& icon = {});
    DockTool& addLabelTool(const QString& key, const QString& caption);
    ProgressTool& addProgressTool(const QString& key, int widthPixels = 150);

    // The tool with that key (exact, case-sensitive); 35601 when absent.
    DockTool& tool(const QString& key) const;
    ProgressTool& progressTool(const QString& key) const;
    bool contains(const QString& key) const { return m_tools.count(key) != 0; }
    // The widget that shows a tool (a QToolButton, QLabel or QProgressBar).
    QWidget* toolWidget(const QString& key) const;

signals:
    void toolClick(const QString& key);

private:
    void checkFree(const QString& key) const;
    std::map<QString, std::unique_ptr<DockTool>> m_tools;
    std::map<QString, QWidget*> m_widgets;
};

// A status bar of label tools, in order.
class WIDGETS_TOOLBAR_EXPORT DockStatusBar : public QWidget {
    Q_OBJECT
public:
    explicit DockStatusBar(QWidget* parent = nullptr);
    ~DockStatusBar() override;
    DockTool& addLabelTool(const QString& key, const QString& caption, int stretch = 0);
    int toolCount() const { return static_cast<int>(m_tools.size()); }
    // 1-based, as the tool collection counts; 35600 out of range.
    DockTool& tool(int index) const;
    QLabel* label(int index) const;

private:
    std::vector<std::unique_ptr<DockTool>> m_tools;
    std::vector<QLabel*> m_labels;
};

// The second area: bars, the first of them a status bar.
class WIDGETS_TOOLBAR_EXPORT DockStatusArea : public QWidget {
    Q_OBJECT
public:
    explicit DockStatusArea(QWidget* parent = nullptr);
    DockStatusBar& addStatusBar(const QString& name);
    int barCount() const { return static_cast<int>(m_bars.size()); }
    DockStatusBar& bar(int index) const;  // 1-based; 35600 out of range

private:
    std::vector<DockStatusBar*> m_bars;
};

}  // namespace widgets

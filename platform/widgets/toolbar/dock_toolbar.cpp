/*
 * Builds the keyed tools of a toolbar and the indexed label tools of status bars. Each add method
 * creates a Qt widget parented to its bar, places it, and stores an owning DockTool adapter that
 * forwards caption and enabled state to that widget. The toolbar keeps adapters and widgets in two
 * maps under the same key; the status bar keeps them in two parallel vectors. ProgressTool holds
 * its own Min, Max and Value, checks every change against them and copies them into its
 * QProgressBar through sync, while DockStatusArea stacks status bars vertically and hands them out
 * by 1-based index.
 */
#include "dock_toolbar.h"

#include "widgets/common/control_errors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace widgets {

namespace {

// Forwards every property to the tool button. The pointer is not owned: the button's parent
// toolbar deletes it.
class ButtonTool final : public DockTool {
public:
    ButtonTool(QString key, QToolButton* button) : DockTool(std::move(key)), m_button(button) {}
    Kind kind() const override { return Kind::Button; }
    QString caption() const override { return m_button->text(); }
    void setCaption(const QString& text) override { m_button->setText(text); }
    bool enabled() const override { return m_button->isEnabled(); }
    void setEnabled(bool on) override { m_button->setEnabled(on); }

private:
    QToolButton* m_button;
};

// The same forwarding for a label; both the toolbar and the status bars use it.
class LabelTool final : public DockTool {
public:
    LabelTool(QString key, QLabel* label) : DockTool(std::move(key)), m_label(label) {}
    Kind kind() const override { return Kind::Label; }
    QString caption() const override { return m_label->text(); }
    void setCaption(const QString& text) override { m_label->setText(text); }
    bool enabled() const override { return m_label->isEnabled(); }
    void setEnabled(bool on) override { m_label->setEnabled(on); }

private:
    QLabel* m_label;
};

}  // namespace

ProgressTool::ProgressTool(QString key, QProgressBar* bar) : DockTool(std::move(key)), m_bar(bar)
{
    // Pushes the defaults, range 0..100 with value 0, into the bar at once.
    sync();
}

bool ProgressTool::enabled() const
{
    return m_bar->isEnabled();
}

void ProgressTool::setEnabled(bool on)
{
    m_bar->setEnabled(on);
}

void ProgressTool::setMin(int32_t v)
{
    // A minimum equal to the maximum is allowed and gives the empty range that sync draws
    // specially. A value below the new minimum is raised to it: with 0..100 at value 10,
    // setMin(50) leaves the value at 50.
    if (v > m_max)
        throw controlError(kInvalidPropertyValue);
    m_min = v;
    if (m_value < m_min)
        m_value = m_min;
    sync();
}

void ProgressTool::setMax(int32_t v)
{
    // Mirror of setMin: a value above the new maximum is pulled down to it.
    if (v < m_min)
        throw controlError(kInvalidPropertyValue);
    m_max = v;
    if (m_value > m_max)
        m_value = m_max;
    sync();
}

void ProgressTool::setValue(int32_t v)
{
    // Both ends are inclusive.
    if (v < m_min || v > m_max)
        throw controlError(kInvalidPropertyValue);
    m_value = v;
    sync();
}

void ProgressTool::sync()
{
    // QProgressBar shows an empty range as busy; a range of zero shows empty.
    if (m_min == m_max) {
        // m_value keeps its own copy, so value() still reports it while the bar shows 0.
        m_bar->setRange(0, 1);
        m_bar->setValue(0);
        return;
    }
    m_bar->setRange(m_min, m_max);
    m_bar->setValue(m_value);
}

DockToolbar::DockToolbar(QWidget* parent) : QToolBar(parent)
{
    // The toolbar stays where it is placed and cannot be dragged or torn off.
    setMovable(false);
    setFloatable(false);
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
}

DockToolbar::~DockToolbar() = default;

void DockToolbar::checkFree(const QString& key) const
{
    // Keys compare exactly, as std::map orders QStrings, so "OK" and "ok" are different tools.
    if (contains(key))
        throw controlError(kKeyNotUnique);
}

DockTool& DockToolbar::addButtonTool(const QString& key, const QString& caption, const QIcon& icon)
{
    checkFree(key);
    auto* button = new QToolButton(this);
    button->setObjectName(key);
    button->setText(caption);
    button->setIcon(icon);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // The key is captured by value, so each button reports its own key however long the toolbar
    // lives.
    connect(button, &QToolButton::clicked, this, [this, key] { emit toolClick(key); });
    addWidget(button);
    m_widgets[key] = button;
    // The map owns the adapter. std::map keeps element addresses stable, so the returned reference
    // survives later additions.
    return *(m_tools[key] = std::make_unique<ButtonTool>(key, button));
}

DockTool& DockToolbar::addLabelTool(const QString& key, const QString& caption)
{
    checkFree(key);
    auto* label = new QLabel(caption, this);
    label->setObjectName(key);
    label->setContentsMargins(8, 0, 4, 0);
    addWidget(label);
    m_widgets[key] = label;
    return *(m_tools[key] = std::make_unique<LabelTool>(key, label));
}

ProgressTool& DockToolbar::addProgressTool(const QString& key, int widthPixels)
{
    checkFree(key);
    auto* bar = new QProgressBar(this);
    bar->setObjectName(key);
    bar->setTextVisible(false);
    bar->setFixedWidth(widthPixels);
    addWidget(bar);
    m_widgets[key] = bar;
    auto tool = std::make_unique<ProgressTool>(key, bar);
    // The typed reference is taken before the move, because the map stores only the base pointer.
    ProgressTool& ref = *tool;
    m_tools[key] = std::move(tool);
    return ref;
}

DockTool& DockToolbar::tool(const QString& key) const
{
    const auto it = m_tools.find(key);
    if (it == m_tools.end())
        throw controlError(kElementNotFound);
    return *it->second;
}

ProgressTool& DockToolbar::progressTool(const QString& key) const
{
    DockTool& t = tool(key);
    // A button or label key raises the same not-found error as a missing key, so the static_cast
    // below only ever sees a ProgressTool.
    if (t.kind() != DockTool::Kind::Progress)
        throw controlError(kElementNotFound);
    return static_cast<ProgressTool&>(t);
}

QWidget* DockToolbar::toolWidget(const QString& key) const
{
    // Every add method fills this map alongside m_tools, so both maps hold the same keys.
    const auto it = m_widgets.find(key);
    if (it == m_widgets.end())
        throw controlError(kElementNotFound);
    return it->second;
}

DockStatusBar::DockStatusBar(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 0, 4, 0);
    layout->setSpacing(12);
}

DockStatusBar::~DockStatusBar() = default;

DockTool& DockStatusBar::addLabelTool(const QString& key, const QString& caption, int stretch)
{
    // Keys are unique only within this bar, checked by a linear scan.
    for (const auto& t : m_tools)
        if (t->key() == key)
            throw controlError(kKeyNotUnique);
    auto* label = new QLabel(caption, this);
    label->setObjectName(key);
    // The cast holds because the constructor installs a QHBoxLayout; stretch shares spare width
    // among the labels.
    static_cast<QHBoxLayout*>(layout())->addWidget(label, stretch);
    // m_labels runs parallel to m_tools, so the same position names the same tool in both.
    m_labels.push_back(label);
    m_tools.push_back(std::make_unique<LabelTool>(key, label));
    return *m_tools.back();
}

DockTool& DockStatusBar::tool(int index) const
{
    // Index 1 is m_tools[0]; 0 and anything past toolCount raise.
    if (index < 1 || index > toolCount())
        throw controlError(kIndexOutOfBounds);
    return *m_tools[static_cast<size_t>(index - 1)];
}

QLabel* DockStatusBar::label(int index) const
{
    if (index < 1 || index > toolCount())
        throw controlError(kIndexOutOfBounds);
    return m_labels[static_cast<size_t>(index - 1)];
}

DockStatusArea::DockStatusArea(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Filling the background keeps the area opaque behind its bars.
    setAutoFillBackground(true);
}

DockStatusBar& DockStatusArea::addStatusBar(const QString& name)
{
    // Bars stack top to bottom in the order they are added, and names are not checked for
    // uniqueness.
    auto* bar = new DockStatusBar(this);
    bar->setObjectName(name);
    layout()->addWidget(bar);
    m_bars.push_back(bar);
    return *bar;
}

DockStatusBar& DockStatusArea::bar(int index) const
{
    // 1-based, like the status bar's tools: index 1 is m_bars[0].
    if (index < 1 || index > barCount())
        throw controlError(kIndexOutOfBounds);
    return *m_bars[static_cast<size_t>(index - 1)];
}

}  // namespace widgets

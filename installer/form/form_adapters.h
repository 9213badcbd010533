#pragma once
// Adapters between the engines' narrow interfaces and the window's controls.
#include "connection_layer.h"
#include "table_loader.h"

#include "widgets/button/command_button.h"
#include "widgets/listview/list_view.h"

#include <QComboBox>

namespace dunvale {

// The server combo as the list GetServerList fills. The text the user typed
// stays as it is: only the drop-down list changes.
class ComboServerList final : public ServerListSink {
public:
    explicit ComboServerList(QComboBox* combo) : m_combo(combo) {}
    void clear() override
    {
        const QString text = m_combo->currentText();
        m_combo->clear();
        m_combo->setEditText(text);
    }
    void addItem(const QString& name) override
    {
        const QString text = m_combo->currentText();
        m_combo->addItem(name);
        m_combo->setEditText(text);
    }

private:
    QComboBox* m_combo;
};

// A table list view and the button that starts its load.
class ListViewTarget final : public TableListTarget {
public:
    ListViewTarget(widgets::ListView* list, widgets::CommandButton* button) : m_list(list), m_button(button) {}
    int itemCount() const override { return m_list->itemCount(); }
    QString itemKey(int item) const override { return m_list->itemKey(item); }
    void setItemIcon(int item, const QString& imageKey) override { m_list->setSmallIcon(item, imageKey); }
    void setItemStatus(int item, const QString& text) override { m_list->setSubItem(item, 2, text); }
    void ensureItemVisible(int item) override { m_list->ensureVisible(item); }
    void setStartButtonEnabled(bool enabled) override { m_button->setEnabled(enabled); }

private:
    widgets::ListView* m_list;
    widgets::CommandButton* m_button;
};

}  // namespace dunvale

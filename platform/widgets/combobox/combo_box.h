#pragma once
// The windowless combo box the combo control is built over: items with item
// data, sorting, three styles, the index of the last added item, the
// selected index, add/remove/clear, text, colours, a shared font object, a
// place in twips, and the events change, click, key press, got focus and
// lost focus.
//
// Styles: 0 drop-down combo and 1 simple combo (an edit field with a list),
// 2 drop-down list (the text is always one of the items). The height follows
// the font and cannot be set.
#include "widgets/combobox/widgets_combobox_export.h"
#include "automation/font.h"
#include "widgets/common/font_binding.h"

#include <QWidget>
#include <cstdint>
#include <optional>

class QComboBox;

namespace widgets {

class WIDGETS_COMBOBOX_EXPORT WindowlessComboBox : public QWidget {
    Q_OBJECT

public:
    explicit WindowlessComboBox(QWidget* parent = nullptr);

    QString text() const;
    // Raises change when the text differs. With style 2 the text must name
    // an item, which is then selected; another text raises 383.
    void setText(const QString& text);

    uint32_t backColor() const { return m_backColor; }
    void setBackColor(uint32_t oleColor);
    uint32_t foreColor() const { return m_foreColor; }
    void setForeColor(uint32_t oleColor);
    automation::FontPtr boxFont() const { return m_font.get(); }
    void setBoxFont(automation::FontPtr font) { m_font.set(std::move(font)); }

    int32_t comboStyle() const { return m_style; }
    void setComboStyle(int32_t style);  // 0, 1 or 2; others raise 380
    bool sorted() const { return m_sorted; }
    void setSorted(bool sorted);

    // Adds an item at `index` (0 to the count; else 5), or without an index
    // at the end, or in its place (case-insensitive) when sorted. The list
    // operations leave the text as it is and raise no change (a drop-down
    // list whose selected item is removed or cleared has no text).
    void addItem(const QString& item, std::optional<int32_t> index = std::nullopt);
    void removeItem(int32_t index);  // 5 when there is no such item
    void clear();
    // The index of the last added item; -1 after a removal or clearing.
    int32_t newIndex() const { return m_newIndex; }
    int32_t listCount() const;
    // -1 is no selection; writing selects (raising click), other values 380.
    int32_t listIndex() const;
    void setListIndex(int32_t index);
    // An item's text: reading a missing item gives "", writing one raises 381.
    QString list(int32_t index) const;
    void setList(int32_t index, const QString& text);
    // An item's number: 381 for a missing item.
    int32_t itemData(int32_t index) const;
    void setItemData(int32_t index, int32_t data);

    // Place in twips; the height is the font's.
    double left() const;
    double top() const;
    double boxWidth() const;
    double boxHeight() const;
    void setLeft(double twips);
    void setTop(double twips);
    void setBoxWidth(double twips);  // negative raises 380

signals:
    void change();
    void click();
    void keyPress(qint16& keyAscii);
    void gotFocus();
    void lostFocus();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applyColours();
    void fitHeight();
    template <typename Change>
    void changeListKeepingText(Change&& change, int selectedAfter);
    bool keyFilter(QKeyEvent* event);
    QComboBox* m_combo;
    FontBinding m_font{this};
    uint32_t m_backColor = 0x80000005;
    uint32_t m_foreColor = 0x80000008;
    int32_t m_style = 0;
    bool m_sorted = false;
    int32_t m_newIndex = -1;
    bool m_focused = false;
    bool m_resending = false;
    QString m_lastText;
};

}  // namespace widgets

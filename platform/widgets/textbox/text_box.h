#pragma once
// The text boxes the input controls are built over: the windowless text box
// and the platform's standard text box. Both offer what the controls use:
// text, colours, a shared font object, maximum length, selection, alignment,
// locked and enabled state, a place in twips, and the events change, double
// click, key press, got focus and lost focus.
//
// Key press: every typed character is offered as its 16-bit code (its UTF-16
// unit; backspace 8, carriage return 13) by reference before the box inserts
// it. A handler that sets it to 0 drops the key; a changed code inserts the
// new character instead.
#include "widgets/textbox/widgets_textbox_export.h"
#include "automation/font.h"
#include "widgets/common/font_binding.h"

#include <QPlainTextEdit>
#include <cstdint>

namespace widgets {

class WIDGETS_TEXTBOX_EXPORT TextBoxBase : public QPlainTextEdit {
    Q_OBJECT

public:
    QString text() const { return toPlainText(); }
    // Raises change when the text differs from what the box holds.
    void setText(const QString& text);

    uint32_t backColor() const { return m_backColor; }
    void setBackColor(uint32_t oleColor);

    // The font object itself, shared by reference; raises 424 for none.
    automation::FontPtr boxFont() const { return m_font.get(); }
    void setBoxFont(automation::FontPtr font) { m_font.set(std::move(font)); }

    // 0 is no limit; typing and pasting stop at the limit, text written by
    // code is kept whole. A negative value raises 380.
    int32_t maxLength() const { return m_maxLength; }
    void setMaxLength(int32_t length);

    // Selection in UTF-16 units. A start beyond the end goes to the end and
    // empties the selection; a length beyond the end stops at the end;
    // negative values raise 380. Writing the selected text replaces it.
    int32_t selStart() const;
    void setSelStart(int32_t start);
    int32_t selLength() const;
    void setSelLength(int32_t length);
    QString selText() const;
    void setSelText(const QString& text);

    // 0 left, 1 right, 2 centre; other values raise 380.
    int32_t alignment() const { return m_alignment; }
    void setAlignment(int32_t alignment);

    bool locked() const { return isReadOnly(); }
    void setLocked(bool locked) { setReadOnly(locked); }
    // The line mode; whether it may change is the derived box's own.
    bool multiLine() const { return m_multiLine; }
    int32_t scrollBars() const { return m_scrollBars; }

    // Place and size in twips; a negative width or height raises 380.
    double left() const;
    double top() const;
    double boxWidth() const;
    double boxHeight() const;
    void setLeft(double twips);
    void setTop(double twips);
    void setBoxWidth(double twips);
    void setBoxHeight(double twips);

signals:
    void change();
    void dblClick();
    void keyPress(qint16& keyAscii);
    void gotFocus();
    void lostFocus();

protected:
    explicit TextBoxBase(QWidget* parent);
    // Line breaks and scroll bars: single-line boxes take no line break.
    void setLineMode(bool multiLine, int32_t scrollBars);
    void setTextColour(uint32_t oleColor);

    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    void textEdited();
    bool roomFor(int units) const;
    void typeCode(qint16 code, QKeyEvent* event, bool changed);
    FontBinding m_font{this};
    uint32_t m_backColor = 0x80000005;
    int32_t m_maxLength = 0;
    int32_t m_alignment = 0;
    bool m_multiLine = false;
    int32_t m_scrollBars = 0;
    bool m_focused = false;
    QString m_lastText;
};

// The windowless text box: multi-line mode and scroll bars (0 none,
// 1 horizontal, 2 vertical, 3 both; other values raise 380) may change at
// any time; scroll bars show only in multi-line mode.
class WIDGETS_TEXTBOX_EXPORT WindowlessTextBox : public TextBoxBase {
    Q_OBJECT

public:
    explicit WindowlessTextBox(QWidget* parent = nullptr);

    void setMultiLine(bool multiLine);
    void setScrollBars(int32_t scrollBars);
};

// The platform's standard text box: multi-line mode and scroll bars are
// fixed when it is created; it has a fore (text) colour.
class WIDGETS_TEXTBOX_EXPORT StandardTextBox : public TextBoxBase {
    Q_OBJECT

public:
    explicit StandardTextBox(QWidget* parent = nullptr, bool multiLine = false, int32_t scrollBars = 0);

    uint32_t foreColor() const { return m_foreColor; }
    void setForeColor(uint32_t oleColor);

private:
    uint32_t m_foreColor = 0x80000008;
};

}  // namespace widgets

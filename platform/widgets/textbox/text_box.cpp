/*
 * Implements the text boxes over QPlainTextEdit, keeping each property in a member and mirroring
 * it into the palette, the document's text option or the cursor. Typed keys pass through
 * keyPressEvent, which offers every UTF-16 unit to keyPress handlers by reference. It then
 * inserts, drops or acts on each result within the maximum length, and insertFromMimeData cuts
 * pastes by the same rule. textChanged feeds textEdited, which raises change only when the plain
 * text really differs. The focus overrides pair gotFocus with lostFocus and ignore popup round
 * trips, while the two derived boxes differ only in when setLineMode may be called and in the fore
 * colour.
 */
#include "text_box.h"

#include "widgets/common/control_errors.h"
#include "widgets/common/ole_color.h"
#include "widgets/common/twips_geometry.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QTextCursor>

namespace widgets {

namespace {

// Builds the error that every range-checking setter here throws for an out-of-range value.
automation::RuntimeError invalidValue()
{
    return controlError(kInvalidPropertyValue);
}

}  // namespace

TextBoxBase::TextBoxBase(QWidget* parent) : QPlainTextEdit(parent)
{
    // Tab and Shift+Tab move the focus instead of inserting a tab character, which keyPressEvent
    // relies on when it hands those keys to the base class.
    setTabChangesFocus(true);
    setFrameShape(QFrame::NoFrame);
    document()->setDocumentMargin(1);
    // Pushes the default back colour through the palette, so the widget shows it from construction
    // on.
    setBackColor(m_backColor);
    connect(this, &QPlainTextEdit::textChanged, this, &TextBoxBase::textEdited);
}

void TextBoxBase::setText(const QString& text)
{
    // setPlainText replaces the whole document and resets the cursor, so equal text is skipped. A
    // real change reaches textEdited through textChanged and raises change there.
    if (text == toPlainText())
        return;
    setPlainText(text);
}

void TextBoxBase::textEdited()
{
    // Format-only changes also signal textChanged; the event is for the text.
    const QString now = toPlainText();
    // m_lastText starts empty, so the first non-empty text raises change, and setting the same
    // text again raises nothing.
    if (now == m_lastText)
        return;
    m_lastText = now;
    emit change();
}

void TextBoxBase::setBackColor(uint32_t oleColor)
{
    // The raw OLE value is kept, so backColor returns exactly what was set, system-colour codes
    // included; only the palette gets the resolved colour.
    m_backColor = oleColor;
    QPalette pal = palette();
    pal.setColor(QPalette::Base, widgets::oleColor(oleColor));
    setPalette(pal);
}

void TextBoxBase::setTextColour(uint32_t oleColor)
{
    // The colour is not stored here; StandardTextBox keeps its own copy for foreColor.
    QPalette pal = palette();
    pal.setColor(QPalette::Text, widgets::oleColor(oleColor));
    setPalette(pal);
}

void TextBoxBase::setMaxLength(int32_t length)
{
    // Existing text longer than the new limit stays; the limit is checked only when typing and
    // pasting.
    if (length < 0)
        throw invalidValue();
    m_maxLength = length;
}

int32_t TextBoxBase::selStart() const
{
    return textCursor().selectionStart();
}

void TextBoxBase::setSelStart(int32_t start)
{
    if (start < 0)
        throw invalidValue();
    QTextCursor c = textCursor();
    // Moving without KeepAnchor collapses the selection. With text "abc", start 10 puts the cursor
    // at 3 with length 0.
    c.setPosition(std::min<int>(start, toPlainText().size()));
    setTextCursor(c);
}

int32_t TextBoxBase::selLength() const
{
    const QTextCursor c = textCursor();
    return c.selectionEnd() - c.selectionStart();
}

void TextBoxBase::setSelLength(int32_t length)
{
    if (length < 0)
        throw invalidValue();
    QTextCursor c = textCursor();
    // The anchor stays at the current selection start. With text "abc", start 1 and length 5
    // select up to position 3, that is "bc".
    const int start = c.selectionStart();
    c.setPosition(start);
    c.setPosition(std::min<int>(start + length, toPlainText().size()), QTextCursor::KeepAnchor);
    setTextCursor(c);
}

QString TextBoxBase::selText() const
{
    // The cursor's own text uses U+2029 between paragraphs.
    return toPlainText().mid(selStart(), selLength());
}

void TextBoxBase::setSelText(const QString& text)
{
    QTextCursor c = textCursor();
    // insertText replaces any selection, and handing the cursor back leaves the widget's cursor
    // after the new text.
    c.insertText(text);
    setTextCursor(c);
}

void TextBoxBase::setAlignment(int32_t alignment)
{
    static const Qt::Alignment kAlign[] = {Qt::AlignLeft, Qt::AlignRight, Qt::AlignHCenter};
    // The range check comes before kAlign is indexed. The option is the document's default, so the
    // alignment applies to every paragraph.
    if (alignment < 0 || alignment > 2)
        throw invalidValue();
    m_alignment = alignment;
    QTextOption option = document()->defaultTextOption();
    option.setAlignment(kAlign[alignment]);
    document()->setDefaultTextOption(option);
}

double TextBoxBase::left() const { return twipsGeometry(this).x(); }
double TextBoxBase::top() const { return twipsGeometry(this).y(); }
double TextBoxBase::boxWidth() const { return twipsGeometry(this).width(); }
double TextBoxBase::boxHeight() const { return twipsGeometry(this).height(); }

void TextBoxBase::setLeft(double twips)
{
    setTwipsLeft(this, twips);
}

void TextBoxBase::setTop(double twips)
{
    setTwipsTop(this, twips);
}

void TextBoxBase::setBoxWidth(double twips)
{
    setTwipsWidth(this, twips);
}

void TextBoxBase::setBoxHeight(double twips)
{
    setTwipsHeight(this, twips);
}

void TextBoxBase::setLineMode(bool multiLine, int32_t scrollBars)
{
    // scrollBars is a bit set where 1 is horizontal and 2 vertical. It is stored even in
    // single-line mode, where both bars are off, so turning multi-line on later brings them back.
    if (scrollBars < 0 || scrollBars > 3)
        throw invalidValue();
    m_multiLine = multiLine;
    m_scrollBars = scrollBars;
    const bool horizontal = multiLine && (scrollBars & 1);
    const bool vertical = multiLine && (scrollBars & 2);
    setHorizontalScrollBarPolicy(horizontal ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(vertical ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    // Lines wrap at the widget width only in multi-line mode without a horizontal bar. With that
    // bar, lines run long so it has something to scroll, and a single-line box never wraps.
    setLineWrapMode(multiLine && !horizontal ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
}

bool TextBoxBase::roomFor(int units) const
{
    return m_maxLength == 0 || toPlainText().size() - selLength() + units <= m_maxLength;
}

void TextBoxBase::keyPressEvent(QKeyEvent* event)
{
    // Backspace and Return or Enter are rewritten to codes 8 and 13, so the handler sees the same
    // values whatever text the platform attached to those keys.
    QString typed = event->text();
    if (event->key() == Qt::Key_Backspace)
        typed = QStringLiteral("\b");
    else if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        typed = QStringLiteral("\r");
    // Tab moves the focus, navigation keys type nothing, and a shortcut
    // delivered with its letter (Ctrl+A) is no character: no key press.
    const bool shortcut = (event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier)) && !typed.isEmpty()
        && typed.at(0).unicode() >= 32;
    // Keys with no text, Ctrl or Meta with a printable character, and Tab go straight to the base
    // class and raise no keyPress. A Ctrl key whose text is a control code below 32 is not treated
    // as a shortcut: it reaches the loop and is offered to the handler first.
    if (typed.isEmpty() || shortcut || event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab) {
        QPlainTextEdit::keyPressEvent(event);
        return;
    }

    QString insert;
    // Each UTF-16 unit is offered separately, so a character outside the basic plane raises two
    // key presses.
    for (const QChar unit : typed) {
        const qint16 original = qint16(unit.unicode());
        qint16 code = original;
        // The handler may rewrite code in place. A 0 drops this unit, and any code of 32 or more
        // is queued for insertion.
        emit keyPress(code);
        if (code == 0)
            continue;
        const char16_t c = char16_t(uint16_t(code));
        if (c >= 32) {
            insert += QChar(c);
            continue;
        }
        // Only an unchanged control code other than 8 and 13 takes this path. A control code the
        // handler substituted that is neither 8 nor 13 matches no branch below and is dropped.
        if (code == original && c != '\b' && c != '\r') {
            // A control key the handler left alone keeps its own meaning
            // (copy, paste, select all…).
            QPlainTextEdit::keyPressEvent(event);
            return;
        }
        if (c == '\b') {
            // Backspace deletes at once, before any queued text is inserted, and does nothing in a
            // locked box.
            if (!isReadOnly()) {
                QTextCursor cur = textCursor();
                cur.deletePreviousChar();
                setTextCursor(cur);
            }
        } else if (c == '\r') {
            // A single-line box takes no line break. Ignoring the event passes Return on to the
            // parent, and any text queued so far is dropped.
            if (!m_multiLine) {
                event->ignore();  // a form's default button may take it
                return;
            }
            insert += QLatin1Char('\n');
        }
    }
    event->accept();
    if (insert.isEmpty() || isReadOnly())
        return;
    if (m_maxLength > 0) {
        // The selection is about to be replaced, so it counts as free room. A limit of 5 with
        // "abcd" and one character selected gives 5 − (4 − 1) = 2, so typed "xyz" is cut to "xy".
        const int room = m_maxLength - (toPlainText().size() - selLength());
        insert.truncate(std::max(0, room));
    }
    if (!insert.isEmpty()) {
        textCursor().insertText(insert);
        ensureCursorVisible();
    }
}

void TextBoxBase::insertFromMimeData(const QMimeData* source)
{
    // Paste and drop land here; a locked box, or data without text, inserts nothing.
    if (isReadOnly() || !source->hasText())
        return;
    QString text = source->text();
    // CR LF pairs become single line feeds before anything is counted. A single-line box then
    // keeps only the first line, so "a\r\nb" pastes as "a".
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (!m_multiLine) {
        const qsizetype lineEnd = text.indexOf(QLatin1Char('\n'));
        if (lineEnd >= 0)
            text.truncate(lineEnd);
    }
    if (m_maxLength > 0)
        text.truncate(std::max<qsizetype>(0, m_maxLength - (toPlainText().size() - selLength())));
    if (!text.isEmpty())
        textCursor().insertText(text);
}

void TextBoxBase::focusInEvent(QFocusEvent* event)
{
    QPlainTextEdit::focusInEvent(event);
    // Only a focus loss that is not for a popup clears m_focused, so returning from the box's own
    // context menu raises no second gotFocus.
    if (m_focused)
        return;  // back from a popup of its own
    m_focused = true;
    emit gotFocus();
}

void TextBoxBase::focusOutEvent(QFocusEvent* event)
{
    QPlainTextEdit::focusOutEvent(event);
    if (event->reason() == Qt::PopupFocusReason || !m_focused)
        return;
    m_focused = false;
    emit lostFocus();
}

void TextBoxBase::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The base class runs first, so handlers already see the word selection that a double click
    // makes.
    QPlainTextEdit::mouseDoubleClickEvent(event);
    emit dblClick();
}

WindowlessTextBox::WindowlessTextBox(QWidget* parent) : TextBoxBase(parent)
{
    // A windowless box starts single-line with no scroll bars.
    setLineMode(false, 0);
}

void WindowlessTextBox::setMultiLine(bool multiLine)
{
    // Each setter keeps the other half of the line mode, and both go through the range check in
    // setLineMode.
    setLineMode(multiLine, scrollBars());
}

void WindowlessTextBox::setScrollBars(int32_t scrollBars)
{
    setLineMode(this->multiLine(), scrollBars);
}

StandardTextBox::StandardTextBox(QWidget* parent, bool multiLine, int32_t scrollBars) : TextBoxBase(parent)
{
    // A scrollBars value outside 0..3 throws from the constructor through setLineMode.
    setLineMode(multiLine, scrollBars);
    // Applies the default fore colour to the palette, as the base constructor does for the back
    // colour.
    setForeColor(m_foreColor);
}

void StandardTextBox::setForeColor(uint32_t oleColor)
{
    m_foreColor = oleColor;
    setTextColour(oleColor);
}

}  // namespace widgets

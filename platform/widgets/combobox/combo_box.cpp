/*
 * Builds the combo control over an inner QComboBox that this widget wraps and filters. It
 * translates that combo's signals into change, click, focus and keyPress events, and keeps its
 * text steady while the item list changes. Item data lives under a private role of each item.
 * Colours, font and the twips geometry are pushed down to the inner combo, and the height is
 * always recomputed from the font.
 */
#include "combo_box.h"

#include "widgets/common/control_errors.h"
#include "widgets/common/ole_color.h"
#include "widgets/common/twips_geometry.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalBlocker>
#include <cmath>

namespace widgets {

namespace {

// The private role that holds each item's number; every new item starts with 0.
constexpr int kDataRole = Qt::UserRole + 1;

automation::RuntimeError invalidCall()
{
    // Raised for an add or remove index outside the list (run-time error 5, per the header).
    return automation::vbError(automation::errc::InvalidProcedureCall);
}

}  // namespace

WindowlessComboBox::WindowlessComboBox(QWidget* parent) : QWidget(parent), m_combo(new QComboBox(this))
{
    m_combo->setObjectName(QStringLiteral("list"));
    // NoInsert keeps Enter from adding the typed text to the list as a new item.
    m_combo->setInsertPolicy(QComboBox::NoInsert);
    m_combo->installEventFilter(this);
    setFocusProxy(m_combo);
    setFocusPolicy(Qt::StrongFocus);
    // When the font changes, both the inner combo's font and the control's fixed height follow it.
    m_font.setOnApplied([this] {
        m_combo->setFont(font());
        fitHeight();
    });
    connect(m_combo, &QComboBox::activated, this, [this] { emit click(); });
    // Both edit and current text signals can fire for one change, so comparing with the last text
    // seen raises change only once per new text.
    const auto textChanged = [this](const QString& now) {
        if (now == m_lastText)
            return;
        m_lastText = now;
        emit change();
    };
    connect(m_combo, &QComboBox::editTextChanged, this, textChanged);
    connect(m_combo, &QComboBox::currentTextChanged, this, textChanged);
    // Style 0 makes the combo editable and puts the filter on its line edit, so keys typed into
    // the field are seen from the start.
    setComboStyle(0);
    fitHeight();
}

QString WindowlessComboBox::text() const
{
    return m_combo->currentText();
}

void WindowlessComboBox::setText(const QString& text)
{
    if (m_style == 2) {
        // MatchFixedString finds an exact match regardless of case; selecting it raises change
        // through currentTextChanged when the text differs.
        const int i = m_combo->findText(text, Qt::MatchFixedString);
        if (i < 0)
            throw controlError(kPropertyReadOnly);
        m_combo->setCurrentIndex(i);
        return;
    }
    m_combo->setEditText(text);
}

void WindowlessComboBox::setBackColor(uint32_t oleColor)
{
    m_backColor = oleColor;
    applyColours();
}

void WindowlessComboBox::setForeColor(uint32_t oleColor)
{
    m_foreColor = oleColor;
    applyColours();
}

void WindowlessComboBox::applyColours()
{
    QPalette pal = m_combo->palette();
    // The back colour goes to the edit field, the button face and the window, and the fore colour
    // to all three text roles, so the whole box takes both.
    for (const auto role : {QPalette::Base, QPalette::Button, QPalette::Window})
        pal.setColor(role, oleColor(m_backColor));
    for (const auto role : {QPalette::Text, QPalette::ButtonText, QPalette::WindowText})
        pal.setColor(role, oleColor(m_foreColor));
    m_combo->setPalette(pal);
}

void WindowlessComboBox::setComboStyle(int32_t style)
{
    // The value is checked before anything changes, so a rejected style leaves the control as it
    // was.
    if (style < 0 || style > 2)
        throw controlError(kInvalidPropertyValue);
    m_style = style;
    m_combo->setEditable(style != 2);
    // A line edit exists only for editable styles, and it may be a new one after this change, so
    // the filter is installed on it again.
    if (m_combo->lineEdit())
        m_combo->lineEdit()->installEventFilter(this);
    applyColours();
}

void WindowlessComboBox::setSorted(bool sorted)
{
    m_sorted = sorted;
}

void WindowlessComboBox::addItem(const QString& item, std::optional<int32_t> index)
{
    const int count = m_combo->count();
    int at = count;
    if (index) {
        if (*index < 0 || *index > count)
            throw invalidCall();
        at = *index;
    } else if (m_sorted) {
        // Sorted insertion goes after every item that compares equal or lower: adding "banana" to
        // "apple", "Cherry" gives index 1.
        at = 0;
        while (at < count && QString::compare(m_combo->itemText(at), item, Qt::CaseInsensitive) <= 0)
            ++at;
    }
    const int selected = m_combo->currentIndex();
    changeListKeepingText([&] {
        m_combo->insertItem(at, item);
        m_combo->setItemData(at, 0, kDataRole);
    }, selected < 0 ? -1 : (selected >= at ? selected + 1 : selected));
    m_newIndex = at;
}

void WindowlessComboBox::removeItem(int32_t index)
{
    if (index < 0 || index >= m_combo->count())
        throw invalidCall();
    const int selected = m_combo->currentIndex();
    changeListKeepingText([&] { m_combo->removeItem(index); },
                          selected == index ? -1 : (selected > index ? selected - 1 : selected));
    m_newIndex = -1;
}

void WindowlessComboBox::clear()
{
    changeListKeepingText([&] { m_combo->clear(); }, -1);
    m_newIndex = -1;
}

// The list changes, the text does not, and no change is raised: the inner
// combo's own reactions (selecting the first item put into an empty list,
// moving the selection off a removed item, emptying its edit field) are
// undone while its signals are held. A drop-down list's text is its
// selected item, so removing that item leaves it with no selection and no
// text.
template <typename Change>
void WindowlessComboBox::changeListKeepingText(Change&& change, int selectedAfter)
{
    // The visible text is saved before the change so it can be put back after the combo's own
    // reactions.
    const QString edit = m_combo->currentText();
    {
        const QSignalBlocker held(m_combo);
        change();
        m_combo->setCurrentIndex(selectedAfter);
        if (m_combo->isEditable())
            m_combo->setEditText(edit);
    }
    // Refreshed so that the next real edit is compared with the text the list change left behind,
    // which is "" for a drop-down list that lost its selection.
    m_lastText = m_combo->currentText();
}

int32_t WindowlessComboBox::listCount() const
{
    return m_combo->count();
}

int32_t WindowlessComboBox::listIndex() const
{
    // An edited text that is not the selected item's means no selection.
    const int i = m_combo->currentIndex();
    if (i >= 0 && m_combo->isEditable() && m_combo->currentText() != m_combo->itemText(i))
        return -1;
    return i;
}

void WindowlessComboBox::setListIndex(int32_t index)
{
    if (index < -1 || index >= m_combo->count())
        throw controlError(kInvalidPropertyValue);
    m_combo->setCurrentIndex(index);
    // In editable styles deselecting does not empty the field by itself, so it is emptied here.
    if (index == -1 && m_combo->isEditable())
        m_combo->setEditText(QString());
    // Click is raised on every write, even when the index is unchanged.
    emit click();
}

QString WindowlessComboBox::list(int32_t index) const
{
    if (index < 0 || index >= m_combo->count())
        return QString();
    return m_combo->itemText(index);
}

void WindowlessComboBox::setList(int32_t index, const QString& text)
{
    if (index < 0 || index >= m_combo->count())
        throw controlError(kInvalidPropertyArrayIndex);
    m_combo->setItemText(index, text);
}

int32_t WindowlessComboBox::itemData(int32_t index) const
{
    if (index < 0 || index >= m_combo->count())
        throw controlError(kInvalidPropertyArrayIndex);
    return m_combo->itemData(index, kDataRole).toInt();
}

void WindowlessComboBox::setItemData(int32_t index, int32_t data)
{
    if (index < 0 || index >= m_combo->count())
        throw controlError(kInvalidPropertyArrayIndex);
    m_combo->setItemData(index, data, kDataRole);
}

double WindowlessComboBox::left() const { return twipsGeometry(this).x(); }
double WindowlessComboBox::top() const { return twipsGeometry(this).y(); }
double WindowlessComboBox::boxWidth() const { return twipsGeometry(this).width(); }
double WindowlessComboBox::boxHeight() const { return twipsGeometry(this).height(); }

void WindowlessComboBox::setLeft(double twips)
{
    setTwipsLeft(this, twips);
}

void WindowlessComboBox::setTop(double twips)
{
    setTwipsTop(this, twips);
}

void WindowlessComboBox::setBoxWidth(double twips)
{
    setTwipsWidth(this, twips);
    // The inner combo is sized to match, and a negative width has already raised 380 before this
    // point.
    m_combo->resize(size());
}

void WindowlessComboBox::fitHeight()
{
    // One text line of the font plus the field's border and padding: a
    // font of 8.25 points gives 21 pixels (315 twips). Computed from the
    // point size, so it does not depend on the fonts installed.
    const double points = m_font.get() ? m_font.get()->size() : 8.25;
    // 8.25 points times 4/3 is 11, plus 10 gives 21 pixels; the twips height is set to the pixel
    // height times 15, so it reads back as 315.
    const int pixels = int(std::lround(points * 4.0 / 3.0)) + 10;
    QRectF r = twipsGeometry(this);
    r.setHeight(pixels * 15.0);
    setTwipsGeometry(this, r);
    m_combo->setGeometry(0, 0, width(), pixels);
}

bool WindowlessComboBox::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
        // A key being re-sent by keyFilter skips the filter, so keyPress is raised only once per
        // key.
        if (!m_resending && (watched == m_combo || watched == m_combo->lineEdit()))
            return keyFilter(static_cast<QKeyEvent*>(event));
        break;
    case QEvent::FocusIn:
        // Focus events are watched on the combo only, and the flag keeps gotFocus from repeating
        // while focus stays inside.
        if (watched == m_combo && !m_focused) {
            m_focused = true;
            emit gotFocus();
        }
        break;
    case QEvent::FocusOut:
        // Opening the drop-down takes focus with PopupFocusReason; that is ignored, so the popup
        // does not raise lostFocus.
        if (watched == m_combo && m_focused && static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) {
            m_focused = false;
            emit lostFocus();
        }
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

bool WindowlessComboBox::keyFilter(QKeyEvent* event)
{
    QString typed = event->text();
    // Backspace and Enter are turned into the characters 8 and 13, as keyPress expects.
    if (event->key() == Qt::Key_Backspace)
        typed = QStringLiteral("\b");
    else if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        typed = QStringLiteral("\r");
    const bool shortcut = (event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier)) && !typed.isEmpty()
        && typed.at(0).unicode() >= 32;
    // Keys without exactly one character, Ctrl or Meta shortcuts with a printable character, and
    // Tab or Backtab pass straight through with no keyPress.
    if (typed.isEmpty() || typed.size() > 1 || shortcut || event->key() == Qt::Key_Tab
        || event->key() == Qt::Key_Backtab)
        return false;
    const qint16 original = qint16(typed.at(0).unicode());
    qint16 code = original;
    emit keyPress(code);
    // The handler can change the code through the reference: 0 swallows the key, and an unchanged
    // code lets the original event through.
    if (code == 0)
        return true;  // dropped
    if (code == original)
        return false;
    // Another character: the combo gets that key instead.
    const QString replaced{QChar(char16_t(uint16_t(code)))};
    // A handler turning 97 into 65 sends "A" instead of "a", to the line edit when editable,
    // otherwise to the combo itself.
    QKeyEvent other(QEvent::KeyPress, 0, event->modifiers(), replaced);
    m_resending = true;
    QCoreApplication::sendEvent(m_combo->isEditable() ? static_cast<QObject*>(m_combo->lineEdit()) : m_combo, &other);
    m_resending = false;
    return true;
}

}  // namespace widgets

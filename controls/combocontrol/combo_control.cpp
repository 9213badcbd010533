#include "combo_control.h"

#include "hosting/control_values.h"
#include "pindrel_type_library.h"
#include "widgets/common/ole_color.h"

#include <algorithm>

namespace pindrel {

using automation::Variant;
using hosting::fontArg;
using hosting::oleColourArg;
using hosting::oleColourValue;

namespace {

constexpr uint32_t kWindowBackground = 0x80000005;
constexpr uint32_t kWindowText = 0x80000008;
constexpr uint32_t kInactiveBorder = 0x8000000B;
constexpr uint32_t kTooltipBackground = 0x80000018;
constexpr uint32_t kRed = 0xFF;
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kBlack = 0x0;

}  // namespace

ComboControl::ComboControl(automation::ControlSite& site, QWidget* parent)
    : Control(pindrel::typeLibrary(), comboControlClassId(), site, parent),
      m_outline(new widgets::RectangleShape(this)),
      m_band(new widgets::RectangleShape(this)),
      m_combo(new widgets::WindowlessComboBox(this))
{
    QPalette pal = palette();
    pal.setColor(QPalette::Window, widgets::oleColor(kInactiveBorder));
    setPalette(pal);
    setAutoFillBackground(true);

    m_outline->setObjectName(QStringLiteral("shComboControl2"));
    m_outline->setTwipsPlace(1260, 1140, 1935, 315);
    m_band->setObjectName(QStringLiteral("ShComboControl1"));
    m_band->setBorderWidth(2);
    m_band->setBorderColor(kWindowBackground);
    m_band->setTwipsPlace(1290, 1170, 1905, 285);
    m_combo->setObjectName(QStringLiteral("cmbComboControl"));
    m_combo->setBoxFont(automation::Font::create(QStringLiteral("MS Sans Serif"), 8.25));
    m_combo->setLeft(1260);
    m_combo->setTop(1140);
    m_combo->setBoxWidth(1935);
    setFocusProxy(m_combo);
    setDesignSize(4800, m_combo->boxHeight());

    // The host's handler works on the combo's own key code: what it wrote
    // before an error stays written (the raise keeps every argument of its
    // declared type), and a value the code cannot hold is never written.
    connect(m_combo, &widgets::WindowlessComboBox::keyPress, this, [this](qint16& code) {
        runStep([&] {
            std::vector<Variant> args{Variant::fromInteger(code)};
            try {
                raiseEvent(event::KeyPress, args);
            } catch (...) {
                code = args[0].toInteger();
                throw;
            }
            code = args[0].toInteger();
        });
    });
    connect(m_combo, &widgets::WindowlessComboBox::change, this,
            [this] { runStep([this] { raiseEvent(event::Change); }); });
    connect(m_combo, &widgets::WindowlessComboBox::click, this,
            [this] { runStep([this] { raiseEvent(event::Click); }); });
    connect(m_combo, &widgets::WindowlessComboBox::gotFocus, this, [this] {
        runStep([this] {
            m_hasFocus = true;
            m_combo->setBackColor(kTooltipBackground);
            m_combo->setForeColor(kRed);
            control3D();
        });
    });
    connect(m_combo, &widgets::WindowlessComboBox::lostFocus, this, [this] {
        runStep([this] {
            m_hasFocus = false;
            m_combo->setBackColor(kWhite);
            m_combo->setForeColor(kBlack);
            control2D();
        });
    });
    bindMembers();
}

ComboControl::~ComboControl()
{
    // The combo loses the focus while the widget tree is taken down.
    QObject::disconnect(m_combo, nullptr, this, nullptr);
}

void ComboControl::control3D()
{
    if (!m_band->isHidden() || !m_outline->isHidden())
        lookChanged();
    m_band->setVisible(false);
    m_outline->setVisible(false);
}

void ComboControl::control2D()
{
    // Bringing a shape to the front repaints it even when it is there
    // already; a repaint that found the shapes in place would then ask for
    // another, without end.
    const QObjectList& order = children();
    const bool inFront = order.size() >= 2 && order[order.size() - 2] == m_band && order.back() == m_outline;
    if (m_band->isHidden() || m_outline->isHidden() || !inFront)
        lookChanged();
    m_band->setVisible(true);
    m_outline->setVisible(true);
    if (!inFront) {
        m_band->bringToFront();
        m_outline->bringToFront();
    }
}

// A look changed outside a repaint is put on screen by the repaint that
// change causes, and stays until the next one.
void ComboControl::lookChanged()
{
    if (!m_inPaint)
        m_showingOwnLook = isVisible();
}

void ComboControl::showEvent(QShowEvent* event)
{
    Control::showEvent(event);
    m_showingOwnLook = false;
}

void ComboControl::paintEvent(QPaintEvent* event)
{
    if (!m_showingOwnLook) {
        m_inPaint = true;
        runPaintStep();
        m_inPaint = false;
    }
    m_showingOwnLook = false;
    Control::paintEvent(event);
}

void ComboControl::initProperties()
{
    m_combo->setComboStyle(0);
}

void ComboControl::readProperties(const automation::PropertyBag& bag)
{
    m_combo->setBackColor(oleColourArg(bag.read(QStringLiteral("BackColor"), Variant::fromLong(int32_t(kWindowBackground)))));
    m_combo->setEnabled(bag.read(QStringLiteral("Enabled"), Variant::fromBoolean(true)).toBoolean());
    m_combo->setBoxFont(fontArg(bag.read(QStringLiteral("Font"), Variant::fromObject(site().ambientFont()->clone()))));
    m_combo->setForeColor(oleColourArg(bag.read(QStringLiteral("ForeColor"), Variant::fromLong(int32_t(kWindowText)))));
    m_combo->setText(bag.read(QStringLiteral("Text"), Variant("")).toString());
    m_combo->setComboStyle(bag.read(QStringLiteral("Style"), Variant::fromLong(0)).toLong());
}

void ComboControl::writeProperties(automation::PropertyBag& bag)
{
    bag.write(QStringLiteral("BackColor"), oleColourValue(m_combo->backColor()), Variant::fromLong(int32_t(kWindowBackground)));
    bag.write(QStringLiteral("Enabled"), Variant::fromBoolean(!m_combo->testAttribute(Qt::WA_ForceDisabled)),
              Variant::fromBoolean(true));
    bag.write(QStringLiteral("Font"), Variant::fromObject(m_combo->boxFont()), Variant::fromObject(site().ambientFont()));
    bag.write(QStringLiteral("ForeColor"), oleColourValue(m_combo->foreColor()), Variant::fromLong(int32_t(kWindowText)));
    bag.write(QStringLiteral("Text"), Variant(m_combo->text()), Variant(""));
    bag.write(QStringLiteral("Style"), Variant::fromLong(m_combo->comboStyle()), Variant::fromLong(0));
}

void ComboControl::resizeControl()
{
    m_combo->setTop(0);
    m_combo->setLeft(0);
    m_combo->setBoxWidth(scaleWidth());
    // The control is always exactly one combo high; this runs the layout
    // once more, which finds nothing to change.
    setExtent(extentWidth(), m_combo->boxHeight());
    // Only the top and left sides of the band are inset. A control under
    // 30 twips gives it zero size rather than a negative one.
    m_band->setTwipsPlace(m_combo->left() + 30, m_combo->top() + 30, std::max(0.0, m_combo->boxWidth() - 30),
                          std::max(0.0, m_combo->boxHeight() - 30));
    m_outline->setTwipsPlace(m_combo->left(), m_combo->top(), m_combo->boxWidth(), m_combo->boxHeight());
}

void ComboControl::paintControl()
{
    if (m_hasFocus)
        control3D();
    else
        control2D();
}

}  // namespace pindrel

/*
 * Hosts one control at a time on a stage. The control is created from a program ID or a class ID,
 * either new or from a property bag, and its properties can be saved to a bag file and reloaded
 * from one. make replaces the previous control. make also records the program ID that reloadBag
 * reuses, so a reload needs a control placed or loaded first. A second field exists only to take
 * the focus away from the control, and the two buttons show bag errors in the status label.
 */
#include "control_host.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace controlhost {

ControlHost::ControlHost(automation::Registry registry, QWidget* parent)
    : QWidget(parent), m_registry(std::move(registry))
{
    setWindowTitle(QStringLiteral("Control host"));
    auto* layout = new QVBoxLayout(this);
    m_stage = new QWidget(this);
    m_stage->setObjectName(QStringLiteral("stage"));
    // Room for a control at its design size (a combo is 4800 twips wide).
    m_stage->setMinimumSize(340, 120);
    layout->addWidget(m_stage, 1);

    m_elsewhere = new QLineEdit(this);
    m_elsewhere->setObjectName(QStringLiteral("elsewhere"));
    m_elsewhere->setPlaceholderText(QStringLiteral("another field, to move the focus away"));
    layout->addWidget(m_elsewhere);

    auto* row = new QHBoxLayout;
    m_bagPath = new QLineEdit(this);
    m_bagPath->setObjectName(QStringLiteral("bagPath"));
    m_bagPath->setPlaceholderText(QStringLiteral("property bag file"));
    auto* save = new QPushButton(QStringLiteral("Save bag"), this);
    save->setObjectName(QStringLiteral("saveBag"));
    auto* reload = new QPushButton(QStringLiteral("Reload bag"), this);
    reload->setObjectName(QStringLiteral("reloadBag"));
    row->addWidget(m_bagPath, 1);
    row->addWidget(save);
    row->addWidget(reload);
    layout->addLayout(row);
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("status"));
    layout->addWidget(m_status);

    connect(save, &QPushButton::clicked, this, &ControlHost::saveClicked);
    connect(reload, &QPushButton::clicked, this, &ControlHost::reloadClicked);
}

hosting::Control* ControlHost::make(const QString& progIdOrClassId)
{
    // The new control is created before the old one is deleted, so an exception during creation
    // leaves the old control in place.
    hosting::Control* made = hosting::createControl(progIdOrClassId, m_site, m_stage, m_registry);
    delete m_control;
    m_control = made;
    m_control->setObjectName(QStringLiteral("control"));
    m_control->move(8, 8);
    // reloadBag passes this program ID to load, so a reload recreates the same class even when the
    // control was first made from a class ID.
    m_progId = m_control->classInfo().progId;
    return m_control;
}

hosting::Control* ControlHost::place(const QString& progIdOrClassId)
{
    make(progIdOrClassId)->initNew();
    m_control->show();
    m_status->setText(m_progId);
    return m_control;
}

hosting::Control* ControlHost::load(const QString& progIdOrClassId, const automation::PropertyBag& bag)
{
    make(progIdOrClassId)->load(bag);
    m_control->show();
    // As in saveBag, the site is marked saved once the control's state matches a bag.
    m_site.markSaved();
    m_status->setText(m_progId);
    return m_control;
}

automation::PropertyBag ControlHost::saveBag(const QString& path)
{
    automation::PropertyBag bag;
    m_control->save(bag);
    bag.saveToFile(path);
    m_site.markSaved();
    return bag;
}

hosting::Control* ControlHost::reloadBag(const QString& path)
{
    // Reads the bag, then recreates the control; the old control is replaced, not updated.
    return load(m_progId, automation::PropertyBag::loadFromFile(path));
}

void ControlHost::focusControl()
{
    m_control->setFocus(Qt::OtherFocusReason);
}

void ControlHost::focusElsewhere()
{
    m_elsewhere->setFocus(Qt::OtherFocusReason);
}

void ControlHost::saveClicked()
{
    // A RuntimeError from saving goes to the status label instead of leaving the slot; other
    // exceptions are not caught here.
    try {
        saveBag(m_bagPath->text());
        m_status->setText(QStringLiteral("Saved %1").arg(m_bagPath->text()));
    } catch (const automation::RuntimeError& e) {
        m_status->setText(QString::fromUtf8(e.what()));
    }
}

void ControlHost::reloadClicked()
{
    try {
        reloadBag(m_bagPath->text());
        m_status->setText(QStringLiteral("Loaded %1").arg(m_bagPath->text()));
    } catch (const automation::RuntimeError& e) {
        m_status->setText(QString::fromUtf8(e.what()));
    }
}

}  // namespace controlhost

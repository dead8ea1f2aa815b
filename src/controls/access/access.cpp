/*
 * Gives the controls of a window their accessible names and descriptions from data registered
 * under the window's object name. An application-wide event filter attaches a manager when a
 * window is shown, and Apply then sets names from the entries, lets caption-dependent texts
 * override them and describes check boxes, grids and lists. Later focus changes refresh the names,
 * and signals of the described controls refresh the descriptions. Dynamic properties on the
 * widgets record what has been wired, held back or written. Data must be registered before its
 * window is shown to take effect at that moment.
 */
#include "access.h"

#include "controltexts.h"
#include "statictext.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTableView>
#include <QWidget>

namespace {

const char* const kWired = "kalAccessWired";
const char* const kHeld = "kalAccessHeld";

// A local static is created on first use, so registrations made during static initialisation work
// whatever the order of the source files.
QHash<QString, std::function<TAccessData()>>& Registry() {
    static QHash<QString, std::function<TAccessData()>> registry;
    return registry;
}

QString CaptionOf(const QWidget* w) {
    if (auto* b = qobject_cast<const QAbstractButton*>(w)) return b->text();
    if (auto* l = qobject_cast<const QLabel*>(w)) return l->text();
    return {};
}

void SetName(QWidget* control, const QString& name) {
    if (control->accessibleName() != name) control->setAccessibleName(name);
    // The part that takes the focus says the same.
    if (auto* combo = qobject_cast<QComboBox*>(control); combo && combo->lineEdit())
        combo->lineEdit()->setAccessibleName(name);
    // A focus proxy that already has a name keeps it.
    if (QWidget* proxy = control->focusProxy(); proxy && proxy->accessibleName().isEmpty())
        proxy->setAccessibleName(name);
}

// The first property holds the description last written here, the second the one the page gave.
// Comparing them with the current text tells the two sources apart.
const char* const kDescribed = "kalAccessDescribed";
const char* const kOwnDescription = "kalAccessOwnDescription";

// What the control says of itself before the kind's texts: the description its page gave it,
// or else its hint.
QString OwnDescription(QWidget* control) {
    const QString now = control->accessibleDescription();
    // A text differing from the last one written here must come from the page, so it is kept as
    // the control's own. Without this test each refresh would take the combined text for the
    // page's and add the kind's texts again.
    if (!now.isEmpty() && now != control->property(kDescribed).toString())
        control->setProperty(kOwnDescription, now);
    const QString own = control->property(kOwnDescription).toString();
    // The hint is read afresh and not stored, so a changed tooltip is used at the next refresh.
    return own.isEmpty() ? control->toolTip() : own;
}

void SetDescription(QWidget* control, const QString& description) {
    control->setProperty(kDescribed, description);
    if (control->accessibleDescription() != description)
        control->setAccessibleDescription(description);
}

class TAccessWatcher : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto* w = static_cast<QWidget*>(watched);
            // Child widgets get Show events too, hence the test for a window. A window that is
            // shown again is applied again.
            if (w->isWindow() && !w->property(kHeld).toBool()) AttachAccessibility(w);
        }
        // The filter just observes; returning true would keep the event from its receiver.
        return false;
    }
};

} // namespace

QString StripMnemonic(const QString& caption) {
    QString out;
    out.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        // Drops the marker and keeps the character after it, so "Save && &Close" becomes "Save &
        // Close". An "&" at the very end has nothing to mark and stays.
        if (caption[i] == QLatin1Char('&') && i + 1 < caption.size()) ++i;
        out += caption[i];
    }
    return out;
}

// The window is the parent: it owns the manager, and Of finds the manager among its direct
// children.
TKovan508AccessibilityManager::TKovan508AccessibilityManager(QWidget* window, TAccessData data)
    : QObject(window), m_window(window), m_data(std::move(data)) {
    setObjectName(QStringLiteral("amgrMain"));
}

TKovan508AccessibilityManager* TKovan508AccessibilityManager::Of(const QWidget* widget) {
    if (!widget) return nullptr;
    const QWidget* window = widget->window();
    return window->findChild<TKovan508AccessibilityManager*>(QString(), Qt::FindDirectChildrenOnly);
}

// Maps object names to widgets, with the window itself entered first. When a name occurs twice the
// first widget found keeps it, and widgets inside a separate child window are left out.
void TKovan508AccessibilityManager::Index() const {
    m_controls.clear();
    m_controls.insert(m_window->objectName(), m_window);
    for (QWidget* w : m_window->findChildren<QWidget*>()) {
        if (w->objectName().isEmpty() || w->window() != m_window) continue;
        if (!m_controls.contains(w->objectName())) m_controls.insert(w->objectName(), w);
    }
}

QWidget* TKovan508AccessibilityManager::Control(const QString& name) const {
    auto it = m_controls.constFind(name);
    // A name not yet known, or a widget destroyed since, causes one new scan, so controls created
    // after Apply are still found.
    if (it == m_controls.cend() || it->isNull()) {
        Index();
        it = m_controls.constFind(name);
    }
    return it == m_controls.cend() ? nullptr : it->data();
}

// Gives the explicit text of the entry; texts that come from a label or a property are resolved by
// SpokenText.
QString TKovan508AccessibilityManager::AccessText(const QString& component) const {
    for (const TAccessEntry& e : m_data.Entries)
        if (e.Component == component) return e.Text;
    return {};
}

void TKovan508AccessibilityManager::SetAccessText(const QString& component, const QString& text) {
    TAccessEntry* entry = nullptr;
    for (TAccessEntry& e : m_data.Entries)
        if (e.Component == component) entry = &e;
    if (!entry) {
        m_data.Entries.append({component, {}, {}, {}});
        // The pointer is taken after the append, which may move the elements.
        entry = &m_data.Entries.last();
    }
    entry->Text = text;
    // An explicit text replaces the other two sources. If the control does not exist yet, the
    // entry is kept for a later Apply.
    entry->Label.clear();
    entry->Property.clear();
    if (QWidget* control = Control(component)) ApplyEntry(*entry, control);
}

// The sources are tried in the order text, label, property. A label that is named but cannot be
// found gives an empty result and does not fall through to the property.
QString TKovan508AccessibilityManager::SpokenText(const QString& component) const {
    for (const TAccessEntry& e : m_data.Entries) {
        if (e.Component != component) continue;
        if (!e.Text.isEmpty()) return e.Text;
        if (!e.Label.isEmpty()) {
            const QWidget* label = Control(e.Label);
            return label ? StripMnemonic(CaptionOf(label)).trimmed() : QString();
        }
        if (!e.Property.isEmpty()) {
            const QWidget* control = Control(component);
            if (!control) return {};
            if (e.Property == QLatin1String("Hint")) return control->toolTip();
            return control->property(e.Property.toLatin1().constData()).toString();
        }
    }
    return {};
}

void TKovan508AccessibilityManager::ApplyEntry(const TAccessEntry& entry, QWidget* control) const {
    if (entry.Status() == TAccessStatus::stsDefault) return;
    // The label also labels the control for the platform (a combo box is named by it there).
    if (!entry.Label.isEmpty())
        if (auto* label = qobject_cast<QLabel*>(Control(entry.Label)); label && !label->buddy())
            label->setBuddy(control);
    const QString spoken = SpokenText(entry.Component);
    // An empty result leaves the control's present name alone.
    if (!spoken.isEmpty()) SetName(control, spoken);
}

// Captions come after the entries because a matching caption replaces the entry's text. The index
// is rebuilt first, as names or controls may have changed since the last run.
void TKovan508AccessibilityManager::Apply() {
    Index();
    for (const TAccessEntry& e : m_data.Entries)
        if (QWidget* control = Control(e.Component)) ApplyEntry(e, control);
    for (const TAccessCaption& c : m_data.Captions)
        if (QWidget* control = Control(c.Component)) Refresh(control);
    for (QWidget* w : m_window->findChildren<QWidget*>())
        if (w->window() == m_window) Describe(w);
}

// Renews the name of one control. If its present caption is listed, the text for that caption
// wins; otherwise its entry is applied again, which picks up a label, hint or property that has
// changed meanwhile.
void TKovan508AccessibilityManager::Refresh(QWidget* control) {
    // The nearest named control of the window (the focus may be in a control's inner edit).
    while (control && control != m_window && control->objectName().isEmpty())
        control = control->parentWidget();
    if (!control) return;
    const QString name = control->objectName();
    for (const TAccessCaption& c : m_data.Captions)
        if (c.Component == name && CaptionOf(control) == c.Caption) {
            // Skipped when the text is already in place, so a mere focus change does not rewrite
            // the entry.
            if (AccessText(name) != c.Text) SetAccessText(name, c.Text);
            return;
        }
    for (const TAccessEntry& e : m_data.Entries)
        if (e.Component == name) ApplyEntry(e, control);
}

// Runs once from Apply and again from the signals connected here. The wired property is set at the
// end of the first run, so repeated runs do not add further connections.
void TKovan508AccessibilityManager::Describe(QWidget* control) {
    auto* box = qobject_cast<QCheckBox*>(control);
    auto* grid = box ? nullptr : qobject_cast<QTableView*>(control);
    auto* list = box || grid ? nullptr : qobject_cast<QListWidget*>(control);
    if (!box && !grid && !list) return;
    // Read only for the described kinds: a property lookup is dear next to the casts.
    const bool wire = !control->property(kWired).toBool();
    if (box) {
        Access::TControlTexts texts =
            Access::CheckTexts(box->checkState(), box->isTristate(), false);
        texts.State.clear(); // the platform says the state itself
        SetDescription(box, Access::Description(OwnDescription(box), texts));
        if (wire) connect(box, &QCheckBox::stateChanged, this, [this, box] { Describe(box); });
    } else if (grid) {
        const QModelIndex current = grid->currentIndex();
        const QAbstractItemModel* model = grid->model();
        // Positions are passed counting from 1, with 0 for no current cell: model row 2 of 10 is
        // reported as 3 of 10.
        const Access::TControlTexts texts = Access::GridTexts(
            current.isValid() ? current.row() + 1 : 0, model ? model->rowCount() : 0,
            current.isValid() ? current.column() + 1 : 0, model ? model->columnCount() : 0,
            grid->tabKeyNavigation());
        SetDescription(grid, Access::Description(OwnDescription(grid), texts));
        if (wire && grid->selectionModel())
            connect(grid->selectionModel(), &QItemSelectionModel::currentChanged, this,
                    [this, grid] { Describe(grid); });
    } else {
        QListWidgetItem* item = list->currentItem();
        if (item && (item->flags() & Qt::ItemIsUserCheckable)) {
            const bool tristate = item->flags() & Qt::ItemIsUserTristate;
            Access::TControlTexts texts = Access::CheckTexts(item->checkState(), tristate, true);
            texts.State.clear();
            SetDescription(list, Access::Description(OwnDescription(list), texts));
        }
        if (wire) {
            connect(list, &QListWidget::currentItemChanged, this, [this, list] { Describe(list); });
            // Ticking the current item changes the item but not which one is current, so the
            // signal above would miss it.
            connect(list, &QListWidget::itemChanged, this, [this, list] { Describe(list); });
        }
    }
    if (wire) control->setProperty(kWired, true);
}

// A second registration under the same name replaces the first; managers that already exist keep
// the data they were built with.
void RegisterAccessData(const QString& windowName, std::function<TAccessData()> data) {
    Registry().insert(windowName, std::move(data));
}

TKovan508AccessibilityManager* AttachAccessibility(QWidget* window) {
    if (!window) return nullptr;
    TKovan508AccessibilityManager* manager = TKovan508AccessibilityManager::Of(window);
    // Of looks in the enclosing window, so for an embedded widget it may find a manager that
    // belongs to another widget.
    if (!manager || manager->Window() != window) {
        const auto it = Registry().constFind(window->objectName());
        if (it == Registry().cend()) return nullptr;
        // The registered function is called here, when a manager is first needed, and not at
        // registration.
        manager = new TKovan508AccessibilityManager(window, (*it)());
    }
    manager->Apply();
    return manager;
}

// Has to be called before the window is shown, because the watcher tests the mark at the Show
// event.
void HoldAccessibility(QWidget* window) {
    window->setProperty(kHeld, true);
}

void ApplyHeldAccessibility(QWidget* window) {
    if (!window->property(kHeld).toBool()) return;
    // An invalid QVariant removes the dynamic property, so later Show events are handled normally
    // and a second call does nothing.
    window->setProperty(kHeld, QVariant());
    AttachAccessibility(window);
}

void InstallAccessibility() {
    static bool installed = false;
    // Without an application object the call has no effect and is not counted as done, so it can
    // be repeated later.
    if (installed || !qApp) return;
    installed = true;
    TKovan508StaticText::InstallAccessibleFactory();
    qApp->installEventFilter(new TAccessWatcher(qApp));
    QObject::connect(qApp, &QApplication::focusChanged, qApp, [](QWidget*, QWidget* now) {
        // When no widget has the focus, now is null; Of answers null for it, and nothing is
        // refreshed.
        if (TKovan508AccessibilityManager* manager = TKovan508AccessibilityManager::Of(now))
            manager->Refresh(now);
    });
}

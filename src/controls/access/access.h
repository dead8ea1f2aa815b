#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QWidget;

// The accessibility manager of a window: for each control, what a screen reader says for it.
// An entry names the control and gives a fixed text, or the label whose caption is spoken, or
// one of the control's own properties ("Hint" is its tool tip); without any of them the control
// speaks its own text. Applied as accessible names; the control kinds' state and instruction
// texts become accessible descriptions.

enum class TAccessStatus { stsDefault, stsOK };

struct TAccessEntry {
    QString Component;
    QString Text;
    QString Label;
    QString Property;
    TAccessStatus Status() const {
        return Text.isEmpty() && Label.isEmpty() && Property.isEmpty() ? TAccessStatus::stsDefault
                                                                       : TAccessStatus::stsOK;
    }
};

// A text that follows a button's caption: while `Component` reads `Caption`, it says `Text`.
struct TAccessCaption {
    QString Component;
    QString Caption;
    QString Text;
};

struct TAccessData {
    QList<TAccessEntry> Entries;
    QList<TAccessCaption> Captions;
};

class TKovan508AccessibilityManager : public QObject {
    Q_OBJECT
public:
    TKovan508AccessibilityManager(QWidget* window, TAccessData data);

    // The manager of the window that holds `widget`, or nullptr.
    static TKovan508AccessibilityManager* Of(const QWidget* widget);

    QWidget* Window() const { return m_window; }
    const TAccessData& Data() const { return m_data; }

    // The entry's fixed text; writing it replaces the text at run time (an entry is added for a
    // control that had none).
    QString AccessText(const QString& component) const;
    void SetAccessText(const QString& component, const QString& text);

    // What is spoken for the control: the entry's text, its label's caption or its property's
    // value; empty when the control speaks its own text.
    QString SpokenText(const QString& component) const;

    // Names and descriptions of every control of the window.
    void Apply();
    // One control again (its label's caption or hint may have changed).
    void Refresh(QWidget* control);

private:
    QWidget* Control(const QString& name) const;
    void Index() const;
    void ApplyEntry(const TAccessEntry& entry, QWidget* control) const;
    void Describe(QWidget* control);

    QWidget* m_window;
    TAccessData m_data;
    mutable QHash<QString, QPointer<QWidget>> m_controls;
};

// Accessibility data of the windows by their object name; a window registered here gets its
// manager when it is first shown (or by AttachAccessibility).
void RegisterAccessData(const QString& windowName, std::function<TAccessData()> data);
// Attaches (once) and applies the registered manager of `window`; nullptr when it has no data.
TKovan508AccessibilityManager* AttachAccessibility(QWidget* window);
// A window shown while it is still being filled takes its texts once it is done: showing it
// applies nothing until ApplyHeldAccessibility, which applies them once and ends the hold (and
// does nothing for a window not held).
void HoldAccessibility(QWidget* window);
void ApplyHeldAccessibility(QWidget* window);
// Watches windows being shown and the focus moving, for the registered windows (once per run).
void InstallAccessibility();

// A caption without its mnemonic markers ("C&lear" -> "Clear", "&&" -> "&").
QString StripMnemonic(const QString& caption);

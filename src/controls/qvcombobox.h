#pragma once

#include "qvlistbox.h"
#include "typeahead.h"

#include <QFrame>
#include <QLineEdit>
#include <QTimer>
#include <QWidget>

class QToolButton;
class TQVComboBox;

// The edit part of the combo box; it hands its keys and focus changes to the combo.
class TQVComboEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TQVComboEdit(TQVComboBox* combo);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    TQVComboBox* m_combo;
};

// The pop-up that carries a dropped-down list: a frameless top-most window that never takes
// the activation, so that the edit keeps the keyboard.
class TQVDropPanel : public QFrame {
    Q_OBJECT
public:
    explicit TQVDropPanel(QWidget* owner);

protected:
    void resizeEvent(QResizeEvent* event) override;
};

// An edit box joined to a TQVListBox, with type-ahead completion against the list. Simple style
// shows the list below the edit; drop-down style opens it in a pop-up on demand.
class TQVComboBox : public QWidget {
    Q_OBJECT
public:
    enum TQVComboStyle { orcsDropDown, orcsSimple };

    explicit TQVComboBox(QWidget* parent = nullptr, TQVComboStyle style = orcsDropDown);
    ~TQVComboBox() override;

    TQVComboStyle Style() const { return m_style; }
    void SetStyle(TQVComboStyle style);

    TQVComboEdit* Edit() const { return m_edit; }
    TQVListBox* ListBox() const { return m_list; }
    QToolButton* DropButton() const { return m_button; }

    // List properties, passed through.
    TQVStrings& Items() { return m_list->Items(); }
    void SetItems(const QStringList& records) { m_list->SetItems(records); }
    QChar Delimiter() const { return m_list->Delimiter(); }
    void SetDelimiter(QChar d) { m_list->SetDelimiter(d); }
    QString Pieces() const { return m_list->Pieces(); }
    void SetPieces(const QString& p) { m_list->SetPieces(p); }
    QString TabPositions() const { return m_list->TabPositions(); }
    void SetTabPositions(const QString& p) { m_list->SetTabPositions(p); }
    bool Sorted() const { return m_list->Sorted(); }
    void SetSorted(bool s) { m_list->SetSorted(s); }
    bool TabPosInPixels() const { return m_list->TabPosInPixels(); }
    void SetTabPosInPixels(bool p) { m_list->SetTabPosInPixels(p); }
    int ItemHeight() const { return m_list->ItemHeight(); }
    void SetItemHeight(int h) { m_list->SetItemHeight(h); }
    QColor ItemTipColor() const { return m_list->ItemTipColor(); }
    void SetItemTipColor(const QColor& c) { m_list->SetItemTipColor(c); }
    bool ItemTipEnable() const { return m_list->ItemTipEnable(); }
    void SetItemTipEnable(bool e) { m_list->SetItemTipEnable(e); }
    QString Caption() const { return m_list->Caption(); }
    void SetCaption(const QString& caption);
    void SetColor(const QColor& color);

    QString Text() const { return m_edit->text(); }
    // Sets the edit's text without searching; the list's selection is left as it is.
    void SetText(const QString& text);
    bool ListItemsOnly() const { return m_typeAhead.ListItemsOnly; }
    void SetListItemsOnly(bool on) { m_typeAhead.ListItemsOnly = on; }
    bool AutoSelect() const { return m_autoSelect; }
    void SetAutoSelect(bool on) { m_autoSelect = on; }
    int MaxLength() const { return m_maxLength; }
    void SetMaxLength(int length);
    int DropDownCount() const { return m_dropDownCount; }
    void SetDropDownCount(int count) {
        if (count > 0) m_dropDownCount = count;
    }
    int CharsNeedMatch() const { return m_typeAhead.CharsNeedMatch; }
    void SetCharsNeedMatch(int n) { m_typeAhead.CharsNeedMatch = std::max(1, n); }
    bool UniqueAutoComplete() const { return m_typeAhead.UniqueAutoComplete; }
    void SetUniqueAutoComplete(bool on) { m_typeAhead.UniqueAutoComplete = on; }
    QString SynonymChars() const { return m_synonymChars; }
    void SetSynonymChars(const QString& chars) { m_synonymChars = chars; }
    bool HideSynonyms() const { return m_hideSynonyms; }
    // Throws Exception("Hide Synonyms only allowed on Long Lists") on a short list.
    void SetHideSynonyms(bool on);
    int KeyPauseInterval() const { return m_keyPause.interval(); }

    int ItemIndex() const { return m_list->ItemIndex(); }
    // Selects item `index` (-1 clears) and shows its text wholly selected; no OnChange.
    void SelectIndex(int index);
    int SelectByFirstPiece(const QString& id);
    // Sets the text, caret at its end, and searches as if it had been typed.
    void SetTextAndSearch(const QString& text);

    bool DroppedDown() const { return m_dropped; }
    void SetDroppedDown(bool dropped);

    QSize sizeHint() const override;

signals:
    void OnChange();
    void OnClick();
    void OnDblClick();
    void OnEnter();
    void OnExit();
    void OnDropDown();
    void OnDropDownClose();
    void OnKeyPause();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void changeEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    friend class TQVComboEdit;
    bool EditKeyPress(QKeyEvent* event); // true when the key was dealt with
    void EditKeyRelease();
    void EditFocusIn();
    void EditFocusOut();
    void EditTextChanged();
    void RunSearch();
    void MoveSelection(int key);
    void ListItemClicked();
    void SetEditText(const QString& text);
    void LayoutChildren();
    bool Owns(QObject* object) const;

    TQVComboStyle m_style;
    TQVComboEdit* m_edit;
    QToolButton* m_button;
    TQVListBox* m_list;
    TQVDropPanel* m_panel;
    TQVTypeAhead m_typeAhead;
    QTimer m_keyPause;
    bool m_fromSelf = false;
    bool m_dropped = false;
    bool m_autoSelect = false;
    bool m_hideSynonyms = false;
    int m_maxLength = 0;
    int m_dropDownCount = 8;
    QString m_synonymChars = QStringLiteral("<>");
};

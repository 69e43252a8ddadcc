#pragma once

#include "foundation/records/CQords.h"

#include <QComboBox>
#include <QDialog>
#include <QPointer>
#include <QPushButton>
#include <QStringList>

#include <functional>

class CQodbs;
class CQosetBtn;
class QCompleter;

// What the code picker needs of the coded tables, which install it. Until they do, a picker
// lists nothing, finds no code and opens no dialog. The table record travels with its class,
// so the coded tables know which table it is.
struct QoCodePickerHooks {
    // The drop-down's items "code name" for the typed text in the unit, with the extra
    // condition; the table record receives the row whose code was typed, else it is reset with
    // the typed text as its code. The number of items, negative when the rows cannot be read.
    std::function<int(CQodbs* db, CQords& table, int nTab, const QString& unit, const QString& typed,
                      const QString& condition, QStringList& items, bool* found)>
        listRows;
    // The names of a ";"-separated code list joined by ";" ("xxx" for a code not found); the
    // table record receives the first code's row, else it is reset with the codes as its code.
    // Whether the first code was found.
    std::function<bool(CQodbs* db, CQords& table, int nTab, const QString& unit, const QString& codes, bool branch,
                       QString& names)>
        resolveCodes;
    // Runs the table's dialog as a picker for the table type, opened at the code; true with the
    // chosen record's code when the operator took one.
    std::function<bool(QDialog* picker, int nTab, const QString& code, QString& chosen)> runPicker;
};

QoCodePickerHooks SetQoCodePickerHooks(QoCodePickerHooks hooks);
const QoCodePickerHooks& GetQoCodePickerHooks();

// The code-table picker: the operator types a code, a code prefix, pinyin initials or a part of
// the name, and the list shows the matching records as "code name"; leaving the field resolves
// the text to a record and shows its name. Several codes may be given, separated by ";". The
// lookups run in the unit of the dialog the combo sits in (its private rows and the public
// ones); a combo outside such a dialog sees the public rows only. Without a binding the combo
// keeps the text as typed.
class CQosetCob : public QComboBox {
    Q_OBJECT
public:
    explicit CQosetCob(QWidget* parent = nullptr);
    ~CQosetCob() override;

    // Binds the combo to a code table: the table record (its class names the table), the
    // picker dialog (owned from then on) or none, the button beside it, a window that shows
    // the names (the combo then shows only codes), three options kept for the owner, and
    // whether a typed code also brings the rows under it (only on a hierarchical table).
    void Attach(CQodbs* db, int nTab, const CQords& table, QDialog* picker = nullptr, CQosetBtn* button = nullptr,
                QWidget* nameWindow = nullptr, int option1 = 0, int option2 = 0, int option3 = 0,
                bool branch = false);
    // An extra condition joined to the list's query from the next drop-down on.
    void SetCondition(const QString& condition);

    // The code typed: the text up to its first blank or wide character.
    virtual QString GetTypedCode() const;
    // Resolves the codes (else the typed code) to records, shows code and name and tells the
    // owner. Whether the first code was found.
    virtual bool SelectCode(const QString* codes = nullptr);
    // The drop-down's items for the whole text typed; the number of items.
    int FillList();
    // Opens the table's dialog at the typed code and takes the record chosen there.
    void OpenPicker();

    bool IsAttached() const { return m_attached; }
    int TableType() const { return m_tab; }
    // The chosen record, or an empty one whose code is the text typed.
    const CQords& Table() const { return m_table; }
    const CQords& Selected() const { return m_selected; }
    bool IsFound() const { return m_found; }
    bool IsConfirmed() const { return m_confirmed; }
    QDialog* Picker() const { return m_picker; }
    CQosetBtn* Button() const;
    QWidget* NameWindow() const { return m_nameWindow; }
    int Option(int index) const { return index >= 0 && index < 3 ? m_options[index] : 0; }
    bool LooksUpBranch() const { return m_branch; }
    QString Condition() const { return m_condition; }
    // The unit whose rows are looked up: that of the dialog the combo sits in.
    QString OwnerUnit() const;
    // The list shown while the operator types.
    QCompleter* TypingList() const { return m_typing; }

    void showPopup() override;
    void hidePopup() override;

signals:
    // A code was resolved (on leaving, on a choice from the list or the dialog).
    void codeSelected();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void changeEvent(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void onEditChange();
    void onItemChosen(const QString& item);
    // The owner dialog hears of it as a command of the combo's id; resolved: the grid too.
    void notifyOwner(bool resolved);
    void setShownText(const QString& text);

    CQodbs* m_db = nullptr;
    int m_tab = 0;
    bool m_attached = false;
    CQords m_table;
    CQords m_selected;
    QPointer<QDialog> m_picker;
    QPointer<CQosetBtn> m_button;
    QPointer<QWidget> m_nameWindow;
    int m_options[3] = {};
    bool m_branch = false;
    QString m_condition;
    bool m_found = false;
    bool m_confirmed = true;
    QString m_cancelText;
    QCompleter* m_typing = nullptr;
};

// The "…" button beside a code picker; a click opens the picker's dialog. It is enabled and
// disabled together with its picker.
class CQosetBtn : public QPushButton {
    Q_OBJECT
public:
    explicit CQosetBtn(QWidget* parent = nullptr);
    void SetLinkedPicker(CQosetCob* picker) { m_picker = picker; }
    CQosetCob* LinkedPicker() const { return m_picker; }

private:
    QPointer<CQosetCob> m_picker;
};

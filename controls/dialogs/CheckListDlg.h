#pragma once

#include "controls/dialogs/QoDlg.h"

#include <QStringList>

#include <functional>

class QComboBox;
class QLabel;

// Asks the user to pick one entry of a list; the last choice is remembered per prompt under
// "<settings path>\VrlCheck" (value name: the prompt, "默认" when it is empty).
class CVrlCheckDlg : public CQoDlg {
    Q_OBJECT
public:
    explicit CVrlCheckDlg(QWidget* parent = nullptr);

    QString m_caption;
    QString m_prompt;
    QStringList m_entries;
    int m_selection = -1;

    QComboBox* Combo() const { return m_combo; }
    int CheckAndAccept() override;

protected:
    void OnInitDialog() override;

private:
    QString valueName() const;

    QLabel* m_label = nullptr;
    QComboBox* m_combo = nullptr;
};

// Runs a check-list dialog modally; tests install a function that answers for the user (it
// gets the prepared dialog, may change its choice and returns OK or Cancel by calling OnOK or
// reject). Returns the previous runner.
using QoCheckListRunner = std::function<void(CVrlCheckDlg& dlg)>;
QoCheckListRunner SetQoCheckListRunner(QoCheckListRunner runner);

// The selected index after OK, -1 after Cancel.
int ShowCheckListDlg(const QString& prompt, const QString& caption, const QStringList& entries, int selection);
// The entries as one text separated by ";" (empty fields kept).
int ShowCheckListDlgText(const QString& entries, const QString& prompt, const QString& caption, int selection);

// For a non-empty text the first item beginning with it (ignoring case), for an empty text the
// first empty item; the item is selected. -1 when none.
int FindComboItem(QComboBox* combo, const QString& text);

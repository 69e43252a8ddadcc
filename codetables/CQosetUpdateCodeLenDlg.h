#pragma once

#include "codetables/CQoset.h"
#include "controls/lists/QoVrlDlg.h"

class CQoEdit;
class QLineEdit;

// "修改代码级长" (941): the length of the level of one code, with the lengths it may take, and
// the new length. OK changes it in one transaction.
class CQosetUpdateCodeLenDlg : public CQoVrlDlg {
    Q_OBJECT
public:
    // record: a record of the level (its code).
    CQosetUpdateCodeLenDlg(CQodbs* db, const CQoset& record, int nTab, QWidget* parent = nullptr);

    // Reads the record and its level's lengths into the fields; false when the dialog is not
    // to be shown (the reason shown).
    bool Prepare();
    int CheckAndAccept() override;

    QLineEdit* HintEdit() const { return m_hint; }
    QLineEdit* LargestEdit() const { return m_largest; }
    QLineEdit* SmallestEdit() const { return m_smallest; }
    QLineEdit* CurrentEdit() const { return m_current; }
    CQoEdit* LengthEdit() const { return m_length; }

private:
    CQoset m_record;
    int m_tab;
    QLineEdit* m_hint = nullptr;
    QLineEdit* m_largest = nullptr;
    QLineEdit* m_smallest = nullptr;
    QLineEdit* m_current = nullptr;
    CQoEdit* m_length = nullptr;
};

// The "修改代码级长 ..." command of the maintenance list and tree for the level of code; true
// when the length changed (the caller reloads).
bool RunCodeLengthChange(QWidget* owner, CQodbs* db, const CQoset& record, int nTab, const QString& code);

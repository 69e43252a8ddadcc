#pragma once

#include "accounts/CCwBz.h"
#include "codetables/CQosetDlg.h"
#include "codetables/CQosetModifyDlg.h"

class CQodbs;
class CQoEdit;

// Adds or changes one carry-forward flag: its one-character code, its name and a remark.
class CCwBzModifyDlg : public CQosetModifyDlg {
    Q_OBJECT
public:
    explicit CCwBzModifyDlg(CQodbs* db, QWidget* parent = nullptr);

    int LoadItem() override;
    int CheckAndAccept() override;

    CQoEdit* NoteEdit() const { return m_note; }

private:
    CQoEdit* m_note = nullptr;
};

// The carry-forward flags of the vouchers as a list, opened with the flag of the code selected.
// Flag "0" keeps its code and cannot be deleted; the table refuses that itself.
class CCwBzDlg : public CQosetDlg {
    Q_OBJECT
public:
    CCwBzDlg(CQodbs* db, QWidget* parent = nullptr, const QString& code = QString());

    CCwBzModifyDlg* FlagItemDialog() const;
};

// The dialog of the function tree's item "结转标志", run modally on the connection.
void RunFlagsDialog(CQodbs* db);

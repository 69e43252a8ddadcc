#pragma once

#include "accounts/CWbt.h"
#include "codetables/CQosetDlg.h"
#include "codetables/CQosetModifyDlg.h"

class QLineEdit;

// The item dialog of a currency: code, name and the unit of value.
class CWbtModifyDlg : public CQosetModifyDlg {
    Q_OBJECT
public:
    explicit CWbtModifyDlg(CQodbs* db, QWidget* parent = nullptr);
    int LoadItem() override;
    int CheckAndAccept() override;
    QLineEdit* UnitEdit() const { return m_unit; }

private:
    QLineEdit* m_unit = nullptr;
};

// The currencies kept in their list.
class CWbtDlg : public CQosetDlg {
    Q_OBJECT
public:
    explicit CWbtDlg(CQodbs* db, QWidget* parent = nullptr);
};

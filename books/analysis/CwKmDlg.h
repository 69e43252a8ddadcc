#pragma once

#include "accounts/CCwPrj.h"
#include "accounts/CQoPrj.h"
#include "controls/lists/QoVrlDlg.h"
#include "ledger/CCwBill.h"

#include <QList>

class CCkGrid;
class QLineEdit;
class QPushButton;

// "选择科目": the allowed or excluded codes of an analysis table: a unit pattern, an account
// pattern and a code per auxiliary group. The caller hands over a copy of the filter record
// and takes Filter() back after OK.
class CCwKmDlg : public CQoAppDlg {
    Q_OBJECT
public:
    CCwKmDlg(const QString& unit, CQodbs* db, int bookKind, const CCwBill& filter, QWidget* parent = nullptr);

    CCwBill filter;
    // The auxiliary groups (cut or padded to 15 when the dialog opens).
    QList<CQords> groups;
    // Nonzero: the grid of auxiliary codes is shown.
    int gridFlag = 0;

    const CCwBill& Filter() const { return filter; }
    QLineEdit* UnitEdit() const { return m_unitEdit; }
    QLineEdit* AccountEdit() const { return m_accountEdit; }
    QLineEdit* AccountName() const { return m_accountName; }
    CCkGrid* Grid() const { return m_grid; }
    QWidget* UnitRow() const { return m_unitRow; }
    // The unit the accounts are looked up in.
    QString LookupUnit() const { return m_lookupUnit; }
    const CQoPrj& Account() const { return m_account; }
    QList<CCwPrj>& Items() { return m_items; }

    // The unit pattern changed: its first code (or the dialog's unit) is where accounts are
    // looked up. Also the unit check of OK, which it passes on to.
    int OnUnitChanged() override;
    void OnPickUnit();
    void OnAccountChanged();
    void OnPickAccount();
    int CheckAndAccept() override;
    bool OnCommand(int commandId) override;

protected:
    void OnInitDialog() override;

private:
    int accountTable() const;
    void applyLookup(const CQords& found, int answer);

    int m_bookKind;
    QString m_givenUnit;
    QString m_lookupUnit;
    CQoPrj m_account;
    QList<CCwPrj> m_items = QList<CCwPrj>(15);
    int m_lookup = 0;
    bool m_initialised = false;
    bool m_inLookup = false;
    QWidget* m_unitRow = nullptr;
    QWidget* m_gridRow = nullptr;
    QLineEdit* m_unitEdit = nullptr;
    QLineEdit* m_accountEdit = nullptr;
    QLineEdit* m_accountName = nullptr;
    CCkGrid* m_grid = nullptr;
};

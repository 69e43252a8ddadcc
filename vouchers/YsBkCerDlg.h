#pragma once

#include "vouchers/BillSource.h"
#include "vouchers/CerMakerDlg.h"

#include <QList>

// The voucher maker of the cashier's allocation bills and cheques: each row of the selected
// bills gives its counter account and the accounting account of the unit's fund account, and
// the bills used are then marked with the voucher's month and number. A bill that already went
// into a voucher is left out. OK stays disabled while no bill book is installed.
class CYsBkCerDlg : public CCerMakerDlg {
    Q_OBJECT
public:
    CYsBkCerDlg(QString* unitCode, CQodbs* db, int kind, const QList<QoBillKey>& bills, QWidget* parent = nullptr);

    // The bills still selected: those a run left out are dropped from it.
    const QList<QoBillKey>& Bills() const { return m_bills; }

    bool CollectSourceLines() override;
    bool AfterVouchersSaved(int lineCount) override;

private:
    CQodbs* m_db;
    QList<QoBillKey> m_bills;
    // Rows read of each bill in m_bills, so the link touches exactly those.
    QList<int> m_rowCounts;
};

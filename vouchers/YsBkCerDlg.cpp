#include "vouchers/YsBkCerDlg.h"

#include "accounts/CQoPrj.h"
#include "codetables/CVrlMonth.h"
#include "controls/dialogs/WaitWnd.h"
#include "foundation/database/QoListServices.h"
#include "foundation/database/Qodbs.h"
#include "shell/ModuleIds.h"

#include <cmath>

CYsBkCerDlg::CYsBkCerDlg(QString* unitCode, CQodbs* db, int kind, const QList<QoBillKey>& bills, QWidget* parent)
    : CCerMakerDlg(QoLedgerBook1, unitCode, db, parent), m_db(db), m_bills(bills)
{
    CQoBillSource* source = GetBillSource();
    // Booking a bill needs the right to see bills of its kind in the cashier's books too.
    okEnabled = source && GetQoListServices().CheckModuleRight(QoModuleCashier, 49 + 2 * kind, false) != 0;
    if (!source || m_bills.isEmpty())
        return;
    QString month;
    QString voucher;
    if (source->FindBill(db, UnitCode(), m_bills.first(), month, voucher) > 0 && month.size() >= 6)
        Header().GetStr(CCwBill::ColDate) = CVrlMonth(db, QoModuleCashier, month.left(4)).GetPeriodDate(month.left(6), true);
}

bool CYsBkCerDlg::CollectSourceLines()
{
    CQoBillSource* source = GetBillSource();
    if (!source)
        return false;
    CQoWaitWnd wait;
    Lines().clear();
    m_rowCounts.clear();
    const QString unit = UnitCode();
    QList<QoBillKey> used;
    // Bills of which a row found no counter account: without one the voucher cannot balance.
    QStringList oneSided;
    const auto ledgerLine = [&](const QString& code, const CQoPrj& account, const QoBillRow& row, int f,
                                bool withAux) {
        CCwBill line;
        line.SetUnit(unit);
        line.GetStr(CCwBill::ColAccount) = code;
        for (int g = 0; withAux && g < 15; ++g) {
            if (account.GetAuxiliaryModeAt(g) > 0)
                line.GetStr(CCwBill::ColAux0 + g) = row.aux.value(g);
        }
        line.GetStr(CCwBill::ColSummary) = row.summary;
        line.GetDouble(CCwBill::ColAmount) = row.amount;
        line.GetLong(CCwBill::ColDirection) = f;
        Lines() << line;
    };
    for (const QoBillKey& bill : std::as_const(m_bills)) {
        QString month;
        QString voucher;
        const int found = source->FindBill(m_db, unit, bill, month, voucher);
        if (found < 0)
            return false;
        if (found == 0 || !voucher.trimmed().isEmpty())
            continue;
        // The other bill of a pair that books one movement already carries it: a second
        // voucher would book the money twice.
        QString twin;
        if (!source->FindBookedTwin(m_db, unit, bill, twin))
            return false;
        if (!twin.isEmpty()) {
            m_db->SetErrorText(BookedTwinMessage(bill.number, twin));
            return false;
        }
        QList<QoBillRow> rows;
        if (source->LoadBillRows(m_db, unit, bill, rows) < 0)
            return false;
        for (const QoBillRow& row : std::as_const(rows)) {
            const int side = FundAccountSide(row.kind, row.subKind);
            CQoPrj account;
            bool countered = false;
            if (row.accountBook == 1 && !row.account.isEmpty()
                && account.FindByUnitCode(m_db, QoAccountLedger, unit, row.account, 0) == 1) {
                ledgerLine(row.account, account, row, -side, true);
                countered = true;
            }
            // A cheque or slip between fund accounts (a cash cheque to the cash account, a
            // transfer to another own account, a payee whose account names its accounting
            // account) takes the other side from the party's fund account.
            if (!countered && !row.partyAccount.isEmpty()) {
                QString partyLedger;
                if (!source->FundAccountOf(m_db, unit, row.partyAccount, partyLedger))
                    return false;
                CQoPrj party;
                if (!partyLedger.isEmpty()
                    && party.FindByUnitCode(m_db, QoAccountLedger, unit, partyLedger, 0) == 1) {
                    ledgerLine(partyLedger, party, row, -side, false);
                    countered = true;
                }
            }
            if (!countered && !oneSided.contains(bill.number))
                oneSided << bill.number;
            QString fund;
            if (!source->FundAccountOf(m_db, unit, row.fundAccount, fund))
                return false;
            if (!fund.isEmpty())
                ledgerLine(fund, CQoPrj(), row, side, false);
        }
        used << bill;
        m_rowCounts << int(rows.size());
    }
    m_bills = used;
    double balance = 0;
    for (const CQords& line : std::as_const(Lines()))
        balance += line.GetLong(CCwBill::ColDirection) * line.GetDouble(CCwBill::ColAmount);
    if (!oneSided.isEmpty() && std::fabs(balance) >= 0.001) {
        // Only the unit's own fund accounts carry an accounting account; an outside payee's
        // never does, so for it the entry is typed in the voucher.
        m_db->SetErrorText(QStringLiteral("单据“%1”没有对方科目，生成的凭证借贷不平。\n"
                                          "收款账户若是本单位自用的资金账户，请在资金账户中为它设置对应复式账科目；"
                                          "否则请在凭证中手工录入这笔分录。")
                               .arg(oneSided.join(QStringLiteral("、"))));
        return false;
    }
    return true;
}

bool CYsBkCerDlg::AfterVouchersSaved(int lineCount)
{
    CQoBillSource* source = GetBillSource();
    if (lineCount <= 0 || !source)
        return false;
    const QString month = Header().GetStr(CCwBill::ColMonth);
    const QString number = Header().GetStr(CCwBill::ColNumber);
    for (int i = 0; i < m_bills.size(); ++i) {
        const int written = source->LinkBillToVoucher(m_db, UnitCode(), m_bills.at(i), month, number);
        if (written < 0)
            return false;
        // Fewer rows than were read: another operator booked or changed the bill meanwhile.
        if (written != m_rowCounts.at(i)) {
            m_db->SetErrorText(QStringLiteral("单据“%1”已被他人生成凭证或修改，请重新选择！").arg(m_bills.at(i).number));
            return false;
        }
    }
    return true;
}

// The copy of the cashier books from another data file into one that has none yet.

#include "accounts/CQoPrj.h"
#include "exchange/CwUpgrade.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/SqlConditions.h"
#include "foundation/util/NumberText.h"
#include "ledger/CCwBill.h"
#include "ledger/LedgerSelection.h"
#include "shell/Opr.h"

#include <QStringList>

namespace XmBooksCopySteps {

// The groups' items, the cashier accounts with entries at or under their code, the entries and
// their operators, in the target's open transaction; false at the first failure.
bool copyInto(CQodbs* target, CQodbs* source, const CCwBill& used)
{
    const CQoPrj prj;
    const QString groups = prj.GetTableName(QoAccountGroups);
    for (int g = 0; g < kQoAuxGroups; ++g) {
        if (used.GetStr(CCwBill::ColAux0 + g).isEmpty())
            continue;
        const QString where = QStringLiteral("Where KNO=") + QuoteText(ZeroPadInt(g, 2));
        const QString items = prj.GetTableName(QoAccountSubjects + g);
        if (!target->Execute(QStringLiteral("Delete From %1 %2").arg(groups, where))
            || target->CopyTable(source, groups, where) < 0
            || !target->Execute(QStringLiteral("Delete From ") + items) || target->CopyTable(source, items) < 0)
            return false;
    }
    const QString book = CCwBill::GetBookTableName(false, QoLedgerBook2, 0);
    const QString chart = prj.GetTableName(QoAccountCashier);
    // The account's own entries and those of the accounts under it, its code compared as a
    // beginning of theirs.
    LedgerSelection entries;
    entries.book = QoLedgerBook2;
    entries.alias = QStringLiteral("B");
    entries.sameAs.accountPrefix = chart + QStringLiteral(".KNO");
    const QString withEntries = QStringLiteral("Where (Select Count(*) From %1 B Where %2)>0")
                                    .arg(book, BuildLedgerWhere(entries).Inline());
    if (!target->Execute(QStringLiteral("Delete From ") + chart) || target->CopyTable(source, chart, withEntries) < 0
        || target->CopyTable(source, book) < 0)
        return false;
    return COpr::MapOperatorsFromDataFile(target, source, {book, book, book},
                                          {QStringLiteral("OPR0"), QStringLiteral("OPR1"), QStringLiteral("OPR2")})
        == 1;
}

} // namespace XmBooksCopySteps

int CopyCashierBooks(CQodbs* target, CQodbs* source)
{
    if (!target || !source)
        return -1;
    const QString book = CCwBill::GetBookTableName(false, QoLedgerBook2, 0);
    const int sourceRows = source->CountRecords(book, QString(), QString());
    if (sourceRows < 0) {
        target->SetErrorText(source->GetLastError());
        return sourceRows;
    }
    if (sourceRows == 0) {
        target->SetErrorText(QStringLiteral("源账套没有出纳账"));
        return 0;
    }
    const int targetRows = target->CountRecords(book, QString(), QString());
    if (targetRows < 0)
        return targetRows;
    if (targetRows > 0) {
        target->SetErrorText(QStringLiteral("目标账套已有出纳账"));
        return -1;
    }
    // A group is used by a book when its column holds a code somewhere.
    CCwBill cashier;
    CCwBill accounting;
    if (cashier.QueryMaxAuxiliaryCodes(source, QoLedgerBook2) < 0) {
        target->SetErrorText(source->GetLastError());
        return -1;
    }
    if (accounting.QueryMaxAuxiliaryCodes(target, QoLedgerBook1) < 0)
        return -1;
    for (int g = 0; g < kQoAuxGroups; ++g) {
        if (!cashier.GetStr(CCwBill::ColAux0 + g).isEmpty() && !accounting.GetStr(CCwBill::ColAux0 + g).isEmpty()) {
            target->SetErrorText(QStringLiteral("目标账套中%1组辅助科目已被使用").arg(QChar(u'A' + g)));
            return 0;
        }
    }
    // Whole or nothing: a copy that stops half way would leave the target with a cashier book
    // that the next attempt refuses.
    CQoTransaction trans(target);
    if (!trans)
        return -1;
    if (!XmBooksCopySteps::copyInto(target, source, cashier))
        return -1;
    return trans.Commit() ? 1 : -1;
}

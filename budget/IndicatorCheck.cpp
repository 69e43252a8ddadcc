/*
 * Checks the lines of a voucher against the budget indicators that control their accounts.
 * CheckVoucherIndicatorControl decides whether there is anything to check, and
 * CheckVoucherIndicatorBalances then resolves a link for each line: the controlling budget
 * account, the controlled account and the auxiliary groups both carry. Lines that draw on the same
 * balance are added up and compared with the indicator amount less the amount used, which
 * QueryIndicatorBalance reads in one statement. The result is 1 to pass, 0 to refuse and 2 for a
 * shortage under a control mode above 1. A failed lookup or query refuses and does not count as a
 * balance of zero.
 */
#include "budget/IndicatorCheck.h"

#include "accounts/AccountingParameters.h"
#include "codetables/CQodw.h"
#include "codetables/CQosetSql.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/RecordSql.h"
#include "foundation/database/SqlConditions.h"
#include "foundation/util/NumberText.h"
#include "ledger/LedgerSelection.h"
#include "shell/QoDataType.h"

#include <QHash>

#include <cmath>
#include <optional>

namespace {

constexpr int kIndicatorModule = 5;

QString auxColumn(int group)
{
    return QStringLiteral("K%1").arg(group);
}

// The message amounts: two decimals with separators, zero shown.
QString amountText(double value)
{
    return FormatNumberPrefixed(0, 2, 2, true, QString(), value).trimmed();
}

// The controlling or controlled account as "KNO(NA)".
QString accountText(const CCwPrj& account)
{
    return account.ExpandKeyTemplate(QStringLiteral("KNO(NA)"));
}

} // namespace

// A group outside the text reads as 0, so a link with empty or short modes shares nothing there; a
// blank counts like a 0.
bool QoIndicatorLink::SharesGroup(int group) const
{
    const QChar digit = group >= 0 && group < commonModes.size() ? commonModes.at(group) : QChar(u'0');
    return digit != u'0' && digit != u' ';
}

namespace {

// The rows of the year of the month or date, as a range of months, which the (KNO, TT) index
// serves.
LedgerSelection yearRows(const QString& monthOrDate)
{
    LedgerSelection rows;
    // Only the first four characters count, so "202403" gives the range from "2024" to "2024".
    rows.from = monthOrDate.left(4);
    rows.to = rows.from;
    return rows;
}

} // namespace

QString MakeYearCondition(const QString& monthOrDate)
{
    const QString where = BuildLedgerWhere(yearRows(monthOrDate)).Inline();
    // The brackets keep the condition whole when it is joined with others. No condition stays
    // empty, since an empty pair of brackets would not be valid SQL.
    return where.isEmpty() ? where : u'(' + where + u')';
}

QString GetYearCondition(const CCwBill& row)
{
    return MakeYearCondition(row.GetStr(CCwBill::ColMonth));
}

namespace {

// The rows of the document of that number in the year of the month or date; without a number,
// every document of the year.
LedgerSelection documentRows(const QString& monthOrDate, const QString& number)
{
    LedgerSelection document = yearRows(monthOrDate);
    if (!number.isEmpty())
        document.number = number;
    return document;
}

// The rows of the document a row belongs to: its month's year (its date's without a month).
LedgerSelection documentOf(const CCwBill& row)
{
    const QString& month = row.GetStr(CCwBill::ColMonth);
    return documentRows(month.isEmpty() ? row.GetStr(CCwBill::ColDate) : month, row.GetStr(CCwBill::ColNumber));
}

} // namespace

QString MakeDocumentCondition(const QString& monthOrDate, const QString& number)
{
    return QStringLiteral("Where ") + BuildLedgerWhere(documentRows(monthOrDate, number)).Inline();
}

QString GetDocumentCondition(const CCwBill& row)
{
    return QStringLiteral("Where ") + BuildLedgerWhere(documentOf(row)).Inline();
}

int FindControllingAccount(CQodbs* db, CCwPrj& record, const QString& unit, const QString& account)
{
    // "The stored code begins the given one" as the list of the given code's beginnings: the
    // same rows as a Like on the stored code, without its "_" or "%" acting as wildcards.
    const QString units = QStringLiteral("(HDO='' Or HDO Is Null Or ") + QosetPrefixesCondition(QStringLiteral("HDO"), unit, false)
                          + u')';
    // The account may be linked through one of its parents, which is why its beginnings are
    // searched; the order puts the highest KNO first.
    const QString where = QStringLiteral("Where ") + units + QStringLiteral(" And ")
                          + QosetPrefixesCondition(QStringLiteral("TEL"), account, false)
                          + QStringLiteral(" And TEL<>'' Order By KNO DESC");
    return CQordsSql::Select(record, db, QoAccountBudget, where);
}

// Returns 1 with a complete link, 0 when no account controls the line and -1 on a failure. The
// link is reset first but may be partly filled after 0 or -1, so it is to be used only after 1.
int ResolveIndicatorLink(CQodbs* db, const CCwBill& line, int accountType, QoIndicatorLink& link)
{
    const QString unit = line.GetUnit();
    const QString account = line.GetStr(CCwBill::ColAccount);
    link = QoIndicatorLink();
    if (link.controlled.CheckCode(db, accountType, unit, account) <= 0)
        return -1;

    // The link is stored on opposite sides. For the ledger chart a budget account names the
    // controlled account in TEL; in another chart the controlled account, or the nearest one with
    // a value, names the budget account in ADR.
    const bool ledger = accountType == QoAccountLedger;
    const int found = ledger ? FindControllingAccount(db, link.controlling, unit, account)
                             : link.controlling.SelectNearestWithValue(db, accountType, QStringLiteral("ADR"), unit,
                                                                       account);
    if (found < 0)
        return -1;
    if (found == 0) {
        db->SetErrorText(accountText(link.controlled) + QStringLiteral("没有指标来源科目"));
        return 0;
    }
    // Both codes are read before the check below uses the same record for the budget account; in a
    // chart other than the ledger it holds the controlled account until then.
    const QString controlledCode = link.controlling.GetStr(ledger ? CQoPrj::ColTel : CQoPrj::ColCode).trimmed();
    const QString budgetCode = link.controlling.GetStr(ledger ? CQoPrj::ColCode : CQoPrj::ColAddress).trimmed();
    if (link.controlling.CheckCode(db, QoAccountBudget, unit, budgetCode) <= 0)
        return -1;
    // When the link sits on a parent, the controlled account moves up to it: a line on "50010102"
    // linked through "500101" is measured by the whole of "500101".
    if (account != controlledCode && link.controlled.CheckCode(db, accountType, unit, controlledCode) <= 0)
        return -1;

    // The groups both accounts carry, each read from its own chart: the budget account's
    // groups alone would split the balance by codes the controlled lines never have.
    QString budgetModes;
    QString controlledModes;
    const QString budget = link.controlling.GetCode();
    const QString controlled = link.controlled.GetCode();
    int leaves = GetCommonAuxiliaryModes(db, budgetModes, unit, QoAccountBudget, budget, budget);
    if (leaves > 0)
        leaves = GetCommonAuxiliaryModes(db, controlledModes, unit, accountType, controlled, controlled);
    if (leaves < 0)
        return -1;
    // Zero leaves get a message here, while a negative result keeps the connection's own error.
    if (leaves == 0) {
        db->SetErrorText(QStringLiteral("读取主控、受控科目的公共辅助核算项出现异常"));
        return -1;
    }
    CQoPrj common;
    // The smaller digit wins, so a group that is 0 on either side is not shared: "102" and "120"
    // give "100". A mode text that is too short reads as 0.
    for (int g = 0; g < kQoAuxGroups; ++g) {
        const int budgetMode = budgetModes.mid(g, 1).toInt();
        const int controlledMode = controlledModes.mid(g, 1).toInt();
        common.SetAuxiliaryMode(g, std::min(budgetMode, controlledMode));
    }
    link.commonModes = common.GetStr(CQoPrj::ColAuxModes);

    // A unit that cannot be read refuses like any database error, rather than passing for
    // a unit that is no leaf.
    const QString kept = db->GetLastError();
    const int leaf = CQodw().CheckCode(db, 0, QString(), unit);
    if (leaf < 0)
        return -1;
    // The earlier error text is put back, because a unit that is no leaf is a valid outcome here
    // and must not leave a message behind.
    db->SetErrorText(kept);
    // Set for a unit that is no leaf. The balance is then split by HDO, and only lines of the same
    // unit share one.
    link.unitFlag = leaf != 1;
    return 1;
}

// Returns the number of combinations found, or -1. Each row carries the indicator amount in the
// amount column, the used amount in the quantity column and the difference in the foreign column:
// 1000 and 300 give 700.
int QueryIndicatorBalance(CQodbs* db, const CCwBill& line, int book, const QoIndicatorLink& link,
                          QList<CCwBill>& rows, bool isNew, const CCwBill& header)
{
    rows.clear();
    LedgerSelection usedRows;
    // Only book 1 is narrowed by flag and by entered movements; the other books count all their
    // rows.
    if (book == QoLedgerBook1) {
        usedRows.flag = 0;
        usedRows.rows = LedgerSelection::EnteredMovements;
    }
    // A stored voucher's own rows (its document's, in another book) are not used by it; a row
    // whose voucher columns the selection cannot say no to (a NULL there) is left out with them.
    if (!isNew) {
        usedRows.outsideOf = {book == QoLedgerBook1 ? VoucherSelection(header.GetStr(CCwBill::ColUnit),
                                                                   header.GetStr(CCwBill::ColMonth),
                                                                   header.GetStr(CCwBill::ColNumber), db)
                                                : documentOf(header)};
    }
    QString usedWhere = BuildLedgerWhere(usedRows).Inline();
    // Taken at this point because usedWhere so far holds nothing but the exclusion of the stored
    // document. Outside book 1 the indicator side needs that exclusion too, but not the conditions
    // added to the used side later.
    QString indicatorWhere = !isNew && book != QoLedgerBook1 ? usedWhere : QString();
    const QString documentNumber = line.GetStr(CCwBill::ColDocument);
    if (book == QoLedgerBook5 && !documentNumber.isEmpty()) {
        // The indicator document by its number, the rows that use it by the document they name.
        LedgerSelection indicator;
        indicator.number = documentNumber;
        LedgerSelection users;
        users.document = documentNumber;
        indicatorWhere = CombineConditions(0, indicatorWhere, BuildLedgerWhere(indicator).Inline(), 2);
        usedWhere = CombineConditions(0, usedWhere, BuildLedgerWhere(users).Inline(), 2);
    }

    // The line's unit and shared auxiliary codes, as beginnings, in the line's year.
    CCwBill codes(line);
    // The account is dropped because each side gets its own account condition below. Codes of
    // groups that are not shared are dropped as well, since one side may not carry them and would
    // lose its rows.
    codes.GetStr(CCwBill::ColAccount).clear();
    for (int g = 0; g < kQoAuxGroups; ++g) {
        if (!link.SharesGroup(g))
            codes.GetStr(CCwBill::ColAux0 + g).clear();
    }
    const QString lineWhere =
        CombineConditions(0, codes.BuildAccountWhere(0, line.GetUnit(), true, true, true), GetYearCondition(line), 2);
    // The controlling account's rows and the controlled one's, each with the accounts under it.
    const auto accountRows = [](const QString& code) {
        LedgerSelection account;
        account.include[LedgerSelection::KeyAccount] = code;
        return BuildLedgerWhere(account).Inline();
    };
    indicatorWhere = CombineConditions(1, CombineConditions(0, indicatorWhere, lineWhere, 2),
                                       accountRows(link.controlling.GetCode()), 2);
    usedWhere = CombineConditions(1, CombineConditions(0, usedWhere, lineWhere, 2), accountRows(link.controlled.GetCode()), 2);

    // The order set here, HDO first and then the groups by number, is the order in which the
    // result is read back below; a change has to be made in both places.
    QStringList groupColumns;
    if (link.unitFlag)
        groupColumns << QStringLiteral("HDO");
    for (int g = 0; g < kQoAuxGroups; ++g) {
        if (link.SharesGroup(g))
            groupColumns << auxColumn(g);
    }
    const QString groups = groupColumns.join(u',');
    const QString lead = groups.isEmpty() ? QString() : groups + u',';
    const QString groupBy = groups.isEmpty() ? QString() : QStringLiteral(" Group By ") + groups;
    // Outside book 5 a row counts by its own sign and the direction of the controlled account.
    // Rows of 100 with F 1 and 30 with F -1 use 70 when the direction is above 0, and -70
    // otherwise.
    const QString used = book == QoLedgerBook5 ? QStringLiteral("sum(MY)")
        : link.controlled.GetLong(CQoPrj::ColDirection) > 0 ? QStringLiteral("sum(F*MY)")
                                                            : QStringLiteral("sum(-F*MY)");
    // Each select puts a zero in the other's amount column. The two then line up in the union, and
    // the outer sums bring indicator and use of a combination into one row, even when only one
    // side has rows.
    const QString indicatorSelect = QStringLiteral("Select %1sum(MY) As MY0,.000000 As MY1 From %2 %3%4")
                                        .arg(lead, CCwBill().GetTableName(QoLedgerBook5), indicatorWhere, groupBy);
    const QString usedSelect = QStringLiteral("Select %1.000000 As MY0,%2 As MY1 From %3 %4%5")
                                   .arg(lead, used, CCwBill().GetTableName(book), usedWhere, groupBy);
    QString sql = QStringLiteral("Select %1sum(MY0),sum(MY1) From (%2 Union All %3) As A")
                      .arg(lead, indicatorSelect, usedSelect);
    // Without group columns there is no grouping either, and the two sums cover all the selected
    // rows.
    if (!groups.isEmpty())
        sql += groupBy + QStringLiteral(" Order By ") + groups;

    const int columnCount = int(groupColumns.size()) + 2;
    // Sized in advance, because the query is handed the bare array and the number of its columns.
    QList<QStringList> columns(columnCount);
    const int n = db->QueryColumns(sql, columns.data(), columnCount);
    if (n < 0)
        return -1;
    for (int r = 0; r < n; ++r) {
        CCwBill row;
        int c = 0;
        if (link.unitFlag)
            row.SetUnit(columns[c++].at(r).trimmed());
        for (int g = 0; g < kQoAuxGroups; ++g) {
            if (link.SharesGroup(g))
                row.GetStr(CCwBill::ColAux0 + g) = columns[c++].at(r).trimmed();
        }
        // c has passed the group columns by now and stands on the first of the two sums.
        const double indicator = columns[c].at(r).toDouble();
        const double usedAmount = columns[c + 1].at(r).toDouble();
        row.GetDouble(CCwBill::ColAmount) = indicator;
        row.GetDouble(CCwBill::ColQuantity) = usedAmount;
        row.GetDouble(CCwBill::ColForeign) = indicator - usedAmount;
        rows << row;
    }
    return n;
}

int CheckVoucherIndicatorBalances(CQodbs* db, const QList<CQords>& lines, bool isNew, const CCwBill& header)
{
    if (lines.isEmpty())
        return 1;
    // With both modes at 0 the voucher passes before any account is looked up.
    const int incomeMode = GetAccountingParameterInt(QoModuleAccounting, QoParamIncomeControl, db);
    const int expenseMode = GetAccountingParameterInt(QoModuleAccounting, QoParamExpenseControl, db);
    if (incomeMode == 0 && expenseMode == 0)
        return 1;

    // Every line's link; a line no budget account controls is not examined, and one whose
    // link cannot be completed refuses the voucher rather than passing unchecked.
    struct Linked {
        CCwBill line;
        QoIndicatorLink link;
    };
    QList<Linked> working;
    QHash<QString, std::optional<QoIndicatorLink>> resolved;
    for (const CQords& record : lines) {
        const CCwBill line(record);
        // The line break keeps the two parts apart: unit "1" with account "23" must not share a
        // key with unit "12" and account "3".
        const QString key = line.GetUnit() + u'\n' + line.GetStr(CCwBill::ColAccount);
        if (!resolved.contains(key)) {
            QoIndicatorLink link;
            const int r = ResolveIndicatorLink(db, line, QoAccountLedger, link);
            if (r < 0)
                return 0;
            // An account without a controlling one is remembered too, as an empty entry, so
            // further lines on it are not looked up again.
            resolved.insert(key, r > 0 ? std::optional<QoIndicatorLink>(link) : std::nullopt);
        }
        const std::optional<QoIndicatorLink>& link = resolved.value(key);
        if (link && !link->controlling.GetCode().isEmpty())
            working << Linked{line, *link};
    }

    int result = 1;
    QString messages;
    for (qsizetype i = 0; i < working.size(); ++i) {
        // Copies, not references, because lines are removed from the list while this one is still
        // in use.
        const CCwBill line = working.at(i).line;
        const QoIndicatorLink link = working.at(i).link;
        // A budget account of negative direction is measured as income, any other as expense; the
        // same sign picks the control mode further down.
        const int budgetSide = link.controlling.GetLong(CQoPrj::ColDirection) < 0 ? -1 : 1;
        double sum = 0;
        QString groupText;
        for (qsizetype j = working.size() - 1; j >= 0; --j) {
            const CCwBill& other = working.at(j).line;
            const QoIndicatorLink& otherLink = working.at(j).link;
            // The other line's link decides which unit and codes have to agree. The current line
            // meets the test with itself, so its own amount is part of the sum.
            bool joins = otherLink.controlling.GetCode() == link.controlling.GetCode()
                && (!otherLink.unitFlag || other.GetUnit() == line.GetUnit());
            for (int g = 0; joins && g < kQoAuxGroups; ++g) {
                if (otherLink.SharesGroup(g))
                    joins = other.GetStr(CCwBill::ColAux0 + g) == line.GetStr(CCwBill::ColAux0 + g);
            }
            if (!joins)
                continue;
            const double amount = other.GetDouble(CCwBill::ColAmount);
            // Brings the lines to the side of the budget account: 100 with direction 1 and 30 with
            // direction -1 sum to 70 for expense and to -70 for income.
            sum += amount * other.GetLong(CCwBill::ColDirection) * budgetSide;
            groupText += QStringLiteral("\n%1(%2)").arg(other.AccountCodes(), QString::number(amount, 'f', 2));
            if (j != i) {
                working.removeAt(j);
                if (j < i)
                    --i;
            }
        }

        QList<CCwBill> balances;
        const int n = QueryIndicatorBalance(db, line, QoLedgerBook1, link, balances, isNew, header);
        if (n < 0)
            return 0;
        // Codes are matched as beginnings, so a line on codes that are not leaves can find several
        // combinations, and no single balance could then be compared.
        if (n > 1) {
            db->SetErrorText(QStringLiteral("记录行“%1”非末级科目组合").arg(line.AccountCodes()));
            return 0;
        }
        // No row at all is a balance of zeros.
        const CCwBill balance = n == 1 ? balances.first() : CCwBill();
        const double indicator = balance.GetDouble(CCwBill::ColAmount);
        const double usedAmount = balance.GetDouble(CCwBill::ColQuantity);
        const double left = balance.GetDouble(CCwBill::ColForeign);
        const double remainder = left - sum;
        // A remainder of about zero passes in any case; a larger one passes only with a positive
        // indicator. With an indicator of 1000 and 300 used, a sum of 700 passes and 800 leaves
        // -100 and is reported. With no indicator and no use, a sum of -50 leaves 50 and is
        // reported too.
        if (std::fabs(remainder) < 0.001 || (indicator > 0.0000001 && remainder > -0.000001))
            continue;

        if (!messages.isEmpty())
            messages += QStringLiteral("\n\n");
        messages += QStringLiteral("以下指标来源相同的记录行的指标余额数不足：") + groupText + QStringLiteral("\n\n")
            + accountText(link.controlling) + QStringLiteral("-->") + accountText(link.controlled)
            + QStringLiteral("\n源指标数：") + amountText(indicator) + QStringLiteral("\n已分配数：") + amountText(usedAmount)
            + QStringLiteral("\n指标余额：") + amountText(left) + QStringLiteral("\n当前数额：") + amountText(sum);
        const int mode = budgetSide > 0 ? expenseMode : incomeMode;
        // A refusal outranks a 2, whichever group comes first. Under mode 0 the shortage leaves
        // the result alone, though its text still joins the messages shown for other groups.
        if (mode == 1)
            result = 0;
        else if (mode > 1 && result != 0)
            result = 2;
    }
    if (result != 1)
        db->SetErrorText(messages);
    return result;
}

int CheckVoucherIndicatorControl(CQodbs* db, const CCwBill& header, const QList<CQords>& lines, bool isNew,
                                 const QString& oldMonth, const QString& oldNumber)
{
    // Only a header whose flag reads as 0 is examined; an empty or non-numeric flag also reads as
    // 0.
    if (header.GetStr(CCwBill::ColFlag).toInt() != 0)
        return 1;
    if (!FindDataType(kIndicatorModule, true))
        return 1;
    // Lives until the function returns, so the setting also covers the balance check called at the
    // end.
    CQoShowErrors quiet(db, false);
    // One count saves resolving every line when no budget account is linked. A failed count
    // refuses, while a count of 0 passes.
    const int linked = db->CountRecords(CQoPrj().GetTableName(QoAccountBudget), QString(), QStringLiteral("Where TEL<>''"));
    if (linked <= 0)
        return linked == 0 ? 1 : 0;
    // The rows in the ledger still stand under the month and number of the last save. If the
    // header was changed from number 12 to 15, the rows of 12 are the ones to leave out of the
    // used amounts.
    CCwBill copy(header);
    if (!isNew) {
        copy.GetStr(CCwBill::ColMonth) = oldMonth;
        copy.GetStr(CCwBill::ColNumber) = oldNumber;
    }
    return CheckVoucherIndicatorBalances(db, lines, isNew, copy);
}

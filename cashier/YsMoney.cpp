/*
 * Keeps the cashier's bills in the table YsMoney, where one bill may span several rows sharing
 * unit, kind, sub-kind, year and number. The table class gives the columns, order and relations;
 * BuildBillFilter turns a QoBillFilter into the condition that loading, saving, reviewing, linking
 * and print counting share. A changed bill is deleted and inserted anew, and a reviewer or a
 * voucher on a row blocks that. CountBillPrint opens its own transaction; the other writers run on
 * the connection as they find it, so a caller that needs all or nothing must hold one. Failures
 * come back as false or a negative count.
 */
#include "cashier/YsMoney.h"

#include "accounts/AccountingParameters.h"
#include "accounts/CCerCls.h"
#include "accounts/CQoPrj.h"
#include "calculator/FormulaTexts.h"
#include "cashier/BillKinds.h"
#include "codetables/PeriodChecks.h"
#include "foundation/database/QoListServices.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/RecordSql.h"
#include "foundation/database/SqlConditions.h"
#include "foundation/util/CodeNumbers.h"
#include "foundation/util/NumberText.h"
#include "ledger/CCwBill.h"
#include "ledger/LedgerSelection.h"
#include "shell/ModuleIds.h"

#include <cmath>

namespace {

// Amounts below this count as zero when rows are saved. The amount column keeps two decimals, so
// the smallest real amount, 0.01, lies well above it.
constexpr double kBillAmountEpsilon = 0.0001;

// Bills without a voucher and without a reviewer: the state a delete or a review expects. A
// bill keeps the number of its voucher (CER) and the month (KTT) as the rows that refer to a
// voucher do.
const QString& unvoucheredCondition()
{
    // Built on the first call and kept, which works because the text depends on no particular
    // bill.
    static const QString text = [] {
        LedgerSelection rows;
        rows.number = QString();
        return BuildLedgerWhere(rows).Inline();
    }();
    return text;
}

// The month column has to be named here: in this table TT is the cashier's month, and the month of
// the voucher stands in KTT.
QString voucherMonthEmptyCondition()
{
    LedgerSelection rows;
    rows.month = QString();
    rows.monthColumn = QStringLiteral("KTT");
    return BuildLedgerWhere(rows).Inline();
}

// Serves as the condition of the CER relation in GetFieldRelations, so that relation concerns just
// the rows with a voucher number.
QString voucherNumberedCondition()
{
    LedgerSelection rows;
    rows.numbered = true;
    return BuildLedgerWhere(rows).Inline();
}

// NULL is tested apart because in SQL a comparison of NULL with '' is not true. The brackets hold
// the Or together when callers append this text after an And.
const QString& unreviewedCondition()
{
    static const QString text = QStringLiteral("(OPNO1='' Or OPNO1 Is NULL)");
    return text;
}

// Whether the slip was made from the cheque of the number: its deposited-bill lines name the
// cheque and mark the slip as made with it (numbers typed by hand may lose leading zeros).
bool depositsCheque(const CQords& slip, const QString& cheque)
{
    const QStringList lines = slip.GetStr(CYsMoney::ColPassword).split(u'\n');
    const QString deposited = lines.value(3);
    return lines.value(4) == QLatin1String("1")
        && (deposited == cheque || (!deposited.isEmpty() && StrToInt(deposited) == StrToInt(cheque)));
}

} // namespace

// The base class adds its columns first. HDO, the unit column that the order and the filters use,
// is not among those added here.
int CYsMoneyTable::GetColumns(CQoDbColArray& columns) const
{
    CQoList::GetColumns(columns);
    columns << Col::Text(QStringLiteral("LB"), QStringLiteral("票据类别"), 1).Key().Default("0").Pos(CYsMoney::ColKind)
            << Col::Text(QStringLiteral("Fs"), QStringLiteral("票据次类别"), 1).Key().Default("0").Pos(CYsMoney::ColSubKind)
            << Col::Text(QStringLiteral("DH"), QStringLiteral("单号"), 20).Key().ListWidth(100).Pos(CYsMoney::ColNumber)
            << Col::Text(QStringLiteral("T"), QStringLiteral("日期"), 8)
                   .Key()
                   .Kind(QoKindDay)
                   .ListWidth(80)
                   .Pos(CYsMoney::ColDate)
            << Col::Text(QStringLiteral("TT"), QStringLiteral("出纳月"), 6).Kind(QoKindMonth).Pos(CYsMoney::ColMonth)
            << Col::Int(QStringLiteral("RN"), QStringLiteral("序号")).Pos(CYsMoney::ColLine)
            << Col::Text(QStringLiteral("MRY"), QStringLiteral("摘要"), 100).ListWidth(200).Pos(CYsMoney::ColSummary)
            << Col::Text(QStringLiteral("PSD"), QStringLiteral("支付密码"), 40).Pos(CYsMoney::ColPassword)
            << Col::Text(QStringLiteral("NT"), QStringLiteral("附加信息"), 255).Pos(CYsMoney::ColNote)
            << Col::Text(QStringLiteral("DSH"), QStringLiteral("票面明细"), 255).Pos(CYsMoney::ColNotes)
            << Col::Int(QStringLiteral("typ"), QStringLiteral("对方科目账别")).Default(3).Pos(CYsMoney::ColAccountBook)
            << Col::Text(QStringLiteral("KNO"), QStringLiteral("对方主科目"), 30).ListWidth(100).Pos(CYsMoney::ColAccount);
    // K0 to K14, captioned A to O. The positions are reckoned as ColAux0 + i, here and in
    // SetBillCounterAccount, so the fifteen column constants must stay consecutive.
    for (int i = 0; i < 15; ++i)
        columns << Col::Text(QStringLiteral("K%1").arg(i), QStringLiteral("对方辅助科目%1").arg(QChar(u'A' + i)), 30)
                       .Pos(CYsMoney::ColAux0 + i);
    columns << Col::Number(QStringLiteral("MY"), QStringLiteral("金额"), 18, 2)
                   .Extra(2)
                   .ListWidth(120)
                   .Align(1)
                   .Pos(CYsMoney::ColAmount)
            << Col::Text(QStringLiteral("MNO0"), QStringLiteral("付款账户"), 10).ListWidth(100).Pos(CYsMoney::ColOwnAccount)
            << Col::Text(QStringLiteral("MNO1"), QStringLiteral("收款账户"), 10).ListWidth(100).Pos(CYsMoney::ColPartyAccount)
            << Col::Text(QStringLiteral("MNA1"), QStringLiteral("收款人名称"), 100).ListWidth(160).Pos(CYsMoney::ColPartyName)
            << Col::Text(QStringLiteral("OPNO0"), QStringLiteral("制单"), 3).Kind(QoKindOperator).ListWidth(60).Pos(CYsMoney::ColMaker)
            << Col::Text(QStringLiteral("OPNO1"), QStringLiteral("审核"), 3).Kind(QoKindOperator).ListWidth(60).Pos(CYsMoney::ColReviewer)
            << Col::Text(QStringLiteral("KTT"), QStringLiteral("会计凭证月"), 6).Pos(CYsMoney::ColVoucherMonth)
            << Col::Text(QStringLiteral("CER"), QStringLiteral("会计凭证号"), 11).ListWidth(80).Pos(CYsMoney::ColVoucher)
            << Col::Int(QStringLiteral("PR"), QStringLiteral("打印标志")).Pos(CYsMoney::ColPrinted);
    return int(columns.size());
}

QString CYsMoneyTable::GetColumnUseText(CQodbs* db, int nTab, const CQoDbCol& column) const
{
    if (column.field.compare(QLatin1String("LB"), Qt::CaseInsensitive) == 0)
        return GetBillKindUseText();
    // The 1 and 2 named here are the values AppendBillAccountRelations tests typ against. The
    // column's default of 3 matches neither of those two relations.
    if (column.field.compare(QLatin1String("typ"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("%1会计账、%2出纳账").arg(1).arg(2);
    return CQoList::GetColumnUseText(db, nTab, column);
}

QString CYsMoneyTable::GetCaption(int) const
{
    return QStringLiteral("出纳票据账簿");
}

// These are the parts that tell one bill from another, so the rows of a bill come out side by
// side. The line number is not among them; LoadBills orders by RN itself.
QString CYsMoneyTable::GetOrderBy(int) const
{
    return QStringLiteral(" Order By HDO,LB,Fs,Left(TT,4),DH");
}

// KNO is a code in one of two account tables and typ says which, so each of those relations
// carries its own typ condition. The auxiliary relations concern only rows where the column holds
// a code. The list is appended to, not cleared, so the caller decides what it starts with.
void AppendBillAccountRelations(QList<CFieldRalate>& relations)
{
    const QString hdo = QStringLiteral("HDO");
    const CQoPrj accounts;
    relations << CFieldRalate(accounts.GetTableName(QoAccountLedger), QStringLiteral("KNO"), QStringLiteral("typ = 1"),
                              false, hdo, 0)
              << CFieldRalate(accounts.GetTableName(QoAccountCashier), QStringLiteral("KNO"), QStringLiteral("typ = 2"),
                              false, hdo, 0);
    for (int i = 0; i < kQoAuxGroups; ++i)
        relations << CFieldRalate(accounts.GetTableName(QoAccountSubjects + i), QStringLiteral("K%1").arg(i),
                                  QStringLiteral("K%1<>''").arg(i), false, hdo, 0);
    relations << CFieldRalate(QStringLiteral("YsBank"), QStringLiteral("MNO0"), QString(), false, hdo, 0)
              << CFieldRalate(QStringLiteral("YsBank"), QStringLiteral("MNO1"), QString(), false, hdo, 0);
}

int CYsMoneyTable::GetFieldRelations(CQodbs* db, int nTab, QList<CFieldRalate>& relations) const
{
    relations.clear();
    const QString hdo = QStringLiteral("HDO");
    AppendBillAccountRelations(relations);
    relations << CFieldRalate(CCerCls().GetTableName(0), QStringLiteral("CER"), voucherNumberedCondition(), false, hdo, 0);
    const CQoColumnLink month{QStringLiteral("TT"), QStringLiteral("KTT")};
    const CQoColumnLink number{QStringLiteral("CER"), QStringLiteral("CER")};
    // The month needs a pair of differing names: TT on the voucher's side is KTT here, as this
    // table's own TT is the cashier's month. Month and number go together, because the number
    // alone does not name one voucher.
    CFieldRalate voucher(CCwBill().GetTableName(QoLedgerDir1), QStringLiteral("KTT,CER"), QString(), false, hdo, 0);
    voucher.keyColumns = {month, number};
    voucher.followColumns = {month, number};
    relations << voucher;
    // The base class fills a list of its own, so the relations gathered above remain whatever it
    // does with the list it is given.
    QList<CFieldRalate> own;
    CQoList::GetFieldRelations(db, nTab, own);
    relations += own;
    return int(relations.size());
}

// Takes a year, a month or a day and uses the year: kind 1 with "202403" gives "YsMoney/1/2024".
// The sub-kind is not part of the key, so saves of two sub-kinds of one kind also wait for each
// other.
QString BillNumberingLockKey(int kind, const QString& year)
{
    // Over all units: the cheque form checks its numbers across the units of the data file.
    return QStringLiteral("YsMoney/%1/%2").arg(kind).arg(year.left(4));
}

// A negative kind or sub-kind and an empty text mean no restriction, except that exactUnit tests
// the unit even when it is empty. The lead puts nothing, Where, And or Having in front for 0 to 3:
// kind 1, sub-kind 1 and no other field with lead 1 give " Where LB='1' And Fs='1'". With no
// condition at all just a blank comes back, and the statement it is added to then covers the whole
// table.
QString BuildBillFilter(const QoBillFilter& filter, int lead)
{
    QStringList conditions;
    if (filter.exactUnit)
        conditions << MakeEqualCondition(QStringLiteral("HDO"), filter.unit, true);
    else if (!filter.unit.isEmpty())
        conditions << MakeLikeCondition(QStringLiteral("HDO"), filter.unit);
    if (filter.kind >= 0)
        conditions << QStringLiteral("LB='%1'").arg(filter.kind);
    if (filter.subKind >= 0)
        conditions << QStringLiteral("Fs='%1'").arg(filter.subKind);
    conditions << MakeDateCondition(filter.period, QStringLiteral("="), QString())
               << MakeDateCondition(filter.from, QStringLiteral(">="), QString())
               << MakeDateCondition(filter.to, QStringLiteral("<="), QString());
    const auto equal = [&](const char* field, const QString& value) {
        if (!value.isEmpty())
            conditions << QString::fromLatin1(field) + u'=' + QuoteText(value);
    };
    equal("DH", filter.number);
    equal("MNO0", filter.ownAccount);
    equal("MNO1", filter.partyAccount);
    equal("MNA1", filter.partyName);
    // Empty conditions must go before the join, or the text would hold an And with nothing beside
    // it. It also lets the test below see that no restriction is left.
    conditions.removeAll(QString());
    if (conditions.isEmpty())
        return QStringLiteral(" ");
    static const char* const leads[] = {"", "Where ", " And ", "Having "};
    return u' ' + QString::fromLatin1(lead >= 0 && lead <= 3 ? leads[lead] : "") + conditions.join(QStringLiteral(" And "));
}

// Raises the counter on each row the filter matches. The log entry belongs to the same
// transaction, and a failure of either returns before Commit. An empty note writes no log.
bool CountBillPrint(CQodbs* db, const QoBillFilter& bill, int logTask, const QString& note)
{
    CQoTransaction trans(db);
    if (!trans)
        return false;
    if (!db->Execute(QStringLiteral("Update YsMoney Set PR=PR+1") + BuildBillFilter(bill, 1)))
        return false;
    if (!note.isEmpty() && !GetQoListServices().WriteQoLog(db, 2, logTask, note))
        return false;
    return trans.Commit();
}

CYsMoney::CYsMoney()
    : CQords(QoTableClassOf<CYsMoneyTable>())
{
    InitSchema();
}

// The default constructor runs first, so the schema is set up before the values are copied in.
CYsMoney::CYsMoney(const CQords& record)
    : CYsMoney()
{
    Copy(record);
}

// The text lands in the number column, whatever it is: FillBillKindTemplates passes a template's
// caption here.
CYsMoney::CYsMoney(int kind, int subKind, const QString& text)
    : CYsMoney()
{
    SetInt(ColKind, kind);
    SetInt(ColSubKind, subKind);
    GetStr(ColNumber) = text;
}

// What makes a bill unique: unit, kind, sub-kind, year of the cashier's month and number. A month
// of "202403" becomes the period "2024", so a number may come again in another year. Kind 0 has
// one series over its sub-kinds, hence the -1 that leaves the sub-kind out of the filter.
QoBillFilter CYsMoney::BillIdentity() const
{
    QoBillFilter f;
    f.unit = GetUnit();
    f.exactUnit = true;
    f.kind = Kind();
    f.subKind = f.kind == 0 ? -1 : SubKind();
    f.period = GetStr(ColMonth).left(4);
    f.number = GetStr(ColNumber);
    return f;
}

int CYsMoney::GetBillDirection() const
{
    // The leading :: is needed, since the member of the same name hides the free function.
    return ::GetBillDirection(Kind(), SubKind());
}

// Kinds 1 and 2 show the first two characters of the sub-kind's caption before the number;
// ParseBillNumberText takes them off again, so both must use the same prefix length.
QString CYsMoney::GetBillNumberText() const
{
    const int kind = Kind();
    const QString& number = GetStr(ColNumber);
    if (kind != 1 && kind != 2)
        return number;
    return GetShortListCaption(kind, SubKind()).left(2) + number;
}

// Returns the sub-kind and leaves the bare number in text. The record itself gets the kind and
// sub-kind 0; storing the returned sub-kind is up to the caller. For kinds other than 1 and 2 the
// text stays as it is and 0 comes back. If no prefix fits, the text is emptied and -1 returned.
int CYsMoney::ParseBillNumberText(int kind, QString& text)
{
    SetInt(ColKind, kind);
    SetInt(ColSubKind, 0);
    if (kind != 1 && kind != 2)
        return 0;
    QList<int> codes;
    QStringList captions;
    BuildShortList(kind, codes, captions);
    for (int i = 0; i < codes.size(); ++i) {
        // The first caption that fits wins, so the sub-kinds of one kind must differ in their
        // first two characters.
        const QString prefix = captions.at(i).left(2);
        if (text.startsWith(prefix)) {
            text = text.mid(prefix.size());
            return codes.at(i);
        }
    }
    text.clear();
    return -1;
}

// Kind 4 comes back unmasked because its column holds the lines of deposited bills. For the others
// the plain text needs both the bill form and the operator's right, whose number follows the kind:
// 52 for kind 1, 54 for kind 2. Otherwise there is one asterisk per character, so the length still
// shows.
QString CYsMoney::GetShownPassword(bool inBillForm) const
{
    const QString& password = GetStr(ColPassword);
    const int kind = Kind();
    if (kind == 4 || password.isEmpty())
        return password;
    if (inBillForm && GetQoListServices().CheckModuleRight(QoModuleCashier, 2 * kind + 50, false) != 0)
        return password;
    return QString(password.size(), u'*');
}

// SplitTaggedText works on a copy, from which the main account is then taken. All fifteen
// auxiliary columns are written, and those without a part become empty, so no code of an earlier
// account stays behind.
void CYsMoney::SetBillCounterAccount(const QString& text)
{
    QString codes = text;
    QStringList parts;
    SplitTaggedText(codes, parts);
    GetStr(ColAccount) = codes;
    for (int i = 0; i < 15; ++i)
        GetStr(ColAux0 + i) = parts.value(i);
}

// Fills the row without saving it; with an empty account it returns false and leaves the row
// untouched. The amount is the one in this record, so a bill of several rows needs its total there
// first, as LoadBillWithTotal provides.
bool CYsMoney::MakeCashierBookRow(const QString& unit, const QString& account, CCwBill& row) const
{
    if (account.isEmpty())
        return false;
    row.InitSchema();
    row.SetUnit(unit);
    row.GetStr(CCwBill::ColDate) = GetStr(ColDate);
    row.GetStr(CCwBill::ColMonth) = GetStr(ColMonth);
    row.GetStr(CCwBill::ColNumber).clear();
    const int kind = Kind();
    // The document number is a digit for the kind, a digit for the sub-kind, then the bill's
    // number: kind 1, sub-kind 1 and "00012" give "1100012". Kind 0 and a negative sub-kind write
    // 0 as the second digit. ResizeCashierBillNumbers counts on exactly two characters in front.
    row.GetStr(CCwBill::ColDocument) =
        QStringLiteral("%1%2%3").arg(kind).arg(kind == 0 ? 0 : qMax(SubKind(), 0)).arg(GetStr(ColNumber));
    row.SetOperators(GetStr(ColMaker));
    row.GetLong(CCwBill::ColAttachments) = 0;
    row.GetStr(CCwBill::ColFlag) = QStringLiteral("3");
    row.GetStr(CCwBill::ColSource) = QStringLiteral("1");
    row.GetStr(CCwBill::ColAccount) = account;
    row.GetStr(CCwBill::ColSummary) = GetStr(ColSummary);
    row.GetStr(CCwBill::ColReconcile) = QStringLiteral("3");
    row.GetStr(CCwBill::ColBalance) = QStringLiteral("1");
    row.GetLong(CCwBill::ColDirection) = GetBillDirection();
    row.GetDouble(CCwBill::ColAmount) = GetDouble(ColAmount);
    return true;
}

// Proposes the number after the highest in the series without reserving it; InsertNewBillRows
// finds out whether it is still free. On failure out keeps its old value.
bool CYsMoney::NextBillNumber(QString& out, const QString& unit, int kind, int subKind, const QString& period,
                              CQodbs* db)
{
    QoBillFilter f;
    f.unit = unit;
    f.exactUnit = true;
    f.kind = kind;
    f.subKind = kind == 0 ? -1 : subKind;
    f.period = period.left(4);
    QString highest;
    // Max compares DH as text, so it finds the highest number only while the numbers of a series
    // have equal length. ResizeCashierBillNumbers changes them all together for that reason.
    if (db->QueryText(QStringLiteral("Max(DH) From YsMoney") + BuildBillFilter(f, 1), highest) < 0)
        return false;
    highest = highest.trimmed();
    // The parameter holds the length less 3. A value of 5 gives width 8, so an empty series starts
    // from "00000000" and the first number is "00000001". Where bills exist, their highest number
    // sets the width instead.
    const int width = GetAccountingParameterInt(QoModuleCashier, QoParamBillNumberLength + kind, db) + 3;
    QString number = highest.isEmpty() ? QString(width, u'0') : highest;
    if (!StepCodeNumber(number, true)) {
        db->SetErrorText(QStringLiteral("单号“%1”已是最大，不能再增加！").arg(number));
        return false;
    }
    out = number;
    return true;
}

// Returns the number of rows, 0 for none and a negative value on failure; this record takes the
// first row only when there is one. The unit is matched by pattern, not exactly, and the sub-kind
// is used as given, so pass -1 to leave it open.
int CYsMoney::LoadBills(CQodbs* db, int kind, int subKind, const QString& unit, const QString& period,
                        const QString& number, QList<CQords>& rows)
{
    QoBillFilter f;
    f.unit = unit;
    f.kind = kind;
    f.subKind = subKind;
    f.period = period.left(4);
    f.number = number;
    rows.clear();
    const int n = CQordsSql::Select(*this, db, 0, BuildBillFilter(f, 1) + QStringLiteral(" Order By RN"), &rows);
    if (n > 0)
        Copy(rows.first());
    return n;
}

int CYsMoney::LoadBillWithTotal(CQodbs* db, int kind, int subKind, const QString& unit, const QString& period,
                                const QString& number, QList<CQords>* rows)
{
    QList<CQords> local;
    QList<CQords>& target = rows ? *rows : local;
    const int n = LoadBills(db, kind, subKind, unit, period, number, target);
    // Starts at 1 because LoadBills has already put the first row's amount into this record: rows
    // of 100, 50 and 25 begin at 100 and end at 175. The rows in the list keep their own amounts.
    for (int i = 1; i < n; ++i)
        GetDouble(ColAmount) += target.at(i).GetDouble(ColAmount);
    return n;
}

// Gives one row per bill, with the amounts added up and Max of the other columns. Max lets a
// filled value win over an empty one, so a reviewer or voucher on any row of a bill shows in its
// total; ReviewBill and CancelBillReview depend on that. The where text must bring its own Where.
int CYsMoney::SumBillsByNumber(const QString& where, QList<CQords>& rows, CQodbs* db)
{
    QStringList items;
    for (const CQoDbCol& column : GetColumns()) {
        if (!column.IsStored())
            continue;
        if (column.field == QLatin1String("DH"))
            items << column.field;
        else if (column.field == QLatin1String("MY"))
            items << QStringLiteral("Sum(%1)").arg(column.field);
        else
            items << QStringLiteral("Max(%1)").arg(column.field);
    }
    // A bill is its unit, kind, sub-kind, year and number: two units (or kinds) that use the
    // same number stay two bills when a list shows them together.
    const QString sql = QStringLiteral("Select ") + items.join(u',') + QStringLiteral(" From YsMoney ") + where
        + QStringLiteral(" Group By HDO,LB,Fs,Left(TT,4),DH Order By Max(TT),Rtrim(DH)");
    rows.clear();
    CYsMoney prototype;
    const int n = db->Query(sql, rows, &prototype);
    if (n > 0)
        Copy(rows.first());
    return n;
}

// Returns the number of bills, not rows, and keeps just the first in this record. A filter meant
// for one bill should therefore name its whole identity.
int CYsMoney::LoadBillTotals(const QoBillFilter& filter, CQodbs* db)
{
    QList<CQords> rows;
    return SumBillsByNumber(BuildBillFilter(filter, 1), rows, db);
}

// The rows must all belong to one bill, since the lock and the number check are made for the first
// saved row alone. Rows with a zero amount are skipped, and if all are zero nothing is saved and
// the result is still true. A failure can come after a row was inserted, so the caller has to roll
// back.
bool CYsMoney::InsertNewBillRows(CQodbs* db, QList<CQords>& rows)
{
    int saved = 0;
    for (CQords& row : rows) {
        if (std::fabs(row.GetDouble(ColAmount)) < kBillAmountEpsilon)
            continue;
        CYsMoney bill(row);
        const QoBillFilter identity = bill.BillIdentity();
        if (saved == 0) {
            // The count below cannot see another connection's row before it commits: saves of
            // the same series wait for each other here.
            if (!db->LockForTransaction(BillNumberingLockKey(identity.kind, identity.period)))
                return false;
        }
        bill.GetLong(ColLine) = saved;
        if (CQordsSql::Insert(bill, db, 0) != 1)
            return false;
        // The caller's list receives the row as it was saved, line number included.
        row = bill;
        if (saved == 0) {
            const int count = db->QueryCount(QStringLiteral("Select Count(*) From YsMoney") + BuildBillFilter(identity, 1));
            if (count < 0)
                return false;
            // The row just inserted counts itself, so 1 means the number was free. If another bill
            // of two rows already had it, the count is 3 and the save is refused.
            if (count != 1) {
                db->SetErrorText(QStringLiteral("该单号已被使用！"));
                return false;
            }
        }
        ++saved;
    }
    return true;
}

// Replaces the old bill by deleting its rows and inserting the new ones. With no rows given, the
// old key stands in for the first row, and the call amounts to a delete. Everything DeleteBill
// refuses is refused here too.
bool CYsMoney::ModifyBill(CQodbs* db, bool keepMaker, const QString& unit, const CYsMoney& oldKey, QList<CQords>& rows)
{
    for (CQords& row : rows)
        row.SetUnit(unit);
    CYsMoney first = rows.isEmpty() ? oldKey : CYsMoney(rows.first());
    first.SetUnit(unit);
    const int kind = first.Kind();
    const bool changed = kind != oldKey.Kind() || (kind == 1 && first.SubKind() != oldKey.SubKind())
        || first.GetStr(ColMonth).left(4) != oldKey.GetStr(ColMonth).left(4)
        || first.GetStr(ColNumber) != oldKey.GetStr(ColNumber);
    // Looked up only when the identity changes: under an unchanged one the old rows are still in
    // the table and would be counted as a clash.
    if (changed) {
        const int count =
            db->QueryCount(QStringLiteral("Select Count(*) From YsMoney") + BuildBillFilter(first.BillIdentity(), 1));
        if (count < 0)
            return false;
        if (count >= 1) {
            db->SetErrorText(QStringLiteral("该单号已被使用！"));
            return false;
        }
    }
    // The last argument keeps the links in QBkBill. Were they cleared here, the update at the end
    // could no longer find them by the old number.
    if (!DeleteBill(db, keepMaker, unit, oldKey.Kind(), oldKey.SubKind(), oldKey.GetStr(ColDate).left(4),
                    oldKey.GetStr(ColNumber), false))
        return false;
    if (!InsertNewBillRows(db, rows))
        return false;
    // The fund request bills that made this allocation voucher follow its new number.
    if (kind != 0 || db->TableOrColumnExists(QStringLiteral("QBkBill")) <= 0)
        return true;
    return db->Execute(QStringLiteral("UpDate QBkBill Set BkDH=") + QuoteText(first.GetStr(ColNumber))
                       + QStringLiteral(" Where ") + MakeEqualCondition(QStringLiteral("HDO"), unit, true)
                       + QStringLiteral(" And BkDH=") + QuoteText(oldKey.GetStr(ColNumber)) + QStringLiteral(" And ")
                       + MakeDateCondition(first.GetStr(ColMonth).left(4), QStringLiteral("="), QString()));
}

// Deletes a whole bill or reports why not: it must exist, lie in an open period and have neither
// voucher nor reviewer. Unless keepMaker is set, it must also have been made by the current
// operator.
bool CYsMoney::DeleteBill(CQodbs* db, bool keepMaker, const QString& unit, int kind, int subKind,
                          const QString& period, const QString& number, bool clearRequestLinks)
{
    QoBillFilter f;
    f.unit = unit;
    f.exactUnit = true;
    f.kind = kind;
    f.subKind = subKind;
    f.period = period;
    f.number = number;
    QList<CQords> rows;
    CYsMoney bill;
    const int n = CQordsSql::Select(bill, db, 0, BuildBillFilter(f, 1) + QStringLiteral(" Order By RN"), &rows);
    if (n < 0)
        return false;
    if (n == 0) {
        db->SetErrorText(QStringLiteral("单据(%1)已不存在！").arg(number));
        return false;
    }
    bill.Copy(rows.first());
    QString closed;
    // The month is taken from the stored row, as the period passed in may be just a year.
    if (!CheckPeriodOpen(bill.GetStr(ColMonth), &closed)) {
        db->SetErrorText(closed);
        return false;
    }
    // Every row is looked at, because a voucher or reviewer on a single one blocks the whole bill.
    for (const CQords& row : std::as_const(rows)) {
        if (!row.GetStr(ColVoucher).trimmed().isEmpty()) {
            db->SetErrorText(QStringLiteral("单据(%1)已生成记账凭证！").arg(number));
            return false;
        }
        if (!row.GetStr(ColReviewer).trimmed().isEmpty()) {
            db->SetErrorText(QStringLiteral("单据(%1)已经审核！").arg(number));
            return false;
        }
    }
    if (!keepMaker && bill.GetStr(ColMaker).trimmed() != GetCurrentOperatorCode()) {
        db->SetErrorText(QStringLiteral("单据(%1)制作员不是当前操作员！").arg(number));
        return false;
    }
    // The checks stand in the delete too: a bill reviewed or booked meanwhile stays whole.
    const QString where = BuildBillFilter(f, 1) + QStringLiteral(" And ") + unvoucheredCondition()
        + QStringLiteral(" And ") + unreviewedCondition();
    if (!db->Execute(QStringLiteral("Delete From YsMoney") + where))
        return false;
    // If three rows were read and one was reviewed in between, two are deleted and the counts
    // differ. Those two are already gone on this connection, so after false the caller must roll
    // back to keep the bill whole.
    if (db->GetRowsAffected() != n) {
        db->SetErrorText(QStringLiteral("单据(%1)已被他人修改，请重新打开！").arg(number));
        return false;
    }
    if (!clearRequestLinks || kind != 0 || db->TableOrColumnExists(QStringLiteral("QBkBill")) <= 0)
        return true;
    // The year comes from the row loaded before the delete. It is needed because the same number
    // may occur in another year.
    return db->Execute(QStringLiteral("UpDate QBkBill Set BkDH='' Where ") + MakeEqualCondition(QStringLiteral("HDO"), unit, true)
                       + QStringLiteral(" And BkDH=") + QuoteText(number) + QStringLiteral(" And ")
                       + MakeDateCondition(bill.GetStr(ColMonth).left(4), QStringLiteral("="), QString()));
}

// Signs every row of the bill with the current operator. This record is overwritten with the
// bill's totals, and the reviewer tested below comes from there. A filter that matches nothing
// returns true without a change.
bool CYsMoney::ReviewBill(const QoBillFilter& bill, CQodbs* db)
{
    QoBillFilter f = bill;
    f.exactUnit = true;
    const int n = LoadBillTotals(f, db);
    if (n < 0)
        return false;
    if (n == 0)
        return true;
    if (!GetStr(ColReviewer).trimmed().isEmpty()) {
        db->SetErrorText(QStringLiteral("单据(%1)已经审核！").arg(f.number));
        return false;
    }
    // Only rows still unreviewed are signed; none signed means another operator came first.
    if (!db->Execute(QStringLiteral("Update YsMoney Set Opno1=") + QuoteText(GetCurrentOperatorCode())
                     + BuildBillFilter(f, 1) + QStringLiteral(" And ") + unreviewedCondition()))
        return false;
    if (db->GetRowsAffected() <= 0) {
        db->SetErrorText(QStringLiteral("单据(%1)已经审核！").arg(f.number));
        return false;
    }
    return true;
}

// Only the operator who reviewed the bill can take the review back, and only before a voucher
// exists and while the period is open. A bill nobody reviewed fails the first test as well, its
// reviewer being empty. As in ReviewBill, no match returns true.
bool CYsMoney::CancelBillReview(const QoBillFilter& bill, CQodbs* db)
{
    QoBillFilter f = bill;
    f.exactUnit = true;
    const int n = LoadBillTotals(f, db);
    if (n < 0)
        return false;
    if (n == 0)
        return true;
    const QString me = GetCurrentOperatorCode();
    if (GetStr(ColReviewer).trimmed() != me) {
        db->SetErrorText(QStringLiteral("单据(%1)不是当前操作员审核的，不能取消审核！").arg(f.number));
        return false;
    }
    if (!GetStr(ColVoucherMonth).trimmed().isEmpty()) {
        db->SetErrorText(QStringLiteral("单据(%1)已生成记账凭证！").arg(f.number));
        return false;
    }
    QString closed;
    if (!CheckPeriodOpen(GetStr(ColMonth), &closed)) {
        db->SetErrorText(closed);
        return false;
    }
    // Reviewer and voucher month are tested again in the update, because either may have changed
    // since the totals were read. No row affected is then reported as a change by someone else.
    if (!db->Execute(QStringLiteral("Update YsMoney Set Opno1=''") + BuildBillFilter(f, 1) + QStringLiteral(" And OPNO1=")
                     + QuoteText(me) + QStringLiteral(" And ") + voucherMonthEmptyCondition()))
        return false;
    if (db->GetRowsAffected() <= 0) {
        db->SetErrorText(QStringLiteral("单据(%1)已被他人修改，请重新打开！").arg(f.number));
        return false;
    }
    return true;
}

// Returns the number of rows written, not bills, or -1 on failure. Month and number are set
// together because CancelBillReview looks at the month and DeleteBill at the number. Whether the
// bill is reviewed or already has a voucher is not tested here.
int CYsMoney::LinkBillsToVoucher(const QoBillFilter& bill, const QString& voucherMonth, const QString& voucher,
                                 CQodbs* db)
{
    QoBillFilter f = bill;
    f.exactUnit = true;
    if (!db->Execute(QStringLiteral("Update YsMoney Set KTT=%1,Cer=%2").arg(QuoteText(voucherMonth), QuoteText(voucher))
                     + BuildBillFilter(f, 1)))
        return -1;
    return db->GetRowsAffected();
}

// The choice is the length less 3, so 0 to 17 stand for 3 to 20. The old length is read from the
// parameter and the new one is not stored here: call this before the parameter is saved, or both
// lengths agree and nothing is resized.
bool CYsMoney::ResizeCashierBillNumbers(CQodbs* db, int kind, int choice)
{
    const QString name = GetBillKindCaption(kind, -1) + QStringLiteral("票据号长度");
    if (choice < 0 || choice > 17) {
        db->SetErrorText(name + QStringLiteral("长度应设置在3～20位之间！"));
        return false;
    }
    const int newLength = choice + 3;
    const int oldLength = GetAccountingParameterInt(QoModuleCashier, QoParamBillNumberLength + kind, db) + 3;
    QoBillFilter f;
    f.kind = kind;
    // The filter names just the kind, so the numbers of all units and years change together.
    const QString kindFilter = BuildBillFilter(f, 1);
    QString highest;
    if (db->QueryText(QStringLiteral("max(DH) From YsMoney") + kindFilter, highest) < 0)
        return false;
    highest = highest.trimmed();
    // Only leading zeros may be cut off. A highest number of "00000123" needs 3 digits, so any
    // length from 3 up is accepted.
    const int needed = CountWithoutLeadingZeros(highest);
    if (!highest.isEmpty() && needed > newLength) {
        db->SetErrorText(QStringLiteral("根据目前已有的%1，长度至少也要设置成%2位！").arg(name).arg(needed));
        return false;
    }
    if (newLength == oldLength)
        return true;
    const bool longer = newLength > oldLength;
    const QString zeros = QuoteText(QString(qAbs(newLength - oldLength), u'0'));
    // The position of the first character kept when shortening. From 8 to 6 it is 3, and
    // "00000123" becomes "000123"; from 6 to 8 two zeros go in front instead.
    const int cut = oldLength - newLength + 1;
    const auto resized = [&](const QString& column) {
        return longer ? zeros + QStringLiteral("\a+\b") + column : QStringLiteral("\aMid\b(%1,%2,20)").arg(column).arg(cut);
    };
    if (!db->Execute(QStringLiteral("Update YsMoney Set DH=") + resized(QStringLiteral("DH")) + kindFilter
                     + QStringLiteral(" And DH<>''")))
        return false;
    if (kind == 0 && db->TableOrColumnExists(QStringLiteral("QBkBill")) > 0
        && !db->Execute(QStringLiteral("Update QBkBill Set BkDH=") + resized(QStringLiteral("BkDH"))
                        + QStringLiteral(" Where BkDH<>''")))
        return false;
    // Cashier-book rows keep their two leading digits of kind and sub-kind.
    const QString book = CCwBill::GetBookTableName(false, QoLedgerBook2, 0);
    // The change starts behind the two leading digits, hence cut + 2. From 8 to 6 the rest is
    // taken from position 5, and "1100000123" becomes "11000123".
    const QString dh = longer ? QStringLiteral("Left(DH,2)\a+\b") + zeros + QStringLiteral("\a+\b\aMid\b(DH,3,20)")
                              : QStringLiteral("Left(DH,2)\a+\b\aMid\b(DH,%1,20)").arg(cut + 2);
    // Source "1" is what MakeCashierBookRow writes, so other rows of the book keep their numbers.
    // The prefix is the kind's digit alone and takes in all its sub-kinds.
    LedgerSelection numbered;
    numbered.book = QoLedgerBook2;
    numbered.source = QStringLiteral("1");
    numbered.documentPrefix = QString::number(kind);
    return db->Execute(QStringLiteral("Update %1 Set DH=%2 Where %3").arg(book, dh, BuildLedgerWhere(numbered).Inline()));
}

// Turns this cheque into the unsaved deposit slip for the same transfer. The cheque's number is
// taken first, as the slip's own replaces it. If no number can be had, false comes back with kind,
// accounts and lines already changed.
bool CYsMoney::MakeDepositSlipFromCheque(CQodbs* db, const QString& unit)
{
    const QString cheque = GetStr(ColNumber);
    SetInt(ColKind, 4);
    SetInt(ColSubKind, 0);
    std::swap(GetStr(ColOwnAccount), GetStr(ColPartyAccount));
    GetStr(ColPassword) = QStringLiteral("\n转账支票\n1\n%1\n1").arg(cheque);
    QString number;
    if (!NextBillNumber(number, unit, 4, 0, QString(), db))
        return false;
    GetStr(ColNumber) = number;
    return true;
}

// Returns 1 when found, 0 when not and -1 on failure. On 1 this record has become the slip, so a
// caller that still needs the cheque must keep a copy.
int CYsMoney::FindDepositSlipOfCheque(CQodbs* db, const QString& unit)
{
    const QString cheque = GetStr(ColNumber);
    return findOtherHalf(db, unit, 4, 0, [&cheque](const CQords& slip) { return depositsCheque(slip, cheque); });
}

int CYsMoney::FindChequeOfDepositSlip(CQodbs* db, const QString& unit)
{
    // Another kind, or a slip that names no cheque, ends here without a query.
    if (Kind() != 4 || GetStr(ColPassword).split(u'\n').value(3).isEmpty())
        return 0;
    const CYsMoney slip(*this);
    return findOtherHalf(db, unit, 1, 1,
                         [&slip](const CQords& cheque) { return depositsCheque(slip, cheque.GetStr(ColNumber)); });
}

int CYsMoney::findOtherHalf(CQodbs* db, const QString& unit, int kind, int subKind,
                            const std::function<bool(const CQords&)>& matches)
{
    // The other half of a transfer: the same unit and date, the two accounts swapped.
    QoBillFilter f;
    f.unit = unit;
    f.exactUnit = true;
    f.kind = kind;
    f.subKind = subKind;
    // The full date is used here, not the year as in a bill's identity. An empty account drops out
    // of the filter, so it widens the search and leaves more to the matches test.
    f.period = GetStr(ColDate);
    f.ownAccount = GetStr(ColPartyAccount);
    f.partyAccount = GetStr(ColOwnAccount);
    QList<CQords> bills;
    // Loading goes through a separate record, so this one stays as it was unless a match is found.
    CYsMoney scratch;
    if (CQordsSql::Select(scratch, db, 0, BuildBillFilter(f, 1) + QStringLiteral(" Order By DH,RN"), &bills) < 0)
        return -1;
    for (const CQords& bill : std::as_const(bills)) {
        if (matches(bill)) {
            Copy(bill);
            return 1;
        }
    }
    return 0;
}

// Replaces the list with one record per template. Each carries the template's caption in its
// number column and is not a stored bill.
int FillBillKindTemplates(QList<CQords>& records)
{
    records.clear();
    for (const QoBillTemplate& t : GetBillTemplates())
        records << CYsMoney(t.kind, t.subKind, t.caption);
    return int(records.size());
}

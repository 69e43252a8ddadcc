/*
 * Describes the ledger tables that share one row layout and does the work on single rows of them:
 * signs, comparison, keys, numbers, copying, inserting and account conditions. The table class
 * answers by a kind number, and the row class turns book, directory flag and group into that
 * number before it selects or inserts. Both sides meet in the Col positions: the columns are
 * declared at them and the row methods read and write by them, several in loops that need
 * neighbouring positions. Helpers that take a plain CQords expect this same layout. Where an
 * insert method first fills in marks such as RN or ye, the transaction around it is left to the
 * caller.
 */
#include "ledger/CCwBill.h"
#include "ledger/LedgerSelection.h"

#include "accounts/AccountingHooks.h"
#include "accounts/AccountingParameters.h"
#include "accounts/CCerCls.h"
#include "accounts/CCwBz.h"
#include "accounts/CQoPrj.h"
#include "calculator/FormulaTexts.h"
#include "codetables/CQodw.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/RecordSql.h"
#include "foundation/database/SqlConditions.h"

#include <cmath>

namespace {

// Amounts at or below this count as zero. Quantities are declared with six decimals, so their
// smallest step, 0.000001, is still ten times larger and is not lost.
constexpr double kBillZero = 1e-7;

// Tests the two kinds by name because a test on the last digit would also take in the cash-flow
// (101) and difference (201) tables.
bool isBookOneKind(int nTab)
{
    return nTab == QoLedgerBook1 || nTab == QoLedgerDir1;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Class answers

int CCwBillTable::GetColumns(CQoDbColArray& columns) const
{
    // The inherited columns go in first. The ledger's own start at position 1 (ColDate), which
    // leaves 0 to the unit.
    CQoList::GetColumns(columns);
    columns << Col::Text(QStringLiteral("T"), QStringLiteral("日期"), 8)
                   .Key()
                   .Kind(QoKindDay)
                   .ListWidth(60)
                   .Align(2)
                   .Pos(CCwBill::ColDate)
            << Col::Text(QStringLiteral("TT"), QStringLiteral("会计月"), 6).Kind(QoKindMonth).Pos(CCwBill::ColMonth)
            << Col::Text(QStringLiteral("CER"), QStringLiteral("凭证号"), 11).ListWidth(100).Pos(CCwBill::ColNumber)
            << Col::Text(QStringLiteral("DH"), QStringLiteral("单据号"), 22).Pos(CCwBill::ColDocument)
            << Col::Text(QStringLiteral("MRY"), QStringLiteral("摘要"), 100).ListWidth(400).Pos(CCwBill::ColSummary)
            << Col::Text(QStringLiteral("MRYCK"), QStringLiteral("主凭证摘要"), 100).Pos(CCwBill::ColMainSummary);
    // Directory rows carry no account: the code may be empty here.
    CQoDbCol account = Col::Text(QStringLiteral("KNO"), QStringLiteral("主科目"), 30)
                           .Key()
                           .Kind(QoKindCode)
                           .Pos(CCwBill::ColAccount);
    account.mayBeEmpty = true;
    columns << account;
    // The number in the field name and the letter in the caption run together: K0 is shown as A
    // and K14 as O. AccountKey uses the same letters as tags, so the two must stay in step.
    for (int i = 0; i < 15; ++i)
        columns << Col::Text(QStringLiteral("K%1").arg(i), QStringLiteral("辅助科目%1").arg(QChar(u'A' + i)), 30)
                       .Pos(CCwBill::ColAux0 + i);
    // The order must follow ColMaker, ColReviewer, ColCashier, since the loop gives OPR0 to OPR2
    // the positions 23 to 25.
    const char* const operators[] = {"制单", "审核", "出纳"};
    for (int i = 0; i < 3; ++i)
        columns << Col::Text(QStringLiteral("OPR%1").arg(i), QString::fromUtf8(operators[i]), 3)
                       .Kind(QoKindOperator)
                       .ListWidth(100)
                       .Pos(CCwBill::ColMaker + i);
    // With these defaults a row is an ordinary movement on the debit side: ye 1 and F 1. An
    // opening row has to set ye to 0 itself.
    columns << Col::Text(QStringLiteral("LY"), QStringLiteral("数据来源"), 1).Default("0").Pos(CCwBill::ColSource)
            << Col::Text(QStringLiteral("bz"), QStringLiteral("结转标志"), 1).Default("0").ListWidth(80).Pos(CCwBill::ColFlag)
            << Col::Text(QStringLiteral("jc"), QStringLiteral("数据类型"), 1).Default("0").Pos(CCwBill::ColInternal)
            << Col::Text(QStringLiteral("ye"), QStringLiteral("余额或发生额标志"), 1).Default("1").Pos(CCwBill::ColBalance)
            << Col::Text(QStringLiteral("DZ"), QStringLiteral("对账标志"), 1).Default("1").Pos(CCwBill::ColReconcile)
            << Col::Int(QStringLiteral("PN"), QStringLiteral("附件数")).ListWidth(60).Align(2).Pos(CCwBill::ColAttachments)
            << Col::Int(QStringLiteral("RN"), QStringLiteral("序号")).Pos(CCwBill::ColLine)
            << Col::Int(QStringLiteral("F"), QStringLiteral("方向")).Default(1).ListWidth(100).Pos(CCwBill::ColDirection)
            << Col::Number(QStringLiteral("MY"), QStringLiteral("金额"), 18, 2)
                   .Extra(2)
                   .ListWidth(120)
                   .Align(1)
                   .Pos(CCwBill::ColAmount)
            << Col::Number(QStringLiteral("NU"), QStringLiteral("数量"), 18, 6).Pos(CCwBill::ColQuantity)
            << Col::Number(QStringLiteral("WB"), QStringLiteral("外币数"), 18, 2).Extra(2).Pos(CCwBill::ColForeign)
            << Col::Int(QStringLiteral("LB"), QStringLiteral("科目类别")).Computed().Pos(CCwBill::ColClass)
            << Col::Text(QStringLiteral("HB"), QStringLiteral("外部关联单位"), 30).Pos(CCwBill::ColRelatedUnit);
    return int(columns.size());
}

// Continues right after ColRelatedUnit (38), so the ledger's columns must already be in the list.
// The loop puts D0 to D14 at 44 to 58; a new ledger column at 39 would collide with ColWord.
void CCwBill::AppendIndicatorColumns(CQoDbColArray& columns)
{
    columns << Col::Text(QStringLiteral("WNZ"), QStringLiteral("文号字"), 40).Pos(ColWord)
            << Col::Int(QStringLiteral("WNO"), QStringLiteral("文号")).Pos(ColWordNumber)
            << Col::Text(QStringLiteral("TP"), QStringLiteral("标题"), 200).Pos(ColTitle)
            << Col::Text(QStringLiteral("DM"), QStringLiteral("被分上级指标单据号"), 22).Pos(ColSourceDocument)
            << Col::Text(QStringLiteral("DNO"), QStringLiteral("被分上、本级指标源项目"), 30).Pos(ColSourceItem);
    for (int i = 0; i < 15; ++i)
        columns << Col::Text(QStringLiteral("D%1").arg(i),
                             QStringLiteral("被分上、本级指标源辅助科目%1").arg(QChar(u'A' + i)), 30)
                       .Pos(ColSourceAux0 + i);
}

QList<int> CCwBillTable::GetTableVariants() const
{
    // The indicator book (kind 4) is declared by the indicator record, with its own columns.
    return {QoLedgerBook1, QoLedgerBook2, QoLedgerBook5, QoLedgerDir1, QoLedgerDir5, QoLedgerCashFlow,
            QoLedgerDifference};
}

// The books put their kind into the name as it is and the directories only its last digit, so 15
// gives CWDIR5. Kinds 101 and 201 end in 1 like the accounting book and therefore get names of
// their own.
QString CCwBillTable::GetTableName(int nTab) const
{
    switch (nTab) {
    case QoLedgerBook1:
    case QoLedgerBook2:
    case QoLedgerBook4:
    case QoLedgerBook5: return QStringLiteral("CWBOOK%1").arg(nTab);
    case QoLedgerDir1:
    case QoLedgerDir5: return QStringLiteral("CWDIR%1").arg(nTab % 10);
    case QoLedgerCashFlow: return QStringLiteral("CWBOOKC");
    case QoLedgerDifference: return QStringLiteral("CWBOOKD");
    default: return CQoList::GetTableName(nTab);
    }
}

// Kinds 4 and 5 share one caption, so a caption cannot be used to find the table again.
QString CCwBillTable::GetCaption(int nTab) const
{
    switch (nTab) {
    case QoLedgerBook1: return QStringLiteral("会计账簿");
    case QoLedgerBook2: return QStringLiteral("出纳账簿");
    case QoLedgerBook4:
    case QoLedgerBook5: return QStringLiteral("指标账");
    case QoLedgerDir1: return QStringLiteral("凭证目录");
    case QoLedgerDir5: return QStringLiteral("指标目录");
    case QoLedgerCashFlow: return QStringLiteral("现金流量账");
    case QoLedgerDifference: return QStringLiteral("预算结余到当期盈余差异记录表");
    default: return CQoList::GetTableName(nTab);
    }
}

QString CCwBillTable::GetColumnUseText(CQodbs* db, int nTab, const CQoDbCol& column) const
{
    // The fields are declared in mixed case ("ye", "jc", "bz"), so the name is put in upper case
    // once and compared with upper-case literals only.
    const QString f = column.field.toUpper();
    if (f == QLatin1String("F"))
        return QStringLiteral("1 借，-1 贷");
    if (f == QLatin1String("YE"))
        return QStringLiteral("0 年初余额，1 发生额");
    if (f == QLatin1String("DZ"))
        return nTab == QoLedgerBook2 ? QStringLiteral("1本账达，2 对方达，3 双方达") : QStringLiteral("不使用");
    if (f == QLatin1String("JC"))
        return QStringLiteral("合并报表用：0 非内部交易数据，1 内部交易数据");
    if (f == QLatin1String("LY"))
        return QStringLiteral("0 普通，1 特殊数据来源");
    if ((f == QLatin1String("NU") || f == QLatin1String("WB")) && nTab == QoLedgerCashFlow)
        return QStringLiteral("不使用");
    return CQoList::GetColumnUseText(db, nTab, column);
}

int CCwBillTable::GetIndexes(QList<CQoDbIndex>& indexes, int nTab) const
{
    CQoList::GetIndexes(indexes, nTab);
    // The table name starts each index name, which keeps the names of the different ledger tables
    // apart.
    const QString table = GetTableName(nTab);
    // The balances and period sums read nothing but these columns, so the index alone answers
    // them without a look-up of each row.
    indexes << CQoDbIndex(table + QStringLiteral("_2"), QStringLiteral("KNO,TT,HDO,ye,jc,HB,F,MY,NU,WB"));
    if (isBookOneKind(nTab)) {
        indexes << CQoDbIndex(table + QStringLiteral("_3"), QStringLiteral("T,CER"));
        // One directory row per voucher: a second save of the same number is refused by the
        // database, whatever the saving transaction could see of the other.
        if (nTab == QoLedgerDir1) {
            indexes << CQoDbIndex(table + QStringLiteral("_4"), QStringLiteral("TT,CER,HDO"), true);
            // A new voucher's check that none of its class in the month is dated after it reads
            // the vouchers of the month from its date on, not every voucher of the class.
            indexes << CQoDbIndex(table + QStringLiteral("_5"), QStringLiteral("TT,T,CER"));
        } else {
            // Not unique here, unlike in the directory: a voucher has several lines in the book
            // under the same month and number.
            indexes << CQoDbIndex(table + QStringLiteral("_4"), QStringLiteral("TT,CER"));
        }
    }
    return int(indexes.size());
}

// Collects what a row refers to: related unit, account or item, auxiliary subjects, carry-forward
// flag, voucher class and voucher. Which of these apply depends on the kind; the cash-flow and
// difference tables, for example, have their own item tables in place of the accounts.
int CCwBillTable::GetFieldRelations(CQodbs* db, int nTab, QList<CFieldRalate>& relations) const
{
    relations.clear();
    const QString hdo = QStringLiteral("HDO");
    relations << CFieldRalate(CQodw().GetTableName(1), QStringLiteral("HB"), QString(), false, hdo, 0);
    if (nTab == QoLedgerCashFlow) {
        relations << CFieldRalate(QStringLiteral("CashFlow"), QStringLiteral("KNO"), QString(), false, hdo, 0);
    } else if (nTab == QoLedgerDifference) {
        relations << CFieldRalate(QStringLiteral("GovDiffer"), QStringLiteral("KNO"), QString(), false, hdo, 0);
    } else {
        // The last digit of the kind picks the account table, so a directory refers to the same
        // accounts as its book: 1 and 11 to table 1, 5 and 15 to table 5.
        const CQoPrj accounts;
        relations << CFieldRalate(accounts.GetTableName(nTab % 10), QStringLiteral("KNO"), QString(), false, hdo, 2);
        // The rows that carry a code of the group refer to its subjects.
        for (int i = 0; i < 15; ++i) {
            // A fresh selection for each group, because keysPresent is added to: one shared object
            // would demand the codes of all earlier groups as well.
            LedgerSelection coded;
            coded.keysPresent << i;
            relations << CFieldRalate(accounts.GetTableName(QoAccountSubjects + i), QStringLiteral("K%1").arg(i),
                                      BuildLedgerWhere(coded).Inline(), false, hdo, 2);
        }
        // Kinds 101 and 201 also end in 1 but were handled by the branches above, so this reaches
        // only the accounting book and its directory.
        if (nTab % 10 == 1)
            relations << CFieldRalate(CCwBz().GetTableName(0), QStringLiteral("bz"), QString(), false, hdo, 0);
    }
    if (nTab != QoLedgerBook5 && nTab != QoLedgerDir5) {
        // The rows with a voucher number refer to its class.
        LedgerSelection numbered;
        numbered.numbered = true;
        relations << CFieldRalate(CCerCls().GetTableName(0), QStringLiteral("CER"), BuildLedgerWhere(numbered).Inline(),
                                  false, hdo, 0);
    }
    // The rows of a voucher go with it; a cashier row keeps its own month and follows only
    // the voucher's number.
    const bool voucherRows = nTab == QoLedgerBook1 || nTab == QoLedgerCashFlow || nTab == QoLedgerDifference;
    if (voucherRows || nTab == QoLedgerBook2) {
        const CQoColumnLink month{QStringLiteral("TT"), QStringLiteral("TT")};
        const CQoColumnLink number{QStringLiteral("CER"), QStringLiteral("CER")};
        CFieldRalate voucher(GetTableName(QoLedgerDir1), QStringLiteral("TT,CER"), QString(), voucherRows, hdo, 0);
        voucher.keyColumns = {month, number};
        voucher.followColumns = voucherRows ? QList<CQoColumnLink>{month, number} : QList<CQoColumnLink>{number};
        relations << voucher;
    }
    // The inherited relations are gathered in a list of their own. This method clears the list it
    // is given, and a base that did the same would wipe out the entries built above.
    QList<CFieldRalate> own;
    CQoList::GetFieldRelations(db, nTab, own);
    relations += own;
    return int(relations.size());
}

// Operations 10 to 13 are all put under task 10; the others keep the inherited answer.
int CCwBillTable::GetRightNo(int nTab, int op) const
{
    return op >= 10 && op <= 13 ? 10 : CQoList::GetRightNo(nTab, op);
}

bool CCwBillTable::GetPeriodColumns(CQodbs* db, int nTab, CQoPeriodCols& periods) const
{
    // The inherited answer is returned unchanged. The condition for the opening rows is set for
    // the accounting and cashier books even when that answer is false.
    const bool found = CQoList::GetPeriodColumns(db, nTab, periods);
    if (nTab == QoLedgerBook1 || nTab == QoLedgerBook2) {
        LedgerSelection openings;
        openings.rows = LedgerSelection::Openings;
        periods.fifth = BuildLedgerWhere(openings).Inline();
    }
    return found;
}

// ---------------------------------------------------------------------------------------------
// Record

CCwBill::CCwBill()
    : CQords(QoTableClassOf<CCwBillTable>())
{
    InitSchema();
}

// Goes through the default constructor first, so the row already has the ledger's columns when the
// values are copied in.
CCwBill::CCwBill(const CQords& record)
    : CCwBill()
{
    Copy(record);
}

// Does not go through the default constructor, because the schema has to come from the derived
// table class with its additional columns.
CCwBill::CCwBill(const CQoTableClass& tableClass)
    : CQords(tableClass)
{
    InitSchema();
}

// The kind is composed as in QoLedgerKind: a directory of book 1 in group 0 gives 11 (CWDIR1),
// book 1 of group 1 gives 101 (CWBOOKC).
QString CCwBill::GetBookTableName(bool directory, int book, int group)
{
    return QoTableClassOf<CCwBillTable>().GetTableName(group * 100 + (directory ? 10 : 0) + book);
}

QString CCwBill::GetBookTableCaption(bool directory, int book, int group)
{
    return QoTableClassOf<CCwBillTable>().GetCaption(group * 100 + (directory ? 10 : 0) + book);
}

void CCwBill::AccumulateAmounts(const CQords& other)
{
    AccumulateAmounts(*this, other);
}

// The row keeps its own direction and takes the other's amounts as seen from that side. A debit
// row of 100 plus a credit row of 30 becomes 70; two credit rows of 100 and 30 become 130. The
// result can turn negative, which NormalizeSign then resolves. A direction of 0 on either side
// adds nothing.
void CCwBill::AccumulateAmounts(CQords& row, const CQords& other)
{
    const int sign = row.GetLong(ColDirection) * other.GetLong(ColDirection);
    for (int c : {ColAmount, ColQuantity, ColForeign})
        row.GetDouble(c) += sign * other.GetDouble(c);
}

// Leaves F alone, so a factor of -1 moves the balance to the other side. Returning the row allows
// chained calls.
CCwBill& CCwBill::MultiplyAmounts(int factor)
{
    for (int c : {ColAmount, ColQuantity, ColForeign})
        GetDouble(c) *= factor;
    return *this;
}

void CCwBill::NormalizeSign()
{
    NormalizeSign(*this);
}

// F times each amount stays the same, since F and all three amounts change sign together: F 1, MY
// -50, NU -2 becomes F -1, MY 50, NU 2. A row whose amounts are all zero keeps its direction.
void CCwBill::NormalizeSign(CQords& row)
{
    for (int c : {ColAmount, ColQuantity, ColForeign}) {
        const double v = row.GetDouble(c);
        if (std::fabs(v) <= kBillZero)
            continue;
        if (v < 0) {
            row.GetLong(ColDirection) = -row.GetLong(ColDirection);
            for (int m : {ColAmount, ColQuantity, ColForeign})
                row.GetDouble(m) = -row.GetDouble(m);
        }
        // Only the first amount that is not zero decides. With MY 10 and NU -2 the row stays as it
        // is, so a later amount may still be negative afterwards.
        return;
    }
}

// A line without money but with a quantity or foreign amount is not a zero line, so all three have
// to be within the limit.
int CCwBill::IsZeroAmount() const
{
    for (int c : {ColAmount, ColQuantity, ColForeign}) {
        if (std::fabs(GetDouble(c)) > kBillZero)
            return 0;
    }
    return 1;
}

// Walks KNO and K0 to K14 in one loop, which relies on their standing side by side at 7 to 22. The
// texts must be equal in full; a parent account is not the same as its sub-account.
int CCwBill::SameAccount(const CQords& other, bool sameUnit) const
{
    for (int c = ColAccount; c < ColAux0 + 15; ++c) {
        if (GetStr(c) != other.GetStr(c))
            return 0;
    }
    return !sameUnit || GetStr(ColUnit) == other.GetStr(ColUnit) ? 1 : 0;
}

// Each code of the pattern is a prefix, and an empty one accepts anything. Pattern 1002 accepts
// 100201 but not 1001, and a pattern without codes accepts every row.
int CCwBill::MatchesAccount(const CQords& pattern) const
{
    for (int c = ColAccount; c < ColAux0 + 15; ++c) {
        const QString& p = pattern.GetStr(c);
        if (!p.isEmpty() && !GetStr(c).startsWith(p))
            return 0;
    }
    return 1;
}

// Unlike MatchesAccount this works in both directions: 1002 and 100201 overlap whichever row holds
// which, while 100201 and 100202 do not. A code empty on either side does not separate the rows.
int CCwBill::AccountsOverlap(const CQords& other) const
{
    for (int c = ColAccount; c < ColAux0 + 15; ++c) {
        const QString& a = GetStr(c);
        const QString& b = other.GetStr(c);
        if (!a.isEmpty() && !b.isEmpty() && !a.startsWith(b) && !b.startsWith(a))
            return 0;
    }
    return 1;
}

int CCwBill::HasAuxiliaryCodes() const
{
    for (int i = 0; i < 15; ++i) {
        if (!GetStr(ColAux0 + i).isEmpty())
            return 1;
    }
    return 0;
}

// Debit rows come before credit rows; a direction of 0 counts as debit. Within a side the unit
// decides, then the account, then the auxiliary codes from K0 on. Equal rows give 0 both ways, so
// SortLedgerRows leaves such a pair alone.
int CCwBill::SortsAfter(const CQords& other) const
{
    const int f = GetLong(ColDirection);
    const int g = other.GetLong(ColDirection);
    if ((f < 0) != (g < 0))
        return f < 0 ? 1 : 0;
    QList<int> order{ColUnit, ColAccount};
    for (int i = 0; i < 15; ++i)
        order << ColAux0 + i;
    for (const int c : std::as_const(order)) {
        const int cmp = QString::compare(GetStr(c), other.GetStr(c));
        if (cmp != 0)
            return cmp > 0 ? 1 : 0;
    }
    return 0;
}

// Everything before the last four characters: 记0012 gives 记. A number of four characters or fewer
// has no letters. An empty argument means the row's own number.
QString CCwBill::GetVoucherClassLetters(const QString& number) const
{
    const QString n = number.isEmpty() ? GetStr(ColNumber) : number;
    return n.size() <= 4 ? QString() : n.left(n.size() - 4);
}

QString CCwBill::GetVoucherSequence(const QString& number) const
{
    const QString n = number.isEmpty() ? GetStr(ColNumber) : number;
    return n.right(4);
}

// Spaces and line breaks are taken out of the letters and the sequence is filled up with zeros, so
// 记 and 12 give 记0012. A sequence longer than four digits is not cut, and GetVoucherClassLetters
// would then count its first digits as letters; callers must stay within 9999.
void CCwBill::SetVoucherNumber(const QString& letters, const QString& sequence)
{
    QString clean = letters;
    clean.remove(u' ').remove(u'\n').remove(u'\t').remove(u'\r');
    GetStr(ColNumber) = clean + sequence.rightJustified(4, u'0');
}

// For the year 2024 the key 03_记0001_01 gives month 202403, number 记0001 and unit 01. Without a
// third part the unit argument is used, and without a second part the number stays empty.
CCwBill CCwBill::FromVoucherKey(const QString& unit, const QString& year, const QString& key)
{
    CCwBill row;
    const QStringList fields = key.split(u'_');
    row.GetStr(ColMonth) = year + key.left(2);
    row.GetStr(ColNumber) = fields.value(1);
    row.GetStr(ColUnit) = fields.size() >= 3 ? fields.at(2) : unit;
    return row;
}

// Changes DH in the row itself, not just the returned text, so a row on its way to the database
// must go through ParseDocumentNumberText first. Only rows with source 1 are touched; their first
// digit is the kind and the second the sub-kind. An entry with a negative subKind fits any second
// digit.
QString CCwBill::GetDocumentNumberText()
{
    QString& dh = GetStr(ColDocument);
    if (dh.size() > 1 && GetStr(ColSource) == QLatin1String("1")) {
        const int kind = dh.mid(0, 1).toInt();
        const int sub = dh.mid(1, 1).toInt();
        for (const CQoBillKind& entry : GetCashierHooks().GetBillKinds()) {
            if (entry.kind == kind && (entry.subKind < 0 || entry.subKind == sub)) {
                dh = entry.caption + dh.mid(2);
                break;
            }
        }
    }
    return dh;
}

QString CCwBill::ParseDocumentNumberText()
{
    QString& dh = GetStr(ColDocument);
    if (!dh.isEmpty() && GetStr(ColSource) == QLatin1String("1")) {
        // The first caption that DH starts with wins, so where one caption begins with another
        // their order in the list decides. A negative subKind is written as 0, because a minus
        // sign would break the digits in front of the number.
        for (const CQoBillKind& entry : GetCashierHooks().GetBillKinds()) {
            if (!entry.caption.isEmpty() && dh.startsWith(entry.caption)) {
                dh = QStringLiteral("%1%2%3").arg(entry.kind).arg(qMax(entry.subKind, 0)).arg(dh.mid(entry.caption.size()));
                break;
            }
        }
    }
    return dh;
}

// Account 1002 with K0 = 01 and K2 = 5 gives 1002\A01\C5. Empty codes are left out, and the letter
// tells which group a code belongs to.
QString CCwBill::AccountKey() const
{
    const QString& account = GetStr(ColAccount);
    // The length is counted beforehand so that the text is allocated once: in the example 4 + (2 +
    // 2) + (2 + 1) = 11. The 2 stands for the backslash and the letter, so it must change if the
    // tag does.
    qsizetype length = account.size();
    for (int i = 0; i < 15; ++i) {
        const qsizetype size = GetStr(ColAux0 + i).size();
        if (size > 0)
            length += 2 + size;
    }
    // The usual key, an account alone, is the account's own text; the others are written
    // into one string.
    if (length == account.size())
        return account;
    QString key;
    key.reserve(length);
    key += account;
    for (int i = 0; i < 15; ++i) {
        const QString& code = GetStr(ColAux0 + i);
        if (!code.isEmpty()) {
            key += u'\\';
            key += QChar(u'A' + i);
            key += code;
        }
    }
    return key;
}

// The double backslash sets the unit apart from the tags inside the key, which have a single one.
// When unit or key is empty the other is returned without a separator.
QString CCwBill::AccountCodes() const
{
    const QString key = AccountKey();
    const QString& unit = GetStr(ColUnit);
    if (!unit.isEmpty() && !key.isEmpty())
        return unit + QStringLiteral("\\\\") + key;
    return unit.isEmpty() ? key : unit;
}

// The reverse of AccountKey. A group missing from the key is written as empty, so codes left from
// an earlier account do not survive. The unit is not touched.
void SetRecordAccountCodes(const QString& key, CQords& row)
{
    QString text = key;
    QStringList parts;
    SplitTaggedText(text, parts);
    row.GetStr(CCwBill::ColAccount) = text;
    for (int i = 0; i < 15; ++i)
        row.GetStr(CCwBill::ColAux0 + i) = parts.value(i);
}

void CCwBill::SetAccountCodes(const QString& key)
{
    SetRecordAccountCodes(key, *this);
}

QString CCwBill::GetAccountNames(CQodbs* db) const
{
    QStringList codes;
    for (int i = 0; i < 15; ++i)
        codes << GetStr(ColAux0 + i);
    return BuildAccountNameText(GetStr(ColUnit), GetStr(ColAccount), codes, db);
}

// Maker, reviewer and cashier all receive the same code; an empty code clears all three.
void SetRecordOperators(const QString& oprCode, CQords& row)
{
    for (int c : {CCwBill::ColMaker, CCwBill::ColReviewer, CCwBill::ColCashier})
        row.GetStr(c) = oprCode;
}

void CCwBill::SetOperators(const QString& oprCode)
{
    SetRecordOperators(oprCode, *this);
}

void CopyLedgerFields(CQords& destination, const CQords& source, bool voucherPart, CQodbs* db)
{
    CopyLedgerFieldsOfUnitRule(destination, source, voucherPart,
                               GetAccountingParameterInt(QoModuleAccounting, QoParamOneUnitPerVoucher, db) != 0);
}

// A whole line needs two calls, one for each part. jc is in neither part, so the destination keeps
// its own value, as it does for the indicator book's additional columns.
void CopyLedgerFieldsOfUnitRule(CQords& destination, const CQords& source, bool voucherPart, bool unitPerVoucher)
{
    // The two parts' columns, made once: a voucher's every line is copied through here.
    static const QList<int> voucherTexts {CCwBill::ColDate,     CCwBill::ColMonth,    CCwBill::ColNumber,
                                          CCwBill::ColMaker,    CCwBill::ColReviewer, CCwBill::ColCashier,
                                          CCwBill::ColDocument, CCwBill::ColFlag,     CCwBill::ColSource,
                                          CCwBill::ColRelatedUnit};
    static const QList<int> voucherIntegers {CCwBill::ColAttachments};
    static const QList<int> lineTexts = [] {
        QList<int> columns {CCwBill::ColAccount, CCwBill::ColReconcile, CCwBill::ColBalance, CCwBill::ColSummary,
                            CCwBill::ColMainSummary};
        for (int i = 0; i < 15; ++i)
            columns << CCwBill::ColAux0 + i;
        return columns;
    }();
    static const QList<int> lineIntegers {CCwBill::ColLine, CCwBill::ColDirection, CCwBill::ColClass};
    static const QList<int> lineDoubles {CCwBill::ColAmount, CCwBill::ColQuantity, CCwBill::ColForeign};
    static const QList<int> none;
    const QList<int>& texts = voucherPart ? voucherTexts : lineTexts;
    const QList<int>& integers = voucherPart ? voucherIntegers : lineIntegers;
    const QList<int>& doubles = voucherPart ? none : lineDoubles;
    // The unit belongs to the voucher part when each voucher keeps one unit and to the line part
    // otherwise. So exactly one of the two calls copies it, whichever way the parameter stands.
    if (unitPerVoucher == voucherPart)
        destination.SetUnit(source.GetUnit());
    for (const int c : std::as_const(texts))
        destination.GetStr(c) = source.GetStr(c);
    for (const int c : std::as_const(integers))
        destination.GetLong(c) = source.GetLong(c);
    for (const int c : std::as_const(doubles))
        destination.GetDouble(c) = source.GetDouble(c);
}

// Compares each row with all later ones and swaps at once, copying a row for each comparison, so
// the work grows with the square of the row count. Since distant rows are swapped, rows that
// compare equal may not keep their former order.
void SortLedgerRows(QList<CQords>& rows)
{
    for (int i = 0; i < rows.size(); ++i) {
        for (int j = i + 1; j < rows.size(); ++j) {
            if (CCwBill(rows.at(i)).SortsAfter(rows.at(j)))
                rows.swapItemsAt(i, j);
        }
    }
}

// Compares the lines without regard to their order, by summary, main account and signed amount;
// auxiliary codes, units and quantities are not looked at. Debit -50 equals credit 50, as both
// give -50.
int SameVoucherLines(const QList<CQords>& a, const QList<CQords>& b)
{
    if (a.size() != b.size())
        return 0;
    // Each line of b can be matched only once. Without this, lines A, A, B would pass as equal to
    // A, B, B.
    QList<bool> taken(b.size(), false);
    for (const CQords& x : a) {
        bool found = false;
        for (int j = 0; j < b.size() && !found; ++j) {
            const CQords& y = b.at(j);
            if (taken.at(j) || x.GetStr(CCwBill::ColSummary) != y.GetStr(CCwBill::ColSummary)
                || x.GetStr(CCwBill::ColAccount) != y.GetStr(CCwBill::ColAccount))
                continue;
            const double ya = y.GetLong(CCwBill::ColDirection) * y.GetDouble(CCwBill::ColAmount);
            const double xa = x.GetLong(CCwBill::ColDirection) * x.GetDouble(CCwBill::ColAmount);
            if (std::fabs(ya - xa) <= 0.001) {
                taken[j] = true;
                found = true;
            }
        }
        if (!found)
            return 0;
    }
    return 1;
}

// The two texts are passed on as written, joined by a space; nothing here quotes the values inside
// them, so the caller must.
int CCwBill::SelectRecords(CQodbs* db, bool directory, int book, int group, const QString& where,
                           const QString& order, QList<CQords>& out)
{
    return CQordsSql::Select(*this, db, group * 100 + (directory ? 10 : 0) + book, where + u' ' + order, &out);
}

int CCwBill::SelectDirectory(CQodbs* db, int book, const QString& where, const QString& order, QList<CQords>& out)
{
    return SelectRecords(db, true, book, 0, where, order, out);
}

int CCwBill::SelectBookRecords(CQodbs* db, int book, int group, const QString& where, const QString& order,
                               QList<CQords>& out)
{
    return SelectRecords(db, false, book, group, where, order, out);
}

// Line number, ye and jc are written into this row and stay there after the insert. The kind is
// formed without the directory's 10; directory rows go through InsertDirectoryRecord.
int CCwBill::InsertRecord(CQodbs* db, int book, int line, int ye, int jc, int group)
{
    GetLong(ColLine) = line;
    GetStr(ColBalance) = QString::number(ye);
    GetStr(ColInternal) = QString::number(jc);
    return CQordsSql::Insert(*this, db, book + group * 100);
}

// Takes the full kind, not a book number. Copies are written, so the caller's rows keep their own
// line numbers and marks. It stops at the first failure with the earlier rows already inserted,
// which the caller's transaction has to undo.
int InsertLedgerRows(CQodbs* db, int kind, QList<CQords>& rows, int jc)
{
    for (int i = 0; i < rows.size(); ++i) {
        CCwBill row(rows.at(i));
        row.GetLong(CCwBill::ColLine) = i;
        // Brings the mark to a plain number: a 1 with spaces becomes 1, but an empty mark becomes
        // 0 and makes the row an opening balance. Movement rows must therefore arrive with ye set.
        row.GetStr(CCwBill::ColBalance) = QString::number(row.GetStr(CCwBill::ColBalance).trimmed().toInt());
        row.GetStr(CCwBill::ColInternal) = QString::number(jc);
        if (CQordsSql::Insert(row, db, kind) != 1)
            return 0;
    }
    return 1;
}

// Turns this very row into the header, clearing its accounts and possibly its unit. A caller that
// still needs them must work on a copy.
int CCwBill::InsertDirectoryRecord(CQodbs* db, int book)
{
    MakeDirectoryRecord(db);
    return CQordsSql::Insert(*this, db, book + 10);
}

void CCwBill::MakeDirectoryRecord(CQodbs* db)
{
    // Read through the connection: another operator may have changed the parameter since.
    MakeDirectoryRecord(GetAccountingParameterInt(QoModuleAccounting, QoParamOneUnitPerVoucher, db) != 0);
}

// Clearing the unit decides how far a number is unique, because the directory's key is TT, CER,
// HDO. Without units a number exists once in a month; with them, once for each unit. Date, summary
// and amounts stay as they are.
void CCwBill::MakeDirectoryRecord(bool unitPerVoucher)
{
    if (!unitPerVoucher)
        GetStr(ColUnit).clear();
    for (int c = ColAccount; c < ColAux0 + 15; ++c)
        GetStr(c).clear();
    GetLong(ColLine) = 0;
    GetStr(ColBalance) = QStringLiteral("1");
    GetStr(ColInternal) = QStringLiteral("0");
}

// ---------------------------------------------------------------------------------------------
// Conditions

QString BuildAccountColumnList(bool withoutMain, const QString& prefix, bool trimmed)
{
    // The prefix K gives KNO, K0 to K14; the prefix D gives the indicator book's source columns
    // DNO, D0 to D14 in the same order.
    QStringList items;
    if (!withoutMain)
        items << prefix + QStringLiteral("NO");
    for (int i = 0; i < 15; ++i)
        items << prefix + QString::number(i);
    if (!trimmed)
        return items.join(u',');
    // The separator closes one rtrim and opens the next, so only the first opening and the last
    // closing bracket are added by hand.
    return QStringLiteral("rtrim(") + items.join(QStringLiteral("),rtrim(")) + u')';
}

QString ListAccountColumns(bool withoutMain, const QString& prefix)
{
    return BuildAccountColumnList(withoutMain, prefix, false);
}

namespace {

// For KNO, the values 1001;1002 and lead 2 this gives And (KNO='1001' Or KNO='1002'). Empty pieces
// between semicolons are skipped.
QString fieldValuesCondition(const QString& field, const QString& values, int lead, bool prefix)
{
    const QStringList items = values.split(u';', Qt::SkipEmptyParts);
    QStringList parts;
    for (const QString& value : items) {
        if (!prefix)
            parts << field + u'=' + QuoteText(value);
        else
            parts << MakeLikeCondition(field, value);
    }
    // No values means no restriction, not an empty result. Returning before the lead is added also
    // avoids a Where with nothing behind it.
    if (parts.isEmpty())
        return QString();
    QString condition = parts.join(QStringLiteral(" Or "));
    // The brackets are needed because And binds tighter than Or: without them a condition in front
    // would apply to the first value only.
    if (parts.size() > 1)
        condition = u'(' + condition + u')';
    if (lead == 1)
        return QStringLiteral(" Where ") + condition;
    if (lead != 0)
        return QStringLiteral(" And ") + condition;
    return condition;
}

} // namespace

QString BuildFieldValuesCondition(const QString& field, const QString& values, int lead, bool prefix)
{
    return fieldValuesCondition(field, values, lead, prefix);
}

QString CCwBill::BuildAccountWhere(int lead, const QString& unit, bool mainByPrefix, bool auxByPrefix, bool asRanges)
{
    // KNO may hold a whole account key with tagged codes. It is split only while K0 to K14 are all
    // empty, so codes set separately are not overwritten. The split stays in the row after the
    // call.
    if (!GetStr(ColAccount).isEmpty() && !HasAuxiliaryCodes())
        SetAccountCodes(GetStr(ColAccount));
    LedgerSelection s;
    s.IncludeAccountOf(*this);
    s.accountExact = !mainByPrefix;
    s.auxExact = !auxByPrefix;
    s.codeRanges = asRanges;
    // The unit with its sub-units; a range only where rows without a unit are not everyone's.
    if (HasUnitColumn()) {
        s.unit = unit;
        s.rowsWithoutUnit = !IsUnitStrict(0);
    }
    const QString condition = BuildLedgerWhere(s).Inline();
    // An empty condition is returned without its leading word, so the caller can append the result
    // in either case.
    if (condition.isEmpty() || lead == 0)
        return condition;
    return (lead == 1 ? QStringLiteral(" Where ") : QStringLiteral(" And ")) + condition;
}

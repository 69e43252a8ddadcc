#include "cashflow/CashFlowGeneration.h"

#include "accounts/AccountingParameters.h"
#include "cashflow/CashFlowItems.h"
#include "cashflow/CashFlowLinks.h"
#include "codetables/CQodw.h"
#include "controls/app/BusyHook.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/RecordSql.h"
#include "foundation/util/QoQuestion.h"
#include "ledger/CCwBill.h"
#include "ledger/LedgerSelection.h"

#include <QHash>
#include <QSet>

#include <algorithm>

#include <cmath>

// ---------------------------------------------------------------------------------------------
// Links and items

int LoadCashFlowLinks(CQodbs* db, CQoCashFlowLinks& links)
{
    links = {};
    QList<CQords> stored;
    if (BuildCashFlowLinkWhere(db, stored) < 0)
        return -1;
    for (const CQords& row : std::as_const(stored)) {
        const CCashFlowPrg link(row);
        const QString linkClass = link.GetStr(CCashFlowPrg::ColClass).trimmed();
        CQoCashFlowLink loaded{MakeBillFromCashFlowLink(link), link.GetStr(CCashFlowPrg::ColItem).trimmed(),
                               link.GetLong(CCashFlowPrg::ColHide)};
        if (linkClass == QLatin1String("0"))
            links.cash << loaded;
        else if (linkClass == QLatin1String("1"))
            links.items << loaded;
    }
    if (links.cash.isEmpty()) {
        db->SetErrorText(QStringLiteral("没有设置现金和现金等价物对应的会计科目！"));
        return 0;
    }
    if (links.items.isEmpty()) {
        db->SetErrorText(QStringLiteral("没有设置现金流量项目对应的会计科目！"));
        return 0;
    }
    return 1;
}

namespace {

const CQoCashFlowLink* matchLink(const CCwBill& line, const QList<CQoCashFlowLink>& links, bool itemLinks)
{
    const int f = line.GetLong(CCwBill::ColDirection);
    const CQoCashFlowLink* taken = nullptr;
    for (const CQoCashFlowLink& link : links) {
        if (itemLinks && link.pattern.GetLong(CCwBill::ColDirection) != f)
            continue;
        if (!line.MatchesAccount(link.pattern))
            continue;
        if (!taken || CCwBill(link.pattern).MatchesAccount(taken->pattern))
            taken = &link;
    }
    return taken;
}

} // namespace

const CQoCashFlowLink* MatchCashFlowLink(const CQords& lineRecord, const QList<CQoCashFlowLink>& links, bool itemLinks)
{
    return matchLink(CCwBill(lineRecord), links, itemLinks);
}

int CountCashFlowItems(CQodbs* db)
{
    QStringList cols[2];
    const QString sql = QStringLiteral("Select Count(*),sum(case when NA Like '\a*\b经营活动\a*\b' then 1 else 0 end) From ")
        + CCashFlow::GetTableName(QoCashFlowItems);
    if (db->QueryColumns(sql, cols, 2) < 0)
        return -1;
    if (cols[0].isEmpty() || cols[0].first().toDouble() < 0.5)
        return 0;
    return cols[1].first().toDouble() >= 0.5 ? 1 : 3;
}

CQords SumLedgerRows(const QList<CQords>& rows)
{
    CCwBill sum;
    sum.GetLong(CCwBill::ColDirection) = 1;
    for (const CQords& row : rows)
        sum.AccumulateAmounts(row);
    return sum;
}

// ---------------------------------------------------------------------------------------------
// Building

namespace {

double signedAmount(const CQords& row)
{
    return row.GetLong(CCwBill::ColDirection) * row.GetDouble(CCwBill::ColAmount);
}

// A voucher without cash movement whose fiscal revenue is paid directly by the treasury: the
// direct payments stay, and of the other records only the outflows they paid, up to their
// amount, the last one cut to the rest.
void applyDirectPayment(QList<CQords>& records, QList<int>& hides)
{
    double paid = 0;
    for (qsizetype i = 0; i < records.size(); ++i) {
        if (hides.at(i))
            paid += signedAmount(records.at(i));
    }
    double matched = 0;
    for (qsizetype i = 0; i < records.size();) {
        if (hides.at(i)) {
            ++i;
            continue;
        }
        CQords& record = records[i];
        const double amount = signedAmount(record);
        bool keep = false;
        if (std::fabs(paid - matched) >= .001 && amount * paid <= -0.001) {
            const double next = matched - amount;
            if ((paid - next) * (paid - matched) > 1e-5) {
                matched = next;
            } else {
                record.GetDouble(CCwBill::ColAmount) = -record.GetLong(CCwBill::ColDirection) * (paid - matched);
                matched = paid;
            }
            keep = true;
        }
        if (keep) {
            ++i;
        } else {
            records.removeAt(i);
            hides.removeAt(i);
        }
    }
}

QString unmappedLineText(const CCwBill& line)
{
    return QStringLiteral("凭证中的科目：%1").arg(line.AccountKey())
        + QStringLiteral("的%1方\n").arg(line.GetLong(CCwBill::ColDirection) == 1 ? QStringLiteral("借") : QStringLiteral("贷"))
        + QStringLiteral("没有被设置成现金流量项目，") + QStringLiteral("或者此科目不能在收款、付款凭证中使用。");
}

} // namespace

int BuildGroupCashFlow(bool administrative, bool carryForward, const CQoCashFlowLinks& links,
                       const QList<CQords>& lines, QList<CQords>& records, double& netCash, QString& error)
{
    records.clear();
    error.clear();
    netCash = 0;
    if (std::fabs(SumLedgerRows(lines).GetDouble(CCwBill::ColAmount)) > .001) {
        error = QStringLiteral("凭证借、贷不平");
        return 0;
    }
    int cashLines = 0;
    int directLines = 0;
    int unmapped = 0;
    QList<int> hides;
    // One line object for all the lines: each takes the next line's values, shared, not copied.
    CCwBill line;
    for (const CQords& row : lines) {
        // The budget half of a parallel voucher moves no cash of its own.
        if (row.GetLong(CCwBill::ColClass) >= 7)
            continue;
        line.Copy(row);
        if (matchLink(line, links.cash, false)) {
            ++cashLines;
            netCash += signedAmount(line);
        } else if (const CQoCashFlowLink* link = matchLink(line, links.items, true)) {
            if (link->hide)
                ++directLines;
            CQords record(row);
            record.GetStr(CCwBill::ColAccount) = link->item;
            for (int i = 0; i < 15; ++i)
                record.GetStr(CCwBill::ColAux0 + i).clear();
            record.GetLong(CCwBill::ColDirection) = -line.GetLong(CCwBill::ColDirection);
            records << record;
            hides << link->hide;
        } else if (unmapped++ == 0) {
            error = unmappedLineText(line);
        }
    }
    if (cashLines > 0) {
        if (unmapped == 0)
            return 1;
        records.clear();
        return 0;
    }
    error.clear();
    if (administrative && !carryForward && directLines > 0)
        applyDirectPayment(records, hides);
    else
        records.clear();
    return 1;
}

int BuildCashFlowByUnit(bool administrative, CQodbs* db, bool carryForward, const CQoCashFlowLinks& links,
                        const QList<CQords>& lines, QList<CQords>& records, double& netCash, QString& error)
{
    if (GetAccountingParameterInt(QoModuleAccounting, QoParamOneUnitPerVoucher, db) != 0 || lines.isEmpty())
        return BuildGroupCashFlow(administrative, carryForward, links, lines, records, netCash, error);
    QList<QList<CQords>> groups;
    GroupLinesByUnit(lines, groups);
    records.clear();
    netCash = 0;
    for (const QList<CQords>& group : std::as_const(groups)) {
        QList<CQords> built;
        double cash = 0;
        if (!BuildGroupCashFlow(administrative, carryForward, links, group, built, cash, error)) {
            const QString code = group.first().GetUnit();
            CQodw unit;
            const QString label =
                GetUnitIn(code, unit, db) ? unit.ExpandKeyTemplate(QStringLiteral("KNO(NA)")) : code;
            error = label + QStringLiteral("：\n") + error;
            records.clear();
            return 0;
        }
        records += built;
        netCash += cash;
    }
    return 1;
}

int BuildVoucherCashFlow(CQodbs* db, bool acceptNoCash, bool carryForward, QList<CQords>& lines, double* netCash)
{
    QList<CQords> voucher = lines;
    lines.clear();
    if (netCash)
        *netCash = 0;
    const QString before = db->GetLastError();
    CQoCashFlowLinks links;
    const int loaded = LoadCashFlowLinks(db, links);
    if (loaded < 0)
        return 0;
    if (loaded == 0) {
        // Links not set up yet: a voucher is saved without records, and the save reads no
        // refusal of ours.
        if (acceptNoCash)
            db->SetErrorText(before);
        return acceptNoCash ? 1 : 0;
    }
    ExpandMainLines(voucher);
    const int style = CountCashFlowItems(db);
    if (style < 0)
        return 0;
    QList<CQords> records;
    double cash = 0;
    QString error;
    if (!BuildCashFlowByUnit(style != 1, db, carryForward, links, voucher, records, cash, error)) {
        db->SetErrorText(error);
        return 0;
    }
    if (!acceptNoCash && records.isEmpty()) {
        db->SetErrorText(QStringLiteral("此凭证不是收、付款凭证！"));
        return 0;
    }
    lines = records;
    if (netCash)
        *netCash = cash;
    return 1;
}

// ---------------------------------------------------------------------------------------------
// Ranges of vouchers

bool IsOneStoredValue(const QStringList& values)
{
    return std::all_of(values.cbegin(), values.cend(), [&](const QString& value) {
        return value.isNull() == values.first().isNull() && value == values.first();
    });
}

int ReadDistinctLineColumns(CQodbs* db, const QString& rangeOfB, const QStringList& columns, QList<QStringList>& cols)
{
    cols = QList<QStringList>(columns.size());
    return db->QueryColumns(QStringLiteral("Select Distinct %1 From %2 B Where %3")
                                .arg(QStringLiteral("B.") + columns.join(QStringLiteral(",B.")),
                                     CCwBill::GetBookTableName(false, 1, 0), rangeOfB),
                            cols.data(), int(columns.size()));
}

int DeleteRangeRecords(CQodbs* db, int book, const CQoVoucherRange& range)
{
    const CCwBill records;
    const QString table = records.GetTableName(book);
    const QString inRange = BuildVoucherRangeCondition(range);
    // Where the range holds every record, as when a year is regenerated, the table is emptied
    // at once rather than record by record and index entry by index entry.
    const int outside =
        db->CountRecords(table, QString(), QStringLiteral("Where (Case When %1 Then 0 Else 1 End)=1").arg(inRange));
    if (outside < 0)
        return -1;
    if (outside == 0)
        return db->Execute(QStringLiteral("Delete From ") + table) ? 1 : -1;
    return CQordsSql::Delete(records, db, book, QStringLiteral("Where ") + inRange) < 0 ? -1 : 1;
}

bool ExecuteRangeInsert(CQodbs* db, const QString& sql)
{
    if (db->GetKind() != QoDbServer)
        return db->Execute(sql);
    // Inside the caller's transaction, and back to what it was for the statements after it (a
    // failure takes it back with the transaction).
    QStringList previous;
    if (db->QueryColumns(QStringLiteral("Show enable_nestloop"), &previous, 1) != 1)
        return false;
    return db->Execute(QStringLiteral("Set Local enable_nestloop=off")) && db->Execute(sql)
        && db->Execute(QStringLiteral("Set Local enable_nestloop=%1").arg(previous.first() == QLatin1String("off")
                                                                              ? QStringLiteral("off")
                                                                              : QStringLiteral("on")));
}

QString EndsInReadBlank(const QString& column)
{
    return QStringLiteral("(EndsInReadBlank(%1)=1)").arg(column);
}

QString ReadTextOf(const QString& column)
{
    // Most texts end in no blank, and the test is cheaper than a trim that hands the text back.
    return QStringLiteral("Case When EndsInReadBlank(%1)=1 Then ReadText(%1) Else Coalesce(%1,'') End").arg(column);
}

namespace {

// The operator's consent to replace the records of the range.
constexpr int kConsentRegenerate = 1;

QString regenerationWords(CQodbs* db, const CQoVoucherRange& range)
{
    return QStringLiteral("为") + DescribeVoucherRange(db, range) + QStringLiteral("重新生成现金流量表。");
}

// The failed vouchers, three to a line: "\n" before the first of each three, a tab between.
void listFailedVoucher(QString& list, int index, const CQords& header)
{
    list += index % 3 == 0 ? u'\n' : u'\t';
    const QString unit = header.GetUnit();
    if (!unit.isEmpty())
        list += u'(' + unit + u')';
    list += header.GetStr(CCwBill::ColMonth) + u'_' + header.GetStr(CCwBill::ColNumber);
}

// ---- The regeneration of a range in the database ----
//
// Most vouchers of a range are plain: every line's account decides alone whether it is cash, a
// budget line, a line of an item or a line no link explains, and a voucher's records are its
// item lines with the item in KNO. Their accounts are classified once, not line by line, and
// their records are written by one Insert ... Select, so that the lines never travel to the
// program. The vouchers that need more (a failure to list, a direct treasury payment, main lines
// with details, several units, texts the reading of a record would change, no directory row)
// are built one by one as before.

// A voucher of a range by its lines' keys: its month and number, and its unit where each
// voucher keeps one.
QString voucherKeyOf(const CQords& row, bool byUnit)
{
    return (byUnit ? row.GetUnit() : QString()) + u'\x1f' + row.GetStr(CCwBill::ColMonth) + u'\x1f'
        + row.GetStr(CCwBill::ColNumber);
}

// The private tables of a regeneration: the kind of each distinct account of the lines, and
// the way each voucher of the range takes.
const char* const kLineKinds = "QoCashFlowLineKinds";
const char* const kVoucherWays = "QoCashFlowVoucherWays";

enum LineKind { BudgetLine = 0, CashLine = 1, ItemLine = 2, UnmappedLine = 3, OddLine = 4 };
enum VoucherWay { WithoutRecords = 0, LineRecords = 1, OneByOne = 2 };

// A direction no line has, for a line whose direction is not stored: such a line's voucher is
// built one by one.
constexpr int kNoDirection = 99;

bool endsInBlank(const QString& text)
{
    return !text.isEmpty() && text.back().isSpace();
}

// The text without its trailing blanks, as the lines' keys are read.
QString withoutTrailingBlanks(QString text)
{
    while (endsInBlank(text))
        text.chop(1);
    return text;
}

// HDO, KNO and K0-K14: the columns of a line's account.
QStringList accountColumns()
{
    QStringList columns{QStringLiteral("HDO"), QStringLiteral("KNO")};
    for (int i = 0; i < 15; ++i)
        columns << QStringLiteral("K%1").arg(i);
    return columns;
}

// The columns that decide a line's kind: the unit and the account, which give its class, the
// auxiliary codes some link names, and the direction. Lines alike in them are alike for the
// links.
QStringList kindColumns(const CQoCashFlowLinks& links)
{
    QStringList columns{QStringLiteral("HDO"), QStringLiteral("KNO")};
    for (int i = 0; i < 15; ++i) {
        const auto named = [i](const QList<CQoCashFlowLink>& list) {
            return std::any_of(list.cbegin(), list.cend(), [i](const CQoCashFlowLink& link) {
                return !link.pattern.GetStr(CCwBill::ColAux0 + i).isEmpty();
            });
        };
        if (named(links.cash) || named(links.items))
            columns << QStringLiteral("K%1").arg(i);
    }
    return columns;
}

// The line (alias line) and a kind (alias K) are alike: a missing text is an empty one, a
// missing direction kNoDirection. With accountAsStored the account is compared as it stands,
// so that the lines of a kind are found by the account's index (a line without an account is
// none of them).
QString lineKindJoin(const QStringList& columns, const QString& line = QStringLiteral("B"), bool accountAsStored = false)
{
    QString on = QStringLiteral("K.F=Coalesce(%1.F,%2)").arg(line).arg(kNoDirection);
    for (const QString& column : columns) {
        if (accountAsStored && column == QLatin1String("KNO"))
            on += QStringLiteral(" And K.KNO=%1.KNO").arg(line);
        else
            on += QStringLiteral(" And K.%1=Coalesce(%2.%1,'')").arg(column, line);
    }
    return on;
}

// The kinds of the lines of the range into the private table, one row per distinct value of
// the kind columns; oneUnit tells whether every line of the range has the same unit as stored
// (or none has one). 1, or 0 on a database failure.
int writeLineKinds(CQodbs* db, const QString& rangeOfB, const CQoCashFlowLinks& links, const QStringList& keyColumns,
                   bool& oneUnit)
{
    const QStringList columns = accountColumns();
    const int n = int(columns.size()) + 1;
    QList<QStringList> cols;
    if (ReadDistinctLineColumns(db, rangeOfB, columns + QStringList{QStringLiteral("F")}, cols) < 0)
        return 0;
    oneUnit = IsOneStoredValue(cols[0]);
    struct Kind {
        QStringList codes;
        int f = kNoDirection;
        int kind = OddLine;
        int hide = 0;
        int mixed = 0;
        QString item;
    };
    // An account whose lines are read otherwise than they are stored, or whose lines come with
    // and without auxiliary codes (a main line and its details), takes its vouchers one by one.
    QSet<QString> oddAccounts;
    QSet<QString> withAux;
    QSet<QString> withoutAux;
    QList<Kind> kinds;
    QHash<QString, qsizetype> kindOf;
    for (qsizetype r = 0; r < cols[0].size(); ++r) {
        bool odd = false;
        bool aux = false;
        QStringList values;
        for (int c = 0; c < n - 1; ++c) {
            const QString& text = cols[c].at(r);
            odd = odd || endsInBlank(text);
            if (c >= 2)
                aux = aux || !text.isEmpty();
            values << (text.isNull() ? QStringLiteral("") : text);
        }
        bool isNumber = false;
        int f = cols[n - 1].at(r).trimmed().toInt(&isNumber);
        if (!isNumber) {
            odd = true;
            f = kNoDirection;
        }
        const QString& account = values.at(1);
        if (odd)
            oddAccounts.insert(account);
        (aux ? withAux : withoutAux).insert(account);
        Kind kind;
        for (const QString& column : keyColumns)
            kind.codes << values.at(columns.indexOf(column));
        kind.f = f;
        const QString key = kind.codes.join(u'\x1f') + u'\x1f' + QString::number(f);
        if (!kindOf.contains(key)) {
            kindOf.insert(key, kinds.size());
            kinds << kind;
        }
    }
    QList<CQords> lines;
    for (const Kind& kind : std::as_const(kinds)) {
        CCwBill line;
        for (qsizetype c = 0; c < keyColumns.size(); ++c) {
            const int at = int(columns.indexOf(keyColumns.at(c)));
            if (at == 0)
                line.SetUnit(kind.codes.at(c));
            else
                line.GetStr(CCwBill::ColAccount + at - 1) = kind.codes.at(c);
        }
        line.GetLong(CCwBill::ColDirection) = kind.f;
        lines << line;
    }
    if (FillLineAccountClasses(db, 1, lines) < 0)
        return 0;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const CCwBill line(lines.at(i));
        Kind& kind = kinds[i];
        const QString& account = line.GetStr(CCwBill::ColAccount);
        kind.mixed = withAux.contains(account) && withoutAux.contains(account) ? 1 : 0;
        if (oddAccounts.contains(account) || kind.f == kNoDirection) {
            kind.kind = OddLine;
        } else if (line.GetLong(CCwBill::ColClass) >= 7) {
            kind.kind = BudgetLine;
        } else if (matchLink(line, links.cash, false)) {
            kind.kind = CashLine;
        } else if (const CQoCashFlowLink* link = matchLink(line, links.items, true)) {
            kind.kind = ItemLine;
            kind.item = link->item;
            kind.hide = link->hide ? 1 : 0;
        } else {
            kind.kind = UnmappedLine;
        }
    }
    const QString table = QString::fromLatin1(kLineKinds);
    QString declared;
    for (const QString& column : keyColumns)
        declared += column + QStringLiteral(" \aChar\b(60),");
    if (!db->Execute(QStringLiteral("Drop Table If Exists ") + table)
        || !db->Execute(QStringLiteral("Create Temp Table %1 (%2F \aLong\b,KIND \aLong\b,HIDE \aLong\b,MIXED \aLong\b,"
                                       "ITEM \aChar\b(60))")
                            .arg(table, declared)))
        return 0;
    if (!kinds.isEmpty()) {
        const QString marks = QStringList(keyColumns.size() + 5, QStringLiteral("?")).join(u',');
        if (db->RunCommandRows(QStringLiteral("Insert Into %1(%2,F,KIND,HIDE,MIXED,ITEM) Values(%3)")
                                   .arg(table, keyColumns.join(u','), marks),
                               int(kinds.size()),
                               [&](int i, QVariantList& values) {
                                   const Kind& kind = kinds.at(i);
                                   for (const QString& code : kind.codes)
                                       values << code;
                                   values << kind.f << kind.kind << kind.hide << kind.mixed
                                          << (kind.item.isNull() ? QStringLiteral("") : kind.item);
                               })
            != 1)
            return 0;
    }
    // Every line of the range looks its kind up here.
    return db->Execute(QStringLiteral("Create Index %1_1 On %1 (KNO,F)").arg(table)) ? 1 : 0;
}

// The way of every voucher of the range into the private table, with the number of its item
// lines: 1, or 0 on a database failure. A voucher is its month and number, and its unit where
// each voucher keeps one; oneUnit tells that the range's lines share their unit as stored.
int writeVoucherWays(CQodbs* db, const QString& rangeOfB, const QString& kindJoin, bool byUnit, bool oneUnit,
                     bool administrative)
{
    const QString table = QString::fromLatin1(kVoucherWays);
    const QString book = CCwBill::GetBookTableName(false, 1, 0);
    const auto count = [](const QString& condition) {
        return QStringLiteral("Sum(Case When %1 Then 1 Else 0 End)").arg(condition);
    };
    const QString cash = count(QStringLiteral("K.KIND=%1").arg(CashLine));
    // What the building of a voucher does beyond copying item lines, or a value its reading
    // would change.
    QStringList oddLine{QStringLiteral("K.KIND=%1").arg(OddLine), QStringLiteral("K.MIXED=1")};
    for (const char* column : {"CER", "HDO", "KNO", "RN", "MY", "NU", "WB"})
        oddLine << QStringLiteral("B.%1 Is Null").arg(QLatin1String(column));
    // Of a line's own texts the records copy only the summaries of the item lines.
    QStringList summaries;
    for (const char* column : {"MRY", "MRYCK"})
        summaries << EndsInReadBlank(QStringLiteral("B.") + QLatin1String(column));
    oddLine << QStringLiteral("(K.KIND=%1 And (%2))").arg(QString::number(ItemLine), summaries.join(QStringLiteral(" Or ")));
    const QString items = count(QStringLiteral("K.KIND=%1").arg(ItemLine));
    // The voucher's balance Σ F × MY, the amount taken as it is or turned for the directions a
    // line has: a server multiplies its exact decimals slowly, and 80,000 lines took some 15 ms
    // longer that way. Any other direction is multiplied as before.
    QStringList oneByOne{count(oddLine.join(QStringLiteral(" Or "))) + QStringLiteral(">0"),
                         QStringLiteral("Abs(Sum(Case When B.F=1 Then B.MY When B.F=-1 Then -B.MY Else B.F*B.MY End))>0.001"),
                         QStringLiteral("(%1>0 And %2>0)").arg(cash, count(QStringLiteral("K.KIND=%1").arg(UnmappedLine)))};
    if (administrative)
        oneByOne << QStringLiteral("(%1=0 And %2>0)").arg(cash, count(QStringLiteral("K.KIND=%1 And K.HIDE=1").arg(ItemLine)));
    // Where a voucher may hold several units, it is built unit by unit.
    if (!byUnit)
        oneByOne << QStringLiteral("Min(B.HDO)<>Max(B.HDO)");
    if (!db->Execute(QStringLiteral("Drop Table If Exists ") + table)
        || !db->Execute(QStringLiteral("Create Temp Table %1 (TT \aChar\b(6),CER \aChar\b(60),HDO \aChar\b(60),WAY \aLong\b,"
                                       "ITEMS \aLong\b)")
                            .arg(table)))
        return 0;
    // Lines of one unit group by their month and number alone, in the order of the lines'
    // index, rather than being sorted by the unit too.
    const bool unitGroups = byUnit && !oneUnit;
    const QString ways =
        QStringLiteral("Insert Into %1(TT,CER,HDO,WAY,ITEMS) Select B.TT,B.CER,%2,Case When %3 Then %4 When %5>0 Then %6"
                       " Else %7 End,%8 From %9 B Join %10 K On %11 Where %12 Group By B.TT,B.CER%13")
            .arg(table,
                 !byUnit     ? QStringLiteral("''")
                     : unitGroups ? QStringLiteral("Coalesce(B.HDO,'')")
                                  : QStringLiteral("Coalesce(Max(B.HDO),'')"),
                 oneByOne.join(QStringLiteral(" Or ")), QString::number(OneByOne), cash, QString::number(LineRecords),
                 QString::number(WithoutRecords), items, book)
            .arg(QString::fromLatin1(kLineKinds), kindJoin, rangeOfB, unitGroups ? QStringLiteral(",B.HDO") : QString());
    // The planner's statistics of both private tables: without them a server takes the few
    // kinds for many and the vouchers for few, and joins the lines to them the slow way.
    if (!db->Execute(ways)
        || !db->Execute(QStringLiteral("Create Index %1_1 On %1 (TT,CER)").arg(table))
        || !db->Execute(QStringLiteral("Analyze ") + table)
        || !db->Execute(QStringLiteral("Analyze ") + QString::fromLatin1(kLineKinds)))
        return 0;
    // The voucher part of the records comes from the directory: a voucher whose lines find
    // no directory row by their keys as stored, or whose directory row has a text its reading
    // would change, takes the other way too.
    QStringList oddHeader{QStringLiteral("D.PN Is Null")};
    for (const char* column : {"HDO", "T", "TT", "CER", "DH", "OPR0", "OPR1", "OPR2", "LY", "bz", "HB"})
        oddHeader << EndsInReadBlank(QStringLiteral("D.") + QLatin1String(column));
    // Where each voucher keeps its unit, the directory holds one row of a voucher's keys, and
    // a voucher takes the other way unless that row is found and fit: one look-up of the row
    // instead of one for finding it and another for its texts. Its fitness is a value compared,
    // not a condition: a server would weigh the many conditions of a fit row as holding for
    // almost none, and then test every voucher against every directory row.
    const QString headers = byUnit
        ? QStringLiteral("Update %1 Set WAY=%2 Where WAY=%3 And Not Exists(Select 1 From %4 D Where %5 And D.PN Is Not Null"
                         " And (Case When %6 Then 1 Else 0 End)=0)")
              .arg(table, QString::number(OneByOne), QString::number(LineRecords), CCwBill::GetBookTableName(true, 1, 0),
                   QStringLiteral("D.TT=%1.TT And D.CER=%1.CER And D.HDO=%1.HDO").arg(table),
                   oddHeader.mid(1).join(QStringLiteral(" Or ")))
        : QStringLiteral("Update %1 Set WAY=%2 Where WAY=%3 And (Not Exists(Select 1 From %4 D Where %5)"
                         " Or Exists(Select 1 From %4 D Where %5 And (%6)))")
              .arg(table, QString::number(OneByOne), QString::number(LineRecords), CCwBill::GetBookTableName(true, 1, 0),
                   QStringLiteral("D.TT=%1.TT And D.CER=%1.CER").arg(table), oddHeader.join(QStringLiteral(" Or ")));
    // So does a voucher two of whose item lines have one RN, which their records, numbered by
    // their place among the item lines, would share. It is looked for among the vouchers of
    // two item lines or more only, rather than by a count of distinct places in every group of
    // the lines above, and by a select the statement reads once: a server weighs a select of
    // each voucher by all the vouchers, and compiles the statement for that cost.
    const QString twoOfOnePlace =
        QStringLiteral("Update %1 Set WAY=%2 Where WAY=%3 And ITEMS>1 And (TT,CER,HDO) In (Select W.TT,W.CER,W.HDO"
                       " From %1 W Join %4 B On B.TT=W.TT And B.CER=W.CER%5 Join %6 K On %7 Where W.WAY=%3 And W.ITEMS>1"
                       " And %8 And K.KIND=%9 Group By W.TT,W.CER,W.HDO,B.RN Having Count(*)>1)")
            .arg(table, QString::number(OneByOne), QString::number(LineRecords), book,
                 byUnit ? QStringLiteral(" And B.HDO=W.HDO") : QString(), QString::fromLatin1(kLineKinds), kindJoin,
                 rangeOfB, QString::number(ItemLine));
    return db->Execute(headers) && db->Execute(twoOfOnePlace)
        ? 1
        : 0;
}

// The records of the vouchers of LineRecords in one statement: each item line, not zero, with
// its item in KNO, no auxiliary codes, its direction turned and its place among the voucher's
// item lines in RN; every other column as the voucher's directory row has it. 1, or 0 on a
// database failure.
int insertLineRecords(CQodbs* db, const QStringList& keyColumns, bool byUnit, const CQoVoucherRange& range)
{
    const QString kindJoin = lineKindJoin(keyColumns);
    const CCwBill record;
    const CQoDbColArray columns = record.GetColumns();
    // The place of a line among its voucher's item lines; a voucher of one item line needs no
    // count.
    LedgerSelection earlier = VoucherRangeSelection(range);
    earlier.alias = QStringLiteral("B");
    const QString earlierOfB = BuildLedgerWhere(earlier).Inline();
    const QString line =
        QStringLiteral("Case When V.ITEMS=1 Then 0 Else (Select Count(*) From %1 B Join %2 K On %3 Where %4 And B.TT=L.TT"
                       " And B.CER=L.CER%5 And B.RN<L.RN And K.KIND=%6) End")
            .arg(CCwBill::GetBookTableName(false, 1, 0), QString::fromLatin1(kLineKinds), kindJoin, earlierOfB,
                 byUnit ? QStringLiteral(" And B.HDO=L.HDO") : QString(), QString::number(ItemLine));
    QStringList fields;
    QStringList values;
    for (int i = 0; i < columns.size(); ++i) {
        const CQoDbCol& column = columns.at(i);
        if (!column.IsStored())
            continue;
        fields << column.field;
        QString value;
        if (i == CCwBill::ColUnit)
            value = byUnit ? QStringLiteral("D.HDO") : QStringLiteral("L.HDO");
        else if (i == CCwBill::ColAccount)
            value = QStringLiteral("K.ITEM");
        else if (i >= CCwBill::ColAux0 && i < CCwBill::ColAux0 + 15)
            value = QStringLiteral("''");
        else if (i == CCwBill::ColReconcile)
            value = QStringLiteral("'3'");
        else if (i == CCwBill::ColBalance)
            value = QStringLiteral("'1'");
        else if (i == CCwBill::ColInternal)
            value = QStringLiteral("'0'");
        else if (i == CCwBill::ColLine)
            value = line;
        else if (i == CCwBill::ColDirection)
            value = QStringLiteral("-L.F");
        else if (i == CCwBill::ColSummary || i == CCwBill::ColMainSummary || i == CCwBill::ColAmount
                 || i == CCwBill::ColQuantity || i == CCwBill::ColForeign)
            value = QStringLiteral("L.") + column.field;
        else
            value = QStringLiteral("D.") + column.field;
        // A missing text is read, and so written, as an empty one.
        if (column.IsText() && (value.startsWith(QLatin1String("L.")) || value.startsWith(QLatin1String("D."))))
            value = QStringLiteral("Coalesce(%1,'')").arg(value);
        values << value;
    }
    LedgerSelection lines = VoucherRangeSelection(range);
    lines.alias = QStringLiteral("L");
    const QString rangeOfL = BuildLedgerWhere(lines).Inline();
    // From the item kinds to their lines: an account's lines are found by its index, not by
    // reading every line of the range (a line without an account is built one by one).
    const QString lineJoin = lineKindJoin(keyColumns, QStringLiteral("L"), true);
    const QString sql =
        QStringLiteral("Insert Into %1(%2) Select %3 From %4 K Cross Join %5 L Cross Join %6 V Cross Join %7 D"
                       " Where K.KIND=%8 And %9 And %10 And V.TT=L.TT And V.CER=L.CER%11 And V.WAY=%12"
                       " And D.TT=L.TT And D.CER=L.CER%13"
                       " And Not (Abs(L.MY)<0.001 And Abs(L.NU)<0.0000001 And Abs(L.WB)<0.0000001)")
            .arg(record.GetTableName(QoLedgerCashFlow), fields.join(u','), values.join(u','), QString::fromLatin1(kLineKinds),
                 CCwBill::GetBookTableName(false, 1, 0), QString::fromLatin1(kVoucherWays), CCwBill::GetBookTableName(true, 1, 0),
                 QString::number(ItemLine), lineJoin)
            .arg(rangeOfL, byUnit ? QStringLiteral(" And V.HDO=L.HDO") : QString(), QString::number(LineRecords),
                 byUnit ? QStringLiteral(" And D.HDO=L.HDO") : QString());
    // A hash join reads the whole directory: the range's own vouchers only when it is the
    // whole year of every unit. For a month of 20,000 vouchers a year, the look-ups by index
    // took 10 ms and the hash joins 15.
    const bool wholeYear = range.unit.isEmpty() && range.months[0] == QLatin1String("01")
        && range.months[1] == QLatin1String("12") && range.days[0].isEmpty() && range.days[1].isEmpty();
    return (wholeYear ? ExecuteRangeInsert(db, sql) : db->Execute(sql)) ? 1 : 0;
}

// The vouchers of the range built one by one (those whose keys are in only, every voucher
// when it is null, their lines read with the condition theirs after the range's): their
// records appended to rows, the failures listed in failed, the range's vouchers counted.
int buildOneByOne(CQodbs* db, const CQoVoucherRange& range, const CQoCashFlowLinks& links, int style,
                  const QSet<QString>* only, const QString& theirs, QList<CQords>& rows, int& vouchers, QString& failed)
{
    const QString where = QStringLiteral("Where ") + BuildVoucherRangeCondition(range);
    const bool byUnit = GetAccountingParameterInt(QoModuleAccounting, QoParamOneUnitPerVoucher, db) != 0;
    CCwBill reader;
    QList<CQords> headers;
    if (reader.SelectDirectory(db, 1, where, QStringLiteral("Order By HDO,TT,CER"), headers) < 0)
        return 0;
    vouchers = int(headers.size());
    // The lines in one read, with their account classes, gathered by voucher: the lines of a
    // voucher share its month, its number and, where each voucher keeps one, its unit.
    QList<CQords> all;
    if (reader.SelectBookRecords(db, 1, 0, where + theirs, QStringLiteral("Order By TT,CER,RN"), all) < 0
        || FillLineAccountClasses(db, 1, all) < 0)
        return 0;
    const auto sameVoucher = [byUnit](const CQords& a, const CQords& b) {
        return (!byUnit || a.GetUnit() == b.GetUnit()) && a.GetStr(CCwBill::ColMonth) == b.GetStr(CCwBill::ColMonth)
            && a.GetStr(CCwBill::ColNumber) == b.GetStr(CCwBill::ColNumber);
    };
    QHash<QString, QList<CQords>> linesOf;
    // A voucher's lines come one after another: only a change of voucher is looked up.
    QList<CQords>* current = nullptr;
    const CQords* previous = nullptr;
    for (const CQords& row : std::as_const(all)) {
        if (!previous || !sameVoucher(*previous, row))
            current = &linesOf[voucherKeyOf(row, byUnit)];
        *current << row;
        previous = &row;
    }
    int failures = 0;
    for (const CQords& header : std::as_const(headers)) {
        CCwBill voucher(header);
        const QString key = voucherKeyOf(voucher, byUnit);
        if (only && !only->contains(key))
            continue;
        QList<CQords> lines = linesOf.value(key);
        if (lines.isEmpty())
            continue;
        ExpandMainLines(lines);
        QList<CQords> records;
        double cash = 0;
        QString error;
        if (!BuildCashFlowByUnit(style != 1, db, voucher.GetStr(CCwBill::ColFlag).toInt() >= 1, links, lines, records,
                                 cash, error)) {
            if (headers.size() == 1)
                failed = error;
            else
                listFailedVoucher(failed, failures, voucher);
            ++failures;
            continue;
        }
        for (CQords& record : records)
            CopyLedgerFields(record, voucher, true, db);
        rows += voucher.VoucherLineRows(db, records);
    }
    return 1;
}

// The work inside the transaction: 1 done, 0 on a database failure (the reason in the
// connection). failed receives the list of vouchers without records.
int regenerate(CQodbs* db, const CQoVoucherRange& range, int& vouchers, QString& failed)
{
    CQoCashFlowLinks links;
    if (LoadCashFlowLinks(db, links) <= 0)
        return 0;
    const int style = CountCashFlowItems(db);
    if (style < 0)
        return 0;
    const QString where = QStringLiteral("Where ") + BuildVoucherRangeCondition(range);
    LedgerSelection rangeSelection = VoucherRangeSelection(range);
    rangeSelection.alias = QStringLiteral("B");
    const QString rangeOfB = BuildLedgerWhere(rangeSelection).Inline();
    const bool byUnit = GetAccountingParameterInt(QoModuleAccounting, QoParamOneUnitPerVoucher, db) != 0;
    CCwBill reader;
    const QStringList keyColumns = kindColumns(links);
    const QString kindJoin = lineKindJoin(keyColumns);
    bool oneUnit = false;
    if (!writeLineKinds(db, rangeOfB, links, keyColumns, oneUnit)
        || !writeVoucherWays(db, rangeOfB, kindJoin, byUnit, oneUnit, style != 1))
        return 0;
    if (DeleteRangeRecords(db, QoLedgerCashFlow, range) < 0 || !insertLineRecords(db, keyColumns, byUnit, range))
        return 0;
    const QString ways = QString::fromLatin1(kVoucherWays);
    // The vouchers built one by one, by the keys their lines read.
    QStringList keys[3];
    if (db->QueryColumns(QStringLiteral("Select TT,CER,HDO From %1 Where WAY=%2").arg(ways).arg(OneByOne), keys, 3) < 0)
        return 0;
    QSet<QString> oneByOne;
    for (qsizetype i = 0; i < keys[0].size(); ++i) {
        CCwBill key;
        key.SetUnit(withoutTrailingBlanks(keys[2].at(i)));
        key.GetStr(CCwBill::ColMonth) = withoutTrailingBlanks(keys[0].at(i));
        key.GetStr(CCwBill::ColNumber) = withoutTrailingBlanks(keys[1].at(i));
        oneByOne.insert(voucherKeyOf(key, byUnit));
    }
    // The records of every voucher go in together: a statement per voucher would make the
    // regeneration of a year as many round trips to a server as it has vouchers.
    QList<CQords> rows;
    if (oneByOne.isEmpty()) {
        const int n = db->CountRecords(CCwBill::GetBookTableName(true, 1, 0), QString(), where);
        if (n < 0)
            return 0;
        vouchers = n;
    } else {
        const QString book = CCwBill::GetBookTableName(false, 1, 0);
        const QString theirs =
            QStringLiteral(" And Exists(Select 1 From %1 V Where V.WAY=%2 And V.TT=%3.TT And V.CER=%3.CER%4)")
                .arg(ways, QString::number(OneByOne), book,
                     byUnit ? QStringLiteral(" And V.HDO=Coalesce(%1.HDO,'')").arg(book) : QString());
        if (!buildOneByOne(db, range, links, style, &oneByOne, theirs, rows, vouchers, failed)
            || CQordsSql::CopyRecordsIn(reader, db, QoLedgerCashFlow, rows) != 1)
            return 0;
    }
    if (!db->Execute(QStringLiteral("Drop Table ") + ways)
        || !db->Execute(QStringLiteral("Drop Table ") + QString::fromLatin1(kLineKinds)))
        return 0;
    return QoListClassOf(CCashFlow()).WriteLog(db, QoCashFlowItems, u'W', regenerationWords(db, range)) ? 1 : 0;
}

} // namespace

int BuildRangeCashFlowRecords(CQodbs* db, const CQoVoucherRange& range, QList<CQords>& rows, QString& failed)
{
    rows.clear();
    failed.clear();
    CQoCashFlowLinks links;
    if (LoadCashFlowLinks(db, links) <= 0)
        return 0;
    const int style = CountCashFlowItems(db);
    int vouchers = 0;
    return style >= 0 && buildOneByOne(db, range, links, style, nullptr, QString(), rows, vouchers, failed) ? 1 : 0;
}

int RegenerateCashFlowRecords(CQodbs* db, const CQoVoucherRange& range, CQoQuestion& question, QString* report)
{
    QString told;
    const auto tell = [&](int result) {
        if (report)
            *report = told;
        return result;
    };
    const auto refuse = [&] {
        told = db->GetLastError();
        if (told.isEmpty())
            told = QStringLiteral("有错误");
        return tell(0);
    };
    if (!HasUnitAccess(db, QString(), range.unit, false))
        return refuse();
    if (!range.unit.isEmpty() && GetAccountingParameterInt(QoModuleAccounting, QoParamOneUnitPerVoucher, db) == 0) {
        db->SetErrorText(QStringLiteral("应该选择所有单位"));
        return refuse();
    }
    if (!question.IsGranted(kConsentRegenerate)) {
        question.Raise(regenerationWords(db, range) + QStringLiteral("重新生成时，将首先删除已有的指定范围内的现金流量表记录，")
                           + QStringLiteral("然后再从指定范围内的凭证中逐张生成现金流量表记录，继续吗？"),
                       kConsentRegenerate, QoMsgYesNoCancel);
        return tell(0);
    }
    int vouchers = 0;
    QString failed;
    {
        CQoBusy busy;
        // From the deletion to the log line one unit: a failure keeps the old records.
        CQoShowErrors quiet(db, false);
        CQoTransaction trans(db);
        if (!trans || !db->LockForTransaction(QStringLiteral("CWBOOKC")) || !regenerate(db, range, vouchers, failed)
            || !trans.Commit()) {
            const QString reason = db->GetLastError();
            trans.Rollback(false);
            db->SetErrorText(reason);
            return refuse();
        }
    }
    if (!failed.isEmpty()) {
        told = QStringLiteral("下列凭证无法生成现金流量表：%1").arg(failed);
        return tell(0);
    }
    told = vouchers > 0 ? QStringLiteral("一共为%1张凭证生成了现金流量表！").arg(vouchers)
                        : QStringLiteral("当前数据文件中没有记账凭证！");
    return tell(1);
}

int CollectVoucherCashFlowRecords(CQodbs* db, const QList<CQords>& headers, QList<CQords>& out)
{
    CQoBusy busy;
    CCwBill reader;
    for (const CQords& header : headers) {
        QList<CQords> rows;
        if (reader.SelectVoucherLines(db, 1, 1, header.GetUnit(), header.GetStr(CCwBill::ColMonth),
                                      header.GetStr(CCwBill::ColNumber), rows) < 0)
            return 0;
        out += rows;
    }
    return 1;
}

int CheckVoucherCashFlow(CQodbs* db, const QString& unit, const QString& month, const QString& number,
                         QList<CQords>& out)
{
    CCwBill header;
    QList<CQords> built;
    if (header.SelectVoucherLinesWithClass(db, unit, month, number, built) < 0)
        return 0;
    out.clear();
    if (header.SelectVoucherLines(db, 1, 1, unit, month, number, out) < 0)
        return 0;
    const QString kept = db->GetLastError();
    if (!BuildVoucherCashFlow(db, true, header.GetStr(CCwBill::ColFlag).toInt() > 0, built)) {
        db->SetErrorText(kept);
        return 1;
    }
    return SameVoucherLines(built, out) ? 1 : 2;
}

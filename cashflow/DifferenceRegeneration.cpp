#include "cashflow/DifferenceRegeneration.h"

#include "accounts/AccountingParameters.h"
#include "accounts/CQoPrj.h"
#include "cashflow/CashFlowGeneration.h"
#include "cashflow/CashFlowItems.h"
#include "cashflow/VoucherDifferences.h"
#include "cashflow/VoucherRange.h"
#include "codetables/CQodw.h"
#include "controls/app/BusyHook.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/RecordSql.h"
#include "foundation/util/QoQuestion.h"
#include "ledger/CCwBill.h"

#include <QHash>
#include <QMap>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

const QString kDeleteAll = QStringLiteral("删除所有差异调节记录");

bool oneUnitPerVoucher(CQodbs* db)
{
    return GetAccountingParameterInt(QoModuleAccounting, QoParamOneUnitPerVoucher, db) != 0;
}

// The operator's consent to replace the records.
constexpr int kConsentReplace = 1;

// Why the operation stopped (or "有错误") for the operator, and 0.
int refuse(CQodbs* db, QString* report)
{
    if (report) {
        *report = db->GetLastError();
        if (report->isEmpty())
            *report = QStringLiteral("有错误");
    }
    return 0;
}

// Nothing for the operator to be told: the question waits, or the records were replaced.
int nothingToTell(QString* report, int result = 0)
{
    if (report)
        report->clear();
    return result;
}

} // namespace

int ReadAccountClassSums(CQodbs* db, const QString& where, bool perVoucher, QList<CQords>& out)
{
    out.clear();
    const QString keys = perVoucher ? QStringLiteral("HDO,TT,CER,KNO") : QStringLiteral("HDO,'','',KNO");
    const QString groups = perVoucher ? QStringLiteral("HDO,TT,CER,KNO") : QStringLiteral("HDO,KNO");
    QStringList cols[5];
    if (db->QueryColumns(QStringLiteral("Select %1,sum(F*MY) From %2 %3 Group By %4")
                             .arg(keys, CCwBill::GetBookTableName(false, 1, 0), where, groups),
                         cols, 5)
        < 0)
        return -1;
    for (int r = 0; r < cols[0].size(); ++r) {
        CCwBill line;
        line.SetUnit(cols[0].at(r).trimmed());
        line.GetStr(CCwBill::ColMonth) = cols[1].at(r).trimmed();
        line.GetStr(CCwBill::ColNumber) = cols[2].at(r).trimmed();
        line.GetStr(CCwBill::ColAccount) = cols[3].at(r).trimmed();
        line.GetDouble(CCwBill::ColAmount) = cols[4].at(r).toDouble();
        out << line;
    }
    return FillLineAccountClasses(db, 1, out) < 0 ? -1 : int(out.size());
}

double SurplusOfClasses(const QList<CQords>& sums, bool budget)
{
    double total = 0;
    for (const CQords& line : sums) {
        const int c = int(line.GetLong(CCwBill::ColClass));
        if (budget ? (c == 7 || c == 8) : (c == 5 || c == 6))
            total += line.GetDouble(CCwBill::ColAmount);
    }
    return total;
}

namespace {

// The vouchers of the sums (ReadAccountClassSums per voucher, classes filled) whose income and
// expense and budget income and expenditure do not net alike, in the order of their keys.
void differenceVouchersOfSums(CQodbs* db, const QList<CQords>& sums, QList<CQords>& out)
{
    // Each account's line counts once, with its unit's own account or else the public one.
    const bool oneUnit = oneUnitPerVoucher(db);
    QMap<QString, QList<CQords>> byVoucher;
    for (const CQords& line : sums)
        byVoucher[line.GetUnit() + u'\t' + line.GetStr(CCwBill::ColMonth) + u'\t' + line.GetStr(CCwBill::ColNumber)]
            << line;
    QMap<QString, CCwBill> found;
    for (const QList<CQords>& lines : std::as_const(byVoucher)) {
        if (std::fabs(SurplusOfClasses(lines, false) - SurplusOfClasses(lines, true)) <= .001)
            continue;
        CCwBill voucher;
        // Where a voucher may hold several units, it is listed once for all of them.
        voucher.SetUnit(oneUnit ? lines.first().GetUnit() : QString());
        voucher.GetStr(CCwBill::ColMonth) = lines.first().GetStr(CCwBill::ColMonth);
        voucher.GetStr(CCwBill::ColNumber) = lines.first().GetStr(CCwBill::ColNumber);
        found.insert(voucher.GetUnit() + u'\t' + voucher.GetStr(CCwBill::ColMonth) + u'\t'
                         + voucher.GetStr(CCwBill::ColNumber),
                     voucher);
    }
    out.clear();
    for (const CCwBill& voucher : std::as_const(found))
        out << voucher;
}

// One account's signed sum (Σ F × MY) within a unit's part of a voucher, as the grouped select
// of ReadAccountClassSums would give it: the lines of one sum share their unit, month, number
// and account as stored.
struct AccountSum {
    const CQords* first = nullptr;
    double amount = 0;
};

// A unit's part of a voucher, its keys trimmed as the sums are compared, with its account sums
// in the order its lines first name them.
struct VoucherPart {
    QString unit;
    QList<AccountSum> sums;
};

// The lines of a voucher as the records are built from them, and the parts they make.
struct RangeVoucher {
    QString month;
    QString number;
    QString unit;
    QList<CQords> lines;
    QList<VoucherPart> parts;
};

bool sameStoredKeys(const CQords& a, const CQords& b, bool withAccount)
{
    return a.GetUnit() == b.GetUnit() && a.GetStr(CCwBill::ColMonth) == b.GetStr(CCwBill::ColMonth)
        && a.GetStr(CCwBill::ColNumber) == b.GetStr(CCwBill::ColNumber)
        && (!withAccount || a.GetStr(CCwBill::ColAccount) == b.GetStr(CCwBill::ColAccount));
}

// The lines of the range (in their order) gathered by voucher, and per unit part and account
// their sums. A voucher is its month and number, and its unit where each voucher keeps one.
void gatherRangeVouchers(const QList<CQords>& lines, bool oneUnit, QList<RangeVoucher>& vouchers)
{
    vouchers.clear();
    QHash<QString, qsizetype> voucherOf;
    const CQords* previous = nullptr;
    qsizetype at = -1;
    for (const CQords& line : lines) {
        // The lines of a voucher come one after another; only a change of voucher is looked up.
        if (!previous || !sameStoredKeys(*previous, line, false)) {
            const QString month = line.GetStr(CCwBill::ColMonth).trimmed();
            const QString number = line.GetStr(CCwBill::ColNumber).trimmed();
            const QString unit = oneUnit ? line.GetUnit().trimmed() : QString();
            const QString key = month + u'\t' + number + u'\t' + unit;
            const auto found = voucherOf.constFind(key);
            if (found == voucherOf.cend()) {
                at = vouchers.size();
                voucherOf.insert(key, at);
                vouchers.append(RangeVoucher{month, number, unit, {}, {}});
            } else {
                at = *found;
            }
        }
        previous = &line;
        RangeVoucher& voucher = vouchers[at];
        voucher.lines << line;
        const QString unit = line.GetUnit().trimmed();
        qsizetype p = voucher.parts.size() - 1;
        while (p >= 0 && voucher.parts.at(p).unit != unit)
            --p;
        if (p < 0) {
            p = voucher.parts.size();
            voucher.parts.append(VoucherPart{unit, {}});
        }
        QList<AccountSum>& sums = voucher.parts[p].sums;
        const double amount = line.GetLong(CCwBill::ColDirection) * line.GetDouble(CCwBill::ColAmount);
        qsizetype s = 0;
        while (s < sums.size() && !sameStoredKeys(*sums.at(s).first, line, true))
            ++s;
        if (s < sums.size())
            sums[s].amount += amount;
        else
            sums.append(AccountSum{&line, amount});
    }
}

// The vouchers whose income and expense and budget income and expenditure do not net alike in
// one of their unit parts, in the order of their keys (unit, month, number) as the vouchers of
// differenceVouchersOfSums are listed. -1 when the accounts' classes cannot be read.
int differingRangeVouchers(CQodbs* db, const QList<RangeVoucher>& vouchers, QList<const RangeVoucher*>& out)
{
    out.clear();
    // Each sum takes the class of its trimmed unit and account, read once for every pair.
    QHash<QString, qsizetype> pairOf;
    QList<CQords> pairs;
    const auto pairKey = [](const QString& unit, const CQords& line) {
        return unit + u'\\' + line.GetStr(CCwBill::ColAccount).trimmed();
    };
    for (const RangeVoucher& voucher : vouchers) {
        for (const VoucherPart& part : voucher.parts) {
            for (const AccountSum& sum : part.sums) {
                const QString key = pairKey(part.unit, *sum.first);
                if (pairOf.contains(key))
                    continue;
                CCwBill pair;
                pair.SetUnit(part.unit);
                pair.GetStr(CCwBill::ColAccount) = sum.first->GetStr(CCwBill::ColAccount).trimmed();
                pairOf.insert(key, pairs.size());
                pairs << pair;
            }
        }
    }
    if (FillLineAccountClasses(db, 1, pairs) < 0)
        return -1;
    QList<std::pair<QString, const RangeVoucher*>> listed;
    for (const RangeVoucher& voucher : vouchers) {
        for (const VoucherPart& part : voucher.parts) {
            double income = 0;
            double budget = 0;
            for (const AccountSum& sum : part.sums) {
                const int c = int(pairs.at(pairOf.value(pairKey(part.unit, *sum.first))).GetLong(CCwBill::ColClass));
                if (c == 5 || c == 6)
                    income += sum.amount;
                else if (c == 7 || c == 8)
                    budget += sum.amount;
            }
            if (!(std::fabs(income - budget) <= .001)) {
                listed.append({voucher.unit + u'\t' + voucher.month + u'\t' + voucher.number, &voucher});
                break;
            }
        }
    }
    std::sort(listed.begin(), listed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [key, voucher] : std::as_const(listed))
        out << voucher;
    return int(out.size());
}

} // namespace

int SelectDifferenceVouchers(CQodbs* db, QList<CQords>& out, const QString& where)
{
    out.clear();
    QList<CQords> sums;
    if (ReadAccountClassSums(db, where, true, sums) < 0)
        return -1;
    differenceVouchersOfSums(db, sums, out);
    return int(out.size());
}

namespace {

// The setup of a generation, as LoadDifferenceSetup reads it.
struct DifferenceSetup {
    QString cashList;
    QString otherItem;
    QList<CQords> entries;
    bool oneUnit = false;
};

// Reads the setup: false with the reason in the connection when it cannot be read or is
// incomplete.
bool loadSetup(CQodbs* db, DifferenceSetup& setup)
{
    const int flags = LoadDifferenceSetup(db, setup.cashList, setup.otherItem, setup.entries);
    setup.oneUnit = oneUnitPerVoucher(db);
    return IsDifferenceSetupComplete(flags, setup.otherItem, setup.entries);
}

// The records of one voucher, by its trimmed keys (the unit empty where each voucher may hold
// several units).
struct VoucherRecords {
    QString unit;
    QString month;
    QString number;
    QList<CQords> records;
};

// The vouchers of the lines the where text selects that need records, in the order of their
// keys, each built alone from its lines. false with the reason in the connection (a voucher
// that cannot be paired named by its key).
bool buildVoucherByVoucher(CQodbs* db, const DifferenceSetup& setup, const QString& where, QList<VoucherRecords>& out)
{
    out.clear();
    // The range holds whole vouchers: their lines are read in one go and told apart here,
    // rather than with a statement per voucher; the vouchers that need records are found
    // from the same lines rather than from a second pass of the server over the range.
    CCwBill reader;
    QList<CQords> all;
    if (reader.SelectBookRecords(db, 1, 0, where, QStringLiteral("Order By TT,CER,RN"), all) < 0
        || FillLineAccountClasses(db, 1, all) < 0)
        return false;
    QList<RangeVoucher> gathered;
    gatherRangeVouchers(all, setup.oneUnit, gathered);
    QList<const RangeVoucher*> vouchers;
    if (differingRangeVouchers(db, gathered, vouchers) < 0)
        return false;
    for (const RangeVoucher* voucher : std::as_const(vouchers)) {
        QList<CQords> lines = voucher->lines;
        ExpandMainLines(lines);
        VoucherRecords built{voucher->unit, voucher->month, voucher->number, {}};
        QString err;
        if (BuildDifferencesByUnit(lines, setup.entries, setup.cashList, setup.otherItem, setup.oneUnit, built.records, err)
            < 0) {
            CCwBill key;
            key.SetUnit(voucher->unit);
            key.GetStr(CCwBill::ColMonth) = voucher->month;
            key.GetStr(CCwBill::ColNumber) = voucher->number;
            db->SetErrorText(key.FormatVoucherKey(db) + QStringLiteral("：") + err);
            return false;
        }
        out << built;
    }
    return true;
}

// The records of the vouchers one after another, RN numbered from 1 over all of them.
QList<CQords> numberedRecords(const QList<VoucherRecords>& vouchers)
{
    QList<CQords> out;
    for (const VoucherRecords& voucher : vouchers)
        out += voucher.records;
    for (int i = 0; i < out.size(); ++i)
        out[i].GetLong(CCwBill::ColLine) = i + 1;
    return out;
}

} // namespace

int BuildRangeDifferences(CQodbs* db, const CQoVoucherRange& range, QList<CQords>& out)
{
    out.clear();
    DifferenceSetup setup;
    QList<VoucherRecords> vouchers;
    if (!loadSetup(db, setup)
        || !buildVoucherByVoucher(db, setup, QStringLiteral("Where ") + BuildVoucherRangeCondition(range), vouchers))
        return -1;
    out = numberedRecords(vouchers);
    return int(vouchers.size());
}

namespace {

// ---- The regeneration of a range in the database ----
//
// Most vouchers that need records are plain: each half (financial, budget) is one debit and one
// credit line of one amount, the same in both halves, beside lines of no amount. Their records
// then follow from the accounts of the four lines alone, as multiples of the amount: each such
// set of accounts (a shape) is built once here by the code that builds a voucher, and the
// records of all its vouchers are written by one Insert ... Select, so that the lines never
// travel to the program. The other vouchers are built one by one as before.

const char* const kDifferenceKinds = "QoDifferenceKinds";
const char* const kDifferenceWays = "QoDifferenceWays";
const char* const kDifferenceShapes = "QoDifferenceShapes";
const char* const kShapeRecords = "QoDifferenceShapeRecords";
const char* const kAloneRecords = "QoDifferenceAloneRecords";

enum DifferenceWay { InDatabase = 1, VoucherAlone = 2 };

// The smallest amount of a plain voucher: amounts and their products then stay clear of the
// thresholds the building compares them with.
constexpr double kLeastAmount = 0.01;

// The columns a line's account is made of: the unit, the code and the auxiliary codes.
QStringList lineAccountColumns()
{
    QStringList columns{QStringLiteral("HDO"), QStringLiteral("KNO")};
    for (int i = 0; i < 15; ++i)
        columns << QStringLiteral("K%1").arg(i);
    return columns;
}

// One distinct account of the range's lines (its texts as stored), its class and whether its
// lines take their vouchers one by one.
struct DifferenceKind {
    QStringList texts;
    int cls = 0;
    bool odd = false;
};

// The accounts of the range into the private table, numbered from 1 in kinds' order; joined
// receives the columns the lines are joined to them by, oneUnit whether every line of the
// range has the same unit as stored (or none has one). 1, or 0 on a database failure.
int writeDifferenceKinds(CQodbs* db, const QString& rangeOfB, QList<DifferenceKind>& kinds, QStringList& joined,
                         bool& oneUnit)
{
    kinds.clear();
    const QStringList columns = lineAccountColumns();
    const int n = int(columns.size());
    QList<QStringList> cols;
    if (ReadDistinctLineColumns(db, rangeOfB, columns, cols) < 0)
        return 0;
    oneUnit = IsOneStoredValue(cols[0]);
    // A missing text is an empty one, as the lines are read and joined.
    QSet<QString> seen;
    QSet<QString> withAux;
    QSet<QString> withoutAux;
    QList<bool> named(n, false);
    for (qsizetype r = 0; r < cols[0].size(); ++r) {
        DifferenceKind kind;
        bool aux = false;
        for (int c = 0; c < n; ++c) {
            const QString& text = cols[c].at(r);
            kind.texts << (text.isNull() ? QStringLiteral("") : text);
            if (c >= 2 && !text.isEmpty()) {
                aux = true;
                named[c] = true;
            }
        }
        (aux ? withAux : withoutAux).insert(kind.texts.at(1));
        if (seen.contains(kind.texts.join(u'\x1f')))
            continue;
        seen.insert(kind.texts.join(u'\x1f'));
        kinds << kind;
    }
    QList<CQords> lines;
    for (const DifferenceKind& kind : std::as_const(kinds)) {
        CCwBill line;
        line.SetUnit(kind.texts.at(0));
        for (int c = 1; c < n; ++c)
            line.GetStr(CCwBill::ColAccount + c - 1) = kind.texts.at(c);
        lines << line;
    }
    if (FillLineAccountClasses(db, 1, lines) < 0)
        return 0;
    for (qsizetype i = 0; i < kinds.size(); ++i) {
        DifferenceKind& kind = kinds[i];
        kind.cls = int(lines.at(i).GetLong(CCwBill::ColClass));
        const QString& account = kind.texts.at(1);
        // A text the reading or the keys would change, no account, or an account whose lines
        // come with and without auxiliary codes (a main line and its details).
        kind.odd = account.isEmpty() || (withAux.contains(account) && withoutAux.contains(account))
            || std::any_of(kind.texts.cbegin(), kind.texts.cend(), [](const QString& t) { return t != t.trimmed(); });
    }
    joined.clear();
    for (int c = 0; c < n; ++c) {
        if (c < 2 || named.at(c))
            joined << columns.at(c);
    }
    const QString table = QString::fromLatin1(kDifferenceKinds);
    QString declared;
    for (const QString& column : std::as_const(joined))
        declared += column + QStringLiteral(" \aChar\b(60),");
    if (!db->Execute(QStringLiteral("Drop Table If Exists ") + table)
        || !db->Execute(QStringLiteral("Create Temp Table %1 (%2KID \aLong\b,CLS \aLong\b,ODD \aLong\b)").arg(table, declared)))
        return 0;
    if (!kinds.isEmpty()) {
        const QString marks = QStringList(joined.size() + 3, QStringLiteral("?")).join(u',');
        if (db->RunCommandRows(QStringLiteral("Insert Into %1(%2,KID,CLS,ODD) Values(%3)").arg(table, joined.join(u','), marks),
                               int(kinds.size()),
                               [&](int i, QVariantList& values) {
                                   const DifferenceKind& kind = kinds.at(i);
                                   for (const QString& column : std::as_const(joined))
                                       values << kind.texts.at(columns.indexOf(column));
                                   values << i + 1 << kind.cls << (kind.odd ? 1 : 0);
                               })
            != 1)
            return 0;
    }
    return db->Execute(QStringLiteral("Create Index %1_1 On %1 (KNO)").arg(table)) ? 1 : 0;
}

// The vouchers of the range into the private table, grouped by their keys as stored in the
// order of the lines' index: the way each takes, the kinds of a plain voucher's four lines (0
// for a half it does not have), its amount and its first line. A missing key is written as an
// empty one, which two groups may then share (readDifferenceWays then finds the order broken).
// rangeOfOneUnit tells that the range's lines share their unit as stored. 1, or 0 on a database
// failure.
int writeDifferenceWays(CQodbs* db, const QString& rangeOfB, const QStringList& joined, bool oneUnit,
                        bool rangeOfOneUnit)
{
    const QString table = QString::fromLatin1(kDifferenceWays);
    QString kindOn;
    for (const QString& column : joined)
        kindOn += (kindOn.isEmpty() ? QString() : QStringLiteral(" And ")) + QStringLiteral("K.%1=Coalesce(B.%1,'')").arg(column);
    const auto count = [](const QString& condition) {
        return QStringLiteral("Sum(Case When %1 Then 1 Else 0 End)").arg(condition);
    };
    const auto kindOf = [](const QString& condition) {
        return QStringLiteral("Max(Case When %1 Then K.KID Else 0 End)").arg(condition);
    };
    const QString halves[4] = {QStringLiteral("K.CLS<7 And B.F=1 And B.MY<>0"), QStringLiteral("K.CLS<7 And B.F=-1 And B.MY<>0"),
                               QStringLiteral("K.CLS>=7 And B.F=1 And B.MY<>0"), QStringLiteral("K.CLS>=7 And B.F=-1 And B.MY<>0")};
    // A line the rule decides: an account that is not odd, its keys, direction, amount and
    // place there, an amount of none or of at least the smallest. (The range holds no
    // carry-forward line.) A missing direction or amount makes the condition unknown, which
    // counts the line as one the rule does not decide.
    const QString decidedLine = QStringLiteral(
        "K.ODD=0 And B.TT Is Not Null And B.CER Is Not Null And B.HDO Is Not Null And B.RN Is Not Null"
        " And B.F In (1,-1) And (B.MY=0 Or B.MY>=%1)")
                                    .arg(kLeastAmount);
    // A voucher is plain when each half it has is one debit and one credit line, all of one
    // amount, and its lines' places tell which comes first. (A half of one line is left to
    // the shape's building, which finds it unbalanced.) Every line of an amount of a voucher
    // without odd lines falls in one of the four places, so the places hold one line each
    // when the lines of an amount are as many as the places that have a kind; and its amounts
    // are not negative, so the largest amount is the largest of those not zero.
    QStringList present;
    for (int i = 0; i < 4; ++i)
        present << QStringLiteral("Case When %1>0 Then 1 Else 0 End").arg(kindOf(halves[i]));
    QStringList alone{QStringLiteral("Sum(Case When %1 Then 0 Else 1 End)>0").arg(decidedLine), QStringLiteral("Count(Distinct B.RN)<>Count(*)"),
                      count(QStringLiteral("B.MY<>0")) + QStringLiteral("<>") + present.join(u'+'),
                      QStringLiteral("Min(Case When B.MY<>0 Then B.MY End)<>Max(B.MY)")};
    // Where a voucher may hold several units, it is built unit by unit.
    if (!oneUnit)
        alone << QStringLiteral("Min(Coalesce(B.HDO,''))<>Max(Coalesce(B.HDO,''))");
    // Lines of one unit group by their month and number alone, in the order of the lines'
    // index, rather than being sorted by the unit too.
    const bool unitGroups = oneUnit && !rangeOfOneUnit;
    const QString ways =
        QStringLiteral("Create Temp Table %1 As Select Coalesce(B.TT,'') As TT,Coalesce(B.CER,'') As CER,%2 As HDO,"
                       "Case When %3 Then %4 Else %5 End As WAY,%6 As FD,%7 As FC,%8 As BD,%9 As BC,"
                       "Max(B.MY) As AMT,Min(B.RN) As FIRSTRN"
                       " From %10 B Join %11 K On %12 Where %13 Group By B.TT,B.CER%14")
            .arg(table,
                 !oneUnit     ? QStringLiteral("Cast('' As \aChar\b(60))")
                     : unitGroups ? QStringLiteral("Coalesce(B.HDO,'')")
                                  : QStringLiteral("Coalesce(Max(B.HDO),'')"),
                 alone.join(QStringLiteral(" Or ")), QString::number(VoucherAlone), QString::number(InDatabase),
                 kindOf(halves[0]), kindOf(halves[1]), kindOf(halves[2]), kindOf(halves[3]))
            .arg(CCwBill::GetBookTableName(false, 1, 0), QString::fromLatin1(kDifferenceKinds), kindOn, rangeOfB,
                 unitGroups ? QStringLiteral(",B.HDO") : QString());
    // The index in the order the vouchers are read and numbered in, unit first.
    return db->Execute(QStringLiteral("Drop Table If Exists ") + table) && db->Execute(ways)
            && db->Execute(QStringLiteral("Create Index %1_1 On %1 (HDO,TT,CER)").arg(table))
            && db->Execute(QStringLiteral("Analyze ") + table) && db->Execute(QStringLiteral("Analyze ") + QString::fromLatin1(kDifferenceKinds))
        ? 1
        : 0;
}

// One record of a shape: its item, direction and amount as a multiple of the voucher's.
struct ShapeRecord {
    QString item;
    int f = 1;
    int times = 1;
};

// The records of the plain vouchers whose lines have the kinds (debit, credit of each half; 0
// none) into records: true when the voucher's building gives them for every amount (none when
// its halves net alike), false when it does not (the voucher is built alone).
bool buildShape(const DifferenceSetup& setup, const QList<DifferenceKind>& kinds, const int ids[4],
                QList<ShapeRecord>& records)
{
    records.clear();
    const auto build = [&](double amount, QList<CQords>& out) {
        QList<CQords> lines;
        double income = 0;
        double budget = 0;
        for (int i = 0; i < 4; ++i) {
            if (ids[i] <= 0)
                continue;
            const DifferenceKind& kind = kinds.at(ids[i] - 1);
            CCwBill line;
            line.SetUnit(kind.texts.at(0));
            for (int c = 1; c < kind.texts.size(); ++c)
                line.GetStr(CCwBill::ColAccount + c - 1) = kind.texts.at(c);
            line.GetLong(CCwBill::ColClass) = kind.cls;
            const int f = i % 2 == 0 ? 1 : -1;
            line.GetLong(CCwBill::ColDirection) = f;
            line.GetDouble(CCwBill::ColAmount) = amount;
            lines << line;
            if (kind.cls == 5 || kind.cls == 6)
                income += f * amount;
            else if (kind.cls == 7 || kind.cls == 8)
                budget += f * amount;
        }
        out.clear();
        // Halves that net alike give the voucher no records.
        if (std::fabs(income - budget) <= .001)
            return 0;
        QString err;
        return BuildGroupDifferences(lines, setup.entries, setup.cashList, setup.otherItem, out, err) < 0 ? -1 : 1;
    };
    QList<CQords> unit;
    const int built = build(1, unit);
    if (built < 0)
        return false;
    for (const CQords& record : std::as_const(unit)) {
        const double times = record.GetDouble(CCwBill::ColAmount);
        if (times != 1 && times != -1 && times != 2 && times != -2)
            return false;
        records << ShapeRecord{record.GetStr(CCwBill::ColAccount), int(record.GetLong(CCwBill::ColDirection)), int(times)};
    }
    // The same records, in proportion, at the smallest amount and at a large one.
    for (const double amount : {kLeastAmount, 98765432.17}) {
        QList<CQords> out;
        if (build(amount, out) != built || out.size() != records.size())
            return false;
        for (qsizetype i = 0; i < out.size(); ++i) {
            const ShapeRecord& r = records.at(i);
            if (out.at(i).GetStr(CCwBill::ColAccount) != r.item || out.at(i).GetLong(CCwBill::ColDirection) != r.f
                || out.at(i).GetDouble(CCwBill::ColAmount) != r.times * amount)
                return false;
        }
    }
    return true;
}

// The shapes of the plain vouchers that the building decides into their private tables: a
// plain voucher of another shape is built alone. 1, or 0 on a database failure.
int writeDifferenceShapes(CQodbs* db, const DifferenceSetup& setup, const QList<DifferenceKind>& kinds)
{
    const QString ways = QString::fromLatin1(kDifferenceWays);
    const QString shapes = QString::fromLatin1(kDifferenceShapes);
    const QString shapeRecords = QString::fromLatin1(kShapeRecords);
    QStringList cols[4];
    if (db->QueryColumns(QStringLiteral("Select Distinct FD,FC,BD,BC From %1 Where WAY=%2").arg(ways).arg(InDatabase), cols, 4)
        < 0)
        return 0;
    struct Shape {
        int ids[4];
        int records;
    };
    QList<Shape> decided;
    struct Row {
        int ids[4];
        int seq;
        ShapeRecord record;
    };
    QList<Row> rows;
    for (qsizetype r = 0; r < cols[0].size(); ++r) {
        Shape shape{};
        bool valid = true;
        for (int i = 0; i < 4; ++i) {
            bool ok = false;
            shape.ids[i] = cols[i].at(r).trimmed().toInt(&ok);
            valid = valid && ok && shape.ids[i] >= 0 && shape.ids[i] <= kinds.size();
        }
        QList<ShapeRecord> records;
        if (!valid || !buildShape(setup, kinds, shape.ids, records))
            continue;
        shape.records = int(records.size());
        decided << shape;
        for (qsizetype i = 0; i < records.size(); ++i)
            rows << Row{{shape.ids[0], shape.ids[1], shape.ids[2], shape.ids[3]}, int(i) + 1, records.at(i)};
    }
    const QString ids = QStringLiteral("FD \aLong\b,FC \aLong\b,BD \aLong\b,BC \aLong\b");
    if (!db->Execute(QStringLiteral("Drop Table If Exists ") + shapes)
        || !db->Execute(QStringLiteral("Drop Table If Exists ") + shapeRecords)
        || !db->Execute(QStringLiteral("Create Temp Table %1 (%2,RECS \aLong\b)").arg(shapes, ids))
        || !db->Execute(QStringLiteral("Create Temp Table %1 (%2,SEQ \aLong\b,ITEM \aChar\b(60),F \aLong\b,TIMES \aLong\b)")
                            .arg(shapeRecords, ids)))
        return 0;
    if (!decided.isEmpty()
        && db->RunCommandRows(QStringLiteral("Insert Into %1(FD,FC,BD,BC,RECS) Values(?,?,?,?,?)").arg(shapes),
                              int(decided.size()),
                              [&](int i, QVariantList& values) {
                                  const Shape& shape = decided.at(i);
                                  values << shape.ids[0] << shape.ids[1] << shape.ids[2] << shape.ids[3] << shape.records;
                              })
            != 1)
        return 0;
    if (!rows.isEmpty()
        && db->RunCommandRows(QStringLiteral("Insert Into %1(FD,FC,BD,BC,SEQ,ITEM,F,TIMES) Values(?,?,?,?,?,?,?,?)").arg(shapeRecords),
                              int(rows.size()),
                              [&](int i, QVariantList& values) {
                                  const Row& row = rows.at(i);
                                  values << row.ids[0] << row.ids[1] << row.ids[2] << row.ids[3] << row.seq << row.record.item
                                         << row.record.f << row.record.times;
                              })
            != 1)
        return 0;
    // The planner's statistics of the few shapes: without them a server takes them for many
    // and the vouchers that join them for almost none.
    return db->Execute(QStringLiteral("Analyze ") + shapes) && db->Execute(QStringLiteral("Analyze ") + shapeRecords) ? 1 : 0;
}

// The private table of the vouchers (alias W) with its shape's records (alias S), when decided.
QString waysWithShapes()
{
    return QStringLiteral("%1 W Left Join %2 S On S.FD=W.FD And S.FC=W.FC And S.BD=W.BD And S.BC=W.BC")
        .arg(QString::fromLatin1(kDifferenceWays), QString::fromLatin1(kDifferenceShapes));
}

// The way a voucher of waysWithShapes takes.
QString wayOfVoucher()
{
    return QStringLiteral("Case When W.WAY=%1 And S.RECS Is Not Null Then %1 Else %2 End")
        .arg(QString::number(InDatabase), QString::number(VoucherAlone));
}

// A voucher of the private table: its keys as stored, its way and its number of records.
struct WayRow {
    QString month;
    QString number;
    QString unit;
    int way = 0;
    int records = 0;
};

QString voucherOrderKey(const QString& unit, const QString& month, const QString& number)
{
    return unit + u'\t' + month + u'\t' + number;
}

// The vouchers of the private table in the order the statement numbers them: false when they
// cannot be read, or into ordered false when that order is not the one the vouchers are taken
// in one by one (keys the reading would change), so that the range is built one by one.
bool readDifferenceWays(CQodbs* db, QList<WayRow>& rows, bool& ordered)
{
    rows.clear();
    QStringList cols[5];
    if (db->QueryColumns(QStringLiteral("Select W.TT,W.CER,W.HDO,%1,Coalesce(S.RECS,0) From %2 Order By W.HDO,W.TT,W.CER")
                             .arg(wayOfVoucher(), waysWithShapes()),
                         cols, 5)
        < 0)
        return false;
    ordered = true;
    QString previous;
    for (qsizetype r = 0; r < cols[0].size(); ++r) {
        WayRow row{cols[0].at(r), cols[1].at(r), cols[2].at(r), cols[3].at(r).trimmed().toInt(),
                   cols[4].at(r).trimmed().toInt()};
        const QString key = voucherOrderKey(row.unit, row.month, row.number);
        if (row.month != row.month.trimmed() || row.number != row.number.trimmed() || row.unit != row.unit.trimmed()
            || (r > 0 && !(previous < key)))
            ordered = false;
        previous = key;
        rows << row;
    }
    return true;
}

// The records of the plain vouchers in one statement: each record of the voucher's shape, its
// amount the shape's multiple of the voucher's, its place RN over the range after the records
// of the vouchers before it; every other column as the voucher's first line has it, read as a
// record would be. 1, or 0 on a database failure.
int insertShapeRecords(CQodbs* db, const CQoVoucherRange& range, bool oneUnit)
{
    const CCwBill record;
    const CQoDbColArray columns = record.GetColumns();
    QStringList fields;
    QStringList values;
    for (int i = 0; i < columns.size(); ++i) {
        const CQoDbCol& column = columns.at(i);
        if (!column.IsStored())
            continue;
        fields << column.field;
        QString value;
        if (i == CCwBill::ColAccount) {
            value = QStringLiteral("R.ITEM");
        } else if (i >= CCwBill::ColAux0 && i < CCwBill::ColAux0 + 15) {
            value = QStringLiteral("''");
        } else if (i == CCwBill::ColLine) {
            value = QStringLiteral("V.START+R.SEQ");
        } else if (i == CCwBill::ColDirection) {
            value = QStringLiteral("R.F");
        } else if (i == CCwBill::ColAmount) {
            value = QStringLiteral("R.TIMES*V.AMT");
        } else if (i == CCwBill::ColQuantity || i == CCwBill::ColForeign) {
            value = QStringLiteral("0");
        } else if (column.IsText()) {
            // A missing text is read, and so written, as an empty one; a trailing blank is
            // dropped by the reading.
            value = ReadTextOf(QStringLiteral("L.") + column.field);
        } else {
            value = QStringLiteral("Coalesce(L.%1,0)").arg(column.field);
        }
        values << value;
    }
    LedgerSelection lines = VoucherRangeSelection(range);
    lines.alias = QStringLiteral("L");
    // Each voucher's records follow those of the vouchers before it in the order of their keys:
    // a plain voucher's as many as its shape gives, one built alone's as many as it got. The
    // keys are distinct here (readDifferenceWays found them in order), so a running sum by
    // rows is the sum by keys, without the peers a sum by keys looks for.
    const QString records = QStringLiteral("Case When W.WAY=%1 And S.RECS Is Not Null Then S.RECS Else Coalesce(A.RECS,0) End")
                                .arg(QString::number(InDatabase));
    const QString numbered =
        QStringLiteral("Select W.TT,W.CER,W.HDO,W.WAY,W.FD,W.FC,W.BD,W.BC,W.AMT,W.FIRSTRN,"
                       "Sum(%1) Over (Order By W.HDO,W.TT,W.CER Rows Between Unbounded Preceding And Current Row)-%1 As START From %2 Left Join %3 A On A.TT=W.TT"
                       " And A.CER=W.CER And A.HDO=W.HDO")
            .arg(records, waysWithShapes(), QString::fromLatin1(kAloneRecords));
    // A voucher of the database's way has a decided shape, and only the decided shapes have
    // records: the join to them keeps those vouchers, and the way is the private table's as
    // stored, so that a server weighs the vouchers kept by its statistics rather than take a
    // computed way for one that holds for almost none (and look each voucher's line up alone).
    const QString sql =
        QStringLiteral("Insert Into %1(%2) Select %3 From (%4) V Join %5 R On R.FD=V.FD And R.FC=V.FC And R.BD=V.BD"
                       " And R.BC=V.BC Join %6 L On L.TT=V.TT And L.CER=V.CER And L.RN=V.FIRSTRN%7 Where V.WAY=%8 And %9")
            .arg(record.GetTableName(QoLedgerDifference), fields.join(u','), values.join(u','), numbered,
                 QString::fromLatin1(kShapeRecords), CCwBill::GetBookTableName(false, 1, 0),
                 oneUnit ? QStringLiteral(" And L.HDO=V.HDO") : QString(), QString::number(InDatabase),
                 BuildLedgerWhere(lines).Inline());
    return ExecuteRangeInsert(db, sql) ? 1 : 0;
}

// The difference records of the range replaced by new ones, inside the caller's transaction:
// the plain vouchers' written by the database, the others built one by one. 1, or 0 with the
// reason in the connection.
int replaceRangeDifferences(CQodbs* db, const CQoVoucherRange& range)
{
    DifferenceSetup setup;
    if (!loadSetup(db, setup))
        return 0;
    const QString where = QStringLiteral("Where ") + BuildVoucherRangeCondition(range);
    LedgerSelection rangeSelection = VoucherRangeSelection(range);
    rangeSelection.alias = QStringLiteral("B");
    const QString rangeOfB = BuildLedgerWhere(rangeSelection).Inline();
    CCwBill book;
    QList<DifferenceKind> kinds;
    QStringList joined;
    QList<WayRow> ways;
    bool ordered = false;
    bool rangeOfOneUnit = false;
    if (!writeDifferenceKinds(db, rangeOfB, kinds, joined, rangeOfOneUnit)
        || !writeDifferenceWays(db, rangeOfB, joined, setup.oneUnit, rangeOfOneUnit)
        || !writeDifferenceShapes(db, setup, kinds) || !readDifferenceWays(db, ways, ordered))
        return 0;
    // The number of records of each voucher built alone, for the numbering of the others.
    const QString aloneRecords = QString::fromLatin1(kAloneRecords);
    if (!db->Execute(QStringLiteral("Drop Table If Exists ") + aloneRecords)
        || !db->Execute(
            QStringLiteral("Create Temp Table %1 (TT \aChar\b(60),CER \aChar\b(60),HDO \aChar\b(60),RECS \aLong\b)")
                .arg(aloneRecords)))
        return 0;
    QList<VoucherRecords> alone;
    if (!ordered) {
        // Keys the reading would change: the whole range one by one, as the vouchers alone.
        if (!buildVoucherByVoucher(db, setup, where, alone))
            return 0;
        QList<CQords> records = numberedRecords(alone);
        if (DeleteRangeRecords(db, QoLedgerDifference, range) < 0
            || CQordsSql::CopyRecordsIn(book, db, QoLedgerDifference, records) != 1)
            return 0;
    } else {
        const bool anyAlone = std::any_of(ways.cbegin(), ways.cend(), [](const WayRow& w) { return w.way == VoucherAlone; });
        if (anyAlone) {
            const QString bookTable = CCwBill::GetBookTableName(false, 1, 0);
            const QString theirs =
                QStringLiteral(" And Exists(Select 1 From %1 Where %2=%3 And W.TT=Coalesce(%4.TT,'')"
                               " And W.CER=Coalesce(%4.CER,'')%5)")
                    .arg(waysWithShapes(), wayOfVoucher(), QString::number(VoucherAlone), bookTable,
                         setup.oneUnit ? QStringLiteral(" And W.HDO=Coalesce(%1.HDO,'')").arg(bookTable) : QString());
            if (!buildVoucherByVoucher(db, setup, where + theirs, alone))
                return 0;
        }
        QHash<QString, qsizetype> aloneOf;
        for (qsizetype i = 0; i < alone.size(); ++i)
            aloneOf.insert(voucherOrderKey(alone.at(i).unit, alone.at(i).month, alone.at(i).number), i);
        // The vouchers built alone take their places in the numbering; the database numbers the
        // others after them by the same counts.
        QList<CQords> records;
        QList<const WayRow*> counted;
        int next = 1;
        for (WayRow& row : ways) {
            if (row.way == VoucherAlone) {
                const qsizetype at = aloneOf.value(voucherOrderKey(row.unit, row.month, row.number), -1);
                row.records = at < 0 ? 0 : int(alone.at(at).records.size());
                for (int i = 0; i < row.records; ++i) {
                    CQords record = alone.at(at).records.at(i);
                    record.GetLong(CCwBill::ColLine) = next + i;
                    records << record;
                }
                counted << &row;
            }
            if (row.records > 0)
                next += row.records;
        }
        if (!counted.isEmpty()
            && db->RunCommandRows(QStringLiteral("Insert Into %1(RECS,TT,CER,HDO) Values(?,?,?,?)").arg(aloneRecords),
                                  int(counted.size()),
                                  [&](int i, QVariantList& values) {
                                      const WayRow& row = *counted.at(i);
                                      values << row.records << row.month << row.number << row.unit;
                                  })
                != 1)
            return 0;
        if (DeleteRangeRecords(db, QoLedgerDifference, range) < 0 || !insertShapeRecords(db, range, setup.oneUnit)
            || (!records.isEmpty() && CQordsSql::CopyRecordsIn(book, db, QoLedgerDifference, records) != 1))
            return 0;
    }
    for (const char* table : {kShapeRecords, kDifferenceShapes, kDifferenceWays, kDifferenceKinds, kAloneRecords}) {
        if (!db->Execute(QStringLiteral("Drop Table ") + QString::fromLatin1(table)))
            return 0;
    }
    return 1;
}

} // namespace

int RegenerateDifferenceRecords(CQodbs* db, const CQoVoucherRange& range, CQoQuestion& question, QString* report)
{
    if (!HasUnitAccess(db, QString(), QString(), false))
        return refuse(db, report);
    if (!range.unit.isEmpty() && !oneUnitPerVoucher(db)) {
        db->SetErrorText(QStringLiteral("应该选择所有单位"));
        return refuse(db, report);
    }
    const QString words =
        QStringLiteral("为") + DescribeVoucherRange(db, range) + QStringLiteral("重新生成预算结余到当期盈余差异调节记录。");
    if (!question.IsGranted(kConsentReplace)) {
        question.Raise(words + QStringLiteral("重新生成时，将首先删除已有的指定范围内的差异调节记录，")
                           + QStringLiteral("然后再从指定范围内的凭证中逐张生成差异调节记录，继续吗？"),
                       kConsentReplace, QoMsgYesNoCancel);
        return nothingToTell(report);
    }
    bool done = false;
    {
        CQoBusy busy;
        CQoShowErrors quiet(db, false);
        // From the reading of the vouchers to the log line one unit: a voucher that cannot be
        // paired, or any failing statement, keeps the old records.
        CQoTransaction trans(db);
        done = trans && db->LockForTransaction(CCwBill::GetBookTableName(false, 1, 2)) && replaceRangeDifferences(db, range)
            && QoListClassOf(CCashFlow()).WriteLog(db, QoDifferenceItems, u'W', words) && trans.Commit();
    }
    return done ? nothingToTell(report, 1) : refuse(db, report);
}

int DeleteAllDifferenceRecords(CQodbs* db, CQoQuestion& question, QString* report)
{
    if (!HasUnitAccess(db, QString(), QString(), false))
        return refuse(db, report);
    if (!question.IsGranted(kConsentReplace)) {
        question.Raise(kDeleteAll + QStringLiteral("，继续吗？"), kConsentReplace, QoMsgYesNoCancel);
        return nothingToTell(report);
    }
    bool done = false;
    {
        CQoBusy busy;
        CQoShowErrors quiet(db, false);
        CQoTransaction trans(db);
        // Every row of the book, on purpose: the record layer refuses a deletion without condition.
        done = trans && db->Execute(QStringLiteral("Delete From ") + CCwBill::GetBookTableName(false, 1, 2))
            && QoListClassOf(CCashFlow()).WriteLog(db, QoDifferenceItems, u'W', kDeleteAll) && trans.Commit();
    }
    return done ? nothingToTell(report, 1) : refuse(db, report);
}

/*
 * Defines the table of wage income tax rates, guards changes to it, fills it with defaults and
 * computes the tax. The row with code 0 holds the yearly deduction and has no rate; the codes from
 * 1 up are brackets whose start amounts must rise with the code. ValidateCodeName checks a row by
 * itself, and CanChange checks it against the stored rows through CheckIncomeTaxOrder.
 * ComputeIncomeTax relies on that order and does not check it again.
 */
#include "sysadmin/IncomeTax.h"

#include "foundation/database/QoTransaction.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/RecordSql.h"
#include "foundation/util/NumberText.h"

#include <QHash>

#include <algorithm>

namespace {

// Amounts have two decimals, so a tenth of a cent absorbs the rounding of doubles without hiding a
// real difference. It also serves as the lowest rate accepted, in percent.
constexpr double kTolerance = 0.001;

QString taxAmountText(double value)
{
    return FormatNumberPrefixed(0, 0, 2, true, QString(), value).trimmed();
}

} // namespace

int CQoIncomTaxTable::GetColumns(CQoDbColArray& columns) const
{
    CQosetClass::GetColumns(columns);
    // Pos ties each column to the enumerator by which records read and write it, so the two must
    // be changed together.
    columns << Col::Text(QStringLiteral("KNO"), QStringLiteral("序号"), 3)
                   .Key()
                   .Kind(QoKindCode)
                   .NotEmpty()
                   .ListWidth(60)
                   .Pos(CQoIncomTax::ColCode)
            << Col::Text(QStringLiteral("NA"), QStringLiteral("说明"), 60)
                   .Kind(QoKindName)
                   .NotEmpty()
                   .ListWidth(160)
                   .Pos(CQoIncomTax::ColName)
            << Col::Number(QStringLiteral("MY"), QStringLiteral("应税所得额起点金额"), 12, 2)
                   .ListWidth(150)
                   .Align(1)
                   .Pos(CQoIncomTax::ColStart)
            << Col::Number(QStringLiteral("RATE"), QStringLiteral("税率(％)"), 9, 6)
                   .ListWidth(80)
                   .Align(1)
                   .Pos(CQoIncomTax::ColRate);
    return int(columns.size());
}

QString CQoIncomTaxTable::GetCaption(int) const
{
    return QStringLiteral("薪酬所得税税率");
}

QString CQoIncomTaxTable::GetTerm(const QString& placeholder, int nTab) const
{
    static const QHash<QString, QString> words{
        {QStringLiteral("##code@"), QStringLiteral("序号")},   {QStringLiteral("##rds@"), QStringLiteral("说明")},
        {QStringLiteral("##father@"), QStringLiteral("父项")}, {QStringLiteral("##sub@"), QStringLiteral("子项")},
        {QStringLiteral("##name@"), QStringLiteral("说明")},   {QStringLiteral("##numna@"), QStringLiteral("项")},
        {QStringLiteral("##imf@"), QStringLiteral("账务信息")},
    };
    const auto found = words.constFind(placeholder);
    // Terms not listed here fall back to the base class wording.
    return found != words.constEnd() ? *found : CQosetClass::GetTerm(placeholder, nTab);
}

int CQoIncomTaxTable::GetRightNo(int, int op) const
{
    switch (op) {
    case 0: case 10: return -1;
    case 1: case 2: case 3: return 15;
    case 11: case 12: case 13: return 31;
    case 20: return 577;
    case 21: return 566;
    default: return 0;
    }
}

// Codes 0 and 1 have fixed roles, so those rows cannot be deleted or given another code. Operation
// 1 is refused only when current carries a different code, which leaves their name, amount and
// rate open to change. Other rows need only the base class check.
bool CQoIncomTaxTable::CheckUnitRight(CQodbs* db, int nTab, int operation, const CQoset& record,
                                      const CQoset* current) const
{
    if (!CQosetClass::CheckUnitRight(db, nTab, operation, record, current))
        return false;
    const QString code = record.GetCode().trimmed();
    if (code != QLatin1String("0") && code != QLatin1String("1"))
        return true;
    const QString name = code == QLatin1String("0") ? QStringLiteral("操作基本费用扣除额(年度)") : QStringLiteral("第一档税率");
    if (operation == 1 && current && current->GetCode().trimmed() != code) {
        record.Refuse(db, nTab, QStringLiteral("不能修改%1的序号").arg(name));
        return false;
    }
    if (operation == 2) {
        record.Refuse(db, nTab, QStringLiteral("不能删除") + name);
        return false;
    }
    return true;
}

// The list is taken by value because it is sorted here. An empty result means the order is right;
// otherwise the text names the first offending pair.
QString CheckIncomeTaxOrder(QList<CIncomeTaxStep> rows)
{
    // Numbers, not texts, order the codes: bracket 10 comes after bracket 9.
    std::stable_sort(rows.begin(), rows.end(), [](const CIncomeTaxStep& a, const CIncomeTaxStep& b) { return a.code < b.code; });
    // Position 0 is taken to be the deduction row and left out, as its 60000 would clash with
    // bracket 1 starting at 0. With brackets starting at 0, 36000 and 30000, the third against the
    // second gives a gap of -6000 and the order message; a second 36000 gives 0 and the duplicate
    // message.
    for (qsizetype i = 2; i < rows.size(); ++i) {
        for (qsizetype j = 1; j < i; ++j) {
            const double gap = rows.at(i).start - rows.at(j).start;
            if (gap > kTolerance)
                continue;
            const QString pair = QStringLiteral("：\n%1 -- %2\n%3 -- %4")
                                     .arg(rows.at(j).code)
                                     .arg(rows.at(j).start, 0, 'f', 2)
                                     .arg(rows.at(i).code)
                                     .arg(rows.at(i).start, 0, 'f', 2);
            return (gap > -kTolerance ? QStringLiteral("起点金额数不能重复") : QStringLiteral("起点金额数和序号大小顺序不一致")) + pair;
        }
    }
    return QString();
}

bool CQoIncomTaxTable::CanChange(CQodbs* db, int nTab, const CQoset& record, const CQoset& parent, int flag,
                                 const CQoset* other) const
{
    if (!CQosetClass::CanChange(db, nTab, record, parent, flag, other))
        return false;
    CQoIncomTax all;
    QList<CQords> stored;
    if (CQordsSql::Select(all, db, nTab, QString(), &stored) < 0)
        return false;
    QList<CIncomeTaxStep> steps;
    const QString changed = record.GetCode().trimmed();
    // For flag 0 with another record given, that record's code is the one being replaced. Changing
    // code 7 to 8 drops both from the stored rows and adds the new 8 once, so the row is not
    // compared with its own old state.
    const QString replaced = flag == 0 && other ? other->GetCode().trimmed() : changed;
    for (const CQords& row : std::as_const(stored)) {
        const QString code = CQoIncomTax(row).GetCode().trimmed();
        if (code == changed || code == replaced)
            continue;
        steps << CIncomeTaxStep{code.toInt(), row.GetDouble(CQoIncomTax::ColStart)};
    }
    // Appending at the end is enough, since CheckIncomeTaxOrder sorts by code.
    steps << CIncomeTaxStep{changed.toInt(), record.GetDouble(CQoIncomTax::ColStart)};
    const QString refusal = CheckIncomeTaxOrder(steps);
    if (refusal.isEmpty())
        return true;
    record.Refuse(db, nTab, refusal);
    return false;
}

CQoIncomTax::CQoIncomTax() : CQoset(QoTableClassOf<CQoIncomTaxTable>())
{
    InitSchema();
}

CQoIncomTax::CQoIncomTax(const CQords& record) : CQoIncomTax()
{
    Copy(record);
}

int CQoIncomTax::ValidateCodeName(CQodbs* db, int nTab)
{
    const int base = CQoset::ValidateCodeName(db, nTab);
    if (base <= 0)
        return base;
    if (Start() < -kTolerance)
        return Refuse(db, nTab, QStringLiteral("起点金额不能小于0.00元！"));
    if (GetCode().trimmed() == QLatin1String("0")) {
        // The deduction row has its rate forced to 0 and returns before the rate checks, which
        // would refuse a zero.
        GetDouble(ColRate) = 0;
        return base;
    }
    if (Rate() < kTolerance)
        return Refuse(db, nTab, QStringLiteral("税率应该大于0％！"));
    if (Rate() > 99.999)
        return Refuse(db, nTab, QStringLiteral("税率应该小于100％！"));
    return base;
}

int BuildDefaultIncomeTaxTable(QList<CQords>& rows)
{
    rows.clear();
    // The two arrays run in parallel and must keep the same length, because the loop counts by
    // starts alone.
    const double starts[] = {0, 36000, 144000, 300000, 420000, 660000, 960000};
    const double rates[] = {3, 10, 20, 25, 30, 35, 45};
    CQoIncomTax deduction;
    deduction.SetCode(QStringLiteral("0"));
    deduction.SetName(QStringLiteral("基本费用扣除额(年度)"));
    deduction.GetDouble(CQoIncomTax::ColStart) = 60000;
    deduction.GetDouble(CQoIncomTax::ColRate) = 0;
    rows << deduction;
    const int n = int(std::size(starts));
    for (int i = 0; i < n; ++i) {
        CQoIncomTax row;
        row.SetCode(QString::number(i + 1));
        // A bracket's name needs the next start amount, which the last one lacks: index 0 becomes
        // code 1, from 0 to 36000, and index 6 becomes code 7, above 960000.
        row.SetName(i + 1 < n ? QStringLiteral("%1～%2元").arg(taxAmountText(starts[i]), taxAmountText(starts[i + 1]))
                              : QStringLiteral("超过%1元").arg(taxAmountText(starts[i])));
        row.GetDouble(CQoIncomTax::ColStart) = starts[i];
        row.GetDouble(CQoIncomTax::ColRate) = rates[i];
        rows << row;
    }
    return int(rows.size());
}

// Adds the default rows without clearing the table, so it is meant for an empty one;
// ResetIncomeTaxTable deletes first. A failed insert returns before Commit.
bool InstallDefaultIncomeTaxTable(CQodbs* db)
{
    CQoTransaction trans(db);
    if (!trans)
        return false;
    QList<CQords> rows;
    BuildDefaultIncomeTaxTable(rows);
    for (CQords& row : rows) {
        if (CQordsSql::Insert(row, db, 0) != 1)
            return false;
    }
    return trans.Commit();
}

bool ResetIncomeTaxTable(CQodbs* db)
{
    CQoTransaction trans(db);
    if (!trans)
        return false;
    // The order matters: the outer Commit is reached only when both the delete and the inserts
    // have succeeded.
    return db->Execute(QStringLiteral("Delete From ") + CQoIncomTax().GetTableName(0)) && InstallDefaultIncomeTaxTable(db)
        && trans.Commit();
}

// The brackets must be in ascending order and must not include the deduction row; each rate
// applies only to the part of the amount inside its bracket. For 50000 with the default rates,
// 36000 at 3% gives 1080 and the remaining 14000 at 10% gives 1400, together 2480. Zero, a
// negative amount or an empty list gives 0.
double ComputeIncomeTax(double amount, const QList<CQords>& brackets)
{
    double sum = 0;
    for (qsizetype i = 0; i < brackets.size(); ++i) {
        const double start = brackets.at(i).GetDouble(CQoIncomTax::ColStart);
        // Stopping here is right only because starts ascend: once one is not exceeded, no later
        // one can be.
        if (amount - start < kTolerance)
            break;
        const double upper = i + 1 < brackets.size() ? std::min(amount, brackets.at(i + 1).GetDouble(CQoIncomTax::ColStart)) : amount;
        sum += brackets.at(i).GetDouble(CQoIncomTax::ColRate) * (upper - start) / 100;
    }
    // Rounding once at the end keeps rounding differences of single brackets from adding up.
    return RoundDecimal(2, sum);
}

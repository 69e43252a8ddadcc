#include "ledger/CCwBill.h"
#include "ledger/LedgerSelection.h"

#include "accounts/AccountingParameters.h"
#include "codetables/CQodw.h"
#include "foundation/database/QoListServices.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/database/Qodbs.h"
#include "foundation/util/DateText.h"

#include <algorithm>

namespace {

constexpr int kSequenceWidth = 4;
constexpr int kRenumberLogType = 1;
constexpr int kRenumberTask = 17;
const char* const kNumberMap = "QoVoucherNumberMap";

bool unitPerVoucher(CQodbs* db)
{
    return GetAccountingParameterInt(QoModuleAccounting, QoParamOneUnitPerVoucher, db) != 0;
}

// The directory's vouchers of the period (a month whole, a year as its range of months, which
// the (TT, CER) index serves) and of the class letters (none: every class).
LedgerSelection numberingScope(const QString& period, const QString& letters)
{
    LedgerSelection s;
    if (period.size() <= 4) {
        s.from = period.left(4);
        s.to = s.from;
    } else {
        s.month = period.left(6);
    }
    if (!letters.isEmpty())
        s.numberLetters = letters;
    return s;
}

bool isSequence(const QString& text)
{
    if (text.size() != kSequenceWidth)
        return false;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

// The referring column linked with the directory's column, or empty.
QString linkedColumn(const QList<CQoColumnLink>& links, const QString& referred)
{
    for (const CQoColumnLink& link : links) {
        if (link.referred.compare(referred, Qt::CaseInsensitive) == 0)
            return link.own;
    }
    return QString();
}

struct NumberChange {
    QString month;
    QString unit;
    QString oldNumber;
    QString newNumber;
};

// Gives the directory rows and the rows of every table that refers to a voucher by month and
// number their new numbers, all in the transaction of the renumbering. The directory keeps one row per
// number, so its rows first take a work number no voucher has and then the new one: a change
// from J0002 to J0001 never meets the J0001 that is about to become something else.
bool applyNumberChanges(CQodbs* db, const QList<NumberChange>& changes, const QString& period)
{
    if (changes.isEmpty())
        return true;
    const QString map = QString::fromLatin1(kNumberMap);
    if (!db->Execute(QStringLiteral("Drop Table If Exists ") + map)
        || !db->Execute(QStringLiteral("Create Temp Table %1 (TT \aChar\b(6),HDO \aChar\b(60),OCER \aChar\b(11),"
                                       "NCER \aChar\b(11),WCER \aChar\b(11))")
                            .arg(map)))
        return false;
    const int written = db->RunCommandRows(
        QStringLiteral("Insert Into %1(TT,HDO,OCER,NCER,WCER) Values(?,?,?,?,?)").arg(map), int(changes.size()),
        [&](int i, QVariantList& values) {
            const NumberChange& c = changes.at(i);
            values << c.month << (c.unit.isNull() ? QStringLiteral("") : c.unit) << c.oldNumber << c.newNumber << QStringLiteral("#%1").arg(i + 1);
        });
    if (written != 1)
        return false;
    // Every row of the directory and of the referring tables looks its number up in the map:
    // without an index each look-up reads the whole map, and a month of many vouchers takes
    // minutes instead of a moment.
    if (!db->Execute(QStringLiteral("Create Index %1_1 On %1 (TT,OCER)").arg(map))
        || !db->Execute(QStringLiteral("Create Index %1_2 On %1 (TT,WCER)").arg(map)))
        return false;
    const QString directory = CCwBill::GetBookTableName(true, 1, 0);
    // The vouchers of the scope that the map names: their month, their number in the map's
    // column of the step and, where asked, their unit.
    const auto inMap = [&](LedgerSelection vouchers, const QString& numberColumn, bool byUnit) {
        vouchers.voucherIn = LedgerSelection::VoucherIn{map, numberColumn, byUnit, directory};
        return vouchers;
    };
    auto directoryStep = [&](const QString& from, const QString& to) {
        const LedgerSelection renumbered = inMap(numberingScope(period, QString()), from, true);
        return db->Execute(QStringLiteral("Update %1 Set CER=(Select R.%2 %3) Where %4")
                               .arg(directory, to, VoucherInFrom(renumbered), BuildLedgerWhere(renumbered).Inline()));
    };
    if (!directoryStep(QStringLiteral("OCER"), QStringLiteral("WCER"))
        || !directoryStep(QStringLiteral("WCER"), QStringLiteral("NCER")))
        return false;

    QList<CQoTable> tables;
    GetQoListServices().GetTables(tables, 0);
    QList<CFieldRalate> relations;
    CCwBill().GetReferencingRelations(db, QoLedgerDir1, tables, relations);
    const bool byUnit = unitPerVoucher(db);
    for (const CFieldRalate& relation : std::as_const(relations)) {
        const QString monthColumn = linkedColumn(relation.keyColumns, QStringLiteral("TT"));
        const QString numberColumn = linkedColumn(relation.keyColumns, QStringLiteral("CER"));
        const QString target = linkedColumn(relation.followColumns, QStringLiteral("CER"));
        if (monthColumn.isEmpty() || numberColumn.isEmpty() || target.isEmpty())
            continue;
        const QString& table = relation.table;
        // The referring rows, read in the columns the relation names.
        const auto inOwnColumns = [&](LedgerSelection s) {
            s.alias = table;
            s.monthColumn = monthColumn;
            s.numberColumn = numberColumn;
            s.unitColumn = relation.unitField;
            return s;
        };
        const LedgerSelection renumbered =
            inMap(inOwnColumns(numberingScope(period, QString())), QStringLiteral("OCER"), byUnit);
        QString where = BuildLedgerWhere(renumbered).Inline();
        if (!relation.condition.isEmpty())
            where += QStringLiteral(" And (") + relation.condition + u')';
        if (!db->Execute(QStringLiteral("Update %1 Set %2=(Select R.NCER %3) Where %4")
                             .arg(table, target, VoucherInFrom(renumbered), where)))
            return false;
    }
    return db->Execute(QStringLiteral("Drop Table ") + map);
}

} // namespace

QString FormatVoucherDisplayKey(CQodbs* db, const QString& unit, const QString& month, const QString& number)
{
    QString key;
    if (unitPerVoucher(db) && !unit.isEmpty()) {
        CQodw dw;
        if (dw.FindByCode(db, unit, 0) > 0)
            key = dw.GetName();
    }
    return key + FormatDateText(month, QString()) + QStringLiteral("№") + number;
}

QString CCwBill::FormatVoucherKey(CQodbs* db) const
{
    return FormatVoucherDisplayKey(db, GetStr(ColUnit), GetStr(ColMonth), GetStr(ColNumber));
}

QString MakeVoucherKeyText(const QString& unit, const QString& month, const QString& number)
{
    QString key = QStringLiteral("%1_%2_%3").arg(month, number, unit);
    while (key.endsWith(u'_'))
        key.chop(1);
    return key;
}

void CCwBill::ParseVoucherKey(const QString& key)
{
    const QStringList fields = key.split(u'_');
    GetStr(ColMonth) = fields.value(0);
    GetStr(ColNumber) = fields.value(1);
    GetStr(ColUnit) = fields.value(2);
}

QString DescribeRenumberScope(CQodbs* db, const QString& unit, const QString& period, const QString& letters)
{
    QString text;
    if (unitPerVoucher(db)) {
        CQodw dw;
        if (!unit.isEmpty()) {
            if (dw.FindByCode(db, unit, 0) > 0)
                text = dw.ExpandKeyTemplate(QStringLiteral("KNO(NA)"));
        } else if (db->CountRecords(dw.GetTableName(0), QString(), QString()) > 0) {
            text = QStringLiteral("所有单位");
        }
    }
    text += FormatDateText(period, QString()) + QStringLiteral("的所有");
    if (!letters.isEmpty())
        text += QStringLiteral("“%1”字").arg(letters);
    return text;
}

// The vouchers numbered together with the row's: its numbering period and class, and its unit
// exactly where vouchers keep one.
static LedgerSelection voucherGroup(const CCwBill& row, CQodbs* db)
{
    const bool byYear = GetAccountingParameterInt(QoModuleAccounting, QoParamNumberingByYear, db) != 0;
    const QString& month = row.GetStr(CCwBill::ColMonth);
    LedgerSelection group = numberingScope(byYear ? month.left(4) : month, row.GetVoucherClassLetters());
    if (unitPerVoucher(db) && !row.GetStr(CCwBill::ColUnit).isEmpty()) {
        group.unit = row.GetStr(CCwBill::ColUnit);
        group.unitExact = true;
    }
    return group;
}

// The new numbers of the vouchers of the scope whose number changes: the position of each in
// date order within its unit, numbering period and class.
static bool planRenumber(const CCwBill& self, CQodbs* db, const QString& unit, const QString& period,
                         const QString& letters, QList<NumberChange>& changes)
{
    const bool byYear = GetAccountingParameterInt(QoModuleAccounting, QoParamNumberingByYear, db) != 0;
    const bool byUnit = unitPerVoucher(db);
    // Every voucher of the numbering periods the scope touches counts for the positions.
    const QString numberingPeriod = byYear ? period.left(4) : period;
    LedgerSelection scope = numberingScope(numberingPeriod, letters);
    if (byUnit) {
        // The unit with its sub-units, and the vouchers without one where units are not strict.
        scope.unit = unit;
        scope.rowsWithoutUnit = !self.IsUnitStrict(QoLedgerDir1);
    }
    const QString where = BuildLedgerWhere(scope).Inline();
    QStringList cols[4];
    if (db->QueryColumns(QStringLiteral("Select TT,Coalesce(HDO,''),T,rtrim(CER) From %1 Where %2")
                             .arg(CCwBill::GetBookTableName(true, 1, 0), where),
                         cols, 4)
        < 0)
        return false;
    struct Row {
        QString month, unit, date, number, group;
    };
    QList<Row> rows;
    for (int i = 0; i < cols[0].size(); ++i) {
        Row r{cols[0].at(i), cols[1].at(i), cols[2].at(i), cols[3].at(i), QString()};
        r.group = r.unit + u'\x1f' + (byYear ? r.month.left(4) : r.month) + u'\x1f' + self.GetVoucherClassLetters(r.number);
        rows << r;
    }
    // The position of a voucher: its date and then its old number, within its unit, numbering
    // period and class.
    std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
        if (a.group != b.group)
            return QString::compare(a.group, b.group) < 0;
        if (a.date != b.date)
            return QString::compare(a.date, b.date) < 0;
        return QString::compare(a.number, b.number) < 0;
    });
    changes.clear();
    int position = 0;
    for (int i = 0; i < rows.size(); ++i) {
        const Row& r = rows.at(i);
        position = i > 0 && rows.at(i - 1).group == r.group ? position + 1 : 1;
        if (!r.month.startsWith(period))
            continue;
        const QString number = self.GetVoucherClassLetters(r.number) + QStringLiteral("%1").arg(position, kSequenceWidth, 10, QLatin1Char('0'));
        if (number != r.number)
            changes << NumberChange{r.month, r.unit, r.number, number};
    }
    return true;
}

int CCwBill::CountRenumberChanges(CQodbs* db, const QString& unit, const QString& period, const QString& letters)
{
    QList<NumberChange> changes;
    return planRenumber(*this, db, unit, period, letters, changes) ? int(changes.size()) : -1;
}

bool CCwBill::RenumberVouchers(CQodbs* db, const QString& unit, const QString& period, const QString& letters)
{
    CQoTransaction trans(db);
    if (!trans)
        return false;
    const bool byYear = GetAccountingParameterInt(QoModuleAccounting, QoParamNumberingByYear, db) != 0;
    const QString numberingPeriod = byYear ? period.left(4) : period;
    QList<NumberChange> changes;
    if (!planRenumber(*this, db, unit, period, letters, changes))
        return false;
    if (!applyNumberChanges(db, changes, numberingPeriod)
        || !GetQoListServices().WriteQoLog(db, kRenumberLogType, kRenumberTask,
                                           DescribeRenumberScope(db, unit, period, letters)
                                               + QStringLiteral("凭证的凭证号重排。")))
        return false;
    return trans.Commit();
}

bool ShiftVoucherNumbers(const CCwBill& row, CQodbs* db)
{
    CQoTransaction trans(db);
    if (!trans)
        return false;
    const QString& number = row.GetStr(CCwBill::ColNumber);
    const QString letters = row.GetVoucherClassLetters();
    LedgerSelection from = voucherGroup(row, db);
    from.numberFrom = number;
    const QString where = BuildLedgerWhere(from).Inline();
    QStringList cols[3];
    if (db->QueryColumns(QStringLiteral("Select TT,Coalesce(HDO,''),rtrim(CER) From %1 Where %2")
                             .arg(CCwBill::GetBookTableName(true, 1, 0), where),
                         cols, 3)
        < 0)
        return false;
    QList<NumberChange> changes;
    int highest = -1;
    for (int i = 0; i < cols[0].size(); ++i) {
        const QString& n = cols[2].at(i);
        // Only numbers of the voucher's shape move: its length and a sequence of digits.
        if (n.size() != number.size() || !isSequence(n.right(kSequenceWidth)))
            continue;
        const int sequence = n.right(kSequenceWidth).toInt();
        highest = std::max(highest, sequence);
        changes << NumberChange{cols[0].at(i), cols[1].at(i), n,
                                n.left(n.size() - kSequenceWidth)
                                    + QStringLiteral("%1").arg(sequence + 1, kSequenceWidth, 10, QLatin1Char('0'))};
    }
    if (changes.isEmpty())
        return false;
    if (highest + 1 >= 10000) {
        db->SetErrorText(QStringLiteral("移动号数太大！"));
        return false;
    }
    const bool byYear = GetAccountingParameterInt(QoModuleAccounting, QoParamNumberingByYear, db) != 0;
    const QString& month = row.GetStr(CCwBill::ColMonth);
    if (!applyNumberChanges(db, changes, byYear ? month.left(4) : month)
        || !GetQoListServices().WriteQoLog(
            db, kRenumberLogType, kRenumberTask,
            QStringLiteral("在") + DescribeRenumberScope(db, row.GetStr(CCwBill::ColUnit), month, letters)
                + QStringLiteral("的凭证中,把凭证“") + row.FormatVoucherKey(db)
                + QStringLiteral("”及其之后的凭证的凭证号向后移动%1号。").arg(1)))
        return false;
    return trans.Commit();
}

#include "ledger/CCwBill.h"
#include "ledger/LedgerSelection.h"

#include "codetables/CVrlMonth.h"
#include "codetables/PeriodChecks.h"
#include "foundation/database/QoListServices.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/RecordSql.h"
#include "foundation/database/SqlConditions.h"
#include "foundation/util/DateRangeCaption.h"
#include "ledger/RegisterLines.h"

#include <QHash>
#include <QSet>

namespace {

constexpr int kRegisterLogType = 2;
constexpr int kRegisterTask = 10;

QString changedMeanwhileText()
{
    return QStringLiteral("账簿数据已被其他操作员修改，请刷新后重新记账！");
}

// The stored values that tell an entered register row from every other: unit, account, date,
// line number, direction, amounts and mark. The row must still be an entered movement row.
QString storedRowCondition(const CQords& row)
{
    LedgerSelection stored;
    stored.book = QoLedgerBook2;
    stored.voucherClass = 0;
    stored.rows = LedgerSelection::EnteredMovements;
    stored.notFromBills = true;
    stored.IncludeExactly(LedgerSelection::KeyUnit, row.GetStr(CCwBill::ColUnit));
    stored.IncludeExactly(LedgerSelection::KeyAccount, row.GetStr(CCwBill::ColAccount));
    stored.day = row.GetStr(CCwBill::ColDate);
    stored.reconcileMark = row.GetStr(CCwBill::ColReconcile);
    stored.line = int(row.GetLong(CCwBill::ColLine));
    stored.direction = int(row.GetLong(CCwBill::ColDirection));
    for (const int column : {int(CCwBill::ColAmount), int(CCwBill::ColQuantity), int(CCwBill::ColForeign)})
        stored.amountsNear << std::pair<int, double>(column, row.GetDouble(column));
    return QStringLiteral("Where ") + BuildLedgerWhere(stored).Inline();
}

bool isBillRow(const CQords& row)
{
    const QString& source = row.GetStr(CCwBill::ColSource);
    return !source.isEmpty() && source != QLatin1String("0");
}

// Every stored value of a row, to tell a row posted back unchanged.
QString rowText(const CQords& row)
{
    QStringList values;
    for (int i = 0; i < row.GetValueCount(); ++i)
        values << row.GetValue(i).ToText();
    return values.join(QChar(0x1f));
}

// Writes the entered rows of a posting against the entered rows the book loaded. Loaded rows
// identical in their stored values form a group, which the posting either leaves as it is (every
// one of them posted back unchanged) or deletes: the group must still be there whole, or the rows
// changed meanwhile and nothing is written. Rows left as they are keep their line numbers, so
// that another cashier's posting of the same book, which saw them too, still finds them.
// keep receives the indexes of posted rows that stay. Runs in the caller's transaction; false
// with the reason in the connection.
bool replaceLoadedRows(CQodbs* db, const QList<CQords>& loaded, const QList<CQords>& posted, QSet<int>& keep)
{
    QStringList order;
    QHash<QString, int> counts;
    QHash<QString, int> loadedTexts;
    for (const CQords& row : loaded) {
        if (isBillRow(row))
            continue;
        const QString where = storedRowCondition(row);
        if (counts[where]++ == 0)
            order << where;
        ++loadedTexts[rowText(row)];
    }
    QHash<QString, QList<int>> unchanged;
    for (int i = 0; i < posted.size(); ++i) {
        if (isBillRow(posted.at(i)))
            continue;
        int& left = loadedTexts[rowText(posted.at(i))];
        if (left > 0) {
            --left;
            unchanged[storedRowCondition(posted.at(i))] << i;
        }
    }
    const QString table = CCwBill::GetBookTableName(false, QoLedgerBook2, 0);
    for (const QString& where : order) {
        const int expected = counts.value(where);
        const QList<int> same = unchanged.value(where);
        int found = 0;
        if (same.size() == expected) {
            found = db->QueryCount(QStringLiteral("Select Count(*) From %1 %2").arg(table, where));
            if (found < 0)
                return false;
            for (const int i : same)
                keep.insert(i);
        } else {
            if (!db->Execute(QStringLiteral("Delete From %1 %2").arg(table, where))) {
                db->SetErrorText(QStringLiteral("保存数据前无法删除旧数据"));
                return false;
            }
            found = db->GetRowsAffected();
        }
        if (found != expected) {
            db->SetErrorText(changedMeanwhileText());
            return false;
        }
    }
    return true;
}

// The voucher number, mark and line number of the bill's row (its month, bill number, account
// and unit), only while it still stands as asLoaded (when given) holds it; 1, or 0 with the
// connection naming the row.
int updateBillRow(CCwBill& row, CQodbs* db, int line, const CQords* asLoaded)
{
    // The bill's row of this account and unit alone: the party's row of the same bill in the
    // other account, and another unit's bill of the same number, keep their own marks.
    LedgerSelection bill;
    bill.book = QoLedgerBook2;
    bill.voucherClass = 0;
    bill.source = QStringLiteral("1");
    bill.rows = LedgerSelection::EnteredMovements;
    bill.month = row.GetStr(CCwBill::ColMonth);
    bill.document = row.GetStr(CCwBill::ColDocument);
    bill.IncludeExactly(LedgerSelection::KeyAccount, row.GetStr(CCwBill::ColAccount));
    bill.IncludeExactly(LedgerSelection::KeyUnit, row.GetStr(CCwBill::ColUnit));
    // Only the row as the register read it: a mark or voucher number another cashier set
    // meanwhile is never written over.
    if (asLoaded) {
        bill.number = asLoaded->GetStr(CCwBill::ColNumber);
        bill.reconcileMark = asLoaded->GetStr(CCwBill::ColReconcile);
        bill.line = int(asLoaded->GetLong(CCwBill::ColLine));
    }
    const QString sql = QStringLiteral("Update %1 Set CER=%2,DZ=%3,RN=%4 Where %5")
                            .arg(CCwBill::GetBookTableName(false, QoLedgerBook2, 0), QuoteText(row.GetStr(CCwBill::ColNumber)),
                                 QuoteText(QString::number(row.GetStr(CCwBill::ColReconcile).toInt())),
                                 QString::number(line), BuildLedgerWhere(bill).Inline());
    if (!db->Execute(sql))
        return 0;
    if (db->GetRowsAffected() <= 0) {
        const QString date = row.GetStr(CCwBill::ColDate).trimmed();
        db->SetErrorText(QStringLiteral("%1票据%2的账簿行已被其他操作员修改，请刷新后重新记账！")
                             .arg(date.isEmpty() ? QString() : date + QStringLiteral(" "),
                                  row.GetDocumentNumberText().trimmed()));
        return 0;
    }
    return 1;
}

// A register of the unit and account takes this lock for its posting: two postings of one
// register wait for each other, so the second sees the first one's rows.
bool lockRegister(CQodbs* db, const QString& unit, const QString& account)
{
    return db->LockForTransaction(QStringLiteral("register/%1/%2").arg(unit, account));
}

} // namespace

int CCwBill::CheckPeriodSpan(CQodbs* db, const QString& from, const QString& to, QString& fromPeriod,
                             QString& toPeriod)
{
    const QString in[2] = {from, to};
    QString out[2] = {from, to};
    for (int i = 0; i < 2; ++i) {
        if (in[i].size() == 4)
            out[i] = in[i] + QStringLiteral("01");
        else if (in[i].size() == 8)
            out[i] = CVrlMonth(db, ModuleOfBook(QoLedgerBook2), in[i].left(4)).GetPeriodOfDate(in[i]);
        QString error;
        if (!CheckDateYear(out[i], &error)) {
            db->SetErrorText(error);
            return 0;
        }
    }
    // The span compares the texts as typed: the end must come before the same point a year on.
    const QString later = QString::number(from.left(4).toInt() + 1) + from.mid(4);
    const int length = int(qMin(later.size(), to.size()));
    if (to.left(length) >= later.left(length)) {
        db->SetErrorText(QStringLiteral("起止时间跨度超过一年"));
        return 0;
    }
    fromPeriod = out[0];
    toPeriod = out[1];
    return 1;
}

namespace {

// The rows of a cashier's register: the account's in the unit, of ordinary vouchers, the
// book's own side unless allMarks, within the days.
LedgerSelection registerSelection(const QString& from, const QString& to, const QString& unit, const QString& account,
                                  bool allMarks)
{
    LedgerSelection s;
    s.book = QoLedgerBook2;
    s.unit = unit;
    s.rowsWithoutUnit = !CCwBill().IsUnitStrict(QoLedgerBook2);
    // One account with its sub-accounts, taken as typed.
    s.include[LedgerSelection::KeyAccount] = account;
    s.voucherClass = 0;
    s.reconcile = allMarks ? -1 : 0;
    s.from = from;
    s.to = to;
    // A register's period is one of days, even when it is given as a year or a month.
    s.byDates = true;
    return s;
}

} // namespace

QString CCwBill::BuildRegisterCondition(const QString& from, const QString& to, const QString& unit,
                                        const QString& account, bool allMarks) const
{
    LedgerSelection s = registerSelection(from, to, unit, account, allMarks);
    s.rows = LedgerSelection::Movements;
    return CombineConditions(1, BuildLedgerWhere(s).Inline(), QString(), 2);
}

int CCwBill::SelectRegisterRows(CQodbs* db, const QString& from, const QString& to, const QString& unit,
                                const QString& account, bool allMarks, QList<CQords>& out)
{
    return SelectBookRecords(db, QoLedgerBook2, 0, BuildRegisterCondition(from, to, unit, account, allMarks),
                             QStringLiteral("Order By T,RN"), out);
}

int CCwBill::QueryRegisterOpening(CQodbs* db, const QString& from, const QString& unit, const QString& account,
                                  bool allMarks, double& amount, double& quantity, double& foreign)
{
    amount = quantity = foreign = 0;
    // The balance brought forward: the openings and every movement before the register's first day.
    LedgerSelection s = registerSelection(from, QString(), unit, account, allMarks);
    s.byDates = false;
    s.broughtForward = true;
    const QString where = CombineConditions(1, BuildLedgerWhere(s).Inline(), QString(), 2);
    QList<CQov> values;
    const int count = db->QueryValues(QStringLiteral("sum(f*my),sum(f*nu),sum(f*wb) From %1 %2")
                                          .arg(GetBookTableName(false, QoLedgerBook2, 0), where),
                                      values);
    if (count < 0)
        return -1;
    double* sums[3] = {&amount, &quantity, &foreign};
    for (int i = 0; i < 3 && i + 1 < values.size(); ++i)
        *sums[i] = values.at(i + 1).IsEmpty() ? 0 : values.at(i + 1).GetDouble();
    return count;
}

int CCwBill::UpdateBillRegisterRow(CQodbs* db, int line)
{
    return updateBillRow(*this, db, line, nullptr);
}

int NextRegisterLine(CQodbs* db, int& line)
{
    QList<CQov> values;
    if (db->QueryValues(QStringLiteral("Max(RN) From %1").arg(CCwBill::GetBookTableName(false, QoLedgerBook2, 0)), values) < 0)
        return 0;
    line = (values.size() > 1 && !values.at(1).IsEmpty() ? int(values.at(1).GetDouble()) : 0) + 1;
    return 1;
}

int CCwBill::SaveRegisterRows(CQodbs* db, const QString& from, const QString& to, const QString& unit,
                              const QString& account, bool allMarks, const QList<CQords>& loaded,
                              QList<CQords>& rows)
{
    CQoTransaction trans(db);
    if (!trans || !lockRegister(db, unit, account))
        return 0;
    // Loaded rows of another unit or account, and outside allMarks the other side's rows, are
    // no rows of this register and stay.
    QList<CQords> inScope;
    for (const CQords& row : loaded) {
        if (row.GetStr(ColUnit).startsWith(unit) && row.GetStr(ColAccount).startsWith(account)
            && (allMarks || row.GetStr(ColReconcile) != QLatin1String("2")))
            inScope << row;
    }
    // The posted rows of the register, as the cashier left them.
    QList<CQords> posted;
    QList<int> positions;
    for (int i = 0; i < rows.size(); ++i) {
        const CQords& row = rows.at(i);
        if (!row.GetStr(ColUnit).startsWith(unit) || !row.GetStr(ColAccount).startsWith(account))
            continue;
        posted << row;
        positions << i;
    }
    QSet<int> keep;
    if (!replaceLoadedRows(db, inScope, posted, keep))
        return 0;
    // The bills' rows as the register read them, by their bill, month, account and unit.
    QHash<QString, CQords> loadedBills;
    const auto billKey = [](const CQords& row) {
        return QStringList{row.GetStr(ColMonth).trimmed(), row.GetStr(ColDocument).trimmed(),
                           row.GetStr(ColAccount).trimmed(), row.GetStr(ColUnit).trimmed()}
            .join(QChar(0x1f));
    };
    for (const CQords& row : std::as_const(inScope)) {
        if (isBillRow(row))
            loadedBills.insert(billKey(row), row);
    }
    // A row keeps its line number, and so its place among the day's rows; a new row follows
    // every row entered before it.
    int next = 0;
    if (!NextRegisterLine(db, next))
        return 0;
    for (int k = 0; k < posted.size(); ++k) {
        if (keep.contains(k))
            continue;
        CCwBill row(posted.at(k));
        row.GetStr(ColCashier) = row.GetStr(ColMaker);
        row.GetStr(ColReviewer) = row.GetStr(ColMaker);
        int ok = 0;
        if (isBillRow(row)) {
            const auto stored = loadedBills.constFind(billKey(row));
            if (stored == loadedBills.constEnd()) {
                ok = row.UpdateBillRegisterRow(db, row.GetLong(ColLine) > 0 ? int(row.GetLong(ColLine)) : next++);
            } else {
                CCwBill asLoaded(stored.value());
                // Posted back as read: nothing to write, and nothing of another cashier's undone.
                if (rowText(asLoaded) == rowText(posted.at(k)))
                    continue;
                ok = updateBillRow(row, db, int(asLoaded.GetLong(ColLine)), &asLoaded);
            }
            if (!ok)
                return 0;
        } else {
            const int line = row.GetLong(ColLine) > 0 ? int(row.GetLong(ColLine)) : next++;
            ok = row.InsertRecord(db, QoLedgerBook2, line, 1, 0, 0);
        }
        if (!ok) {
            db->SetErrorText(QStringLiteral("无法保存数据"));
            return 0;
        }
        rows[positions.at(k)] = row;
    }
    QString note = QStringLiteral("记账");
    if (!unit.isEmpty())
        note += QStringLiteral("，单位") + unit;
    if (!account.isEmpty())
        note += QStringLiteral("，科目") + account;
    note += QStringLiteral("，时间") + FormatDateRange(false, from, to);
    if (!GetQoListServices().WriteQoLog(db, kRegisterLogType, kRegisterTask, note))
        return 0;
    return trans.Commit() ? 1 : 0;
}

int CCwBill::SelectMultiColumnRows(CQodbs* db, const QString& where, QList<CQords>& out)
{
    return SelectBookRecords(db, QoLedgerBook2, 0, where, QStringLiteral("Order By T,RN,OPR0"), out);
}

int CCwBill::ReplaceMultiColumnRows(CQodbs* db, const QList<CQords>& loaded, QList<CQords>& rows)
{
    CQoTransaction trans(db);
    QSet<int> keep;
    if (!trans || !lockRegister(db, GetStr(ColUnit), GetStr(ColAccount)) || !replaceLoadedRows(db, loaded, rows, keep))
        return 0;
    // The rows of one grid row share its line number, by which the book groups them again;
    // they follow every row entered before them, so a day's rows keep their entry order.
    int base = 0;
    if (!NextRegisterLine(db, base))
        return 0;
    for (int i = 0; i < rows.size(); ++i) {
        if (keep.contains(i))
            continue;
        CCwBill row(rows.at(i));
        if (!row.InsertRecord(db, QoLedgerBook2, base + int(row.GetLong(ColLine)), 1, 0, 0)) {
            db->SetErrorText(QStringLiteral("无法保存数据"));
            return 0;
        }
        rows[i] = row;
    }
    return trans.Commit() ? 1 : 0;
}

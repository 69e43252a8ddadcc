#include "ledger/CCwBill.h"
#include "ledger/VoucherClassRead.h"
#include "ledger/LedgerSelection.h"

#include "accounts/AccountingParameters.h"
#include "accounts/CCerCls.h"
#include "accounts/CQoPrj.h"
#include "codetables/CVrlMonth.h"
#include "foundation/database/QoDbDriver.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/RecordSql.h"
#include "foundation/database/SqlConditions.h"
#include "foundation/util/FormatNow.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

bool isZeroLine(const CQords& line)
{
    return std::fabs(line.GetDouble(CCwBill::ColAmount)) < 0.001
        && std::fabs(line.GetDouble(CCwBill::ColQuantity)) < 1e-7
        && std::fabs(line.GetDouble(CCwBill::ColForeign)) < 1e-7;
}

bool sameUnitAccountDirection(const CQords& a, const CQords& b)
{
    return a.GetUnit() == b.GetUnit() && a.GetStr(CCwBill::ColAccount) == b.GetStr(CCwBill::ColAccount)
        && a.GetLong(CCwBill::ColDirection) == b.GetLong(CCwBill::ColDirection);
}

// The row's own columns are read: a voucher's lines are asked this for each pair of them.
bool hasAux(const CQords& row)
{
    for (int i = 0; i < 15; ++i) {
        if (!row.GetStr(CCwBill::ColAux0 + i).isEmpty())
            return true;
    }
    return false;
}

// True only when the data file's tables could be listed and the table is not among them.
bool tableAbsent(CQodbs* db, const QString& table)
{
    QStringList tables;
    if (db->GetTableNames(tables) < 0)
        return false;
    for (const QString& name : std::as_const(tables))
        if (name.compare(table, Qt::CaseInsensitive) == 0)
            return false;
    return true;
}

} // namespace

// The rows of one voucher: its month (a date's month; empty any), its number and, where each
// voucher keeps one unit, the unit.
LedgerSelection VoucherSelection(const QString& unit, const QString& month, const QString& number, CQodbs* db)
{
    LedgerSelection voucher;
    if (!month.isEmpty())
        voucher.month = month.left(6);
    voucher.number = number;
    if (GetAccountingParameterInt(QoModuleAccounting, QoParamOneUnitPerVoucher, db) != 0) {
        voucher.unit = unit;
        voucher.rowsWithoutUnit = !CCwBill().IsUnitStrict(QoLedgerDir1);
    }
    return voucher;
}

QString BuildVoucherWhere(const QString& unit, const QString& month, const QString& number, CQodbs* db)
{
    return BuildLedgerWhere(VoucherSelection(unit, month, number, db)).Inline();
}

QString CCwBill::GetVoucherWhere(CQodbs* db) const
{
    return BuildVoucherWhere(GetStr(ColUnit), GetStr(ColMonth), GetStr(ColNumber), db);
}

QString NumberingLetters(CQodbs* db, int book, const QString& letters)
{
    int found = 0;
    return NumberingLettersOfClass(db, book, letters, &found);
}

QString NumberingLettersOfClass(CQodbs* db, int book, const QString& letters, int* found, const CCwBill* flagOf)
{
    *found = 0;
    if (book == 2)
        return QString();
    CCerCls cls;
    if (flagOf && book == 1 && !letters.isEmpty()) {
        QVariantList values;
        const QString ofLetters = BuildVoucherClassWhere(letters, values);
        const QString where = CombineConditions(1, ofLetters, VoucherFlagDefinedCondition(*flagOf, values), 2);
        if (cls.SelectKept(db, where, values) > 0) {
            *found = 2;
            return cls.GetStr(CCerCls::ColLetters);
        }
    }
    *found = cls.LoadByLetters(letters, db, true);
    if (*found <= 0) {
        QList<CQords> classes;
        cls.Select(db, QStringLiteral("Order By CNO"), &classes);
        return classes.isEmpty() ? QString() : classes.first().GetStr(CCerCls::ColLetters);
    }
    return letters.isEmpty() ? letters : cls.GetStr(CCerCls::ColLetters);
}

QString CCwBill::NextVoucherNumber(CQodbs* db, int book, bool afterHighest, const QString& letters,
                                   const QString& month, const QString& unit)
{
    return NextNumberOfLetters(db, book, afterHighest, NumberingLetters(db, book, letters), month, unit);
}

QString CCwBill::NumberingFrom(CQodbs* db, int book, const QString& letters, const QString& month,
                               const QString& unit) const
{
    // The vouchers of the numbering period: the year where numbers run through it, else the
    // month; of the unit where each voucher keeps one.
    LedgerSelection vouchers;
    if (GetAccountingParameterInt(ModuleOfBook(book), QoParamNumberingByYear, db) != 0) {
        vouchers.from = month.left(4);
        vouchers.to = vouchers.from;
    } else {
        vouchers.month = month.left(6);
    }
    if (GetAccountingParameterInt(QoModuleAccounting, QoParamOneUnitPerVoucher, db) != 0 && HasUnitColumn()) {
        vouchers.unit = unit;
        vouchers.rowsWithoutUnit = !IsUnitStrict(QoLedgerDir1);
    }
    vouchers.numberLetters = letters;
    return QStringLiteral("From ") + GetBookTableName(true, book, 0) + QStringLiteral(" Where ")
        + BuildLedgerWhere(vouchers).Inline();
}

QString CCwBill::NextNumberOfLetters(CQodbs* db, int book, bool afterHighest, const QString& letters,
                                     const QString& month, const QString& unit)
{
    // The numbering parameters are asked more than once: one reading answers them all.
    const CAccountingParametersHeld held(db);
    const QString directory = GetBookTableName(true, book, 0);
    const QString from = NumberingFrom(db, book, letters, month, unit);
    // A failed read is no empty period, unless the book keeps no directory at all: the next
    // number would be a guess that another voucher may hold.
    const auto failed = [&](int read) { return read < 0 && !tableAbsent(db, directory); };
    int next = 1;
    if (afterHighest) {
        // The highest alone, without a count of the period's vouchers: read off the index.
        QStringList highest;
        if (failed(db->QueryColumns(QStringLiteral("Select max(CER) ") + from, &highest, 1)))
            return QString();
        if (!highest.value(0).trimmed().isEmpty())
            next = GetVoucherSequence(highest.first().trimmed()).toInt() + 1;
    } else {
        QStringList numbers;
        if (failed(db->QueryColumns(QStringLiteral("Select rtrim(CER) ") + from + QStringLiteral(" Order By CER"),
                                    &numbers, 1)))
            return QString();
        next = int(numbers.size()) + 1;
        for (int i = 0; i < numbers.size(); ++i) {
            if (GetVoucherSequence(numbers.at(i)).toInt() != i + 1) {
                next = i + 1;
                break;
            }
        }
    }
    SetVoucherNumber(letters, QString::number(next));
    return GetStr(ColNumber);
}

QString CCwBill::numberingLockKey(CQodbs* db, int book, const QString& letters) const
{
    // Two months of one year are no conflict for the directory's key, so numbering by year
    // needs the lock to see the other's voucher.
    const QString& month = GetStr(ColMonth);
    const bool byYear = GetAccountingParameterInt(ModuleOfBook(book), QoParamNumberingByYear, db) != 0;
    const QString unit = GetAccountingParameterInt(QoModuleAccounting, QoParamOneUnitPerVoucher, db) != 0 ? GetStr(ColUnit) : QString();
    return QStringLiteral("voucher/%1/%2/%3/%4").arg(book).arg(byYear ? month.left(4) : month.left(6), letters, unit);
}

int CCwBill::LockVoucherNumbering(CQodbs* db, int book, const QString& letters)
{
    return db->LockForTransaction(numberingLockKey(db, book, letters)) ? 1 : 0;
}

QString CCwBill::ProposeVoucherNumber(CQodbs* db, int book, const QString& letters, const QString& unit)
{
    const CAccountingParametersHeld held(db);
    const QString classLetters = NumberingLetters(db, book, letters);
    const QString& month = GetStr(ColMonth);
    const QString date = GetStr(ColDate).trimmed();
    if (date.size() != 8 || GetAccountingParameterInt(ModuleOfBook(book), QoParamNumbersFreeOfDates, db) != 0)
        return NextNumberOfLetters(db, book, false, classLetters, month, unit);
    // Where numbers follow the dates, a gap below a number dated before the voucher is no
    // place for it: the save would refuse it.
    const QString directory = GetBookTableName(true, book, 0);
    QStringList taken[2];
    const int n = db->QueryColumns(QStringLiteral("Select rtrim(CER),T ") + NumberingFrom(db, book, classLetters, month, unit)
                                       + QStringLiteral(" Order By CER"),
                                   taken, 2);
    if (n < 0 && !tableAbsent(db, directory))
        return QString();
    QSet<int> used;
    int next = 1;
    for (int i = 0; i < n; ++i) {
        const int sequence = GetVoucherSequence(taken[0].at(i)).toInt();
        used.insert(sequence);
        if (taken[1].at(i).trimmed() < date)
            next = qMax(next, sequence + 1);
    }
    while (used.contains(next))
        ++next;
    SetVoucherNumber(classLetters, QString::number(next));
    return GetStr(ColNumber);
}

CCwBill CCwBill::NewVoucherHeader(CQodbs* db, int book, const QString& letters, const QString& unit,
                                  const QString& date)
{
    InitSchema();
    SetUnit(unit);
    GetStr(ColDate) = date.isEmpty() ? FormatNow(QStringLiteral("%Y%m%d")) : date;
    GetStr(ColMonth) = CVrlMonth(db, ModuleOfBook(book)).GetPeriodOfDate(GetStr(ColDate));
    GetStr(ColMaker) = GetCurrentOperatorCode();
    ProposeVoucherNumber(db, book, letters, unit);
    return *this;
}

int CCwBill::SelectVoucherHeader(CQodbs* db, int book, const QString& unit, const QString& month,
                                 const QString& number)
{
    return CQordsSql::Select(*this, db, book + 10, QStringLiteral("Where ") + BuildVoucherWhere(unit, month, number, db));
}

int CCwBill::SelectVoucherLines(CQodbs* db, int book, int group, const QString& unit, const QString& month,
                                const QString& number, QList<CQords>& out)
{
    LedgerSelection lines = VoucherSelection(unit, month, number, db);
    // In the cashier book only the rows of class 0 are the voucher's lines.
    if (book == 2)
        lines.voucherClass = 0;
    const QString where = QStringLiteral("Where ") + BuildLedgerWhere(lines).Inline();
    const int n = SelectBookRecords(db, book, group, where, QStringLiteral("Order By RN"), out);
    if (n < 0)
        return n;
    ExpandMainLines(out);
    return int(out.size());
}

int FillLineAccountClasses(CQodbs* db, int book, QList<CQords>& lines)
{
    // The codes in the order the lines first name them, looked up in a set: a carry-over's
    // thousands of lines name a few hundred accounts.
    QStringList codes;
    QSet<QString> named;
    for (const CQords& line : std::as_const(lines)) {
        const QString& code = line.GetStr(CCwBill::ColAccount);
        if (!code.isEmpty() && !named.contains(code)) {
            named.insert(code);
            codes << code;
        }
    }
    if (codes.isEmpty())
        return 0;
    QStringList cols[3];
    const QString table = CQoPrj().GetTableName(book == 2 ? QoAccountCashier : QoAccountLedger);
    // A voucher's lines name a few accounts, which every save reads: a kept read, one text for
    // each count of codes. The hundreds of a carry-over are written into a text of their own.
    constexpr qsizetype kCodesKept = 8;
    if (codes.size() <= kCodesKept) {
        QVariantList values;
        for (const QString& code : std::as_const(codes))
            values << code;
        const QString sql = QStringLiteral("Select rtrim(KNO),HDO,LB From %1 Where KNO In (%2)")
                                .arg(table, QStringList(codes.size(), QStringLiteral("?")).join(u','));
        const int read = db->ForEachKeptRow(sql, values, [&cols](const CQoRowView& row) {
            for (int c = 0; c < 3; ++c)
                cols[c] << QString::fromUtf8(row.Text(c));
        });
        if (read < 0)
            return -1;
    } else if (db->QueryColumns(QStringLiteral("Select rtrim(KNO),HDO,LB From %1 Where KNO In (%2)").arg(table, JoinQuoted(codes)),
                                cols, 3)
               < 0) {
        return -1;
    }
    QHash<QString, QString> classes;
    for (int i = 0; i < cols[0].size(); ++i)
        classes.insert(cols[1].at(i).trimmed() + u'\\' + cols[0].at(i), cols[2].at(i));
    for (CQords& line : lines) {
        const QString& code = line.GetStr(CCwBill::ColAccount);
        QString lb = classes.value(line.GetUnit() + u'\\' + code);
        if (lb.isEmpty())
            lb = classes.value(u'\\' + code);
        const QChar c = lb.size() > 1 ? lb.at(1) : QChar(u'0');
        line.GetLong(CCwBill::ColClass) = c.isDigit() ? c.digitValue() : 0;
    }
    return int(lines.size());
}

int CCwBill::SelectVoucherLinesWithClass(CQodbs* db, const QString& unit, const QString& month, const QString& number,
                                         QList<CQords>& out)
{
    LedgerSelection lines = VoucherSelection(unit, month, number, db);
    lines.voucherClass = 0;
    const QString where = QStringLiteral("Where ") + BuildLedgerWhere(lines).Inline();
    CCwBill reader;
    if (reader.SelectBookRecords(db, 1, 0, where, QStringLiteral("Order By TT,CER,RN"), out) < 0)
        return -1;
    // Every line carries its account's class, which the balance of each part reads.
    if (FillLineAccountClasses(db, 1, out) < 0)
        return -1;
    ExpandMainLines(out);
    if (!out.isEmpty()) {
        Copy(out.first());
        HeaderFromLines(out);
    }
    return int(out.size());
}

int CCwBill::HeaderFromLines(const QList<CQords>& lines)
{
    for (int c = ColAccount; c < ColAux0 + 15; ++c)
        GetStr(c).clear();
    GetLong(ColDirection) = 1;
    GetDouble(ColAmount) = 0;
    GetDouble(ColQuantity) = 0;
    GetDouble(ColForeign) = 0;
    GetStr(ColSummary).clear();
    for (const CQords& line : lines) {
        AccumulateAmounts(line);
        if (GetStr(ColSummary).isEmpty())
            GetStr(ColSummary) = line.GetStr(ColSummary);
    }
    return int(lines.size());
}

void CombineSameAccountRows(QList<CQords>& rows, CQodbs* db)
{
    const bool sameUnit = GetAccountingParameterInt(QoModuleAccounting, QoParamOneUnitPerVoucher, db) == 0;
    for (int i = 0; i < rows.size(); ++i) {
        CCwBill a(rows.at(i));
        for (int j = i + 1; j < rows.size();) {
            if (CCwBill(rows.at(j)).SameAccount(a, sameUnit)
                && rows.at(j).GetLong(CCwBill::ColDirection) == a.GetLong(CCwBill::ColDirection)) {
                a.AccumulateAmounts(rows.at(j));
                rows.removeAt(j);
            } else {
                ++j;
            }
        }
        rows[i] = a;
    }
}

void DebitLinesFirst(QList<CQords>& rows)
{
    QList<CQords> debit;
    QList<CQords> credit;
    for (const CQords& row : std::as_const(rows))
        (row.GetLong(CCwBill::ColDirection) >= 0 ? debit : credit) << row;
    rows = debit + credit;
}

void ExpandMainLines(QList<CQords>& rows)
{
    for (int i = 0; i < rows.size();) {
        const CQords a = rows.at(i);
        if (hasAux(a)) {
            ++i;
            continue;
        }
        bool detailed = false;
        for (int j = 0; j < rows.size() && !detailed; ++j)
            detailed = j != i && hasAux(rows.at(j)) && rows.at(j).GetStr(CCwBill::ColAccount) == a.GetStr(CCwBill::ColAccount);
        QList<int> details;
        for (int j = 0; detailed && j < rows.size(); ++j) {
            if (j != i && hasAux(rows.at(j)) && sameUnitAccountDirection(rows.at(j), a))
                details << j;
        }
        // A main line whose details are all of another unit or direction is a line of its own:
        // removing it would lose its amount.
        if (details.isEmpty()) {
            ++i;
            continue;
        }
        QList<CQords> taken;
        for (int k = int(details.size()) - 1; k >= 0; --k) {
            const int j = details.at(k);
            CQords t = rows.takeAt(j);
            t.GetStr(CCwBill::ColMainSummary) = a.GetStr(CCwBill::ColSummary);
            taken.prepend(t);
            if (j < i)
                --i;
        }
        rows.removeAt(i);
        for (int k = 0; k < taken.size(); ++k)
            rows.insert(i + k, taken.at(k));
        i += int(taken.size());
    }
}

QList<int> ReorderAttachedRows(const QList<CQords>& rows, const QList<int>& lineOf, int flag)
{
    QList<int> order;
    for (int i = 0; i < rows.size(); ++i)
        order << i;
    const auto lineKey = [&](int i) {
        const int line = lineOf.value(i, -1);
        return line < 0 ? std::numeric_limits<int>::max() : line;
    };
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        if (lineKey(a) != lineKey(b))
            return lineKey(a) < lineKey(b);
        if (!flag)
            return false;
        for (int g = 0; g < 15; ++g) {
            const QString ca = rows.at(a).GetStr(CCwBill::ColAux0 + g).trimmed();
            const QString cb = rows.at(b).GetStr(CCwBill::ColAux0 + g).trimmed();
            if (ca != cb)
                return ca < cb;
        }
        return rows.at(a).GetStr(CCwBill::ColSummary) < rows.at(b).GetStr(CCwBill::ColSummary);
    });
    return order;
}

void OrderVoucherLines(QList<CQords>& out, QList<CQords>& stored)
{
    out.clear();
    // The detail lines stay in stored: they are the attached lines of the main lines, and
    // merging them back (MergeVoucherLines) gives the stored voucher again.
    QList<CQords> details;
    QList<int> mains;
    for (const CQords& row : std::as_const(stored)) {
        if (!hasAux(row)) {
            out << row;
            continue;
        }
        details << row;
        int at = -1;
        for (const int m : std::as_const(mains)) {
            if (sameUnitAccountDirection(out.at(m), row))
                at = m;
        }
        if (at >= 0) {
            CCwBill main(out.at(at));
            main.AccumulateAmounts(row);
            out[at] = main;
            continue;
        }
        CCwBill main(row);
        for (int c = CCwBill::ColAux0; c < CCwBill::ColAux0 + 15; ++c)
            main.GetStr(c).clear();
        if (!row.GetStr(CCwBill::ColMainSummary).isEmpty())
            main.GetStr(CCwBill::ColSummary) = row.GetStr(CCwBill::ColMainSummary);
        mains << int(out.size());
        out << main;
    }
    stored = details;
}

int MergeVoucherLines(QList<CQords>& lines, const QList<CQords>& details)
{
    for (const CQords& detail : details) {
        if (!hasAux(detail))
            continue;
        int at = -1;
        for (int i = 0; i < lines.size(); ++i) {
            if (sameUnitAccountDirection(lines.at(i), detail))
                at = i;
        }
        if (at < 0)
            lines << detail;
        else
            lines.insert(at + 1, detail);
    }
    ExpandMainLines(lines);
    return int(lines.size());
}

int CCwBill::InsertVoucherLines(CQodbs* db, int book, int group, const QList<CQords>& lines)
{
    if (book != 1 && group != 0)
        return 1;
    QList<CQords> rows = VoucherLineRows(db, lines);
    // One statement for the lines: a save holds the numbering lock while they are written.
    if (rows.isEmpty())
        return 1;
    if (CQordsSql::InsertRecordsTogether(*this, db, book + group * 100, rows) != 1)
        return 0;
    // The header is left as the last line was written, as it always was.
    Copy(rows.last());
    return 1;
}

QList<CQords> CCwBill::VoucherLineRows(CQodbs* db, const QList<CQords>& lines)
{
    // The parameter of the data file written to, not of the one the program has open: a
    // conversion writes into a new file of its own. Read once for all the lines.
    const bool unitPerVoucher = !lines.isEmpty() && GetAccountingParameterInt(QoModuleAccounting, QoParamOneUnitPerVoucher, db) != 0;
    QList<CQords> rows;
    for (int i = 0; i < lines.size(); ++i) {
        const CQords& line = lines.at(i);
        if (isZeroLine(line))
            continue;
        CopyLedgerFieldsOfUnitRule(*this, line, false, unitPerVoucher);
        GetStr(ColReconcile) = QStringLiteral("3");
        GetLong(ColLine) = i;
        GetStr(ColBalance) = QStringLiteral("1");
        GetStr(ColInternal) = QStringLiteral("0");
        rows << *this;
    }
    return rows;
}

int WriteImportedVoucher(CQodbs* db, CCwBill header, const QList<CQords>& lines, const QList<CQords>& details)
{
    QList<CQords> merged = lines;
    MergeVoucherLines(merged, details);
    // All the lines or none; the importer hears of a failed insert.
    CQoTransaction trans(db);
    if (!trans || !header.InsertVoucherLines(db, 1, 0, merged))
        return 0;
    return trans.Commit() ? 1 : 0;
}

void OrderLinesByAccountPart(CQodbs* db, QList<CQords>& lines)
{
    const bool budgetFirst = GetAccountingParameterInt(QoModuleAccounting, QoParamBudgetLinesFirst, db) != 0;
    QList<CQords> financial;
    QList<CQords> budget;
    for (const CQords& line : std::as_const(lines))
        (line.GetLong(CCwBill::ColClass) >= 7 ? budget : financial) << line;
    lines = budgetFirst ? budget + financial : financial + budget;
}

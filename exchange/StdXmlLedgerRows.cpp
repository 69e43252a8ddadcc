/*
 * Queries the ledger book for what an XML export of accounts needs: the combinations of account
 * and items, the opening and movements of the first month, and the voucher lines in order. These
 * queries share bookTable and ExportedUnitCondition, so they agree on which units' rows count.
 * Voucher lines are fetched in two stages, first the voucher keys of a month, then the lines of
 * each key. Beside them stand a store of code rows with their notes and one that remembers
 * operator names.
 */
#include "exchange/StdXmlLedgerRows.h"

#include "foundation/database/Qodbs.h"
#include "foundation/database/RecordSql.h"
#include "foundation/database/SqlConditions.h"
#include "ledger/CCwBill.h"
#include "ledger/LedgerSelection.h"
#include "shell/AppAccessors.h"
#include "shell/Opr.h"

#include <QCoreApplication>

namespace {

QString bookTable()
{
    return CCwBill().GetTableName(QoLedgerBook1);
}

} // namespace

// Gives a piece of SQL to be put behind a condition, hence the leading And; it is empty when the
// unit sets no limit, so the caller can append it unchecked.
QString ExportedUnitCondition(const QString& unit)
{
    LedgerSelection rows;
    rows.unit = unit;
    rows.rowsWithoutUnit = !CCwBill().IsUnitStrict(QoLedgerBook1);
    const QString where = BuildLedgerWhere(rows).Inline();
    return where.isEmpty() ? QString() : QStringLiteral(" And ") + where;
}

QString ExportedVoucherLinesWhere(CQodbs* db, const QString& unit, const QString& month, const QString& number)
{
    LedgerSelection own;
    // An empty unit here means the rows that have no unit, not the rows of every unit as in an
    // export without a unit code.
    if (unit.isEmpty()) {
        own.keysEmpty << LedgerSelection::KeyUnit;
    } else {
        own.unit = unit;
        own.unitExact = true;
        own.rowsWithoutUnit = !CCwBill().IsUnitStrict(QoLedgerBook1);
    }
    return BuildVoucherWhere(unit, month, number, db) + QStringLiteral(" And ") + BuildLedgerWhere(own).Inline();
}

void CStdCodeRows::Add(const CQords& row, const QString& note)
{
    // The index is taken before the row is appended, so it is the row's place in both rows and
    // notes, which must grow together.
    byCode.insert(row.GetCode(), int(rows.size()));
    rows << row;
    notes << note;
}

QString CStdCodeRows::Note(const QString& code, bool* found) const
{
    const auto it = byCode.constFind(code);
    if (found)
        *found = it != byCode.cend();
    return it == byCode.cend() ? QString() : notes.at(*it);
}

bool CStdCodeRows::LoadLevels(CQodbs* db, int nTab, const QString& unit, QList<int>* lengths)
{
    CQoPrj reader;
    QList<CQords> loaded;
    if (reader.UsesHierarchy(nTab)) {
        if (reader.FillLevelColumns(db, nTab, unit, QString(), &loaded, lengths) < 0)
            return false;
    } else {
        if (reader.FindByUnitCode(db, nTab, unit, QString(), 1, &loaded) < 0)
            return false;
        // A table without levels gets each row's own code as its note, so that the loop below can
        // read ColNote in both cases. lengths is not touched on this path.
        for (CQords& row : loaded)
            row.GetStr(CQoPrj::ColNote) = row.GetCode();
    }
    for (const CQords& row : std::as_const(loaded))
        Add(row, row.GetStr(CQoPrj::ColNote));
    return true;
}

CStdTriple CStdMonthOne::Closing() const
{
    CStdTriple out {};
    // Debit counts as plus and credit as minus, so a credit balance is negative: an opening of
    // -200 with debit 50 and credit 30 closes at -180.
    for (size_t i = 0; i < 3; ++i)
        out[i] = opening[i] + debit[i] - credit[i];
    return out;
}

bool QueryBalanceCombinations(CQodbs* db, const QString& unit, int year, QList<QStringList>& out)
{
    out.clear();
    const QString columns = ListAccountColumns(false, QStringLiteral("K"));
    LedgerSelection rows;
    rows.to = QString::number(year);
    rows.anyAmount = true;
    const QString where = QStringLiteral(" Where ") + BuildLedgerWhere(rows).Inline() + ExportedUnitCondition(unit);
    QStringList combos[1 + kQoAuxGroups];
    const int found = db->QueryColumns(QStringLiteral("Select %1 From %2%3 Group By %4 Order By %4")
                                           .arg(BuildAccountColumnList(false, QStringLiteral("K"), true), bookTable(),
                                                where, columns),
                                       combos, 1 + kQoAuxGroups);
    if (found < 0)
        return false;
    for (int r = 0; r < found; ++r) {
        QStringList row;
        // Column 0 is the account and column j + 1 the item of group j, a layout callers must
        // allow for when they take the items out of a row.
        for (int c = 0; c <= kQoAuxGroups; ++c)
            row << combos[c].at(r).trimmed();
        out << row;
    }
    return true;
}

bool QueryMonthOne(CQodbs* db, const QString& unit, int year, const QString& account, const QStringList* items,
                   CStdMonthOne& out)
{
    out = CStdMonthOne();
    LedgerSelection rows;
    rows.reviewedOnly = true;
    rows.voucherClass = 0;
    rows.IncludeExactly(LedgerSelection::KeyAccount, account);
    // Without items the figures cover the account whatever its items. With them every group is
    // fixed, and a list that is too short counts as empty codes for the rest.
    if (items) {
        for (int j = 0; j < kQoAuxGroups; ++j)
            rows.IncludeExactly(j, items->value(j));
    }
    const QString base = QStringLiteral("From %1 Where %2").arg(bookTable(), BuildLedgerWhere(rows).Inline())
        + ExportedUnitCondition(unit);
    LedgerSelection brought;
    brought.from = QString::number(year);
    brought.broughtForward = true;
    LedgerSelection moved;
    moved.from = brought.from;
    moved.to = brought.from;
    moved.rows = LedgerSelection::EnteredMovements;
    QList<CQov> values;
    if (db->QueryValues(QStringLiteral("sum(f*nu),sum(f*wb),sum(f*my) %1 And %2").arg(base, BuildLedgerWhere(brought).Inline()),
                        values)
        < 0)
        return false;
    // The sums start at the second value; the first only tells whether there is anything to read.
    // They are multiplied by f, so credit openings come out negative.
    if (!values.isEmpty() && values.first().GetDouble() >= 1) {
        for (int i = 0; i < 3; ++i)
            out.opening[size_t(i)] = i + 1 < values.size() ? values.at(i + 1).GetDouble() : 0;
    }
    QStringList moves[5];
    if (db->QueryColumns(QStringLiteral("Select f,sum(nu),sum(wb),sum(my),rtrim(TT) %1 And %2 Group By TT,F Order By TT,F")
                             .arg(base, BuildLedgerWhere(moved).Inline()),
                         moves, 5)
        < 0)
        return false;
    for (int m = 0; m < moves[0].size(); ++m) {
        // TT holds year and month, so 201001 leaves 01 after its first four characters. The query
        // covers the whole year and the other months are passed over here.
        if (moves[4].at(m).mid(4).toInt() != 1)
            continue;
        CStdTriple& side = moves[0].at(m).toInt() == -1 ? out.credit : out.debit;
        for (int i = 0; i < 3; ++i)
            side[size_t(i)] += moves[i + 1].at(m).toDouble();
    }
    return true;
}

// Calls fn with the month, the voucher number, the row and its place in the voucher, counted from
// 1. If a query fails midway, fn has already run for the earlier vouchers.
bool ForEachVoucherLine(CQodbs* db, const QString& unit, int year,
                        const std::function<void(int, const QString&, const CQords&, int)>& fn)
{
    const QString book = bookTable();
    for (int month = 1; month <= 12; ++month) {
        QStringList vouchers[3];
        LedgerSelection movements;
        movements.rows = LedgerSelection::Movements;
        movements.month = QString::number(year * 100 + month);
        if (db->QueryColumns(QStringLiteral("Select Coalesce(HDO,''),TT,CER From %1 Where %2%3 Group By Coalesce(HDO,''),TT,CER"
                                            " Order By Coalesce(HDO,''),TT,CER")
                                 .arg(book, BuildLedgerWhere(movements).Inline(), ExportedUnitCondition(unit)),
                             vouchers, 3)
            < 0)
            return false;
        for (int v = 0; v < vouchers[0].size(); ++v) {
            const QString hdo = vouchers[0].at(v).trimmed();
            const QString number = vouchers[2].at(v).trimmed();
            // The unit comes from the voucher's own key, not from the parameter, so equal numbers
            // in two units stay two vouchers when all units are exported together.
            const QString where = ExportedVoucherLinesWhere(db, hdo, vouchers[1].at(v).trimmed(), number);
            CCwBill prototype;
            QList<CQords> lines;
            if (db->Query(QStringLiteral("Select * From %1 Where %2 Order By RN").arg(book, where), lines, &prototype) < 0)
                return false;
            for (int n = 0; n < lines.size(); ++n)
                fn(month, number, lines.at(n), n + 1);
        }
    }
    return true;
}

QString CStdOperatorNames::Name(const QString& code)
{
    if (code.isEmpty())
        return QString();
    const auto it = m_names.constFind(code);
    if (it != m_names.cend())
        return *it;
    // A code without an operator or with a blank name stands for itself, and that answer is
    // remembered too, so each code is looked up once.
    COpr opr;
    QString name = code;
    if (opr.LoadOperator(m_db, false, false, code) >= 1 && !opr.GetStr(COpr::ColName).trimmed().isEmpty())
        name = opr.GetStr(COpr::ColName).trimmed();
    m_names.insert(code, name);
    return name;
}

QString FormatXmlNumber(double value)
{
    return QString::asprintf("%lf", value);
}

QString GetXmlVersionText()
{
    QString version;
    GetFullVersionCode(version);
    if (version.isEmpty())
        version = QCoreApplication::applicationVersion();
    return version;
}

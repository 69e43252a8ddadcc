/*
 * Sets chosen cells of a report side by side, one row per unit or per sub-table, and finds or
 * stores the numbered cell lists. Each listing function reads its row keys with one query and the
 * figures with a second, groups the figures in memory and looks up every item there, so the number
 * of queries does not grow with units or items. The row keys alone decide which rows appear; the
 * figures only fill them. The two functions for saved lists work on SysCsTab and do not touch the
 * report tables.
 */
#include "reports/storage/CellLists.h"

#include "codetables/CQodw.h"
#include "documents/FormList.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/RecordSql.h"
#include "foundation/database/SqlConditions.h"
#include "foundation/database/SysCsTab.h"
#include "foundation/records/CQov.h"
#include "foundation/util/CellNames.h"
#include "reports/storage/BbTables.h"

#include <QHash>

#include <algorithm>

namespace {

// The Cs values that keep the two kinds of list apart in SysCsTab, so the same report and list
// text can have a separate number for each kind.
constexpr int kListAcrossUnits = 5204;
constexpr int kListAcrossPeriods = 5205;

// The stored cell (1-based column and row) of each item: its letters and trailing digits
// split as a cell name is, so an item that is no proper cell name (b5, XYZ) still makes its
// column, holding whatever that split names.
QList<QPair<int, int>> cellsOf(const QStringList& items)
{
    QList<QPair<int, int>> cells;
    for (const QString& item : items) {
        // The start at -1 makes an item the parser leaves untouched end as 0, 0, which figureOf
        // answers with an empty text.
        int column = -1;
        int row = -1;
        ParseCellRef(item, column, row);
        // B12 is stored as column 2, row 12. Special names and empty items add a pair too, since
        // callers index this list by the position of the item.
        cells << qMakePair(column + 1, row + 1);
    }
    return cells;
}

// The figures of the report's sub-table rows read by the condition, grouped by key (HDO or
// sSubNo): per key, per stored cell, the greatest text, as a grouped maximum would give.
bool readFigures(CQodbs* db, const QString& where, int keyColumn, QHash<QString, QHash<quint64, QString>>& out)
{
    CBbInfo6 prototype;
    QList<CQords> rows;
    if (CQordsSql::Select(prototype, db, 0, where, &rows) < 0)
        return false;
    for (const CQords& r : rows) {
        // The column goes into the high 32 bits and the row into the low ones: column 2, row 12
        // gives 8589934604. figureOf must pack the same way or no lookup will match.
        const quint64 at = (quint64(quint32(r.GetLong(CBbInfo6::ColX))) << 32) | quint32(r.GetLong(CBbInfo6::ColY));
        // Several rows can share a cell when they differ in a column the condition does not name.
        // The comparison is one of texts, so "9" wins over "10".
        QString& value = out[r.GetStr(keyColumn)][at];
        value = std::max(value, r.GetStr(CBbInfo6::ColValue));
    }
    return true;
}

// An unknown key and a cell without a row both give an empty text. Coordinates of zero or less are
// turned away first, because the unsigned cast would make a huge number of -1.
QString figureOf(const QHash<QString, QHash<quint64, QString>>& figures, const QString& key, QPair<int, int> cell)
{
    if (cell.first <= 0 || cell.second <= 0)
        return QString();
    const quint64 at = (quint64(quint32(cell.first)) << 32) | quint32(cell.second);
    return figures.value(key).value(at);
}

} // namespace

int ListCellAcrossUnits(CQodbs* db, int nNo, const QString& sSubNo, const QString& unitPrefix,
                        const QStringList& items, QList<QStringList>& rows)
{
    rows.clear();
    CQodw unitRecord;
    QList<CQords> units;
    // An empty prefix leaves the condition out and lists all units. The same prefix limits HDO
    // below, so the figures read belong to the units listed.
    const QString unitWhere = unitPrefix.isEmpty() ? QString() : QStringLiteral("Where ") + MakeLikeCondition(QStringLiteral("KNO"), unitPrefix);
    if (CQordsSql::Select(unitRecord, db, 0, unitWhere, &units) < 0)
        return -1;
    QString where = QStringLiteral("Where nNo=%1 And sSubNo=%2").arg(nNo).arg(QuoteText(sSubNo));
    if (!unitPrefix.isEmpty())
        where += QStringLiteral(" And ") + MakeLikeCondition(QStringLiteral("HDO"), unitPrefix);
    QHash<QString, QHash<quint64, QString>> figures;
    if (!readFigures(db, where, CBbInfo6::ColUnit, figures))
        return -1;
    const QList<QPair<int, int>> cells = cellsOf(items);
    // Sorting here fixes the order by character code, whatever order the database returned.
    std::sort(units.begin(), units.end(), [](const CQords& a, const CQords& b) { return a.GetCode() < b.GetCode(); });
    for (const CQords& unit : units) {
        const QString code = unit.GetCode();
        QStringList row;
        for (int i = 0; i < items.size(); ++i) {
            const QString& item = items.at(i);
            // Special names are tested before the cell, since cellsOf has split them into a
            // position as well.
            if (item == u"KNO")
                row << code;
            else if (item == u"NA")
                row << unit.GetStr(CQodw::ColShortName);
            else
                row << figureOf(figures, code, cells.at(i));
        }
        row << code;
        rows << row;
    }
    return int(rows.size());
}

int ListCellAcrossPeriods(CQodbs* db, int nNo, const QString& sSubNo, const QString& unit, const QStringList& items,
                          QList<QStringList>& rows)
{
    rows.clear();
    // N2024\Y01 becomes N2024\Y and so covers the months of that year, while N2024 becomes N. Only
    // ASCII digits are cut, although isDigit would accept others too.
    QString prefix = sSubNo;
    while (!prefix.isEmpty() && prefix.back().isDigit() && prefix.back() < QChar(128))
        prefix.chop(1);
    CBbInfo7 entry;
    QList<CQords> entries;
    if (CQordsSql::Select(entry, db, 0, entry.GetReportLikeWhere(nNo, prefix, QString(), QString()), &entries) < 0)
        return -1;
    CBbInfo6 prototype;
    QString where = prototype.GetReportLikeWhere(nNo, prefix, QString(), QString());
    where += (where.isEmpty() ? QStringLiteral("Where ") : QStringLiteral(" And ")) + QStringLiteral("HDO=") + QuoteText(unit);
    QHash<QString, QHash<quint64, QString>> figures;
    if (!readFigures(db, where, CBbInfo6::ColSubNo, figures))
        return -1;
    QStringList numbers;
    for (const CQords& e : entries)
        numbers << e.GetStr(CBbInfo7::ColSubNo);
    // The numbers are compared as texts: Y02 comes before Y10 thanks to its zero, but 10 comes
    // before 9.
    std::sort(numbers.begin(), numbers.end());
    const QList<QPair<int, int>> cells = cellsOf(items);
    for (const QString& number : numbers) {
        QStringList row;
        for (int i = 0; i < items.size(); ++i)
            row << (items.at(i) == u"sSubNo" ? QString() : figureOf(figures, number, cells.at(i)));
        row << number;
        rows << row;
    }
    return int(rows.size());
}

int FindSavedCellList(CQodbs* db, bool acrossPeriods, int nNo, const QString& listText)
{
    const int list = acrossPeriods ? kListAcrossPeriods : kListAcrossUnits;
    QList<CQov> values;
    // One query gives the largest number saved and the largest whose report and text match, 0 for
    // none. With 1 to 3 saved and the text under 2 the answer is 2; without a match it is 4. The
    // results are read from index 1, hence the size of at least 3.
    const int found = db->QueryValues(
        QStringLiteral("max(CsN),max(case when CsNa=%1 And CsVal=%2 then CsN else 0 end) From SysCsTab Where Cs=%3")
            .arg(QuoteText(QString::number(nNo)), QuoteText(listText))
            .arg(list),
        values);
    if (found <= 0 || values.size() < 3)
        return 1;
    const int match = values.at(2).GetInt(0);
    return match > 0 ? match : values.at(1).GetInt(0) + 1;
}

// A result of 1 means that nothing failed, not that a row was written: it is also returned when
// the template does not exist.
int SaveCellListConditions(CQodbs* db, bool acrossPeriods, int nNo, const QString& listText, int flag, int form)
{
    CQoFormList templ;
    const int exists = templ.LoadByKeys(db, flag, form);
    if (exists < 0)
        return 0;
    if (exists == 0)
        return 1;
    const int list = acrossPeriods ? kListAcrossPeriods : kListAcrossUnits;
    CSysCsTab row;
    QList<CQords> present;
    if (CQordsSql::Select(row, db, 0, row.BuildExactWhere(list, form, QString::number(nNo), listText, QString()), &present)
        < 0)
        return 0;
    // An identical row is left as it is, so saving the same list again adds no duplicate.
    if (!present.isEmpty())
        return 1;
    return row.InsertRow(db, list, form, QString::number(nNo), listText, QString()) ? 1 : 0;
}

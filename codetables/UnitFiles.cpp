/*
 * Compares the internal units of two data files and offers small helpers for conditions and counts
 * on coded tables. The comparison reads both unit lists in code order and walks them side by side,
 * stopping at the first difference. Its messages are left on the first connection, including a
 * read error of the second, so the caller has one place to look.
 */
#include "codetables/CQodw.h"

#include "foundation/database/Qodbs.h"
#include "foundation/database/RecordSql.h"
#include "foundation/database/SqlConditions.h"
#include "foundation/util/LooseCompare.h"

namespace {

// Relies on code order, where sub-units directly follow their parent: in "01", "0101", "02" the
// first is no leaf and the others are.
bool isLeafAt(const QList<CQords>& units, int index)
{
    return index + 1 >= units.size() || !units.at(index + 1).GetCode().startsWith(units.at(index).GetCode());
}

QString keyText(const CQords& unit)
{
    return unit.ExpandKeyTemplate(QStringLiteral("KNO(NA)"));
}

} // namespace

bool CompareUnitsOfFiles(CQodbs* first, CQodbs* second)
{
    if (!first || !second)
        return false;
    QList<CQords> ours;
    QList<CQords> theirs;
    CQodw reader;
    if (CQordsSql::Select(reader, first, 0, QString(), &ours) < 0)
        return false;
    if (CQordsSql::Select(reader, second, 0, QString(), &theirs) < 0) {
        first->SetErrorText(second->GetLastError());
        return false;
    }
    const QString ourName = first->GetDataFileName(true);
    const QString theirName = second->GetDataFileName(true);
    if (ours.isEmpty() && theirs.isEmpty())
        return true;
    if (ours.isEmpty() || theirs.isEmpty()) {
        const bool oursHasUnits = !ours.isEmpty();
        first->SetErrorText(QStringLiteral("“%1”带集团核算，但“%2”不集团核算")
                                .arg(oursHasUnits ? ourName : theirName, oursHasUnits ? theirName : ourName));
        return false;
    }
    // Both lists are in code order, so the search in the first file only moves forward.
    int at = 0;
    // Units found only in the first file are passed over: with 01, 02, 03 there and 01, 03 in the
    // second, the search steps past 02 and succeeds. A unit found only in the second is refused.
    for (int i = 0; i < theirs.size(); ++i) {
        const CQords& unit = theirs.at(i);
        while (at < ours.size() && ours.at(at).GetCode() != unit.GetCode())
            ++at;
        if (at >= ours.size()) {
            first->SetErrorText(ourName + QStringLiteral("中没有") + keyText(unit));
            return false;
        }
        const CQords& match = ours.at(at);
        if (CompareTextLoose(match.GetName(), unit.GetName()) != 0) {
            first->SetErrorText(QStringLiteral("两数据文件中") + keyText(unit) + QStringLiteral("、") + keyText(match) +
                                QStringLiteral("名称不一致"));
            return false;
        }
        const bool leafThere = isLeafAt(theirs, i);
        if (leafThere != isLeafAt(ours, at)) {
            // The file names are swapped as needed so that the first one named is where the unit
            // is a leaf.
            first->SetErrorText(QStringLiteral("%1在“%2”中是末级，但在“%3”中不是")
                                    .arg(keyText(unit), leafThere ? theirName : ourName, leafThere ? ourName : theirName));
            return false;
        }
    }
    return true;
}

// Builds a piece to append to an existing condition: "01;;02" gives " And (", two terms joined by
// " Or ", and ")". A list without codes gives an empty text and so no restriction.
void BuildCodeListCondition(QString& out, const QString& codes, const QString& field)
{
    QStringList terms;
    for (const QString& item : codes.split(u';', Qt::SkipEmptyParts))
        terms << MakeLikeCondition(field, item);
    out = terms.isEmpty() ? QString() : QStringLiteral(" And (") + terms.join(QStringLiteral(" Or ")) + u')';
}

int CountRecordsOfClass(const CQoTableClass& tableClass, CQodbs* db, int nTab)
{
    // The -1 keeps a missing connection apart from a count of 0.
    if (!db)
        return -1;
    return db->CountRecords(tableClass.GetTableName(nTab), QString(), QString());
}

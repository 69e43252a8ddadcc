/*
 * Rewrites the codes of a code table in bulk: renumbering one level, widening or narrowing a
 * level, clearing repeated keys, restoring parent codes, moving rows between unit copies and
 * public rows, and deleting a branch. The methods that make several writes open a CQoTransaction
 * first and leave before Commit on failure, so partial work is not committed. Some of them load
 * rows into memory, work out the new codes there and then write, which makes the order of reading,
 * deleting and inserting matter. Refusals go through Refuse, and changes that concern an operator
 * are logged with WriteLog inside the same transaction.
 */
#include "codetables/CQodw.h"
#include "codetables/CQoset.h"
#include "codetables/CQosetSql.h"
#include "codetables/QosetServices.h"
#include "codetables/TemplateDataFile.h"

#include "foundation/database/QoListServices.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/RecordSql.h"
#include "foundation/database/SqlConditions.h"
#include "foundation/util/CodeNumbers.h"
#include "foundation/util/NumberText.h"
#include "foundation/util/QoQuestion.h"

#include <QHash>
#include <QSet>

#include <algorithm>

// ---------------------------------------------------------------------------------------------
// Renumbering a level

int CQoset::RenumberCodes(CQodbs* db, int nTab, const QString& unit, const QString& parent, const QString& order)
{
    const QString codeField = GetFieldNameByKind(QoKindCode);
    // The order text enters the statement: only the orders the table offers are taken.
    QStringList captions;
    QStringList orders;
    // GetOrderChoices fills captions and orders for this very place in the table, so an order text
    // that is valid under one parent may be refused under another. An empty order falls back to
    // sorting by code.
    SetClass().GetOrderChoices(db, nTab, unit, parent, captions, orders);
    if (!order.isEmpty() && !orders.contains(order))
        return Refuse(db, nTab, QStringLiteral("这个位置不能执行重排##code@功能！"));
    const QString orderBy = order.isEmpty() ? QStringLiteral("Order By ") + codeField : order;

    CQoTransaction trans(db);
    if (!trans)
        return 0;
    // A table without hierarchy has no parent prefix, so the parent passed in is ignored and the
    // whole code is treated as the number.
    const QString parentCode = UsesHierarchy(nTab) ? parent : QString();
    QList<CQords> loaded;
    CQoset reader = NewOfClass();
    if (CQordsSql::Select(reader, db, nTab, GetCodeWhere(nTab, unit, &parentCode, 2) + u' ' + orderBy, &loaded) < 0)
        return 0;
    // The renumbering below compares codes without looking at the unit. Rows of two units could
    // hold the same code and would block each other, so a mixed list is refused before anything is
    // written.
    if (UsesUnit(nTab)) {
        for (const CQords& row : std::as_const(loaded)) {
            if (row.GetUnit() != loaded.first().GetUnit())
                return Refuse(db, nTab, QStringLiteral("此位置有多个单位的##rds@，不能执行重排！"), QoKindUnit);
        }
    }
    QList<CQoset> rows;
    int longest = 0;
    for (const CQords& row : std::as_const(loaded)) {
        rows << CQoset(row);
        longest = qMax<int>(longest, int(row.GetCode().size()));
    }
    // The longest loaded code sets the width of the new numbers. With parent "01" and codes "011"
    // and "0102", longest is 4 and width is 2, so the targets become "0101" and "0102" when
    // numbering starts at 1.
    const int width = longest - int(parentCode.size());
    // CanGenerateCodes returns a number here, not just a yes or no: it is the first number of the
    // level.
    const int firstNumber = SetClass().CanGenerateCodes(nTab);
    // A row whose code extends an earlier row's code goes before it.
    for (int i = 0; i < rows.size(); ++i) {
        for (int j = i + 1; j < rows.size(); ++j) {
            // startsWith is also true for equal codes. A list of "01" and "0102" comes out as
            // "0102" and "01", so the longer code gets the lower number.
            if (rows.at(j).GetCode().startsWith(rows.at(i).GetCode()))
                rows.swapItemsAt(i, j);
        }
    }
    // Looks the code up in the loaded rows, whose codes are updated along with each write, so the
    // answer follows the state reached so far. Passing -1 as the exception compares every row.
    const auto holder = [&](const QString& code, int except) {
        for (int i = 0; i < rows.size(); ++i) {
            if (i != except && rows.at(i).GetCode() == code)
                return i;
        }
        return -1;
    };
    int changed = 0;
    int k = firstNumber;
    // Each row takes the next number in turn. Example with parent "01" and loaded order "0102",
    // "0101": the first row wants "0101", held by the second. The second tries "0102", still held
    // by the first, and is parked on "0103". The first becomes "0101", and on the next turn the
    // parked row moves to "0102".
    for (int i = 0; i < rows.size(); ++i, ++k) {
        const QString target = parentCode + ZeroPadInt(k, width);
        if (rows.at(i).GetCode() == target)
            continue;
        // The targets grow with k and earlier rows already sit on theirs, so the row in the way is
        // a later one. It gets its final code when the loop reaches it.
        const int blocking = holder(target, i);
        if (blocking >= 0) {
            // The row in the way moves to the next code no loaded row holds.
            QString segment = target.mid(parentCode.size());
            bool free = false;
            // One more try than there are rows is enough: the loaded rows can hold at most
            // rows.size() different codes, so one of the stepped codes must be unheld.
            for (int tries = 0; tries <= rows.size() && !free; ++tries) {
                if (!StepCodeNumber(segment, true))
                    return Refuse(db, nTab, QStringLiteral("无法连续产生当前位置##code@"));
                free = holder(parentCode + segment, -1) < 0;
            }
            // Leaving the rows done so far renumbered and the rest not would be half a
            // renumbering: it fails as a whole instead.
            if (!free)
                return Refuse(db, nTab, QStringLiteral("无法连续产生当前位置##code@"));
            // The copy has to be taken before SetCode, because ModifyQuiet is given the row as it
            // was together with the changed one.
            CQoset old(rows.at(blocking));
            rows[blocking].SetCode(parentCode + segment);
            if (!rows[blocking].ModifyQuiet(db, nTab, old))
                return 0;
        }
        CQoset old(rows.at(i));
        rows[i].SetCode(target);
        if (!rows[i].ModifyQuiet(db, nTab, old))
            return 0;
        ++changed;
    }
    QString message = QStringLiteral("##rds@的##code@被重排：");
    message += changed ? QStringLiteral("改变了%1##numna@##rds@的##code@。").arg(changed)
                       : QStringLiteral("没有改变##rds@的##code@。");
    message = ReplaceTerms(message, nTab);
    // A run that changed nothing leaves no log entry, yet still shows its message and returns 1.
    if (changed && !WriteLog(db, nTab, u'W', message))
        return 0;
    // Shown when the outermost transaction commits.
    db->AppendMessage(message);
    return trans.Commit() ? 1 : 0;
}

// ---------------------------------------------------------------------------------------------
// Changing a level's code length

int CQoset::ChangeCodeLengths(CQodbs* db, int nTab, const QString& code, int length)
{
    // Loads the record that names the level into this object. The parent, unit and code used
    // further down come from that row, not from the arguments.
    if (FindByUnitCodeSubUnits(db, nTab, QString(), code, 0) < 1)
        return 0;
    if (!CheckTemplateLevelLength(*this, db, nTab, length))
        return 0;
    const bool hierarchical = UsesHierarchy(nTab);
    const QString parent = hierarchical ? GetParent() : QString();
    int used = 0;
    int lowest = 0;
    int highest = 0;
    // GetLevelLengthRange is asked about the level as a whole, not about one code. It returns the
    // present segment length in used, where 0 means the level has no rows, and the limits that the
    // length may move between.
    if (!GetLevelLengthRange(db, nTab, GetUnit(), parent, GetCode(), false, used, lowest, highest))
        return 0;
    if (used == 0)
        return Refuse(db, nTab, (hierarchical ? QStringLiteral("本级") : QString()) + QStringLiteral("还没有##rds@！"));
    if (length == used)
        return 1;
    // p is the number of characters in front of the level's own segment. The cuts and insertions
    // below happen right behind this prefix.
    const int p = int(parent.size());
    // With fixed level lengths the change reaches every code longer than the prefix, under
    // whatever parent. Otherwise only codes that extend this parent are touched.
    const bool fixed = SetClass().HasFixedLevelLength(nTab);
    const QString codeField = GetFieldNameByKind(QoKindCode);
    const QString table = GetTableName(nTab);
    // Shortening drops leading characters: only zeros may go, else two codes would become one.
    if (length < used) {
        const QString where = fixed ? QStringLiteral("Where \aLen\b(Rtrim(%1))>%2").arg(codeField).arg(p)
                                    : QStringLiteral("Where ") + MakeLikeCondition(codeField, parent)
                                          + QStringLiteral(" And %1<>%2").arg(codeField, QuoteText(parent));
        QStringList codes[1];
        if (db->QueryColumns(QStringLiteral("Select %1 From %2 %3").arg(codeField, table, where), codes, 1) < 0)
            return 0;
        // Finds how many leading zeros every segment can spare. With used 4 and segments "0012"
        // and "0120", the counts are 2 and 1, so zeros is 1 and the length may not go below 3.
        int zeros = used;
        for (const QString& c : std::as_const(codes[0])) {
            // Only this level's characters are examined. A deeper code is cut down to the segment
            // of its ancestor on this level.
            const QString segment = c.trimmed().mid(p, used);
            int z = 0;
            while (z < segment.size() && segment.at(z) == u'0')
                ++z;
            zeros = qMin(zeros, z);
        }
        lowest = qMax(lowest, used - zeros);
    }
    if (length < lowest || length > highest)
        return Refuse(db, nTab, QStringLiteral("级长应在%1～%2之间").arg(lowest).arg(highest));

    struct Target {
        QString table;
        QString field;
        QString condition;
    };
    // Codes are also stored in columns of other tables. Those references, the table's own code
    // column and its parent column are rewritten in one transaction so that they keep matching.
    // One relation may name several columns separated by commas.
    QList<Target> targets;
    QList<CFieldRalate> relations;
    QosetReferencingRelations(*this, db, nTab, relations);
    for (const CFieldRalate& relation : std::as_const(relations)) {
        for (const QString& field : relation.field.split(u',', Qt::SkipEmptyParts))
            targets << Target{relation.table, field.trimmed(), relation.condition};
    }
    targets << Target{table, codeField, QString()};
    if (hierarchical)
        targets << Target{table, GetFieldNameByKind(QoKindParent), QString()};

    CQoTransaction trans(db);
    if (!trans)
        return 0;
    for (const Target& t : std::as_const(targets)) {
        // A table or column the data file does not have is passed over before it fails.
        if (db->TableOrColumnExists(t.table + u';' + t.table + u':' + t.field) != 3)
            continue;
        const QString f = t.field;
        QString assignment;
        // Narrowing from 4 to 2 behind prefix "01" keeps Left 2 and continues from position
        // 2+4-2+1=5, so "010012" becomes "0112" and the deeper "01001203" becomes "011203".
        // Widening from 2 to 3 puts one zero after the prefix, so "0105" becomes "01005".
        if (used > length)
            assignment = QStringLiteral("%1=\a+(\bLeft(%1,%2)\a+\b\aMid\b(%1,%3,50)\a+)\b")
                             .arg(f).arg(p).arg(p + used - length + 1);
        else
            assignment = QStringLiteral("%1=\a+(\bLeft(%1,%2)\a+\b%3\a+\b\aMid\b(%1,%4,50)\a+)\b")
                             .arg(f)
                             .arg(p)
                             .arg(QuoteText(QString(length - used, u'0')))
                             .arg(p + 1);
        // The parent's own code is left out because it has no segment on this level. Without that,
        // widening would append zeros to the parent itself.
        const QString condition = fixed ? QStringLiteral("\aLen\b(Rtrim(%1))>%2").arg(f).arg(p)
                                        : MakeLikeCondition(f, parent) + QStringLiteral(" And %1<>%2").arg(f, QuoteText(parent));
        if (!db->Execute(QStringLiteral("Update %1 Set %2 %3")
                             .arg(t.table, assignment, CombineConditions(1, condition, t.condition, 2))))
            return 0;
    }
    // The log shows lengths as runs of x. For code "0105" under "01" changed to length 3 it reads
    // 01xx->01xxx. This object still holds the old code, which gives the old mask.
    const QString oldMask(qMax<int>(0, int(GetCode().size()) - p), u'x');
    const QString newMask(length, u'x');
    if (!WriteLog(db, nTab, u'W',
                  QStringLiteral("修改%1代码长度：%2%3->%2%4").arg(GetCaption(nTab), parent, oldMask, newMask)))
        return 0;
    return trans.Commit() ? 1 : 0;
}

// ---------------------------------------------------------------------------------------------
// Duplicate records

namespace {

// Two rows count as the same when their stored key columns agree. Computed columns are skipped,
// and differences in columns outside the key are ignored.
bool sameKey(const CQords& a, const CQords& b)
{
    const CQoDbColArray columns = a.GetColumns();
    for (int i = 0; i < columns.size(); ++i) {
        if (columns.at(i).key && !columns.at(i).computed && !a.IsValueEqual(b, i))
            return false;
    }
    return true;
}

} // namespace

// Puts one row per repeated key into out and returns how many such keys there are, or -1 when
// reading fails. For keys A, B, A, A the result is a single A and the return value 1. The row kept
// is the first one read.
int CQoset::FindDuplicates(CQodbs* db, int nTab, QList<CQords>& out)
{
    out.clear();
    CQoset reader = NewOfClass();
    QList<CQords> rows;
    if (CQordsSql::Select(reader, db, nTab, QString(), &rows) < 0)
        return -1;
    for (int i = 0; i < rows.size(); ++i) {
        bool repeated = false;
        for (int j = i + 1; j < rows.size();) {
            if (sameKey(rows.at(i), rows.at(j))) {
                // j stays where it is after a removal, because the next row has moved into its
                // place.
                rows.removeAt(j);
                repeated = true;
            } else {
                ++j;
            }
        }
        if (repeated)
            out << rows.at(i);
    }
    return int(out.size());
}

// Clears repeats by deleting every row of a key and inserting the one kept row again. The delete
// takes the kept row too, so the insert must follow within the same transaction. Handled entries
// are taken off the front of groups as the loop advances.
int CQoset::RemoveDuplicateGroup(CQodbs* db, int nTab, QList<CQords>& groups)
{
    const CQoset before(*this);
    CQoTransaction trans(db);
    if (!trans)
        return 0;
    while (!groups.isEmpty()) {
        CQoset row(groups.first());
        const QString where = CQordsSql::GetKeyWhere(row, nTab, false);
        // A key that selects nothing would delete every row.
        if (where.trimmed().isEmpty() || CQordsSql::Delete(row, db, nTab, where) < 0 || !CQordsSql::Insert(row, db, nTab)) {
            Copy(before);
            return 0;
        }
        groups.removeFirst();
    }
    Copy(before);
    return trans.Commit() ? 1 : 0;
}

// Runs in two rounds. Without consent it raises the question and returns 0; called again with
// consent granted, it searches afresh and removes. It returns 1 after a removal, 0 when there is
// nothing to remove, the search fails or the answer is pending, and -1 when the removal itself
// fails.
int CQoset::RemoveDuplicates(CQodbs* db, int nTab, CQoQuestion& question, QString* report)
{
    // The operator's consent to the removal.
    constexpr int kConsentRemove = 1;
    if (report)
        report->clear();
    QList<CQords> groups;
    const int n = FindDuplicates(db, nTab, groups);
    if (n < 0)
        return 0;
    if (n == 0) {
        if (report)
            *report = ReplaceTerms(QStringLiteral("没有重复的##rds@！"), nTab);
        return 0;
    }
    if (!question.IsGranted(kConsentRemove)) {
        question.Raise(ReplaceTerms(QStringLiteral("有%1##numna@##rds@出现重复，需要清除重复的##rds@吗？").arg(n), nTab),
                       kConsentRemove, QoMsgYesNoCancel);
        return 0;
    }
    // This transaction encloses the one in RemoveDuplicateGroup, so the removal and its log entry
    // are committed together.
    CQoTransaction trans(db);
    if (!trans)
        return -1;
    if (!RemoveDuplicateGroup(db, nTab, groups) || !WriteLog(db, nTab, u'W', QStringLiteral("消重")))
        return -1;
    if (!trans.Commit())
        return -1;
    if (report)
        *report = QStringLiteral("消重完毕！");
    return 1;
}

// ---------------------------------------------------------------------------------------------
// Repairs after bulk loads

int CQoset::RebuildParentCodes(CQodbs* db, int nTab)
{
    if (!UsesHierarchy(nTab))
        return 1;
    const QString codeField = GetFieldNameByKind(QoKindCode);
    const QString parentField = GetFieldNameByKind(QoKindParent);
    const QString table = GetTableName(nTab);
    const bool perUnit = UsesUnit(nTab);
    CQoTransaction trans(db);
    if (!trans)
        return 0;
    // A row's parent is the code (trimmed) of the last row, in code order, whose code its own
    // extends, of the row's unit or a unit its own extends where codes are kept by unit (a row
    // of no unit serves every unit): as if every row first lost its parent and then each row
    // in turn became the parent of the rows that extend its code. Found here for all rows at
    // once, and only the rows whose parent changes are written.
    QStringList rows[5];
    // Without units an empty literal takes the place of the unit column, so the query keeps five
    // columns and the indexes into rows stay the same.
    const QString unitField = perUnit ? GetFieldNameByKind(QoKindUnit) : QStringLiteral("''");
    // The two Case columns carry the null state of the parent and of the unit, because the texts
    // alone may not tell null from empty. The sort by code matters twice: a row's index serves as
    // its rank, and rows of equal code lie next to each other.
    if (db->QueryColumns(QStringLiteral("Select %1,%2,%3,Case When %3 Is Null Then 1 Else 0 End,Case When %2 Is Null "
                                        "Then 1 Else 0 End From %4 Order By %1%5")
                             .arg(codeField, unitField, parentField, table, perUnit ? u',' + unitField : QString()),
                         rows, 5)
        < 0)
        return 0;
    const QStringList& codes = rows[0];
    const auto nullAt = [](const QStringList& flags, qsizetype i) { return flags.at(i).trimmed() == u"1"; };
    // The rows of each trimmed code, in code order.
    QHash<QString, QList<qsizetype>> byCode;
    for (qsizetype i = 0; i < codes.size(); ++i) {
        const QString code = codes.at(i).trimmed();
        if (!code.isEmpty())
            byCode[code] << i;
    }
    QStringList changed[2]; // per unit kind: 0 a unit, 1 none (null)
    QStringList parents[2];
    QStringList units;
    QSet<QString> seen;
    for (qsizetype j = 0; j < codes.size(); ++j) {
        const QString& code = codes.at(j);
        if (code.isEmpty())
            continue;
        const bool noUnit = perUnit && nullAt(rows[4], j);
        const QString unit = perUnit ? rows[1].at(j) : QString();
        // Rows of one code (and unit) take one parent: each is written once.
        const QString key = code + u'\n' + (noUnit ? QStringLiteral("\n") : unit);
        if (seen.contains(key))
            continue;
        seen.insert(key);
        qsizetype last = -1;
        // Looks up each prefix of the code instead of comparing it with all rows. For "010203"
        // with rows "01" and "0102", the prefixes find index 0 and then index 1, so the parent is
        // "0102".
        for (qsizetype n = 1; n <= code.size(); ++n) {
            const auto found = byCode.constFind(code.left(n));
            if (found == byCode.cend())
                continue;
            // Walks from the highest index down and stops at the first acceptable row, or as soon
            // as the index is no higher than the best one found so far.
            for (auto it = found->crbegin(); it != found->crend() && *it > last; ++it) {
                const QString parentUnit = perUnit ? rows[1].at(*it).trimmed() : QString();
                // A row cannot be its own parent. With units, a candidate that has one serves only
                // units extending it: "01" can be parent for unit "0102" but "02" cannot, and a
                // row of null unit takes only a candidate without a unit.
                if (codes.at(*it).trimmed() == code
                    || (!parentUnit.isEmpty() && (noUnit || !unit.startsWith(parentUnit))))
                    continue;
                last = *it;
                break;
            }
        }
        // No parent is an empty text, never null.
        const QString parent = last < 0 ? QStringLiteral("") : codes.at(last).trimmed();
        for (qsizetype i = j; i < codes.size() && codes.at(i) == code; ++i) {
            // Every row of the code and unit already holding it, none of them null, is left.
            if (perUnit && (nullAt(rows[4], i) != noUnit || (!noUnit && rows[1].at(i) != unit)))
                continue;
            // One row with a null or different parent is enough to queue the update, since the
            // statement addresses every row of this code and unit.
            if (nullAt(rows[3], i) || rows[2].at(i) != parent) {
                changed[noUnit ? 1 : 0] << code;
                parents[noUnit ? 1 : 0] << parent;
                // Units are queued only for the first batch, which keeps their index in step with
                // changed[0].
                if (!noUnit)
                    units << unit;
                break;
            }
        }
    }
    // Values are bound in the order of the question marks: parent, code, then unit. Rows of null
    // unit need a statement of their own, because in SQL a comparison with = never matches null.
    const QString update = QStringLiteral("Update %1 Set %2=? Where %3=?").arg(table, parentField, codeField);
    const QString unitIs = perUnit ? QStringLiteral(" And %1=?").arg(unitField) : QString();
    if ((!changed[0].isEmpty()
         && db->RunCommandRows(update + unitIs, int(changed[0].size()),
                               [&](int r, QVariantList& values) {
                                   values << parents[0].at(r) << changed[0].at(r);
                                   if (perUnit)
                                       values << units.at(r);
                               })
                != 1)
        || (!changed[1].isEmpty()
            && db->RunCommandRows(update + QStringLiteral(" And %1 Is Null").arg(unitField), int(changed[1].size()),
                                  [&](int r, QVariantList& values) { values << parents[1].at(r) << changed[1].at(r); })
                   != 1))
        return 0;
    return trans.Commit() ? 1 : 0;
}

int CQoset::MergeUnitCopiesToPublic(CQodbs* db, int nTab, const QString& code)
{
    if (!UsesUnit(nTab))
        return 1;
    CQoTransaction trans(db);
    if (!trans)
        return 0;
    // mergeLevel also returns 1 when it decides to leave a level as it is, so success here does
    // not prove that rows were merged.
    const int result = mergeLevel(db, nTab, code);
    if (result != 1)
        return result;
    return trans.Commit() ? 1 : 0;
}

// Turns the unit copies of one level into public rows and then descends into each code. The result
// is 1 when the level was merged or deliberately left alone, and 0 on failure. It overwrites the
// code and unit of the object it runs on.
int CQoset::mergeLevel(CQodbs* db, int nTab, const QString& code)
{
    SetCode(code);
    SetUnit(QString());
    if (!code.isEmpty()) {
        // A code that is in use keeps the level below it unchanged.
        const int used = IsCodeInUse(db, nTab);
        if (used < 0)
            return 0;
        if (used > 0)
            return 1;
    }
    const bool hierarchical = UsesHierarchy(nTab);
    const QString table = GetTableName(nTab);
    const QString codeField = GetFieldNameByKind(QoKindCode);
    const QString unitField = GetFieldNameByKind(QoKindUnit);
    const QString level = hierarchical ? QStringLiteral("Where ") + GetCodeCondition(&code, 2) : QString();
    QStringList lengths[2];
    if (db->QueryColumns(QStringLiteral("Select Max(\aLen\b(Rtrim(%1))),Min(\aLen\b(Rtrim(%1))) From %2 %3")
                             .arg(codeField, table, level),
                         lengths, 2)
        < 0)
        return 0;
    if (lengths[0].isEmpty() || lengths[0].first().isEmpty())
        return 1;
    // Codes of different lengths on the level mean the units do not share one numbering, so
    // nothing is merged.
    if (lengths[0].first() != lengths[1].first())
        return 1;
    const QStringList search = SetClass().GetSearchColumns(nTab);
    if (!search.isEmpty()) {
        QStringList differs;
        for (const QString& column : search) {
            if (FindColumnByName(column) < 0)
                return 0;
            // Within one code, a maximum that differs from the minimum shows that the copies
            // disagree in that column. If code "01" is called A in one unit and B in another, the
            // whole level stays as it is.
            differs << QStringLiteral("Max(%1)<>Min(%1)").arg(column);
        }
        QStringList found[1];
        if (db->QueryColumns(QStringLiteral("Select %1 From %2 %3 Group By %1 Having %4")
                                 .arg(codeField, table, level, differs.join(QStringLiteral(" Or "))),
                             found, 1)
            < 0)
            return 0;
        if (!found[0].isEmpty())
            return 1;
    }
    QStringList groups[2];
    // Min picks one unit per code, and the copy of that unit becomes the public row.
    if (db->QueryColumns(QStringLiteral("Select %1,Min(%2) From %3 %4 Group By %1 Order By %1")
                             .arg(codeField, unitField, table, level),
                         groups, 2)
        < 0)
        return 0;
    for (int i = 0; i < groups[0].size(); ++i) {
        const QString c = groups[0].at(i).trimmed();
        CQoset copy = NewOfClass();
        // The surviving copy must be in memory before the delete, which is not limited to a unit
        // and takes the copies of that code together.
        if (copy.FindByUnitCode(db, nTab, groups[1].at(i).trimmed(), c, 0) < 1)
            return 0;
        if (CQordsSql::Delete(copy, db, nTab, QStringLiteral("Where ") + GetCodeCondition(&c, 0)) < 0)
            return 0;
        copy.SetUnit(QString());
        if (!CQordsSql::Insert(copy, db, nTab))
            return 0;
        if (hierarchical) {
            // The level below runs on an object of its own, because mergeLevel changes the code
            // and unit of its object.
            CQoset below = NewOfClass();
            if (below.mergeLevel(db, nTab, c) != 1)
                return 0;
        }
    }
    return 1;
}

int CQoset::SplitMixedPublicRows(CQodbs* db)
{
    // Works on table number 1 alone. Public rows that share a level with unit rows are replaced by
    // one copy for each selected unit; levels holding only public rows, or only unit rows, are
    // left untouched.
    const int nTab = 1;
    if (!UsesUnit(nTab))
        return 1;
    const QString table = GetTableName(nTab);
    const QString unitField = GetFieldNameByKind(QoKindUnit);
    const QString publicRows = QStringLiteral("(%1='' Or %1 Is NULL)").arg(unitField);
    QString where;
    if (!UsesHierarchy(nTab)) {
        QStringList range[2];
        // Coalesce makes null count as empty. Units '' and '01' give a minimum of '' and a maximum
        // of '01', which marks the table as mixed.
        if (db->QueryColumns(QStringLiteral("Select Min(Coalesce(%1,'')),Max(Coalesce(%1,'')) From %2")
                                 .arg(unitField, table),
                             range, 2)
            < 0)
            return 0;
        if (!(range[0].value(0).trimmed().isEmpty() && !range[1].value(0).trimmed().isEmpty()))
            return 1;
        where = QStringLiteral("Where ") + publicRows;
    } else {
        // With a hierarchy the mixture is judged separately for the rows of each parent.
        const QString parentField = GetFieldNameByKind(QoKindParent);
        where = QStringLiteral("Where %1 In (Select %1 From %2 Group By %1 Having Min(Coalesce(%3,''))='' And "
                               "Max(Coalesce(%3,''))<>'') And %4")
                    .arg(parentField, table, unitField, publicRows);
    }
    CQoset reader = NewOfClass();
    QList<CQords> rows;
    // The public rows are read before they are deleted, since the inserts further down are made
    // from this list.
    if (CQordsSql::Select(reader, db, nTab, where, &rows) < 0)
        return 0;
    if (rows.isEmpty())
        return 1;
    QList<CQords> leaves;
    {
        CQodw units;
        QList<CQords> all;
        if (units.FindByCode(db, QString(), 1, &all) < 0)
            return 0;
        units.SelectByCode(QString(), all, 4, &leaves);
    }
    // Without a unit to receive the copies, the public rows must stay, or their content would be
    // lost.
    if (leaves.isEmpty())
        return 1;
    CQoTransaction trans(db);
    if (!trans)
        return 0;
    for (const CQords& row : std::as_const(rows)) {
        CQoset r(row);
        const QString c = r.GetCode();
        // The extra condition limits the delete to public rows, so unit rows that hold the same
        // code survive.
        if (CQordsSql::Delete(r, db, nTab,
                              QStringLiteral("Where ") + GetCodeCondition(&c, 0) + QStringLiteral(" And ") + publicRows)
            < 0)
            return 0;
    }
    for (const CQords& leaf : std::as_const(leaves)) {
        // Every unit starts from a fresh copy of the list. Three public rows and four units give
        // twelve inserted rows.
        QList<CQords> copies = rows;
        for (CQords& copy : copies)
            copy.SetUnit(leaf.GetCode());
        if (CQordsSql::InsertRecords(reader, db, nTab, copies) != 1)
            return 0;
    }
    return trans.Commit() ? 1 : 0;
}

int CQoset::DeleteBranch(CQodbs* db, int nTab, const QString& unit, const QString& code, int mode)
{
    const QString where = GetCodeWhereSubUnits(nTab, unit, &code, mode);
    // A branch without a condition would be the whole table.
    if (where.trimmed().isEmpty())
        return Refuse(db, nTab, QStringLiteral("##rds@为空")) - 1;
    return CQordsSql::Delete(*this, db, nTab, where);
}

int CQoset::DeleteBranchType100(CQodbs* db, const QString& code, int mode)
{
    return DeleteBranch(db, 100, QString(), code, mode);
}

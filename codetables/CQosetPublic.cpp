/*
 * Switches one whole level of a code table between public rows, which carry no unit, and private
 * rows kept per leaf unit. OnPublicPrivate opens a transaction and asks ChangePublicState, which
 * checks the rights, loads the record and reads from the level's units which way to go; MakePublic
 * or MakePrivate then does the work in a transaction of its own. The workers take the parent code
 * from the record itself and ignore the unit and code passed to them, so the record must be loaded
 * before either is called.
 */
#include "codetables/CQodw.h"
#include "codetables/CQoset.h"
#include "codetables/TemplateDataFile.h"

#include "foundation/database/QoTransaction.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/RecordSql.h"
#include "foundation/database/SqlConditions.h"

namespace {

// The leaf internal units in code order; false when they cannot be read.
bool loadLeafUnits(CQodbs* db, QList<CQords>& out)
{
    out.clear();
    CQodw units;
    QList<CQords> all;
    if (units.FindByCode(db, QString(), 1, &all) < 0)
        return false;
    // The leaves are picked from the units already read, since being a leaf depends on the other
    // units.
    units.SelectByCode(QString(), all, 4, &out);
    return true;
}

// The level's condition: the rows under the parent for a hierarchical table, "" (every row)
// for a flat one.
QString levelCondition(const CQoset& record, int nTab, const QString& parent)
{
    return record.UsesHierarchy(nTab) ? record.GetCodeCondition(&parent, 2) : QString();
}

QString unitField(const CQoset& record)
{
    return record.GetFieldNameByKind(QoKindUnit);
}

// A row without a unit, empty or NULL, is public.
QString publicCondition(const CQoset& record)
{
    return QStringLiteral("(%1='' Or %1 Is NULL)").arg(unitField(record));
}

} // namespace

// Returns 1 when the level can become public, 2 when it can become private, -1 when the change is
// refused, and 0 when the units cannot be read or are mixed. Nothing is written here, but the
// record is left loaded with the row for the workers.
int CQoset::ChangePublicState(CQodbs* db, int nTab, const QString& unit, const QString& code)
{
    if (!UsesUnit(nTab)) {
        Refuse(db, nTab, QStringLiteral("##rds@没有使用集团核算属性！"));
        return -1;
    }
    const int units = CountRecordsOfClass(QoTableClassOf<CQodwTable>(), db, 0);
    if (units < 0)
        return -1;
    if (units < 1) {
        Refuse(db, nTab, QStringLiteral("没有使用集团核算功能！"));
        return -1;
    }
    // The change touches the rows of every unit, so access to the whole unit tree is asked for and
    // not just to the given unit.
    if (!HasUnitAccess(db, QString(), QString(), false))
        return -1;
    SetUnit(unit);
    SetCode(code);
    if (!SetClass().CheckUnitRight(db, nTab, 3, *this, nullptr))
        return -1;
    const bool hierarchical = UsesHierarchy(nTab);
    // This also loads the row, and GetParent below relies on it. In a flat table the code is not
    // looked up.
    if (hierarchical && FindByUnitCode(db, nTab, unit, code, 0) < 1) {
        Refuse(db, nTab, QStringLiteral("所选择##rds@不存在！"));
        return -1;
    }

    // The smallest and the largest unit of the level, read as two values.
    const QString field = unitField(*this);
    QStringList values[2];
    // An empty unit sorts before any other, so two values describe the level: both empty means all
    // public, both filled means all private. Units '' and 01 give an empty minimum and the maximum
    // 01, which is a mixed level. Coalesce makes NULL count as empty.
    const QString sql = QStringLiteral("Select Min(Coalesce(Rtrim(%1),'')),Max(Coalesce(%1,'')) From %2 %3")
                            .arg(field, GetTableName(nTab),
                                 CombineConditions(1, levelCondition(*this, nTab, GetParent()), QString(), 2));
    if (db->QueryColumns(sql, values, 2) < 0)
        return 0;
    const QString smallest = values[0].value(0).trimmed();
    const QString largest = values[1].value(0).trimmed();

    QString description;
    if (hierarchical) {
        // One x per character of the segment: code 100201 under 1002 is described as 1002xx.
        const QString mask(qMax<int>(0, int(GetCode().size() - GetParent().size())), u'x');
        description = GetParent() + mask + QStringLiteral("中") + mask + QStringLiteral("所在级级次的##rds@");
    } else {
        description = QStringLiteral("所有##rds@");
    }
    int direction = 0;
    if (smallest.isEmpty() && largest.isEmpty()) {
        description += QStringLiteral("私");
        direction = 2;
    } else if (!smallest.isEmpty() && !largest.isEmpty()) {
        description += QStringLiteral("公");
        direction = 1;
        if (hierarchical && !GetParent().isEmpty()) {
            // Looking up the parent overwrites the record, so it is kept aside and copied back
            // before either exit. Public rows under a private parent are not allowed.
            const CQoset kept(*this);
            const int found = FindByUnitCode(db, nTab, unit, kept.GetParent(), 0);
            const bool privateParent = found > 0 && !GetUnit().isEmpty();
            Copy(kept);
            if (found < 1)
                return -1;
            if (privateParent) {
                Refuse(db, nTab, QStringLiteral("由于##father@是私有##rds@，不能执行公有化"));
                return -1;
            }
        }
    } else {
        Refuse(db, nTab, description + QStringLiteral("公私有混杂，出现异常情况！"));
        return 0;
    }
    // Here Refuse carries the question for the operator, not a refusal; the returned direction is
    // what tells them apart.
    Refuse(db, nTab, QStringLiteral("你真的要将") + description + QStringLiteral("有化吗？"));
    return direction;
}

// confirm is passed through to makePublic. When names differ the first call sets it to 1 and gives
// 0; calling again with that value accepts the differing names. A refusal by ChangePublicState
// also comes out as 0, with the reason in the message.
int CQoset::OnPublicPrivate(CQodbs* db, int nTab, const QString& unit, const QString& code, int& confirm)
{
    CQoTransaction trans(db);
    if (!trans)
        return 0;
    const int direction = ChangePublicState(db, nTab, unit, code);
    int result = 0;
    if (direction == 1)
        result = MakePublic(db, nTab, unit, code, confirm);
    else if (direction == 2)
        result = MakePrivate(db, nTab, unit, code);
    // Leaving here skips the Commit, so the outer transaction is not completed after a failed or
    // refused change.
    if (result <= 0)
        return result;
    return trans.Commit() ? result : 0;
}

int CQoset::MakePrivate(CQodbs* db, int nTab, const QString& unit, const QString& code)
{
    CQoTransaction trans(db);
    if (!trans)
        return 0;
    const int result = makePrivate(db, nTab, unit, code);
    if (result <= 0)
        return result;
    return trans.Commit() ? result : 0;
}

int CQoset::MakePublic(CQodbs* db, int nTab, const QString& unit, const QString& code, int& confirm)
{
    CQoTransaction trans(db);
    if (!trans)
        return 0;
    const int result = makePublic(db, nTab, unit, code, confirm);
    if (result <= 0)
        return result;
    return trans.Commit() ? result : 0;
}

int CQoset::makePrivate(CQodbs* db, int nTab, const QString&, const QString&)
{
    // The template check is asked about the parent's position, knowing what asks.
    {
        CQoset parent(*this);
        parent.SetCode(GetParent());
        // The tag is cleared before the result is looked at, so it does not outlive the check when
        // the check fails.
        db->SetOperationTag(QString::fromLatin1(kQoPublicStateTag));
        const int passed = parent.CheckAgainstTemplate(db, nTab, true, nullptr);
        db->SetOperationTag(QString());
        if (!passed)
            return -1;
    }
    const bool hierarchical = UsesHierarchy(nTab);
    const QString parentCode = hierarchical ? GetParent() : QString();
    QList<CQords> leaves;
    if (!loadLeafUnits(db, leaves))
        return 0;

    // Every leaf unit gets a copy of each public row it sees; they are all checked first.
    QList<QList<CQords>> seen;
    // All leaves are read before the first insert, so the lists show the level as it was. They use
    // mode 3, as the delete below does: a row deleted there but not read here would be lost.
    for (const CQords& leaf : std::as_const(leaves)) {
        QList<CQords> rows;
        CQoset finder = NewOfClass();
        if (finder.FindByUnitCode(db, nTab, leaf.GetCode(), parentCode, 3, &rows) < 0)
            return 0;
        for (const CQords& row : std::as_const(rows)) {
            // Rows that already have a unit are neither checked nor copied.
            if (CQoset(row).GetUnit().isEmpty() && !SetClass().CanMakeRowPrivate(db, nTab, CQoset(row)))
                return 0;
        }
        seen << rows;
    }
    for (int i = 0; i < leaves.size(); ++i) {
        for (const CQords& row : std::as_const(seen[i])) {
            CQoset copy(row);
            if (!copy.GetUnit().isEmpty())
                continue;
            // Two leaf units that both see three public rows give six inserts, after which the
            // three originals are deleted.
            copy.SetUnit(leaves.at(i).GetCode());
            if (!CQordsSql::Insert(copy, db, nTab))
                return 0;
        }
    }
    QString under;
    if (hierarchical)
        under = GetCodeCondition(&parentCode, 3);
    // The public condition spares the private copies just inserted, which lie under the same
    // parent.
    const QString where = CombineConditions(1, publicCondition(*this), under, 2);
    if (!db->Execute(QStringLiteral("Delete From ") + GetTableName(nTab) + u' ' + where))
        return 0;
    const QString text = (hierarchical ? parentCode + QStringLiteral("的下一级") : QString())
        + QStringLiteral("##rds@私有化");
    WriteLog(db, nTab, u'W', ReplaceTerms(text, nTab));
    return 1;
}

// Merges the units' copies of each code into one public row. All comparing is done before the
// first write, so a question about names leaves the table untouched.
int CQoset::makePublic(CQodbs* db, int nTab, const QString&, const QString&, int& confirm)
{
    const bool hierarchical = UsesHierarchy(nTab);
    const QString parentCode = hierarchical ? GetParent() : QString();
    const QString table = GetTableName(nTab);
    const QString codeField = GetFieldNameByKind(QoKindCode);
    const QString level = CombineConditions(1, levelCondition(*this, nTab, parentCode), QString(), 2);
    QStringList codes[1];
    if (db->QueryColumns(QStringLiteral("Select %1 From %2 %3 Group By %1").arg(codeField, table, level), codes, 1)
        < 0)
        return 0;
    if (codes[0].isEmpty())
        return 1;

    QList<CQords> kept;
    for (const QString& c : std::as_const(codes[0])) {
        CQoset reader = NewOfClass();
        QList<CQords> copies;
        // The code has just been read from this table, so finding no row for it is a failure as
        // well.
        if (CQordsSql::Select(reader, db, nTab, QStringLiteral("Where ") + GetCodeCondition(&c, 0), &copies) < 1)
            return 0;
        CQoset first(copies.first());
        for (int i = 1; i < copies.size(); ++i) {
            const CQoset other(copies.at(i));
            // If unit 01 calls a code A and unit 02 calls it B, the first pass stops here with the
            // question. With confirm set, the first copy read supplies the name.
            if (!confirm && first.GetName() != other.GetName()) {
                confirm = 1;
                Refuse(db, nTab,
                       QStringLiteral("%1单位：%2\n%3单位：%4")
                               .arg(first.GetUnit(), first.ExpandKeyTemplate(QStringLiteral("KNO NA")),
                                    other.GetUnit(), other.ExpandKeyTemplate(QStringLiteral("KNO NA")))
                           + QStringLiteral("\n##name@不一致，##rds@同码异名时能公有化吗？"));
                return 0;
            }
            // Consent to differing names does not skip this check.
            if (!SetClass().CheckUnitsCompatible(db, nTab, first, other))
                return 0;
        }
        // Only this first copy survives, without its unit; what the other copies held is dropped
        // with them.
        first.SetUnit(QString());
        kept << first;
    }

    // A leaf unit that saw nothing under the parent referred to the parent itself; its
    // references move to the first code of the new public level. At the top there is no
    // parent code to carry (an empty code is no reference).
    if (!parentCode.isEmpty()) {
        QList<CQords> leaves;
        if (!loadLeafUnits(db, leaves))
            return 0;
        for (const CQords& leaf : std::as_const(leaves)) {
            CQoset counter = NewOfClass();
            // Has to run before the new rows are inserted: a leaf unit sees public rows too, so
            // afterwards none would count as empty.
            const int under = counter.CountByCode(db, nTab, leaf.GetCode(), parentCode, 3);
            if (under < 0)
                return 0;
            if (under > 0)
                continue;
            // With 100201 as the first kept code, what such a unit booked on 1002 goes to 100201.
            // The old side has no unit because ChangePublicState lets this direction through only
            // under a public parent.
            CQoset moved(kept.first());
            moved.SetUnit(leaf.GetCode());
            CQoset old(*this);
            old.SetUnit(QString());
            old.SetCode(parentCode);
            if (!ReplaceCodePrefix(moved, db, nTab, old, true))
                return 0;
        }
    }

    Copy(kept.first());
    // Delete comes before insert, the reverse of makePrivate: the level condition does not look at
    // the unit and would take the new public rows along.
    if (!db->Execute(QStringLiteral("Delete From ") + table + u' ' + level))
        return 0;
    if (CQordsSql::InsertRecords(*this, db, nTab, kept) != 1)
        return 0;
    const QString text = (hierarchical ? parentCode + QStringLiteral("的下一级") : QString())
        + QStringLiteral("##rds@公有化");
    // A log entry that cannot be written gives 0, and MakePublic then does not commit.
    return WriteLog(db, nTab, u'W', ReplaceTerms(text, nTab));
}

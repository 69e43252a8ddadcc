/*
 * Answers questions about the chart of accounts by building statements over the packed mode and
 * attribute texts. matchGrouping and ParseGroupingList turn a typed list such as letters, codes or
 * names with levels into numbers, using the group rows from the database. The remaining functions
 * report which kinds of accounts exist, which modes the leaf accounts of a range share, and the
 * closest account above a code that has a value in a column.
 */
#include "accounts/CQoPrj.h"

#include "codetables/CQosetSql.h"
#include "foundation/database/QoDbDriver.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/RecordSql.h"
#include "foundation/database/SqlConditions.h"
#include "foundation/util/TextPieces.h"
#include "shell/QoDataType.h"

#include <QRegularExpression>

namespace {

// Groupings run from 0 to 16: the group numbers, then 15 for accounts and 16 for units.
constexpr int kGroupingEntries = 17;

// Accepts ASCII digits alone and refuses an empty text, so a bracket with nothing in it is not
// taken for a level.
bool allDigits(const QString& text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

bool isAsciiLetter(QChar c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

// The grouping number the name stands for against one group row; -1 when the row decides
// nothing.
int matchGrouping(const QString& name, const CQords& row)
{
    // The name must already be in upper case. Letters count from A, so C matches the row with code
    // 02; P and Q would be 15 and 16 and are answered without a matching row. A result of -1 lets
    // the caller try the next row.
    const int g = row.GetCode().toInt();
    if (name.size() == 1 && isAsciiLetter(name.at(0))) {
        if (name.at(0).unicode() - u'A' == g)
            return g;
        if (name == QLatin1String("P"))
            return 15;
        if (name == QLatin1String("Q"))
            return 16;
        return -1;
    }
    if (name.size() == 2 && allDigits(name)) {
        const int n = name.toInt();
        if (n == g)
            return g;
        return n == 15 || n == 16 ? n : -1;
    }
    if (row.GetName().toUpper().contains(name))
        return g;
    if (name.contains(QStringLiteral("科目")))
        return 15;
    if (name.contains(QStringLiteral("单位")))
        return 16;
    return -1;
}

} // namespace

// Clears the list and fills it with the six first-level codes. The deletion checks take the length
// of the first one as the length of that level, so the codes must stay equally long.
void ListBudgetSourceCodes(QList<CQoPrj>& out)
{
    out.clear();
    out << CQoPrj(QStringLiteral("11"), QString(), QStringLiteral("预算收入"), -1, 7, QString(), QString())
        << CQoPrj(QStringLiteral("22"), QString(), QStringLiteral("本级预留"), 1, 8, QString(), QString())
        << CQoPrj(QStringLiteral("23"), QString(), QStringLiteral("上级专款"), 1, 8, QString(), QString())
        << CQoPrj(QStringLiteral("31"), QString(), QStringLiteral("部门预算"), 1, 8, QStringLiteral("C"), QString())
        << CQoPrj(QStringLiteral("32"), QString(), QStringLiteral("预留分配"), 1, 8, QStringLiteral("C"), QString())
        << CQoPrj(QStringLiteral("33"), QString(), QStringLiteral("专款下达"), 1, 8, QStringLiteral("C"), QString());
}

int DetectChartAccountKinds(CQodbs* db)
{
    if (!FindDataType(1, false))
        return 0;
    // Asked by every save: a kept read.
    double count = 0;
    double budget = 0;
    const int rows = db->ForEachKeptRow(QStringLiteral("Select Count(*),sum(case when \aMid\b(LB,2,1)<'7' then 0 else 1 end) From ")
                                            + CQoPrj().GetTableName(QoAccountLedger),
                                        {}, [&](const CQoRowView& row) {
                                            count = row.Number(0);
                                            budget = row.Number(1);
                                        });
    if (rows < 0)
        return -1;
    // 1 stands for accounts present and 2 is added when some have class 7 or above. Since that
    // needs at least one account, the result is 0, 1 or 3, or -1 when the read fails.
    int kinds = count > 0 ? 1 : 0;
    if (budget > 0)
        kinds += 2;
    return kinds;
}

// Fills both lists to 17 entries with -1 and records recognised items from the front, returning
// their number. In C2,B the first item gives grouping 2 with level 2, and B takes over level 2.
// Items that match nothing are dropped.
int ParseGroupingList(CQodbs* db, const QString& text, QList<int>& groupings, QList<int>& levels)
{
    groupings = QList<int>(kGroupingEntries, -1);
    levels = QList<int>(kGroupingEntries, -1);
    QList<CQords> groups;
    CQoPrj finder;
    if (finder.FindByTypeCode(db, QoAccountGroups, QString(), 1, &groups) < 0)
        return -1;
    QString all = text;
    all.replace(QStringLiteral("，"), QStringLiteral(","));
    QStringList items;
    SplitString(all, u',', items, true, true, false);

    int n = 0;
    int level = -1;
    // A letter alone takes the last level text read, whatever it held, so that every
    // recorded item has a level.
    QString lastLevelText;
    bool levelTextSeen = false;
    for (const QString& original : std::as_const(items)) {
        QString item = original;
        while (!item.isEmpty() && item.at(0).isSpace())
            item.remove(0, 1);
        QString name;
        int itemLevel = level;
        // Takes the earlier of the ASCII and the full-width opening bracket, or -1 when neither
        // occurs.
        const qsizetype open = [&] {
            const qsizetype a = item.indexOf(u'(');
            const qsizetype b = item.indexOf(u'（');
            if (a < 0)
                return b;
            return b < 0 ? a : qMin(a, b);
        }();
        if (open >= 0) {
            name = item.left(open);
            QString levelText = item.mid(open + 1);
            const qsizetype closeA = levelText.indexOf(u')');
            const qsizetype closeB = levelText.indexOf(u'）');
            qsizetype close = closeA < 0 ? closeB : (closeB < 0 ? closeA : qMin(closeA, closeB));
            if (close >= 0)
                levelText = levelText.left(close);
            levelText.remove(QRegularExpression(QStringLiteral("[ \t\r\n]")));
            lastLevelText = levelText;
            levelTextSeen = true;
            // If the bracket holds no number, it is treated as part of the name, and the item
            // keeps the level read before it.
            if (allDigits(levelText))
                level = levelText.toInt();
            else
                name = original;
            itemLevel = level;
        } else if (!item.isEmpty() && isAsciiLetter(item.at(0)) && (item.size() == 1 || allDigits(item.mid(1)))) {
            name = item.left(1);
            if (item.size() > 1) {
                lastLevelText = item.mid(1);
                levelTextSeen = true;
                level = lastLevelText.toInt();
                itemLevel = level;
            } else {
                itemLevel = levelTextSeen ? lastLevelText.toInt() : 0;
            }
        } else {
            // A plain name takes the last valid level, which is -1 until one has been read.
            name = item;
        }
        if (name.isEmpty())
            continue;
        // matchGrouping counts letters from a capital A and compares with names in upper case, so
        // lower-case input would not match without this.
        name = name.toUpper();
        int grouping = -1;
        for (const CQords& row : std::as_const(groups)) {
            grouping = matchGrouping(name, row);
            if (grouping >= 0)
                break;
        }
        if (grouping < 0 || n >= kGroupingEntries)
            continue;
        groupings[n] = grouping;
        levels[n] = itemLevel;
        ++n;
    }
    // With nothing recognised, the first grouping falls back to accounts, while the returned count
    // stays 0 and the level stays -1.
    if (n == 0)
        groupings[0] = 15;
    return n;
}

// Takes the lowest mode character of the leaf accounts under either prefix. A blank or 0 in one
// account pulls the minimum down, so a non-zero result means that each of them uses the group:
// modes 1 and 3 give 1, modes 0 and 3 give 0.
int GetCommonAuxiliaryModes(CQodbs* db, QString& out, const QString& unit, int nTab, const QString& first,
                            const QString& second)
{
    out.clear();
    CQoPrj record;
    QStringList columns;
    for (int i = 1; i <= kQoAuxGroups; ++i)
        columns << QStringLiteral("min(\aMid\b(CK,%1,1))").arg(i);
    const QString table = record.GetTableName(nTab);
    const QString unitCondition = CQordsSql::GetUnitWhereLike(record, nTab, 2, &unit);
    const QString codes = QStringLiteral("(") + MakeLikeCondition(QStringLiteral("KNO"), first) + QStringLiteral(" Or ") +
                          MakeLikeCondition(QStringLiteral("KNO"), second) + u')';
    // A leaf: no other account of the unit begins with its code (compared as a beginning, so a
    // stored code never acts as a pattern).
    const QString leaf = QStringLiteral("(Select Count(*) From %1 Where \aMid\b(KNO,1,\aLen\b(rtrim(A.KNO)))=rtrim(A.KNO)%2)<=1")
                             .arg(table, unitCondition);
    const QString sql = columns.join(u',') + QStringLiteral(" From ") + table + QStringLiteral(" As A Where ") + codes +
                        unitCondition + QStringLiteral(" And ") + leaf;
    QList<CQov> values;
    const int count = db->QueryValues(sql, values);
    // No row or a failure is passed back as it is, with the output already cleared.
    if (count <= 0)
        return count;
    record.GetStr(CQoPrj::ColAuxModes).clear();
    for (int g = 0; g < kQoAuxGroups; ++g) {
        // Results start at index 1, and a missing or empty value becomes mode 0.
        const QString value = g + 1 < values.size() ? values.at(g + 1).ToText().trimmed() : QString();
        record.SetAuxiliaryMode(g, value.toInt());
    }
    out = record.GetStr(CQoPrj::ColAuxModes);
    return count;
}

int CQoPrj::SelectNearestWithValue(CQodbs* db, int nTab, const QString& column, const QString& unit,
                                   const QString& code)
{
    // The column comes from the caller: only a declared one reaches the statement.
    CQoDbCol declared;
    // The statement uses the field name from the declaration rather than the caller's text, and an
    // unknown column ends with an error before any SQL is built.
    if (FindColumnByName(column, &declared) < 0 || declared.field.isEmpty()) {
        db->SetErrorText(QStringLiteral("字段“%1”不存在！").arg(column));
        return -1;
    }
    // Rows without a unit qualify for every unit. The brackets keep this Or apart from the
    // conditions joined with And behind it.
    const QString units = QStringLiteral("(HDO='' Or HDO Is Null") +
                          (unit.isEmpty() ? QString() : QStringLiteral(" Or ") + QosetPrefixesCondition(QStringLiteral("HDO"), unit, false)) +
                          u')';
    // Descending order puts the longest matching code first, since a longer code sorts above its
    // own beginnings: for 100101, an entry at 1001 comes before one at 10.
    const QString where = QStringLiteral("Where ") + units + QStringLiteral(" And ") +
                          QosetPrefixesCondition(QStringLiteral("KNO"), code, false) + QStringLiteral(" And ") +
                          declared.field + QStringLiteral("<>'' Order By KNO DESC");
    return CQordsSql::Select(*this, db, nTab, where);
}

/*
 * Keeps a catalogue of archive entries in memory, numbering each one from the entries already in
 * the list. AppendEntry derives a code from the last entry, finds the parent by code prefix and
 * appends the result, so the order of the calls shapes the catalogue. ChainPages places a record's
 * pages behind those of the last entry, and AddPages then counts them up. ArchiveEntryLevel walks
 * the stored parent codes back up to give an entry's depth. The table class supplies the columns,
 * wording and right numbers behind these records.
 */
#include "codetables/CQoArchive.h"

#include "foundation/records/CQoDbCol.h"

#include <QHash>

#include <algorithm>

int CQoArchiveTable::GetColumns(CQoDbColArray& columns) const
{
    // Only the level column of the base: the catalogue has no unit.
    CQosetClass::GetColumns(columns);
    // Pos ties each column to the enum constant by which GetStr and GetLong reach it, so a column
    // moved or added here needs its constant changed as well.
    columns << Col::Text(QStringLiteral("KNO"), QStringLiteral("章节序号"), 30).Key().Kind(QoKindCode).ListWidth(-1).Pos(CQoArchive::ColCode)
            << Col::Text(QStringLiteral("FNO"), QStringLiteral("父章节序号"), 30).Kind(QoKindParent).ListWidth(-1).Pos(CQoArchive::ColParent)
            << Col::Text(QStringLiteral("NA"), QStringLiteral("档案名称"), 100).Kind(QoKindName).ListWidth(600).Pos(CQoArchive::ColName)
            << Col::Int(QStringLiteral("TYPE"), QStringLiteral("模块")).ListWidth(-1).Pos(CQoArchive::ColModule)
            << Col::Text(QStringLiteral("ID"), QStringLiteral("内部识别"), 30).ListWidth(-1).Pos(CQoArchive::ColId)
            << Col::Text(QStringLiteral("DLB"), QStringLiteral("文档类别"), 100).ListWidth(-1).Pos(CQoArchive::ColClass)
            << Col::Text(QStringLiteral("AllITEMS"), QStringLiteral("全部可选项"), 255).ListWidth(-1).Pos(CQoArchive::ColChoices)
            << Col::Int(QStringLiteral("ITEM"), QStringLiteral("选项")).ListWidth(200).Optional(false).Pos(CQoArchive::ColChoice)
            << Col::Text(QStringLiteral("NEED"), QStringLiteral("存档否"), 1).Default("1").ListWidth(-1).Pos(CQoArchive::ColNeed)
            << Col::Int(QStringLiteral("PN"), QStringLiteral("页码")).Default(-1).ListWidth(-1).Pos(CQoArchive::ColPage)
            << Col::Int(QStringLiteral("PCOUNT"), QStringLiteral("页数")).ListWidth(-1).Pos(CQoArchive::ColPageCount);
    return int(columns.size());
}

QString CQoArchiveTable::GetCaption(int) const
{
    return QStringLiteral("数据档案");
}

QString CQoArchiveTable::GetTerm(const QString& placeholder, int nTab) const
{
    static const QHash<QString, QString> words{
        {QStringLiteral("##code@"), QStringLiteral("序号")},   {QStringLiteral("##rds@"), QStringLiteral("目录")},
        {QStringLiteral("##father@"), QStringLiteral("父目")}, {QStringLiteral("##sub@"), QStringLiteral("子目")},
        {QStringLiteral("##name@"), QStringLiteral("目录名称")}, {QStringLiteral("##numna@"), QStringLiteral("个")},
        {QStringLiteral("##imf@"), QStringLiteral("档案信息")},
    };
    // Placeholders missing from this table's own words fall back to the base class; nTab matters
    // only there.
    const auto found = words.constFind(placeholder);
    return found != words.constEnd() ? *found : CQosetClass::GetTerm(placeholder, nTab);
}

int CQoArchiveTable::GetRightNo(int, int op) const
{
    // The table type plays no part. Operations not listed get 0, which differs from the -1 of
    // operations 0 and 10.
    switch (op) {
    case 0:
    case 10: return -1;
    case 1: case 2: case 3: return 6;
    case 11: case 12: case 13: return 22;
    case 21: return 537;
    default: return 0;
    }
}

CQoArchive::CQoArchive()
    : CQoset(QoTableClassOf<CQoArchiveTable>())
{
    InitSchema();
}

void CQoArchive::AppendEntry(QList<CQoArchive>& list, int module, const QString& suffix, const QString& id,
                             const QString& name, const QString& docClass, const QString& choices, int choice,
                             bool archive)
{
    CQoArchive entry;
    QString code;
    if (list.isEmpty()) {
        code = QStringLiteral("0001");
    } else {
        // Only the chapter of the last entry counts, not its suffix. After "0003A", the suffix "B"
        // gives "0003B" and an empty suffix gives "0004".
        const QString chapter = list.constLast().Code().left(4);
        if (suffix.isEmpty()) {
            bool number = false;
            const int n = chapter.toInt(&number);
            // A chapter that is not a number counts as 0 and so leads to "0001". The result keeps
            // four digits, so 9999 is followed by "0000".
            code = QStringLiteral("%1").arg((number ? n : 0) + 1, 4, 10, QLatin1Char('0')).right(4);
        } else {
            code = chapter + suffix;
        }
    }
    QString parent;
    // Codes that begin the same code also begin one another, so requiring c to start with the
    // parent found so far leaves the longest one. With "0001" and "0001A" in the list, "0001AB"
    // gets "0001A". The new entry is not in the list yet and cannot match itself, but an earlier
    // entry with an equal code does match.
    for (const CQoArchive& other : list) {
        const QString c = other.Code();
        if (code.startsWith(c) && (parent.isEmpty() || c.startsWith(parent)))
            parent = c;
    }
    entry.GetStr(ColCode) = code;
    entry.GetStr(ColParent) = parent;
    entry.GetStr(ColName) = name;
    entry.GetLong(ColModule) = module;
    entry.GetStr(ColId) = id;
    entry.GetStr(ColClass) = docClass;
    entry.GetStr(ColChoices) = choices;
    entry.GetLong(ColChoice) = choice;
    entry.GetStr(ColNeed) = archive ? QStringLiteral("1") : QStringLiteral("0");
    list.append(entry);
}

void CQoArchive::ChainPages(const QList<CQoArchive>& list)
{
    // A last entry that starts at page 5 and has 3 pages puts this record at page 8. The start is
    // not recomputed later, so the last entry's page count must be final by now.
    if (!list.isEmpty())
        SetFirstPage(list.constLast().FirstPage() + list.constLast().PageCount());
    GetLong(ColPageCount) = 0;
}

int ArchiveEntryLevel(const QString& code, const QList<CQoArchive>& entries)
{
    if (code.isEmpty())
        return 0;
    // Counts the code itself and then each parent code reached. "0001AB" under "0001A" under
    // "0001" gives 3.
    int level = 0;
    QString current = code;
    // A chain that came back to a code already seen would never end.
    for (int guard = 0; !current.isEmpty() && guard <= entries.size(); ++guard) {
        ++level;
        const auto found = std::find_if(entries.cbegin(), entries.cend(),
                                        [&](const CQoArchive& e) { return e.Code() == current; });
        // A code without an entry has already been counted, so an unknown code gives 1 and a
        // missing parent still adds a level.
        if (found == entries.cend())
            break;
        current = found->Parent();
    }
    return level;
}

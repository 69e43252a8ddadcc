/*
 * Checks the archive catalogue in memory, without a data file: the shape of a new record, the
 * numbering of appended entries, the page chain and the depth of an entry. Codes are built from a
 * chapter of four digits followed by two digits for each level below, and a parent is found by
 * shortening the code. The numbering tests start from lists made by WithCodes, while the level
 * test lets AppendEntry build its own list, so it depends on the numbering being right.
 */
#include "codetables/CQoArchive.h"
#include "foundation/util/tests/PrintQString.h"

#include <gtest/gtest.h>

namespace {

// Sets nothing but the code, so the entries keep the defaults of a new record elsewhere. The order
// of the codes matters, as appending continues from the end of the list.
QList<CQoArchive> WithCodes(const QStringList& codes)
{
    QList<CQoArchive> list;
    for (const QString& code : codes) {
        CQoArchive entry;
        entry.GetStr(CQoArchive::ColCode) = code;
        list << entry;
    }
    return list;
}

} // namespace

TEST(ArchiveCatalogue, RecordShapeAndWords)
{
    CQoArchive entry;
    EXPECT_EQ(entry.GetTableName(), QStringLiteral("QoArchive"));
    EXPECT_EQ(entry.GetCaption(), QStringLiteral("数据档案"));
    EXPECT_TRUE(entry.IsHierarchical());
    EXPECT_FALSE(entry.HasUnitColumn());
    // -1 marks an entry that has no page yet; 0 would be a page number.
    EXPECT_EQ(entry.FirstPage(), -1);
    EXPECT_EQ(entry.PageCount(), 0);
    EXPECT_EQ(entry.GetStr(CQoArchive::ColNeed), QStringLiteral("1"));
    QStringList fields;
    for (const CQoDbCol& c : entry.GetColumns())
        fields << c.field;
    // Compares the whole list, so a column added, renamed or moved fails here.
    EXPECT_EQ(fields, (QStringList{"CLS", "KNO", "FNO", "NA", "TYPE", "ID", "DLB", "AllITEMS", "ITEM", "NEED", "PN",
                                   "PCOUNT"}));
    const CQoArchiveTable table;
    EXPECT_EQ(table.GetTerm(QStringLiteral("##rds@"), 0), QStringLiteral("目录"));
    EXPECT_EQ(table.GetTerm(QStringLiteral("##imf@"), 0), QStringLiteral("档案信息"));
    EXPECT_EQ(table.GetRightNo(0, 2), 6);
    EXPECT_EQ(table.GetRightNo(0, 12), 22);
    EXPECT_EQ(table.GetRightNo(0, 21), 537);
    EXPECT_EQ(table.GetRightNo(0, 10), -1);
}

TEST(ArchiveCatalogue, AppendedCodesContinueTheLastChapter)
{
    struct Case {
        const char* what;
        QStringList before;
        QString suffix;
        QString code, parent;
    };
    // In "0003xy" the leading number 3 counts on to 4, hence "0004"; 9999 + 1 = 10000 keeps
    // "0000". Suffix "0102" under chapter "0003" gives "00030102", whose parent "000301" is
    // already in the list.
    const Case cases[] = {
        {"the first entry ignores its suffix", {}, "07", "0001", ""},
        {"an empty suffix counts on", {"0003xy"}, "", "0004", ""},
        {"past 9999 the number keeps its last four digits", {"9999"}, "", "0000", ""},
        {"a code without a number starts again", {"abcd"}, "", "0001", ""},
        {"a suffix hangs under the last chapter", {"0002", "0003"}, "01", "000301", "0003"},
        {"the deepest entry is the parent", {"0003", "000301"}, "0102", "00030102", "000301"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QList<CQoArchive> list = WithCodes(c.before);
        CQoArchive::AppendEntry(list, 3, c.suffix, QStringLiteral("id"), QStringLiteral("名称"), QStringLiteral("CQoDoc"),
                                QStringLiteral("a;b"), 1, false);
        // Stops the test if nothing was appended, since the checks below would otherwise read an
        // old entry or an empty list.
        ASSERT_EQ(list.size(), c.before.size() + 1);
        const CQoArchive& added = list.constLast();
        EXPECT_EQ(added.Code(), c.code);
        EXPECT_EQ(added.Parent(), c.parent);
        // A new record has "1" here, so "0" shows that appending wrote the column.
        EXPECT_EQ(added.GetStr(CQoArchive::ColNeed), QStringLiteral("0"));
        EXPECT_EQ(added.GetLong(CQoArchive::ColModule), 3);
        EXPECT_EQ(added.FirstPage(), -1);
        EXPECT_EQ(added.PageCount(), 0);
    }
}

TEST(ArchiveCatalogue, PagesChainAfterTheLastEntry)
{
    CQoArchive record;
    record.SetFirstPage(7);
    record.AddPages(4);
    // The count of 4 is reset to 0 by chaining, even though there is no entry to follow.
    record.ChainPages({});
    EXPECT_EQ(record.FirstPage(), 7) << "an empty list keeps the page the caller gave";
    EXPECT_EQ(record.PageCount(), 0);

    CQoArchive last;
    last.SetFirstPage(5);
    last.AddPages(3);
    // The last entry begins at page 5 and has 3 pages, so the next free page is 5 + 3 = 8. It
    // replaces the 7 set before.
    record.ChainPages({CQoArchive(), last});
    EXPECT_EQ(record.FirstPage(), 8);
}

TEST(ArchiveCatalogue, EntryLevelFollowsTheParents)
{
    QList<CQoArchive> list;
    // The three calls give the codes "0001", "000101" and "00010102", each the parent of the next.
    CQoArchive::AppendEntry(list, 0, QString(), "", "a", "", "", 0, true);
    CQoArchive::AppendEntry(list, 0, "01", "", "b", "", "", 0, true);
    CQoArchive::AppendEntry(list, 0, "0102", "", "c", "", "", 0, true);
    // The level counts the codes on the way up: "00010102", "000101" and "0001" make 3, and an
    // empty code makes 0.
    EXPECT_EQ(ArchiveEntryLevel(QString(), list), 0);
    EXPECT_EQ(ArchiveEntryLevel("0001", list), 1);
    EXPECT_EQ(ArchiveEntryLevel("000101", list), 2);
    EXPECT_EQ(ArchiveEntryLevel("00010102", list), 3);
    EXPECT_EQ(ArchiveEntryLevel("9999", list), 1) << "an unknown code ends the chain after it";
}

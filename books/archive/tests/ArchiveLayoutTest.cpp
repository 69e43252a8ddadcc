/*
 * Checks the archive's page counting, its export numbers and the reading and writing of its
 * conditions as texts. The functions are called directly with tables of values, so no data file or
 * window is needed.
 */
#include "books/archive/ArchiveLayout.h"

#include <gtest/gtest.h>

TEST(ArchiveCountsTest, IndexPagesAndExportNumbers)
{
    // An index page of 22 rows holds 44 books, two to a row: 44 books fit on one page, 45 need two
    // and 89 need three. No books means no index page.
    const struct {
        int books, rows, pages;
    } index[] = {{0, 22, 0}, {1, 22, 1}, {44, 22, 1}, {45, 22, 2}, {89, 22, 3}};
    for (const auto& c : index)
        EXPECT_EQ(ArchiveIndexPageCount(c.books, c.rows), c.pages) << c.books;
    // Numbers are padded to the width of the item total, which is the books plus two: 7 books make
    // 9 items and one digit, 8 make 10 and two digits, 98 make 100 and three.
    const struct {
        int item, books;
        const char* number;
    } numbers[] = {{1, 7, "1"}, {9, 7, "9"}, {1, 98, "001"}, {100, 98, "100"}, {1, 8, "01"}};
    for (const auto& c : numbers)
        EXPECT_EQ(ArchiveItemNumber(c.item, c.books), QString::fromLatin1(c.number));
}

// The ten texts are what the document keeps between openings: an empty text reads as its
// choice's default, and the texts written read back as the same choices.
TEST(ArchiveConditionsTest, TextsReadAndWriteTheChoices)
{
    const struct {
        QStringList texts;
        const char* year;
        int operators[3];
        CwArchiveKinds kinds;
        const char* item;
        double spacing;
        int attachments;
        QStringList written;
    } cases[] = {
        {DefaultArchiveConditionTexts(QStringLiteral("202407")), "2024", {1, 1, 1}, {1, 1, 0}, "A", .4, 0,
         {"2024", "1", "1", "1", "1", "1", "0", "A", "0.400000", "0"}},
        // December closed: the books of the year before.
        {DefaultArchiveConditionTexts(QStringLiteral("202400")), "2023", {1, 1, 1}, {1, 1, 0}, "A", .4, 0,
         {"2023", "1", "1", "1", "1", "1", "0", "A", "0.400000", "0"}},
        {{"2022", "0", "1", "0", "0", "1", "1", "1001", "1.5", "1"}, "2022", {0, 1, 0}, {0, 1, 1}, "1001", 1.5, 1,
         {"2022", "0", "1", "0", "0", "1", "1", "1001", "1.500000", "1"}},
    };
    for (const auto& c : cases) {
        const CwArchiveConditions read = ReadArchiveConditions(c.texts);
        EXPECT_EQ(read.year, QString::fromLatin1(c.year));
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(read.operatorColumns[k], c.operators[k]) << c.year << " operator " << k;
        EXPECT_EQ(read.kinds, c.kinds) << c.year;
        EXPECT_EQ(read.currentItem, QString::fromLatin1(c.item));
        EXPECT_DOUBLE_EQ(read.spacing, c.spacing);
        EXPECT_EQ(read.attachmentsColumn, c.attachments);
        const QStringList written = ArchiveConditionTexts(read);
        EXPECT_EQ(written, c.written) << c.year;
        // The spacing is written with six decimals, so "1.5" comes back as "1.500000"; from then
        // on the texts must stay unchanged.
        EXPECT_EQ(ArchiveConditionTexts(ReadArchiveConditions(written)), written) << c.year;
    }
}

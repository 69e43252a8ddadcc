/*
 * Follows document words through registering, renaming, deleting and listing in a combo box. The
 * steps share one database and build on each other: the word renamed midway is the one whose
 * deletion is refused later, and the combo box is filled from the two words left at the end.
 */
#include "BudgetRecordFixture.h"

#include "budget/DocumentWordCombo.h"
#include "budget/DocumentWords.h"

#include <QComboBox>

class IndicatorNoticeTest : public BudgetRecordTest {
protected:
    // Sorted here and not in the query, so the result does not depend on the database's collation.
    QStringList register_()
    {
        QStringList words = column(QStringLiteral("Select CSVAL From SysCsTab Where CS=9134"));
        words.sort();
        return words;
    }
};

TEST_P(IndicatorNoticeTest, DocumentWordsAreRegisteredRenamedAndDeleted)
{
    ASSERT_TRUE(SaveDocumentWord(&db, QStringLiteral("财预"), QString())) << error().toStdString();
    // The apostrophe would end an SQL literal early if the word were put into a statement
    // unescaped.
    ASSERT_TRUE(SaveDocumentWord(&db, QStringLiteral("张'三"), QString())) << error().toStdString();
    ASSERT_TRUE(SaveDocumentWord(&db, QStringLiteral("财预字"), QString())) << error().toStdString();
    EXPECT_FALSE(SaveDocumentWord(&db, QString(), QString()));
    EXPECT_EQ(error(), "文号字不能为空");
    QStringList words;
    EXPECT_EQ(LoadDocumentWords(&db, words), 3);
    words.sort();
    EXPECT_EQ(words, register_());
    EXPECT_TRUE(words.contains(QStringLiteral("张'三")));

    // Indicator rows of a word follow its rename; a rename onto a registered word is refused
    // and leaves the register and the rows as they were.
    CYsZb row = zb("01", "202304", "A0001", "2201", 1);
    row.GetStr(CYsZb::ColWord) = QStringLiteral("张'三");
    store(row);
    // The new word comes first and the old one second; an empty old word, as above, registers a
    // new one.
    ASSERT_TRUE(SaveDocumentWord(&db, QStringLiteral("李'四"), QStringLiteral("张'三"))) << error().toStdString();
    EXPECT_EQ(column("Select WNZ From CWBOOK4"), QStringList{"李'四"});
    const QStringList before = register_();
    EXPECT_FALSE(SaveDocumentWord(&db, QStringLiteral("财预"), QStringLiteral("李'四")));
    EXPECT_EQ(error(), "该文号字与其它文号字重复！");
    EXPECT_EQ(register_(), before);
    EXPECT_EQ(column("Select WNZ From CWBOOK4"), QStringList{"李'四"});
    EXPECT_FALSE(SaveDocumentWord(&db, QStringLiteral("新字"), QStringLiteral("无此字")));
    EXPECT_EQ(error(), "插入文号字失败！");

    // A used word stays; deleting "财预" leaves "财预字", which it begins.
    EXPECT_FALSE(DeleteDocumentWord(&db, QStringLiteral("李'四")));
    EXPECT_EQ(error(), "该文号字已被使用");
    EXPECT_EQ(register_(), before);
    EXPECT_TRUE(DeleteDocumentWord(&db, QStringLiteral("财预"))) << error().toStdString();
    // Deleting an unregistered word counts as success and changes nothing.
    EXPECT_TRUE(DeleteDocumentWord(&db, QStringLiteral("无此字")));
    EXPECT_EQ(register_(), (QStringList{"李'四", "财预字"}));

    QComboBox combo;
    QString current = QStringLiteral("财预字");
    // The result counts the two words; the combo box holds one entry more because of the true
    // flag.
    EXPECT_EQ(FillDocumentWordCombo(&db, &combo, &current, true), 2);
    EXPECT_EQ(combo.count(), 3);
    EXPECT_EQ(combo.currentText(), "财预字");
    current = QStringLiteral("财预");
    FillDocumentWordCombo(&db, &combo, &current, false);
    // 财预 was deleted above, so the selection is cleared and does not fall to 财预字, which merely
    // begins with it.
    EXPECT_EQ(current, "");
}

QOLT_ENGINE_SUITE(IndicatorNoticeTest);

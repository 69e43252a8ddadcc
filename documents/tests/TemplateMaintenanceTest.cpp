/*
 * Checks that deleting, renumbering and overwriting stored form templates touches exactly the rows
 * meant and leaves neighbouring templates alone. Tests fill five tables through seed(), run one
 * operation, and compare the flat list from storedNumbers() with the rows that should remain.
 * Templates 1, 10 and 12 stand side by side, so a match on a leading digit would show up as
 * missing rows. Page settings are kept per printer and conditions per operator, which is why some
 * rows outlive their template and others do not.
 */
#include "documents/FormList.h"
#include "documents/PageSet.h"
#include "documents/tests/DocTestFixture.h"
#include "foundation/util/QoRegKey.h"
#include "foundation/util/tests/PrintQString.h"
#include "shell/RegSettings.h"

#include <gtest/gtest.h>

namespace {

class TemplateMaintenanceTest : public DocDbTest {
protected:
    // A template of flag 7 with one column, page settings for printer A and printer B, the saved
    // conditions of operators 102 and 103 and a disabled-menu row.
    void seed(int number)
    {
        CQoFormList t;
        t.SetName(QStringLiteral("模板%1").arg(number));
        AddFormColumn(t.columns, 101, 1010, 0, 0, QStringLiteral("栏%1").arg(number));
        // A failed ASSERT leaves only seed(), not the test that called it, so the test would run
        // on with whatever was stored up to then.
        ASSERT_TRUE(t.SaveTemplateAs(&db, 7, number, true)) << db.GetLastError().toStdString();
        for (const QString& printer : {QStringLiteral("打印机A"), QStringLiteral("打印机B")}) {
            CQoPageSet p;
            p.SetValue(CQoPageSet::ColPageTop, 100 + number);
            ASSERT_TRUE(p.SaveAll(&db, nullptr, 7, QString::number(number), &printer));
        }
        // One condition for each of two operators gives two SysCsTab rows per template, which the
        // counts in the tests rely on.
        for (const char* opr : {"102", "103"})
            ASSERT_TRUE(SaveConditionStrings(&db, 7, number, QString::fromLatin1(opr), {QStringLiteral("条件%1").arg(number)}));
        exec(QStringLiteral("Insert Into NoMenu (OPNO,nTyp,nFlag,nForm) Values ('103',1,7,%1)").arg(number));
    }

    // What is stored of flag 7, table by table, as "table:number" entries.
    QStringList storedNumbers()
    {
        // Expected lists must follow the order of these queries. QoFormList, QoFormFormula and
        // NoMenu sort nForm as a number, 6 before 10, while the keys of QoPageSet and SysCsTab
        // sort as text, so 10 comes before 6 there.
        QStringList out;
        for (const char* table : {"QoFormList", "QoFormFormula"})
            for (const QString& n : rows(QString::fromLatin1(table), QStringLiteral("nForm"), QStringLiteral("Where nFlag=7 Order By nForm")))
                out << QString::fromLatin1(table) + u':' + n;
        for (const QString& n : rows(QStringLiteral("QoPageSet"), QStringLiteral("sFieldMode,LPO"),
                                     QStringLiteral("Where nFlag=7 Order By sFieldMode,LPO")))
            out << QStringLiteral("QoPageSet:") + n;
        for (const QString& n : rows(QStringLiteral("SysCsTab"), QStringLiteral("CsNa,Lpo"),
                                     QStringLiteral("Where Cs=9000 And CsN=7 Order By CsNa,Lpo")))
            out << QStringLiteral("SysCsTab:") + n;
        for (const QString& n : rows(QStringLiteral("NoMenu"), QStringLiteral("nForm"), QStringLiteral("Where nFlag=7 Order By nForm")))
            out << QStringLiteral("NoMenu:") + n;
        return out;
    }
};

TEST_P(TemplateMaintenanceTest, DeletingTemplateOneSparesOtherPrintersAndTemplatesTenToNineteen)
{
    seed(1);
    seed(10);
    seed(12);
    WriteDocOpenModes(7, 1, {QStringLiteral("记住的条件")});
    ASSERT_TRUE(DeleteFormTemplate(7, 1, &db)) << db.GetLastError().toStdString();
    // Template 1 keeps only its page settings for printer B; its row for printer A goes with the
    // template. Templates 10 and 12 keep both printers and both operators.
    EXPECT_EQ(storedNumbers(), (QStringList{"QoFormList:10", "QoFormList:12", "QoFormFormula:10", "QoFormFormula:12",
                                            "QoPageSet:1|打印机B", "QoPageSet:10|打印机A", "QoPageSet:10|打印机B",
                                            "QoPageSet:12|打印机A", "QoPageSet:12|打印机B", "SysCsTab:10|102",
                                            "SysCsTab:10|103", "SysCsTab:12|102", "SysCsTab:12|103", "NoMenu:10",
                                            "NoMenu:12"}));
    // The remembered conditions do not appear in storedNumbers(), so they are read back on their
    // own. If they outlived the template, a later one given number 1 would start with them.
    QStringList remembered;
    ReadDocOpenModes(7, 1, remembered);
    EXPECT_TRUE(remembered.isEmpty());
    EXPECT_TRUE(rec.messages.isEmpty());
}

TEST_P(TemplateMaintenanceTest, RenumberingTemplateOneMovesOnlyItsOwnRows)
{
    seed(1);
    seed(10);
    // The flag stays 7 while number 1 becomes 6. As with deletion, the row for printer B stays
    // behind under the old number.
    ASSERT_TRUE(RenumberFormTemplate(7, 7, 1, 6, &db)) << db.GetLastError().toStdString();
    EXPECT_EQ(storedNumbers(), (QStringList{"QoFormList:6", "QoFormList:10", "QoFormFormula:6", "QoFormFormula:10",
                                            "QoPageSet:1|打印机B", "QoPageSet:10|打印机A", "QoPageSet:10|打印机B",
                                            "QoPageSet:6|打印机A", "SysCsTab:10|102", "SysCsTab:10|103",
                                            "SysCsTab:6|102", "SysCsTab:6|103", "NoMenu:6", "NoMenu:10"}));
}

TEST_P(TemplateMaintenanceTest, AFailureHalfWayChangesNothing)
{
    seed(1);
    const QStringList before = storedNumbers();
    // The fonts come sixth of the seven tables: everything deleted before them must come back.
    exec(QStringLiteral("Drop Table QoFont"));
    // The three calls share one comparison with the earlier list, so a partial change left by any
    // of them shows up there.
    EXPECT_FALSE(DeleteFormTemplate(7, 1, &db));
    EXPECT_FALSE(RenumberFormTemplate(7, 7, 1, 2, &db));
    EXPECT_FALSE(RenumberFormModule(7, 8, &db));
    EXPECT_EQ(storedNumbers(), before);
    EXPECT_FALSE(db.GetLastError().isEmpty());
    EXPECT_TRUE(rec.messages.isEmpty());
    // A transaction left open by a failed call would take in whatever is done next on this
    // connection.
    EXPECT_FALSE(db.IsInTransaction());
}

TEST_P(TemplateMaintenanceTest, SavingOverATemplateReplacesItWithItsConditionsAndMenus)
{
    seed(2);
    CQoFormList copy;
    ASSERT_EQ(copy.LoadTemplate(&db, 7, 2), 1);
    copy.SetName(QStringLiteral("新模板"));
    CQoPageSet pageSet;
    pageSet.SetValue(CQoPageSet::ColMaxPage, 9);
    // These two conditions end up as three SysCsTab rows, so rows and conditions are not one to
    // one. Loading must still give back both texts whole, the one of 300 characters included.
    const QStringList conditions{QStringLiteral("甲"), QString(300, u'乙')};
    WriteDocOpenModes(7, 2, {QStringLiteral("旧的")});
    ASSERT_TRUE(copy.SaveTemplateAs(&db, 7, 2, true, &pageSet, &conditions));
    // The rows of operator 103 and its NoMenu entry are gone, and the new conditions stand under
    // operator 102 alone. The page settings of printer B are still listed.
    EXPECT_EQ(storedNumbers(), (QStringList{"QoFormList:2", "QoFormFormula:2", "QoPageSet:2|打印机A",
                                            "QoPageSet:2|打印机B", "SysCsTab:2|102", "SysCsTab:2|102",
                                            "SysCsTab:2|102"}));

    CQoFormList back;
    CQoPageSet backSet;
    QStringList backConditions;
    ASSERT_EQ(back.LoadTemplate(&db, 7, 2, &backSet, &backConditions), 1);
    EXPECT_EQ(back.GetName(), QStringLiteral("新模板"));
    EXPECT_EQ(backSet.Value(CQoPageSet::ColMaxPage), 9);
    EXPECT_EQ(backConditions, conditions);
    QStringList remembered;
    ReadDocOpenModes(7, 2, remembered);
    EXPECT_TRUE(remembered.isEmpty());

    // Without content only the directory row is written.
    ASSERT_TRUE(copy.SaveTemplateAs(&db, 7, 5, false));
    EXPECT_EQ(count(QStringLiteral("QoFormFormula"), QStringLiteral("Where nForm=5")), 0);
    EXPECT_EQ(count(QStringLiteral("QoFormList"), QStringLiteral("Where nForm=5")), 1);
}

TEST_P(TemplateMaintenanceTest, AWholeFlagIsDeletedOrMovedAtOnce)
{
    seed(0);
    seed(3);
    // A row of flag 8 stands by as a control: it must outlast both the move of flag 7 and the
    // deletion of flag 9.
    exec(QStringLiteral("Insert Into NoMenu (OPNO,nTyp,nFlag,nForm) Values ('103',1,8,0)"));
    ASSERT_TRUE(RenumberFormModule(7, 9, &db));
    EXPECT_TRUE(storedNumbers().filter(QStringLiteral("QoPageSet:")).size() == 2);  // printer B's rows stay
    EXPECT_EQ(count(QStringLiteral("QoFormList"), QStringLiteral("Where nFlag=9")), 2);
    // Two templates with two operators each make four rows.
    EXPECT_EQ(count(QStringLiteral("SysCsTab"), QStringLiteral("Where CsN=9")), 4);
    EXPECT_EQ(count(QStringLiteral("NoMenu"), QStringLiteral("Where nFlag=9")), 2);

    // The number -1 takes in every template of the flag, here 0 and 3.
    ASSERT_TRUE(DeleteFormTemplate(9, -1, &db));
    for (const char* table : {"QoFormList", "QoFormFormula", "NoMenu"})
        EXPECT_EQ(count(QString::fromLatin1(table), QStringLiteral("Where nFlag=9")), 0) << table;
    EXPECT_EQ(count(QStringLiteral("QoPageSet"), QStringLiteral("Where nFlag=9")), 0);
    EXPECT_EQ(count(QStringLiteral("SysCsTab"), QStringLiteral("Where CsN=9")), 0);
    EXPECT_EQ(count(QStringLiteral("NoMenu"), QStringLiteral("Where nFlag=8")), 1);
}

QOLT_ENGINE_SUITE(TemplateMaintenanceTest);

} // namespace

#include "sysadmin/Printers.h"
#include "sysadmin/tests/PrinterRows.h"
#include "sysadmin/PrintersDlg.h"

#include "controls/app/CommandIds.h"
#include "documents/tests/DocTestFixture.h"
#include "documents/PageSet.h"
#include "foundation/database/SqlConditions.h"
#include "foundation/database/SysPrtCs.h"
#include "foundation/util/QoQuestion.h"
#include "foundation/database/tests/RecordTables.h"
#include "shell/QoLog.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>

namespace {

class PrintersTest : public DocDbTest {
protected:
    void SetUp() override
    {
        DocDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        owner = grantAllRights(QStringLiteral("101"));
        app->SetPrinterName(QString());
        ASSERT_TRUE(CreateTestTable(db, CSysPrtCs()));
        SeedPrinterRows(db);
    }
    QStringList owners() { return PrinterOwners(db); }
    QStringList registered() { return RegisteredPrinters(db); }

    CAllRightsQolt* owner = nullptr;
    MessageRecorder recorder;
};

// A printer pasted from another data file comes with its rows; the settings kept here without a
// printer get a name first; a printer of the same name is replaced only after a Yes.
TEST_P(PrintersTest, APastedPrinterComesWithItsRowsAndReplacesOnlyAfterAYes)
{
    CQodbs source;
    source.SetKind(kind);
    QTemporaryDir sourceDir;
    const QString sourceName = isPg() ? serverDatabase() : sourceDir.filePath(QStringLiteral("源.vqd"));
    if (!isPg()) {
        ASSERT_TRUE(source.CreateDatabase(sourceName, info)) << source.GetLastError().toStdString();
    }
    ASSERT_TRUE(source.Open(sourceName, info)) << source.GetLastError().toStdString();
    if (!isPg()) {
        for (const CQords& table : tableRecords())
            ASSERT_TRUE(source.CreateTable(table.BuildTableDef(0))) << source.GetLastError().toStdString();
    }
    ASSERT_TRUE(CreateTestTable(source, CSysPrtCs()));
    ASSERT_TRUE(source.Execute(QStringLiteral("Insert Into SysPrtCs (Cs,CsN,CsNa,CsVal,Lpo) Values (9002,1,'0','70','P')")));
    const auto widthsOfP = [this] {
        return rows(QStringLiteral("SysPrtCs"), QStringLiteral("CsVal"), QStringLiteral("Where LPO='P' Order By CsVal"));
    };

    CQoQuestion question;
    ASSERT_TRUE(PastePrinterInTrans(&db, &source, QStringLiteral(" P "), question)) << db.GetLastError().toStdString();
    EXPECT_EQ(registered(), (QStringList{"在使用打印机(未命名)", "P"}));
    EXPECT_EQ(owners().filter(QStringLiteral(":在使用打印机(未命名)")).size(), 3) << "the unnamed rows got the name";
    EXPECT_EQ(widthsOfP(), QStringList{"70"});
    // Lines written within one second have no order of their own: compared sorted.
    const auto sorted = [](QStringList texts) {
        texts.sort();
        return texts;
    };
    const auto logNotes = [&] { return sorted(rows(QStringLiteral("QoLog"), QStringLiteral("sNote"))); };
    EXPECT_EQ(logNotes(), sorted({"增加打印机“在使用打印机(未命名)”", "增加打印机“P”"}));

    // The same name again: the question first, nothing changed until it is answered.
    exec(QStringLiteral("Update SysPrtCs Set CsVal='99' Where LPO='P'"));
    const QStringList before = owners();
    question.Clear();
    EXPECT_FALSE(PastePrinterInTrans(&db, &source, QStringLiteral("P"), question));
    ASSERT_TRUE(question.IsPending());
    EXPECT_EQ(question.GetText(), QStringLiteral("该打印机已存在，要覆盖它吗？"));
    EXPECT_FALSE(db.IsInTransaction());
    EXPECT_EQ(owners(), before);
    EXPECT_EQ(widthsOfP(), QStringList{"99"});

    // Through the list: a No leaves everything as it was without a message; a Yes replaces.
    CQoPrintersList list(&db);
    recorder.answers = {QoAnswerNo};
    list.InsertPastedItems({QStringLiteral("P")}, false, 0, &source);
    EXPECT_EQ(recorder.questions, QStringList{"该打印机已存在，要覆盖它吗？"});
    EXPECT_TRUE(recorder.messages.isEmpty()) << recorder.messages.join(u'|').toStdString();
    EXPECT_EQ(widthsOfP(), QStringList{"99"});
    recorder.answers = {QoAnswerYes};
    list.InsertPastedItems({QStringLiteral("P")}, false, 0, &source);
    EXPECT_TRUE(recorder.messages.isEmpty()) << recorder.messages.join(u'|').toStdString();
    EXPECT_EQ(widthsOfP(), QStringList{"70"});
    EXPECT_EQ(registered(), (QStringList{"在使用打印机(未命名)", "P"}));
    EXPECT_EQ(logNotes(), sorted({"增加打印机“在使用打印机(未命名)”", "增加打印机“P”", "删除打印机“P”", "增加打印机“P”"}));
    source.Close();
}

TEST_P(PrintersTest, TheListSetsTheCurrentPrinterOnlyWithNoDocumentOpen)
{
    ASSERT_TRUE(AddPrinterInTrans(&db, QStringLiteral("A")));
    ASSERT_TRUE(AddPrinterInTrans(&db, QStringLiteral("B")));
    QMainWindow main;
    auto* area = new QMdiArea(&main);
    main.setCentralWidget(area);
    app->SetMainWindow(&main);
    CQoPrintersDlg dialog(&db);
    dialog.InitLinkedList();
    CQoPrintersList* list = dialog.List();
    ASSERT_EQ(list->topLevelItemCount(), 2);
    if (kind == QoDbLocal) {
        // A picture of the dialog with two printers registered, beside the test program.
        dialog.show();
        EXPECT_TRUE(dialog.grab().save(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("printers_dialog.png"))));
        dialog.hide();
    }
    list->setCurrentItem(list->topLevelItem(1));
    dialog.CheckAndAccept();
    EXPECT_EQ(app->PrinterName(), QStringLiteral("B"));
    EXPECT_EQ(recorder.messages, QStringList{QStringLiteral("设置成功！")});

    area->addSubWindow(new QWidget)->show();
    EXPECT_EQ(list->IsCmdEnabled(43005), 0);
    list->setCurrentItem(list->topLevelItem(0));
    list->RunCommand(43005);
    EXPECT_EQ(app->PrinterName(), QStringLiteral("B"));

    // Without right 11 nothing is added, renamed or deleted.
    owner->denied << 11;
    EXPECT_EQ(list->IsCmdEnabled(43004), 0);
    EXPECT_EQ(list->IsCmdEnabled(43007), 0);
    owner->denied.clear();

    // A label edit renames, the current printer following its name; an empty name is refused.
    list->setCurrentItem(list->topLevelItem(1));
    list->RunCommand(43006);
    list->EndLabelEdit(QStringLiteral("  C  "), false);
    EXPECT_EQ(registered(), (QStringList{"A", "C"}));
    EXPECT_EQ(app->PrinterName(), QStringLiteral("C"));
    list->RunCommand(43004);
    EXPECT_TRUE(list->IsAdding());
    list->EndLabelEdit(QStringLiteral("   "), false);
    EXPECT_EQ(recorder.messages.last(), QStringLiteral("打印机名不能为空！"));
    EXPECT_EQ(list->topLevelItemCount(), 2);

    // Pasting a printer into the data file it came from is refused.
    list->InsertPastedItems({QStringLiteral("A")}, false, 1, &db);
    EXPECT_EQ(recorder.messages.last(), QStringLiteral("不能就地粘贴！"));
    app->SetMainWindow(nullptr);
}

QOLT_ENGINE_SUITE(PrintersTest);

} // namespace

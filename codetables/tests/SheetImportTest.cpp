/*
 * Runs the import of an Excel sheet into a code table through its dialog and checks the rows
 * stored, the messages shown and the log lines written. Each test writes a real workbook into a
 * temporary directory, and a replaced grid host answers the dialog's question for a file with that
 * path. One test goes the whole way from the list's menu command; the other takes the sheet the
 * dialog has read and passes it to the import directly. The workbook must be written before the
 * dialog is told to choose a file.
 */
#include "UnitFixture.h"

#include "codetables/CQosetImportDlg.h"
#include "codetables/CQosetList.h"
#include "controls/app/CtrlIds.h"
#include "controls/grid/GridHost.h"

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>
#include <xlsxwriter.h>

namespace {

// A workbook of one sheet, written as an office program leaves it.
void writeSheet(const QString& path, const QList<QStringList>& rows)
{
    lxw_workbook* book = workbook_new(path.toUtf8().constData());
    lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
    // Empty texts leave their cell out of the sheet altogether, while a text of blanks is written
    // as it is, so both kinds of blank can be tested.
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows.at(r).size(); ++c)
            if (!rows.at(r).at(c).isEmpty())
                worksheet_write_string(sheet, lxw_row_t(r), lxw_col_t(c), rows.at(r).at(c).toUtf8().constData(), nullptr);
    // Closing is what writes the file to disk and frees the workbook, so nothing can be read from
    // the path before this.
    ASSERT_EQ(workbook_close(book), LXW_NO_ERROR);
}

class SheetImportTest : public UnitTest {
protected:
    void SetUp() override
    {
        UnitTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        // The base fixture's table and operator lookups are kept; installing `rights` in their
        // place lets the tests read the import's log lines from `rights.logs`.
        rights.tables = services.tables;
        rights.operatorRecord = services.operatorRecord;
        SetQoListServices(&rights);
        ASSERT_TRUE(m_dir.isValid());
        m_path = m_dir.filePath(QStringLiteral("科目.xlsx"));
        // Starts from a copy of the current host, so only the question for a file changes. The
        // host replaced is kept in `m_host` for TearDown, since the lambda refers to this fixture.
        CQoGridHost host = GridHost();
        host.askOpenFile = [this](const QString&, const QString&, QString& path) {
            path = m_path;
            return true;
        };
        m_host = SetGridHost(host);
        putChart();
    }
    void TearDown() override
    {
        SetGridHost(m_host);
        UnitTest::TearDown();
    }
    // The sheet as the dialog hands it over after reading the workbook.
    CQoImportSheet readSheet(const QList<QStringList>& rows, const QString& parent)
    {
        writeSheet(m_path, rows);
        CQoset position = TestCode(QString(), QString(), parent);
        CQosetImportDlg dialog(nullptr, &db, position, 0, 0);
        // The dialog is never shown here; choosing the file is enough to fill the sheet that is
        // returned.
        dialog.OnChooseFile();
        return dialog.Sheet();
    }
    CTestWriteServices rights;
    QTemporaryDir m_dir;
    QString m_path;
    CQoGridHost m_host;
};

// The list's command reads the workbook, recognises the captions as the table names its code
// and name, and puts the rows under the shown level in one go; blank rows are reported.
TEST_P(SheetImportTest, TheListCommandImportsTheSheetUnderTheShownLevel)
{
    // The row of 0104 has a code, but its name is only blanks and its amount is empty, so it is
    // skipped and reported as blank. It is row 3 because the caption row counts as row 1.
    writeSheet(m_path, {{"编码", "单位名称", "金额"}, {"0103", "应收", "12.5"}, {"0104", "  ", ""}, {"0105", "预付", ""}});
    CQosetList list;
    list.Setup(&db, TestCode(), 0, 0);
    // The parent is set before the reload, so the list shows the level under 01 and the import
    // puts its rows there.
    list.Record().SetParent("01");
    list.Reload();
    auto menu = list.PrepareContextMenu();
    QAction* item = nullptr;
    for (QAction* a : menu->actions())
        if (CommandIdOf(a) == 43177)
            item = a;
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(), QStringLiteral("从Excel导入 ..."));

    QString help;
    // RunCommand blocks while its modal dialog is open, so the steps in the dialog are queued
    // beforehand and run from the dialog's own event loop. The help text is copied while the
    // dialog still exists.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<CQosetImportDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        for (QLabel* label : dialog->findChildren<QLabel*>())
            if (label->text().contains(QStringLiteral("必有")))
                help = label->text();
        dialog->OnChooseFile();
        dialog->OnOK();
    });
    list.clearSelection();
    list.RunCommand(43177);

    EXPECT_EQ(column("Select KNO From TestCode Where FNO='01' Order By KNO"), QStringList({"0101", "0102", "0103", "0105"}))
        << shown().toStdString();
    // The third caption is matched too: the amount of 0103 ends up in column MY.
    EXPECT_EQ(column("Select MY From TestCode Where KNO='0103'").value(0).toDouble(), 12.5);
    ASSERT_FALSE(rec.messages.isEmpty());
    EXPECT_TRUE(rec.messages.last().startsWith(QStringLiteral("导入了2"))) << shown().toStdString();
    EXPECT_TRUE(rec.messages.last().contains(QStringLiteral("3行：空行"))) << shown().toStdString();
    ASSERT_FALSE(rights.logs.isEmpty());
    EXPECT_TRUE(rights.logs.last().startsWith(QStringLiteral("从Excel中导入了2"))) << rights.logs.last().toStdString();
    EXPECT_TRUE(help.contains(QStringLiteral("单位名称（必有）"))) << help.toStdString();
    EXPECT_TRUE(help.contains(QStringLiteral("（可选）"))) << help.toStdString();
    // 0101 and 0102 were there before; 0103 and 0105 make four.
    EXPECT_EQ(list.topLevelItemCount(), 4) << "the list shows the imported rows";
}

// A row that cannot go in undoes the rows before it; the refusal names the row.
TEST_P(SheetImportTest, ARefusedRowLeavesNothingImported)
{
    CQoImportSheet sheet =
        readSheet({{"代码", "单位名称"}, {"0201", "应付"}, {"0201", "又一个应付"}, {"0202", "预收"}}, QStringLiteral("02"));
    ASSERT_EQ(sheet.captionRow, 0);
    // The third argument, 02, is the parent level that the rows are to go under.
    CQoset position = TestCode(QString(), QStringLiteral("0201"), QStringLiteral("02"));
    EXPECT_FALSE(RunCodeTableImport(&db, nullptr, position, 0, QString(), 0, sheet));
    // Neither the first 0201, which was acceptable by itself, nor 0202 after the repeated code may
    // remain.
    EXPECT_EQ(column("Select KNO From TestCode Where FNO='02'"), QStringList());
    ASSERT_FALSE(rec.messages.isEmpty());
    EXPECT_TRUE(rec.messages.last().contains(QStringLiteral("3行："))) << shown().toStdString();
    for (const QString& line : std::as_const(rights.logs))
        EXPECT_FALSE(line.startsWith(QStringLiteral("从Excel中"))) << "no import line for an import undone";
}

QOLT_ENGINE_SUITE(SheetImportTest);

} // namespace

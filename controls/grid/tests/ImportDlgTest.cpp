/*
 * Drives the import dialog through its handlers, without a user. The fixture writes a small
 * workbook and replaces the host's file question; a dialog test sets chosen, runs OnChooseFile
 * itself or through Load, then checks the layout, the grid or the sheet rows behind it. On the
 * first page, sheet row r and column c, counted from 0, stand at grid row r + 2 and column c + 1,
 * below a letter row and an assignment row. The last test checks the paging arithmetic on a bare
 * grid.
 */
#include "controls/grid/GridHost.h"
#include "controls/grid/QoImportDlg.h"
#include "foundation/util/AppRegPath.h"
#include "foundation/util/QoRegKey.h"
#include "tests/support/MessageRecorder.h"

#include <QComboBox>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <xlsxwriter.h>

namespace {

// The optional flag travels in computed: a column with computed false must be assigned before
// CheckAndAccept lets the import through.
CQoDbCol ImportColumn(const QString& caption, int kind, bool optional)
{
    CQoDbCol column;
    column.caption = caption;
    column.kind = kind;
    column.computed = optional;
    return column;
}

// A sheet as people send it: a title, the captions, data (one name with trailing blanks) and
// a note line whose code cell holds Chinese text.
void WriteFixture(const QString& path)
{
    lxw_workbook* book = workbook_new(path.toUtf8().constData());
    lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
    const char* rows[][3] = {
        {"二〇二六年科目表", "", ""},
        {"科目编码", "科目名称", "备注"},
        {"101", "现金  ", ""},
        {"102", "银行存款", "基本户"},
        {"注：金额单位为元", "见附表", ""},
    };
    // Empty strings are skipped, so those cells are not written at all; the title row has only its
    // first cell.
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 3; ++c)
            if (*rows[r][c])
                worksheet_write_string(sheet, lxw_row_t(r), lxw_col_t(c), rows[r][c], nullptr);
    // The workbook is written to disk on closing. A failed ASSERT leaves just this function, not
    // the calling SetUp.
    ASSERT_EQ(workbook_close(book), LXW_NO_ERROR);
}

class ImportDlgTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_fixture = m_dir.filePath(QStringLiteral("科目.xlsx"));
        WriteFixture(m_fixture);
        CQoGridHost host;
        // Keeps the title and the path offered, then answers with chosen; an empty chosen counts
        // as cancelling.
        host.askOpenFile = [this](const QString& title, const QString&, QString& path) {
            asked << title;
            initial = path;
            path = chosen;
            return !chosen.isEmpty();
        };
        m_old = SetGridHost(host);
        dlg.Columns() = {ImportColumn(QStringLiteral("科目编码"), QoKindCode, false),
                         ImportColumn(QStringLiteral("科目名称"), QoKindName, false),
                         ImportColumn(QStringLiteral("备注"), QoKindNormal, true)};
    }
    void TearDown() override
    {
        SetGridHost(m_old);
        // The remembered path outlives the dialog in the registry; deleting it keeps it from being
        // offered in the next test.
        CQoRegKey().DeleteValue(QoRegRoot::CurrentUser, GetAppRegPath(), QStringLiteral("ImportFromFile"));
    }
    void Load()
    {
        chosen = m_fixture;
        dlg.OnChooseFile();
        ASSERT_EQ(dlg.Rows().size(), 5);
    }

    QTemporaryDir m_dir;
    QString m_fixture;
    QString chosen;
    QString initial;
    QStringList asked;
    CQoGridHost m_old;
    CQoImportDlg dlg;
};

TEST_F(ImportDlgTest, GuessesCaptionRowAssignmentsAndLastDataRow)
{
    MessageRecorder recorder;
    Load();
    EXPECT_TRUE(recorder.messages.isEmpty());
    EXPECT_EQ(asked, QStringList{QStringLiteral("选择资源文件")});
    // Rows count from 0: the title is 0, the captions 1, the data 2 and 3, the note 4.
    EXPECT_EQ(dlg.NameRow(), 1);
    EXPECT_EQ(dlg.LastRow(), 3) << "the note line with Chinese in its code cell is not data";
    // Here width holds the sheet column assigned to the import column, not a display width.
    EXPECT_EQ(dlg.Columns()[0].width, 0);
    EXPECT_EQ(dlg.Columns()[1].width, 1);
    EXPECT_EQ(dlg.Columns()[2].width, 2);
    EXPECT_EQ(dlg.Rows()[2][1].ToText(), QStringLiteral("现金")) << "trailing blanks are dropped";

    CQoImport0Grid* grid = dlg.Grid();
    EXPECT_FALSE(grid->isHidden());
    // Two head rows plus five sheet rows; the columns are one for labels plus three from the
    // sheet.
    EXPECT_EQ(grid->Rows(), 7);
    EXPECT_EQ(grid->Cols(), 4);
    EXPECT_EQ(grid->TextMatrix(0, 1), QStringLiteral("A"));
    EXPECT_EQ(grid->TextMatrix(1, 0), QStringLiteral("　"));
    EXPECT_EQ(grid->TextMatrix(1, 1), QStringLiteral("科目编码*"));
    EXPECT_EQ(grid->TextMatrix(1, 3), QStringLiteral("备注"));
    EXPECT_EQ(grid->TextMatrix(6, 0), QStringLiteral("5"));
    EXPECT_EQ(dlg.NameRowCombo()->count(), 5);
    EXPECT_EQ(dlg.NameRowCombo()->currentIndex(), 1);
    EXPECT_EQ(dlg.LastRowCombo()->currentIndex(), 3);
    EXPECT_TRUE(dlg.PageCombo()->isHidden()) << "one page needs no page choice";

    // The body is coloured and open to corrections; everything else is locked.
    EXPECT_EQ(grid->CellBackColorAt(4, 2), QColor(218, 178, 115));
    EXPECT_FALSE(grid->CellBackColorAt(3, 2).isValid());
    EXPECT_FALSE(grid->IsCellLocked(4, 2));
    EXPECT_TRUE(grid->IsCellLocked(3, 2)) << "the caption row";
    EXPECT_TRUE(grid->IsCellLocked(6, 1)) << "the note line";
    EXPECT_FALSE(grid->IsCellLocked(1, 1)) << "the assignment row";
    // The test reports the edit itself: OnCellChanged carries grid cell (4, 2) to sheet row 4 - 2
    // = 2, column 2 - 1 = 1.
    grid->SetTextMatrix(4, 2, QStringLiteral("库存现金"));
    grid->OnCellChanged(4, 2);
    EXPECT_EQ(dlg.Rows()[2][1].ToText(), QStringLiteral("库存现金"));

    EXPECT_EQ(dlg.CheckAndAccept(), 1);
    dlg.OnOK();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);

    // The choice is remembered and offered next time.
    dlg.OnChooseFile();
    EXPECT_EQ(initial, m_fixture);
}

TEST_F(ImportDlgTest, ChecksRefuseBadLayoutsAndAssignments)
{
    Load();
    CQoImport0Grid* grid = dlg.Grid();
    struct Case {
        const char* what;
        std::function<void()> change;
        QString message;
    };
    const QList<Case> cases = {
        {"an import column picked twice",
         [&] { grid->SetTextMatrix(1, 3, QStringLiteral("科目编码*")); },
         QStringLiteral("科目编码*，被重复指定")},
        {"a required column left out",
         [&] { grid->SetTextMatrix(1, 2, QString()); },
         QStringLiteral("没有必选栏：科目名称")},
        {"the caption row below the last row",
         [&] {
             // Caption row 3 over last row 2 breaks the required order. No list is opened here, so
             // the close-up handler is called by hand.
             dlg.NameRowCombo()->setCurrentIndex(3);
             dlg.LastRowCombo()->setCurrentIndex(2);
             dlg.OnRowComboCloseUp();
         },
         QStringLiteral("栏名行应该在正文末行前")},
        {"no last row",
         [&] {
             dlg.LastRowCombo()->setCurrentIndex(-1);
             dlg.OnRowComboCloseUp();
         },
         QStringLiteral("没有指定正文的末行")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Loading again restores the guessed layout, so one case's change does not reach the next.
        Load();
        c.change();
        // Created after the change, so it holds the check's messages alone.
        MessageRecorder recorder;
        EXPECT_EQ(dlg.CheckAndAccept(), 0);
        EXPECT_EQ(recorder.messages, QStringList{c.message});
    }
    // The duplicate is made the current cell so it can be corrected at once.
    Load();
    // 科目编码* already stands in column 1, which makes column 3 the repeat.
    grid->SetTextMatrix(1, 3, QStringLiteral("科目编码*"));
    MessageRecorder recorder;
    EXPECT_EQ(dlg.CheckAndAccept(), 0);
    EXPECT_EQ(grid->Row(), 1);
    EXPECT_EQ(grid->Col(), 3);
}

TEST_F(ImportDlgTest, UnreadableFilesAreRefusedAndNothingIsTakenOver)
{
    const QString bad = m_dir.filePath(QStringLiteral("坏.xlsx"));
    QFile f(bad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The first four bytes are the zip signature that .xlsx files start with, so a look at the
    // signature alone would not refuse this file.
    f.write("PK\x03\x04 not really a workbook");
    f.close();
    {
        MessageRecorder recorder;
        chosen = bad;
        dlg.OnChooseFile();
        EXPECT_EQ(recorder.messages, QStringList{QStringLiteral("无法读取该Excel文件！")});
        EXPECT_TRUE(dlg.Rows().isEmpty());
        EXPECT_TRUE(dlg.Grid()->isHidden());
        EXPECT_EQ(dlg.CheckAndAccept(), 0) << "nothing to import";
    }
    Load();
    {
        MessageRecorder recorder;
        chosen = bad;
        dlg.OnChooseFile();
        chosen = m_dir.filePath(QStringLiteral("没有.xlsx"));
        dlg.OnChooseFile();
        EXPECT_EQ(recorder.messages, (QStringList{QStringLiteral("无法读取该Excel文件！"),
                                                  QStringLiteral("资源文件：“%1”不存在！").arg(chosen)}));
        EXPECT_EQ(dlg.Rows().size(), 5) << "the sheet read before stays";
        EXPECT_EQ(dlg.Path(), m_fixture);
        EXPECT_EQ(dlg.LastRow(), 3);
    }
}

TEST_F(ImportDlgTest, LongSheetsAreShownPageByPage)
{
    // Set before Load so that the pages made there follow it: 5 rows give pages of 2, 2 and 1.
    dlg.Grid()->m_cellBudget = 6; // three columns: two rows a page
    Load();
    CQoImport0Grid* grid = dlg.Grid();
    EXPECT_FALSE(dlg.PageCombo()->isHidden());
    EXPECT_EQ(dlg.PageCombo()->count(), 3);
    EXPECT_EQ(grid->Rows(), 4);

    dlg.PageCombo()->setCurrentIndex(1);
    dlg.OnPageComboCloseUp();
    EXPECT_EQ(grid->TextMatrix(2, 0), QStringLiteral("3"));
    // On page index 1, grid row 3 shows sheet index 1 * 2 + (3 - 2) = 3, the last data row.
    EXPECT_EQ(grid->CellBackColorAt(3, 1), QColor(218, 178, 115)) << "sheet row 4 is body";
    EXPECT_FALSE(grid->IsCellLocked(3, 2));
    grid->SetTextMatrix(3, 2, QStringLiteral("存款"));
    grid->OnCellChanged(3, 2);
    EXPECT_EQ(dlg.Rows()[3][1].ToText(), QStringLiteral("存款")) << "the edit lands in the sheet row shown";

    dlg.PageCombo()->setCurrentIndex(2);
    dlg.OnPageComboCloseUp();
    // Two head rows and the note line, which is alone on the last page.
    EXPECT_EQ(grid->Rows(), 3);
    EXPECT_EQ(grid->TextMatrix(2, 0), QStringLiteral("5"));
    EXPECT_TRUE(grid->IsCellLocked(2, 1));
}

TEST(ImportGrid, PagesFollowTheCellBudget)
{
    CQoImport0Grid grid(nullptr);
    EXPECT_EQ(grid.GetRowsOnPage(), 0);
    // One row more than a page holds at 100 columns, so the second page gets a single row.
    grid.m_rows = QList<CQoImportRow>(3001, CQoImportRow(100));
    grid.GuessLayout();
    EXPECT_EQ(grid.GetRowsPerPage(), 3000);
    EXPECT_EQ(grid.GetPageCount(), 2);
    EXPECT_EQ(grid.GetRowsOnPage(), 3000);
    grid.m_page = 1;
    EXPECT_EQ(grid.GetRowsOnPage(), 1);
    // Exactly 3000 rows must not add an empty second page.
    grid.m_rows.resize(3000);
    grid.m_page = 0;
    EXPECT_EQ(grid.GetPageCount(), 1);
}

} // namespace

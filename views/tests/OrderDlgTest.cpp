/*
 * Takes a sort scheme from text to grid rows, back to text, and on into a sorted document. The
 * grid tests work on a CQoOrderGrid alone: the constructor fills it from a scheme, and ReadScheme
 * must succeed before Scheme is compared. The dialog test goes through the view's command instead,
 * with a dialog runner standing in for the user, and then checks both the stored scheme and the
 * resulting row order.
 */
#include "views/tests/PrintTestSupport.h"

#include "documents/SortScheme.h"
#include "foundation/util/tests/PrintQString.h"
#include "tests/support/MessageRecorder.h"
#include "views/OrderDlg.h"

#include <gtest/gtest.h>

#include <QCheckBox>

namespace {

// A scheme counts these columns from 0, while the grid labels them from 1, so scheme item 2D
// appears as "3 金额" with 降序.
const QStringList kNames{QStringLiteral("摘要"), QStringLiteral("单位"), QStringLiteral("金额")};

// The (column, direction) texts of the grid's rows below the head.
QStringList gridRows(const CQoOrderGrid& grid)
{
    QStringList rows;
    for (int r = grid.FixedRows(); r < grid.Rows(); ++r)
        rows << grid.TextMatrix(r, 1) + u'|' + grid.TextMatrix(r, 2);
    return rows;
}

TEST(OrderGrid, FillingSkipsBlankItemsAndColumnsTheListLacks)
{
    QList<int> columns;
    QList<bool> descending;
    // Only "1D" and "0" count: the empty item and "x" are passed over, and an item without a
    // direction letter sorts ascending.
    EXPECT_EQ(ParseSortScheme(QStringLiteral("1D,,x,0"), columns, descending), 2);

    CQoOrderGrid grid(0, QStringLiteral("1D,,x,0"), kNames);
    EXPECT_EQ(grid.TextMatrix(0, 1), QStringLiteral("文档栏"));
    // The last, empty entry is a blank row that the grid keeps below the filled ones.
    EXPECT_EQ(gridRows(grid), (QStringList{QStringLiteral("2 单位|降序"), QStringLiteral("1 摘要|升序"), QStringLiteral("|")}));

    // Column 5 does not exist among three names, so only 2D gets a row.
    CQoOrderGrid beyond(0, QStringLiteral("5A,2D"), kNames);
    EXPECT_EQ(gridRows(beyond), (QStringList{QStringLiteral("3 金额|降序"), QStringLiteral("|")}));
}

TEST(OrderGrid, TheSchemeIsReadBackFromTheRows)
{
    struct Case {
        QStringList cells; // column|direction per row
        const char* scheme;
        const char* message;
        // The row the grid should stand on after a refusal; 0 and -1 leave it unchecked.
        int currentRow;
    } const cases[] = {
        {{"3 金额|降序", "1 摘要|升序"}, "2D,0A", "", 0},
        {{"", "2 单位|降序"}, "1D", "", 0},            // an empty row is left out
        {{"1 摘要|升序", "9 其他|升序"}, "0A", "", 0},    // beyond the list: dropped
        {{"1 摘要|升序", "1 摘要|降序"}, "", "出现重复的文档栏！", 2},
        {{"摘要|升序"}, "", "未选择文档栏！", 1},
        {{"", ""}, "", "未选择文档栏！", -1},
    };
    for (const Case& c : cases) {
        MessageRecorder recorder;
        CQoOrderGrid grid(0, QString(), kNames);
        // The head takes one row, hence the extra 1; inserting at Rows() appends.
        while (grid.Rows() < c.cells.size() + 1)
            grid.InsertRow(grid.Rows());
        for (qsizetype i = 0; i < c.cells.size(); ++i) {
            // An empty cell text splits into a single part, and value(1) then yields an empty
            // direction instead of failing.
            const QStringList parts = c.cells[i].split(u'|');
            grid.SetTextMatrix(int(i) + 1, 1, parts.value(0));
            grid.SetTextMatrix(int(i) + 1, 2, parts.value(1));
        }
        const QString message = QString::fromUtf8(c.message);
        EXPECT_EQ(grid.ReadScheme(), message.isEmpty() ? 1 : 0) << c.scheme << c.message;
        EXPECT_EQ(recorder.messages, message.isEmpty() ? QStringList() : QStringList{message}) << c.message;
        if (message.isEmpty())
            EXPECT_EQ(grid.Scheme(), QString::fromUtf8(c.scheme));
        else if (c.currentRow > 0) {
            // For a duplicate this is the later of the two rows, here row 2.
            EXPECT_EQ(grid.Row(), c.currentRow) << c.message;
        }
    }
}

TEST(OrderDlg, OkWritesTheSchemeAndTheDocumentSortsByIt)
{
    CRightsApp app;
    MessageRecorder recorder;
    CFakeTableDoc doc;
    doc.AddColumn(101, 1010, 0, 0, QStringLiteral("摘要"));
    doc.AddColumn(102, 1010, 0, 0, QStringLiteral("单位"));
    // The amounts have to compare as numbers: as text, 5 would come before 20 and 100 in a
    // descending sort.
    doc.AddColumn(103, 1212, 2, 2, QStringLiteral("金额/NUMBER/RIGHT"));
    doc.AddBlock(1, 1, 1, 1, QStringLiteral("摘要"));
    doc.AddBlock(2, 1, 2, 1, QStringLiteral("单位"));
    doc.AddBlock(3, 1, 3, 1, QStringLiteral("金额"));
    doc.Finish({{QStringLiteral("乙"), QStringLiteral("x"), QStringLiteral("5")},
                {QStringLiteral("甲"), QStringLiteral("x"), QStringLiteral("20")},
                {QStringLiteral("丙"), QStringLiteral("x"), QStringLiteral("5")},
                {QStringLiteral("丁"), QStringLiteral("x"), QStringLiteral("100")}});
    doc.SetSort(QStringLiteral("0A"), 0);
    CTestFormView view(&doc, 8);
    view.resize(600, 400);
    view.OnInitialUpdate();

    QString opened;
    // The runner takes the place of showing the dialog, and the cast relies on the command opening
    // a CQoOrderDlg. The previous runner is put back after the command because this one refers to
    // local variables of the test.
    const QoDialogRunner old = SetQoDialogRunner([&](QDialog* dialog) {
        auto* order = static_cast<CQoOrderDlg*>(dialog);
        CQoOrderGrid* grid = order->Grid();
        // Recorded before the edits below, so it shows what the dialog made of the document's
        // scheme 0A.
        opened = gridRows(*grid).join(u',');
        while (grid->Rows() < 3)
            grid->InsertRow(grid->Rows());
        grid->SetTextMatrix(1, 1, QStringLiteral("3 金额"));
        grid->SetTextMatrix(1, 2, QStringLiteral("降序"));
        grid->SetTextMatrix(2, 1, QStringLiteral("1 摘要"));
        grid->SetTextMatrix(2, 2, QStringLiteral("升序"));
        order->AlwaysBox()->setChecked(true);
        order->OnOK();
        return dialog->result();
    });
    EXPECT_TRUE(view.RunCommand(43420));
    SetQoDialogRunner(old);
    EXPECT_EQ(opened, QStringLiteral("1 摘要|升序,|"));
    EXPECT_TRUE(recorder.messages.isEmpty()) << recorder.messages.join(u'|').toStdString();
    EXPECT_EQ(doc.SortSpec(), QStringLiteral("2D,0A"));
    EXPECT_EQ(doc.SortInForce(), 1);
    QStringList firsts;
    // The rows were entered with 乙 ahead of 丙, both at 5, so their swapped order shows that the
    // second key, 0A, was applied too.
    for (const QStringList& row : doc.Rows())
        firsts << row.value(0);
    // 100, 20, then the two fives by name.
    EXPECT_EQ(firsts, (QStringList{QStringLiteral("丁"), QStringLiteral("甲"), QStringLiteral("丙"), QStringLiteral("乙")}));
}

} // namespace

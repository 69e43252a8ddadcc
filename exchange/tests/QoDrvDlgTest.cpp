/*
 * Checks the interface dialog's helpers without opening the whole dialog: storing and refilling
 * field names, splitting large row sets into parts, laying out fetched data, and asking for a
 * source's password. The name tests pass data between a grid and its interface record, with errors
 * read back from the database object. The password test runs the installed question against a real
 * modal dialog that a timer callback answers.
 */
#include "exchange/QoDrvDlg.h"
#include "exchange/QoDrvGrid.h"

#include "foundation/database/Qodbs.h"
#include "foundation/util/tests/PrintQString.h"

#include <QApplication>
#include <QInputDialog>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// The field-name grid of one interface with the names typed into rows 1 onwards.
struct DrvNamesCase {
    // The grid keeps plain pointers to db and drv, so both are declared before it and are
    // destroyed after it.
    CQodbs db;
    CQoDrv drv;
    CQoDrvdGrid grid;
    explicit DrvNamesCase(const QStringList& typed)
    {
        grid.m_db = &db;
        grid.m_drv = &drv;
        grid.SetupColumns();
        // Row 0 is left for the heading, so n typed names need n + 1 rows.
        grid.SetRows(int(typed.size()) + 1);
        for (int i = 0; i < typed.size(); ++i)
            grid.SetTextMatrix(i + 1, 1, typed.at(i));
    }
};

} // namespace

TEST(QoDrvNames, NamesAreStoredTrimmedWithoutBlanksAndRepeatsAreRefusedByCase)
{
    struct Case {
        QStringList typed;
        bool ok;
        const char* message;
        const char* stored;
        // The row expected to be current after a refusal; -1 skips that check. In the second case
        // "amount" in row 3 repeats "Amount" in row 1, ignoring case: row 3 becomes current while
        // the message quotes the first spelling.
        int currentRow;
    } const cases[] = {
        {{" 日期", "", "金额 ", "  ", "摘要"}, true, "", "日期\t金额\t摘要", -1},
        {{"Amount", "日期", "amount"}, false, "“Amount”重复", "", 3},
        {{"", "  "}, false, "没有设置Excel表的栏名", "", -1},
    };
    for (const Case& c : cases) {
        DrvNamesCase g(c.typed);
        EXPECT_EQ(g.grid.StoreNames(), c.ok) << c.message;
        EXPECT_EQ(g.db.GetLastError(), QString::fromUtf8(c.message));
        EXPECT_EQ(g.drv.GetQueryText(), QString::fromUtf8(c.stored)) << c.message;
        if (c.currentRow >= 0) {
            EXPECT_EQ(g.grid.Row(), c.currentRow);
        }
    }
    // The stored names come back one per row.
    CQodbs db;
    CQoDrv drv;
    // A tab separates the stored names, matching what StoreNames writes.
    drv.SetQueryText(QStringLiteral("日期\t金额"));
    CQoDrvdGrid grid;
    grid.m_db = &db;
    grid.m_drv = &drv;
    grid.FillNames();
    EXPECT_EQ(grid.TextMatrix(1, 1), QStringLiteral("日期"));
    EXPECT_EQ(grid.TextMatrix(2, 1), QStringLiteral("金额"));
}

TEST(QoDrvRows, ManyRowsAreShownInPartsOfAboutOneHundredThousandCells)
{
    struct Case {
        // Rows per part is 100000 divided by the columns, rounded up: 3 columns give 33334. The
        // part count rounds up too, so 250000 rows at 20000 make 13 parts and 20001 make 2. Zero
        // columns still give one row per part, and zero rows give no part.
        int rows, columns, perPart, parts;
    } const cases[] = {
        {250000, 5, 20000, 13}, {20000, 5, 20000, 1}, {20001, 5, 20000, 2},
        {10, 0, 1, 10},         {0, 3, 33334, 0},     {100000, 3, 33334, 3},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DrvRowsPerPart(c.columns), c.perPart) << c.rows << "x" << c.columns;
        EXPECT_EQ(DrvPartCount(c.rows, c.columns), c.parts) << c.rows << "x" << c.columns;
    }
}

TEST(QoDrvRows, TheGridShowsNumbersFieldNamesCaptionsAndValues)
{
    CQoDrvGrid grid;
    CQoDrvData& data = grid.m_data;
    data.m_columns << CQoDbCol(QStringLiteral("na"), QStringLiteral("摘要"), QoTypeWChar, 0)
                   << CQoDbCol(QStringLiteral("je"), QStringLiteral("金额"), QoTypeDouble, 0);
    for (const auto& [text, amount] : {std::pair{"房租", 12.5}, std::pair{"水费", 0.0}}) {
        CQords row(data.m_columns);
        row.GetValue(0) = CQov(QString::fromUtf8(text));
        row.GetValue(1).AssignDouble(amount);
        data.m_rows << row;
    }
    data.SizeColumns();
    grid.LayOut();
    // Rows 0 to 2 hold numbers, field names and captions, so data starts at row 3. Column 0 is
    // fixed, which puts "je" in column 2.
    EXPECT_EQ(grid.FixedRows(), 3);
    EXPECT_EQ(grid.TextMatrix(1, 2), QStringLiteral("je"));
    EXPECT_EQ(grid.TextMatrix(2, 1), QStringLiteral("摘要"));
    EXPECT_EQ(grid.TextMatrix(3, 1), QStringLiteral("房租"));
    EXPECT_EQ(grid.TextMatrix(3, 2), QStringLiteral("12.5"));
    // A zero amount is shown as "0", not as a blank cell.
    EXPECT_EQ(grid.TextMatrix(4, 2), QStringLiteral("0"));
}

// The question the windows install for a source's password: what the operator types in the
// masked field is the password; a cancel refuses the read.
TEST(QoDrvPasswordQuestion, TheTypedPasswordIsTakenAndACancelRefuses)
{
    const DrvPasswordAsker before = SetDrvPasswordAsker({});
    InstallDrvPasswordQuestion();
    // The setter returns the asker it replaces, so this call both fetches the installed question
    // and restores the earlier one before any assertion can end the test.
    const DrvPasswordAsker ask = SetDrvPasswordAsker(before);
    ASSERT_TRUE(ask);
    CQoDrv drv;
    drv.GetStr(CQoDrv::ColName) = QStringLiteral("票据库");
    drv.GetStr(CQoDrv::ColUid) = QStringLiteral("reader");
    struct Case {
        bool accept;
        bool answered;
        const char* password;
    } const cases[] = {{true, true, "s3cret"}, {false, false, ""}};
    for (const Case& c : cases) {
        QString title;
        QString label;
        bool masked = false;
        // Queued before ask() blocks, this runs inside the dialog's own event loop. The captured
        // locals are still alive then, because ask() has not returned.
        QTimer::singleShot(0, [&] {
            QInputDialog* dialog = nullptr;
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (auto* d = qobject_cast<QInputDialog*>(w); d && d->isVisible())
                    dialog = d;
            }
            if (!dialog)
                return;
            title = dialog->windowTitle();
            label = dialog->labelText();
            masked = dialog->textEchoMode() == QLineEdit::Password;
            // The text is entered in the cancel case as well, so the refusal comes from the reject
            // and not from an empty field.
            dialog->setTextValue(QStringLiteral("s3cret"));
            if (c.accept)
                dialog->accept();
            else
                dialog->reject();
        });
        QString password;
        EXPECT_EQ(ask(drv, password), c.answered) << c.accept;
        if (c.answered) {
            EXPECT_EQ(password, QString::fromUtf8(c.password));
        }
        EXPECT_EQ(title, QStringLiteral("票据库"));
        EXPECT_EQ(label, QStringLiteral("请输入用户“reader”的密码："));
        EXPECT_TRUE(masked);
    }
}

/*
 * Runs the book check through its document, view and grid against the fixture's database. SetUp
 * adds the accounts, bookLine and faultyBook fill the book, open() shows the faults, correct()
 * types into the grid and SaveData(0) writes the corrections. Results are read back from three
 * sides: the grid through shown(), the book table through book(), and the operator's messages and
 * questions through told and asked. A test that expects a question sets answer before SaveData,
 * because the question comes up while the save is running.
 */
#include "AccountChecksFixture.h"

#include "books/accountchecks/BookCheckDoc.h"
#include "foundation/util/tests/PrintQString.h"

#include <memory>

// The book of unit 01 uses 1009 (missing), 10_1 (missing; "_" must not match 1001), 5001 (a
// parent), 5002 (missing, with 500201 and 500202 below it) and staff 99 (missing); unit 02
// uses 1009; sub-unit 0101 uses 1009, which its own chart holds.
class BookCheckTest : public AccountChecksTest {
protected:
    void SetUp() override
    {
        AccountChecksTest::SetUp();
        // A fatal failure or a skip in the base SetUp only returns from that function, so without
        // this check the inserts below would still run.
        if (HasFatalFailure() || IsSkipped())
            return;
        SignInToApplication();
        // 5001 exists with two accounts below it, so it is a parent and no leaf. 500201 and 500202
        // are added without a 5002, which makes 5002 a missing code that still has codes below it.
        account(QStringLiteral("5001"), QString(), 1, 6);
        account(QStringLiteral("500101"), QStringLiteral("5001"), 1, 6);
        account(QStringLiteral("500102"), QStringLiteral("5001"), 1, 6);
        account(QStringLiteral("500201"), QString(), 1, 6);
        account(QStringLiteral("500202"), QString(), 1, 6);
        subject(1, QStringLiteral("01"));
        unitAccount(QStringLiteral("0101"), QStringLiteral("1009"));
    }
    void TearDown() override
    {
        // The view holds a raw pointer to the document and the document one to db, so they go in
        // this order, before the base class takes down its part.
        view.reset();
        doc.reset();
        AccountChecksTest::TearDown();
    }
    void bookLine(const QString& unitCode, const QString& account, const QString& staff = QString())
    {
        CCwBill row = line(unitCode, QStringLiteral("202303"), QStringLiteral("J0001"), account, 1, 10);
        // Staff is the auxiliary group with the letter B, kept one column after ColAux0; book()
        // reads it back as K1.
        row.GetStr(CCwBill::ColAux0 + 1) = staff;
        insert(row);
    }
    void faultyBook()
    {
        for (const char* code : {"1009", "5001", "5002", "10_1"})
            bookLine(QStringLiteral("01"), QString::fromLatin1(code));
        // Account 1001 exists, so this line is faulty through its staff code alone and must not
        // give an account row.
        bookLine(QStringLiteral("01"), QStringLiteral("1001"), QStringLiteral("99"));
        bookLine(QStringLiteral("02"), QStringLiteral("1009"));
        bookLine(QStringLiteral("0101"), QStringLiteral("1009"));
    }
    // The window as the template opens it.
    void open(int module = 1)
    {
        doc = std::make_unique<CCwBookCheckDoc>();
        doc->SetDb(&db);
        doc->SetModuleNumber(module);
        view = std::make_unique<CCwBookCheckView>(doc.get());
        doc->AddView(view.get());
        view->resize(900, 400);
        // The tests read the grid and the messages right after this call, so the database and the
        // module number have to be set before it.
        view->OnInitialUpdate();
    }
    CCwBookCheckGrid& grid() { return *view->Grid(); }
    // "unit|code|note" of each grid row.
    QStringList shown()
    {
        QStringList out;
        // Code and note are found relative to the correction column, one to its left and one to
        // its right; only the unit is read from a fixed column. Row 0 is not part of the list, so
        // the loop starts at 1.
        const int c = grid().CorrectionColumn();
        for (int r = 1; r < grid().Rows(); ++r)
            out << QStringLiteral("%1|%2|%3").arg(grid().TextMatrix(r, 1), grid().TextMatrix(r, c - 1),
                                                  grid().TextMatrix(r, c + 1));
        return out;
    }
    void correct(int row, const QString& code) { grid().SetTextMatrix(row, grid().CorrectionColumn(), code); }
    QStringList book() { return rows("Select HDO,KNO,K1 From CWBOOK1 Order By HDO,KNO,K1", 3); }

    std::unique_ptr<CCwBookCheckDoc> doc;
    std::unique_ptr<CCwBookCheckView> view;
};

TEST_P(BookCheckTest, ListsEachFaultyCodeOncePerUnitAndProposesACorrection)
{
    faultyBook();
    open();
    // Unit 0101 also uses 1009 but is not listed, since its own chart holds that code. Staff 99
    // shows its group letter in front, as B99.
    EXPECT_EQ(shown(), (QStringList{"01 一处|1009|科目不存在", "01 一处|10_1|科目不存在", "01 一处|5001|不是末级科目",
                                    "01 一处|5002|科目不存在", "02 二处|1009|科目不存在", "01 一处|B99|科目不存在"}))
        << error().toStdString();
    EXPECT_TRUE(told.isEmpty()) << told.join(u',').toStdString();
    // GetRowTableType and GetBadCode count the faults from 0, while the grid calls count rows from
    // 1: the staff fault is index 5 here and grid row 6. The bad code comes back without its group
    // letter.
    EXPECT_EQ(grid().GetRowTableType(5), QoAccountSubjects + 1);
    EXPECT_EQ(grid().GetBadCode(5), QStringLiteral("99"));

    // A missing parent proposes the highest code below it, a missing leaf itself, a parent
    // that exists nothing.
    const int c = grid().CorrectionColumn();
    EXPECT_EQ(grid().GetCellValue(4, c), QStringLiteral("500202"));
    EXPECT_EQ(grid().GetCellValue(1, c), QStringLiteral("1009"));
    EXPECT_EQ(grid().GetCellValue(3, c), QString());
    QString prompt;
    // A proposal is not yet a correction, so closing the window now would lose nothing.
    EXPECT_FALSE(doc->HasUnsavedChanges(prompt));
    // The faulty code itself is no correction.
    correct(1, QStringLiteral("1009"));
    EXPECT_FALSE(doc->HasUnsavedChanges(prompt));
    // A code followed by its name counts as a correction too.
    correct(1, QStringLiteral("1001 科目1001"));
    EXPECT_TRUE(doc->HasUnsavedChanges(prompt));
}

TEST_P(BookCheckTest, CleanBooksSayTheyAreRight)
{
    bookLine(QStringLiteral("01"), QStringLiteral("1001"), QStringLiteral("001"));
    open();
    EXPECT_EQ(told, QStringList{QStringLiteral("经检测，账簿中的科目完全正确")});
    EXPECT_TRUE(grid().IsEmpty());
    EXPECT_EQ(grid().GetColumnCount(), 4);
    // An empty list still has row 0 and one blank row, and that row's correction cell must not
    // take input.
    EXPECT_EQ(grid().Rows(), 2);
    EXPECT_TRUE(grid().IsCellLocked(1, grid().CorrectionColumn()));
}

// The correction rewrites the row's own unit only: sub-unit 0101 and unit 02 keep 1009.
TEST_P(BookCheckTest, ACorrectionRewritesOnlyItsOwnUnit)
{
    faultyBook();
    open();
    correct(1, QStringLiteral("1001"));
    // Row 6 is the staff fault, so its correction is a staff code and not an account.
    correct(6, QStringLiteral("001"));
    answer = QoAnswerYes;
    // 0 although two corrections were written, because four faults remain; the save returns 1 in
    // the tests where the list ends up empty.
    EXPECT_EQ(doc->SaveData(0), 0);
    // The pass stopped at row 2, which has no correction; the operator chose to go on.
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked.first().startsWith(QStringLiteral("第2行错误：\n"))) << asked.first().toStdString();
    EXPECT_EQ(book(), (QStringList{"01/1001/", "01/1001/001", "01/10_1/", "01/5001/", "01/5002/", "0101/1009/",
                                   "02/1009/"}))
        << error().toStdString();
    EXPECT_EQ(shown(), (QStringList{"01 一处|10_1|科目不存在", "01 一处|5001|不是末级科目", "01 一处|5002|科目不存在",
                                    "02 二处|1009|科目不存在"}));
    // The old row 2, the first one without a correction, has moved up to row 1, and the cursor
    // waits in its correction cell.
    EXPECT_EQ(grid().Row(), 1);
    EXPECT_EQ(grid().Col(), grid().CorrectionColumn());
}

TEST_P(BookCheckTest, AnInvalidCorrectionAsksAndNoChangesNothing)
{
    faultyBook();
    open();
    const QStringList before = book();
    // 5001 exists but is a parent, so row 1 is refused. Row 2 holds a valid code, which shows that
    // answering no holds back the good corrections as well.
    correct(1, QStringLiteral("5001"));
    correct(2, QStringLiteral("1001"));
    answer = QoAnswerNo;
    EXPECT_EQ(doc->SaveData(0), 0);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked.first().startsWith(QStringLiteral("第1行错误：\n"))) << asked.first().toStdString();
    EXPECT_TRUE(asked.first().endsWith(QStringLiteral("\n跳过不能校正的，能校正的先校正，是吗？")));
    EXPECT_EQ(book(), before);
    EXPECT_EQ(shown().size(), 6);
    EXPECT_EQ(grid().Row(), 1);
}

TEST_P(BookCheckTest, WithoutRightTwelveNothingChanges)
{
    faultyBook();
    open();
    const QStringList before = book();
    correct(1, QStringLiteral("1001"));
    rights->denied = {12};
    EXPECT_EQ(doc->SaveData(0), 0);
    EXPECT_TRUE(rights->asked.contains(QStringLiteral("1:12")));
    // Rows 2 to 6 have no correction and would raise the question, so its absence shows that the
    // right is checked first.
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_EQ(book(), before);
    EXPECT_EQ(shown().size(), 6);
}

// One update refused: every correction is undone and every row stays.
TEST_P(BookCheckTest, AFailingUpdateUndoesEveryCorrection)
{
    faultyBook();
    open();
    const QStringList before = book();
    correct(1, QStringLiteral("1001"));
    correct(2, QStringLiteral("1002 银行存款"));
    // The later text replaces the earlier one in the same cell; 100201 is the code that counts.
    correct(2, QStringLiteral("100201"));
    int updates = 0;
    // Lets the first update through and refuses the second, so there is already a written
    // correction to undo.
    CQodbs::SetStatementFault([&updates](const QString& sql) {
        return sql.trimmed().startsWith(QLatin1String("update"), Qt::CaseInsensitive) && ++updates == 2;
    });
    const int saved = doc->SaveData(0);
    // The hook is static and its lambda refers to the local counter, so it is removed before the
    // test goes on to its checks and ends.
    CQodbs::SetStatementFault(nullptr);
    EXPECT_EQ(saved, 0);
    EXPECT_EQ(updates, 2);
    EXPECT_EQ(book(), before);
    EXPECT_EQ(shown().size(), 6);
    EXPECT_FALSE(told.isEmpty());
}

TEST_P(BookCheckTest, CorrectingEveryRowLeavesOneBlankRow)
{
    bookLine(QStringLiteral("01"), QStringLiteral("1009"));
    bookLine(QStringLiteral("01"), QStringLiteral("1001"), QStringLiteral("99"));
    open();
    ASSERT_EQ(shown(), (QStringList{"01 一处|1009|科目不存在", "01 一处|B99|科目不存在"}));
    correct(1, QStringLiteral("1001"));
    correct(2, QStringLiteral("002"));
    // Both rows have a valid correction, so there is no question and the save returns 1.
    EXPECT_EQ(doc->SaveData(0), 1) << error().toStdString();
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_EQ(book(), (QStringList{"01/1001/", "01/1001/002"}));
    EXPECT_EQ(grid().Rows(), 2);
    EXPECT_TRUE(grid().IsRowEmpty(1));
    QString prompt;
    EXPECT_FALSE(doc->HasUnsavedChanges(prompt));
}

// The cashier module checks its own book against its own chart.
TEST_P(BookCheckTest, TheCashierChecksItsOwnBook)
{
    CQoPrj cash(QStringLiteral("101"), QString(), QStringLiteral("现金"), 1, 0, QString(), QString());
    ASSERT_EQ(CQordsSql::Insert(cash, &db, QoAccountCashier), 1) << error().toStdString();
    // 101 is in the cashier's chart and 109 is not, so one fault is expected from the second book.
    for (const char* code : {"101", "109"}) {
        CCwBill row = line(QString(), QStringLiteral("202303"), QStringLiteral("1"), QString::fromLatin1(code), 1, 10);
        insert(row, QoLedgerBook2);
    }
    // 1009 is missing from the accounting chart too; if the check read the wrong book, it would
    // turn up as another row.
    bookLine(QString(), QStringLiteral("1009"));
    open(2);
    ASSERT_EQ(grid().GetColumnCount(), 4);
    ASSERT_EQ(grid().Rows(), 2);
    // The code stands in column 1 here, where the accounting list has the unit.
    EXPECT_EQ(grid().TextMatrix(1, 1), QStringLiteral("109"));
    EXPECT_EQ(grid().GetRowTableType(0), QoAccountCashier);
    correct(1, QStringLiteral("101"));
    EXPECT_EQ(doc->SaveData(0), 1) << error().toStdString();
    // The right is asked for as module number and right number, so module 2 asks 2:12 where
    // accounting asks 1:12.
    EXPECT_TRUE(rights->asked.contains(QStringLiteral("2:12")));
    EXPECT_EQ(rows("Select KNO From CWBOOK2 Order By KNO", 1), (QStringList{"101", "101"}));
    // The accounting book is not touched.
    EXPECT_EQ(book(), QStringList{QStringLiteral("/1009/")});
}

QOLT_ENGINE_SUITE(BookCheckTest);

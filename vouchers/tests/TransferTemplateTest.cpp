#include "ledger/tests/VoucherFixture.h"

#include "accounts/ModuleStepHooks.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/SqlConditions.h"
#include "foundation/util/MessageSink.h"
#include "foundation/util/QoQuestion.h"
#include "vouchers/AutCarryOver.h"
#include "vouchers/AutGenerate.h"
#include "vouchers/AutTemplateWindows.h"
#include "vouchers/AutLineRules.h"
#include "vouchers/AutTemplates.h"
#include "vouchers/CwpzView.h"

#include <gtest/gtest.h>

#include <csignal>
#include <unistd.h>

// Entry templates, their carry-over lines, the settlement check and the generation run, on a
// data file with 5001 (expense, debit), 5002 (income, credit) and 3001 (result, credit).
class TransferTemplateTest : public VoucherTest {
protected:
    void SetUp() override
    {
        // The window's template commands go back to what they were, so later suites see them
        // as their own set-up leaves them.
        previousTemplateHooks = GetVoucherTemplateHooks();
        InstallTransferTemplates();
        VoucherTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        account(QStringLiteral("5001"), QString(), 1, 0);
        account(QStringLiteral("5002"), QString(), -1, 0);
        account(QStringLiteral("3001"), QString(), -1, 0);
        account(QStringLiteral("3002"), QString(), -1, 0);
        previousMessage = SetQoMessageHandler([this](QoMsgKind, const QString& text) { told << text; });
    }
    void TearDown() override
    {
        SetQoMessageHandler(previousMessage);
        VoucherTest::TearDown();
        SetVoucherTemplateHooks(previousTemplateHooks);
    }
    QoVoucherTemplateHooks previousTemplateHooks;

    // A template of kind 0 with one line clearing from into the targets.
    void carryTemplate(const QString& code, int ph, const QString& from, const QString& all,
                       const QString& debitTo = QString(), const QString& creditTo = QString(),
                       const QString& useTime = QStringLiteral("1"))
    {
        CAutDir dir;
        dir.SetCode(code);
        dir.SetName(QStringLiteral("结转") + code);
        dir.GetStr(CAutDir::ColFlag) = QStringLiteral("1");
        dir.GetStr(CAutDir::ColKind) = QStringLiteral("0");
        dir.GetStr(CAutDir::ColUseTime) = useTime;
        dir.GetStr(CAutDir::ColBalanceMode) = QString::number(ph);
        dir.GetStr(CAutDir::ColClass) = QStringLiteral("J");
        ASSERT_EQ(CQordsSql::Insert(dir, &db, 0), 1) << error().toStdString();
        CAutCer line;
        line.GetStr(CAutCer::ColLine) = QStringLiteral("001");
        line.GetStr(CAutCer::ColSummary) = QStringLiteral("结转损益");
        line.GetStr(CAutCer::ColAccount) = from;
        line.GetStr(CAutCer::ColTarget) = all;
        line.GetStr(CAutCer::ColAmount) = debitTo;
        line.GetStr(CAutCer::ColQuantity) = creditTo;
        ASSERT_TRUE(line.SaveLine(&db, true, code)) << error().toStdString();
    }
    // A booked line of a voucher of October 2023, reviewed unless said otherwise; the
    // templates run for November.
    void booked(const QString& number, const QString& account, int f, double amount, bool reviewed = true,
                const QString& unit = QString())
    {
        CCwBill row = line(unit, QStringLiteral("202310"), number, account, f, amount);
        if (reviewed)
            row.GetStr(CCwBill::ColReviewer) = QStringLiteral("001");
        insert(row);
    }
    // The template's lines for the month as "account F amount" texts.
    QStringList carried(const QString& code, const QString& month = QStringLiteral("202311"), int* result = nullptr)
    {
        CAutDir tmpl;
        EXPECT_EQ(tmpl.LoadByCode(&db, code), 1);
        QList<CQords> out;
        const int r = GenerateCarryOverLines(&db, QString(), month, tmpl, nullptr, &out);
        if (result)
            *result = r;
        QStringList texts;
        for (const CQords& row : std::as_const(out))
            texts << QStringLiteral("%1 %2 %3")
                         .arg(row.GetStr(CCwBill::ColAccount))
                         .arg(row.GetLong(CCwBill::ColDirection))
                         .arg(row.GetDouble(CCwBill::ColAmount), 0, 'f', 4);
        return texts;
    }


    struct FormulaLine {
        const char* account;
        int f;
        const char* amount;
        const char* quantity;
    };
    // A template of the kind with the lines, numbered from 001, each summarized "计提".
    void formulaTemplate(const QString& code, int kind, int ph, const QList<FormulaLine>& lines)
    {
        CAutDir dir;
        dir.SetCode(code);
        dir.SetName(QStringLiteral("计提") + code);
        dir.GetStr(CAutDir::ColFlag) = QStringLiteral("1");
        dir.GetStr(CAutDir::ColKind) = QString::number(kind);
        dir.GetStr(CAutDir::ColUseTime) = QStringLiteral("1");
        dir.GetStr(CAutDir::ColBalanceMode) = QString::number(ph);
        dir.GetStr(CAutDir::ColClass) = QStringLiteral("J");
        ASSERT_EQ(CQordsSql::Insert(dir, &db, 0), 1) << error().toStdString();
        int n = 0;
        for (const FormulaLine& l : lines) {
            CAutCer line;
            line.GetStr(CAutCer::ColLine) = QStringLiteral("%1").arg(++n, 3, 10, QLatin1Char('0'));
            line.GetStr(CAutCer::ColSummary) = QStringLiteral("计提");
            line.GetStr(CAutCer::ColAccount) = QString::fromUtf8(l.account);
            line.GetLong(CAutCer::ColDirection) = l.f;
            line.GetStr(CAutCer::ColAmount) = QString::fromUtf8(l.amount);
            line.GetStr(CAutCer::ColQuantity) = QString::fromUtf8(l.quantity);
            ASSERT_TRUE(line.SaveLine(&db, true, code)) << error().toStdString();
        }
    }
    // Lines as "unit|account key F amount quantity summary".
    static QStringList texts(const QList<CQords>& lines)
    {
        QStringList out;
        for (const CQords& row : lines) {
            const CCwBill l(row);
            out << QStringLiteral("%1|%2 %3 %4 %5 %6")
                       .arg(l.GetUnit(), l.AccountKey())
                       .arg(l.GetLong(CCwBill::ColDirection))
                       .arg(l.GetDouble(CCwBill::ColAmount), 0, 'f', 2)
                       .arg(l.GetDouble(CCwBill::ColQuantity))
                       .arg(l.GetStr(CCwBill::ColSummary));
        }
        return out;
    }
    // A staff code of group B booked on 1122 for the unit.
    void staffBooked(const QString& number, const QString& staff, const QString& unit = QString())
    {
        CCwBill row = line(unit, QStringLiteral("202310"), number, QStringLiteral("1122"), 1, 5);
        row.GetStr(CCwBill::ColAux0 + 1) = staff;
        insert(row);
    }

    QStringList told;
    QoMessageHandler previousMessage;
};

TEST_P(TransferTemplateTest, TemplateLinesKeepTheirNumbersUnique)
{
    carryTemplate(QStringLiteral("001"), 1, QStringLiteral("5001"), QStringLiteral("3001"));
    CAutCer reader;
    EXPECT_EQ(reader.GetMaxLineNumber(&db, QStringLiteral("002")), QStringLiteral("000"));

    // A second line renumbered onto the first is refused and both stay as they were.
    CAutCer second;
    second.GetStr(CAutCer::ColLine) = QStringLiteral("002");
    second.GetStr(CAutCer::ColAccount) = QStringLiteral("5002");
    second.GetStr(CAutCer::ColSummary) = QStringLiteral("结转收入");
    ASSERT_TRUE(second.SaveLine(&db, true, QStringLiteral("001")));
    second.GetStr(CAutCer::ColLine) = QStringLiteral("001");
    {
        CQoShowErrors quiet(&db, false);
        EXPECT_FALSE(second.SaveLine(&db, false, QStringLiteral("001"), QStringLiteral("001"), QStringLiteral("002")));
    }
    EXPECT_EQ(error(), QStringLiteral("分录序号重复"));
    EXPECT_EQ(column(QStringLiteral("Select FN\a+\bKNO From AutCer Order By FN")),
              (QStringList{QStringLiteral("0015001"), QStringLiteral("0025002")}));

    // A voucher of 12 lines saved as template 002 gives lines 001 to 012 without formulas.
    QList<CQords> voucher;
    for (int i = 0; i < 12; ++i)
        voucher << entry(i % 2 ? QStringLiteral("1122") : QStringLiteral("1001"), i % 2 ? -1 : 1, 10, QString(),
                         i % 2 ? QStringLiteral("001") : QString());
    ASSERT_TRUE(CAutCer().SaveVoucherAsTemplate(&db, QStringLiteral("002"), voucher)) << error().toStdString();
    QList<CQords> lines;
    ASSERT_EQ(reader.LoadLines(&db, lines, QStringLiteral("002")), 12);
    EXPECT_EQ(lines.first().GetStr(CAutCer::ColLine), QStringLiteral("001"));
    EXPECT_EQ(lines.last().GetStr(CAutCer::ColLine), QStringLiteral("012"));
    EXPECT_EQ(lines.at(1).GetStr(CAutCer::ColAccount), QStringLiteral("1122\\B001"));
    EXPECT_TRUE(lines.last().GetStr(CAutCer::ColAmount).isEmpty() && lines.last().GetStr(CAutCer::ColTarget).isEmpty());
    EXPECT_EQ(reader.GetMaxLineNumber(&db, QStringLiteral("002")), QStringLiteral("012"));

    // Deleting a template takes its lines with it.
    CAutDir dir;
    ASSERT_EQ(dir.LoadByCode(&db, QStringLiteral("001")), 1);
    ASSERT_TRUE(DeleteReferencingRows(dir, &db, 0)) << error().toStdString();
    EXPECT_EQ(db.QueryCount(QStringLiteral("Select Count(*) From AutCer Where DN='001'")), 0);
    EXPECT_EQ(db.QueryCount(QStringLiteral("Select Count(*) From AutCer Where DN='002'")), 12);

    EXPECT_EQ(GetBalanceModeText(0, 0), QStringLiteral("一级科目余额方向"));
    EXPECT_EQ(GetBalanceModeText(2, 0), QStringLiteral("不需要"));
    EXPECT_EQ(GetTemplateKindText(3), QString());
}

// Deleting template lines without the window: the lines named go, and a line that cannot be
// deleted keeps every line of the call.
TEST_P(TransferTemplateTest, DeletedTemplateLinesGoAllOrNone)
{
    QList<CQords> voucher;
    for (int i = 0; i < 4; ++i)
        voucher << entry(QStringLiteral("1001"), i % 2 ? -1 : 1, 10);
    ASSERT_TRUE(CAutCer().SaveVoucherAsTemplate(&db, QStringLiteral("002"), voucher)) << error().toStdString();
    const QString lines = QStringLiteral("Select FN From AutCer Where DN='002' Order By FN");

    ASSERT_TRUE(CAutCer::DeleteLines(&db, QStringLiteral("002"), {QStringLiteral("001"), QStringLiteral("003")}))
        << error().toStdString();
    EXPECT_EQ(column(lines), (QStringList{QStringLiteral("002"), QStringLiteral("004")}));
    EXPECT_FALSE(db.IsInTransaction());

    const CQodbs::StatementFault oldFault = CQodbs::SetStatementFault([](const QString& sql) {
        return sql.trimmed().startsWith(QStringLiteral("Delete"), Qt::CaseInsensitive) && sql.contains(QStringLiteral("'004'"));
    });
    {
        CQoShowErrors quiet(&db, false);
        EXPECT_FALSE(CAutCer::DeleteLines(&db, QStringLiteral("002"), {QStringLiteral("002"), QStringLiteral("004")}));
    }
    CQodbs::SetStatementFault(oldFault);
    EXPECT_EQ(column(lines), (QStringList{QStringLiteral("002"), QStringLiteral("004")}));
    EXPECT_FALSE(db.IsInTransaction());
}

// The writes of the template windows, called without them: all of each or none at any failing
// statement, nothing shown.
TEST_P(TransferTemplateTest, TemplateLineWritesKeepTheirLogLinesAllOrNothing)
{
    const QString lines = QStringLiteral("Select DN||'-'||FN||'-'||KNO From AutCer Order By DN,FN");
    const QString notes = QStringLiteral("Select sNote From QoLog Order By sNote");
    const auto state = [&] { return column(lines) + column(notes); };
    QList<CQords> voucher;
    for (int i = 0; i < 3; ++i)
        voucher << entry(QStringLiteral("1001"), i % 2 ? -1 : 1, 10);
    failEachStatement([&] { return CAutCer().SaveVoucherAsTemplate(&db, QStringLiteral("002"), voucher); }, state);
    ASSERT_TRUE(CAutCer().SaveVoucherAsTemplate(&db, QStringLiteral("002"), voucher)) << error().toStdString();

    CAutCer added;
    added.GetStr(CAutCer::ColLine) = QStringLiteral("004");
    added.GetStr(CAutCer::ColAccount) = QStringLiteral("5002");
    added.GetStr(CAutCer::ColSummary) = QStringLiteral("结转收入");
    failEachStatement([&] { return CAutCer(added).SaveLine(&db, true, QStringLiteral("002")); }, state);
    ASSERT_TRUE(CAutCer(added).SaveLine(&db, true, QStringLiteral("002"))) << error().toStdString();
    CAutCer moved(added);
    moved.GetStr(CAutCer::ColLine) = QStringLiteral("005");
    failEachStatement(
        [&] {
            return CAutCer(moved).SaveLine(&db, false, QStringLiteral("002"), QStringLiteral("002"), QStringLiteral("004"));
        },
        state);
    ASSERT_TRUE(CAutCer(moved).SaveLine(&db, false, QStringLiteral("002"), QStringLiteral("002"), QStringLiteral("004")))
        << error().toStdString();

    const QStringList numbers{QStringLiteral("001"), QStringLiteral("005")};
    failEachStatement([&] { return CAutCer::DeleteLines(&db, QStringLiteral("002"), numbers); }, state);
    ASSERT_TRUE(CAutCer::DeleteLines(&db, QStringLiteral("002"), numbers)) << error().toStdString();
    EXPECT_EQ(column(lines), (QStringList{QStringLiteral("002-002-1001"), QStringLiteral("002-003-1001")}));
    // The lines' table takes the list base's rights, which name no log task for a change: their
    // log texts are passed to the log and stored by none of these writes, as from the windows.
    EXPECT_TRUE(column(notes).isEmpty()) << column(notes).join(u'|').toStdString();
    EXPECT_TRUE(told.isEmpty()) << told.join(u'|').toStdString();
}

// A template made from a voucher, stored without the window: the header and the voucher's
// lines together, or, when a line cannot be written, neither.
TEST_P(TransferTemplateTest, ATemplateFromAVoucherIsStoredWithItsLinesOrNotAtAll)
{
    QList<CQords> voucher{entry(QStringLiteral("1001"), 1, 10), entry(QStringLiteral("5001"), -1, 10)};
    const auto header = [](const char* code) {
        CAutDir dir;
        dir.SetCode(QLatin1String(code));
        dir.SetName(QStringLiteral("模板") + QLatin1String(code));
        dir.GetStr(CAutDir::ColFlag) = QStringLiteral("1");
        dir.GetStr(CAutDir::ColKind) = QStringLiteral("1");
        dir.GetStr(CAutDir::ColClass) = QStringLiteral("J");
        return dir;
    };
    const auto stored = [this] {
        return column(QStringLiteral("Select DN From AutDir Order By DN"))
            + column(QStringLiteral("Select DN || '-' || FN From AutCer Order By DN, FN"));
    };
    CQoShowErrors quiet(&db, false);
    CQoQuestion question;
    CAutDir made = header("003");
    EXPECT_GT(CAutCer::SaveTemplate(&db, 0, made, nullptr, voucher, question), 0) << error().toStdString();
    EXPECT_EQ(stored(), (QStringList{"003", "003-001", "003-002"}));

    const CQodbs::StatementFault oldFault = CQodbs::SetStatementFault([](const QString& sql) {
        return sql.contains(QStringLiteral("AutCer"), Qt::CaseInsensitive)
            && sql.trimmed().startsWith(QStringLiteral("Insert"), Qt::CaseInsensitive);
    });
    CAutDir refused = header("004");
    EXPECT_LE(CAutCer::SaveTemplate(&db, 0, refused, nullptr, voucher, question), 0);
    CQodbs::SetStatementFault(oldFault);
    EXPECT_FALSE(question.IsPending());
    EXPECT_FALSE(db.IsInTransaction());
    EXPECT_EQ(stored(), (QStringList{"003", "003-001", "003-002"}));
}

// Balances and the lines that clear them, by carry direction.
TEST_P(TransferTemplateTest, CarryOverLinesClearTheBalances)
{
    struct Case {
        const char* name;
        int ph;
        int f;          // side of the booked balance on 5001
        double amount;
        const char* all;
        QStringList expected;
    };
    const Case cases[] = {
        {"debit balance to one target", 1, 1, 1200, "3001", {"3001 1 1200.0000", "5001 -1 1200.0000"}},
        // A credit balance of a debit account seen from the account's side: both lines turn
        // negative; the debit-side line goes to the debit-balance target.
        {"unusual side by the account", 1, -1, 300, "", {"3001 1 -300.0000", "5001 -1 -300.0000"}},
        {"unusual side by the balance", 2, -1, 300, "", {"5001 1 300.0000", "3002 -1 300.0000"}},
        {"first-level side", 0, 1, 50, "3001", {"3001 1 50.0000", "5001 -1 50.0000"}},
        {"rounding rest removed", 1, 1, 0.0005, "3001", {}},
        {"small balance kept", 1, 1, 0.002, "3001", {"3001 1 0.0020", "5001 -1 0.0020"}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The server's amount column keeps cents only; sub-cent rests arise in the local file.
        if (GetParam() == QoDbServer && c.amount < 0.01)
            continue;
        db.Execute(QStringLiteral("Delete From CwBook1"));
        db.Execute(QStringLiteral("Delete From AutCer"));
        db.Execute(QStringLiteral("Delete From AutDir"));
        booked(QStringLiteral("J%1").arg(++n, 4, 10, QLatin1Char('0')), QStringLiteral("5001"), c.f, c.amount);
        // Below a cent the record rounds; the book keeps what an older entry left there.
        db.Execute(QStringLiteral("Update CwBook1 Set MY=%1").arg(c.amount, 0, 'f', 4));
        carryTemplate(QStringLiteral("001"), c.ph, QStringLiteral("5001"), QString::fromLatin1(c.all),
                      QStringLiteral("3001"), QStringLiteral("3002"));
        QStringList got = carried(QStringLiteral("001"));
        QStringList want = c.expected;
        got.sort();
        want.sort();
        EXPECT_EQ(got, want);
    }
}

// The sides of the balances' accounts are read together: more accounts take no more
// statements, and each keeps its own side.
TEST_P(TransferTemplateTest, AccountSidesAreReadTogether)
{
    account(QStringLiteral("5002"), QString(), -1, 0);
    account(QStringLiteral("5003"), QString(), 1, 0);
    account(QStringLiteral("5004"), QString(), -1, 0);
    carryTemplate(QStringLiteral("001"), 1, QStringLiteral("50"), QStringLiteral("3001"));
    const auto run = [this](qint64& statements) {
        CQodbs::StatementCounter sent;
        QStringList lines = carried(QStringLiteral("001"));
        statements = sent.Count();
        lines.removeIf([](const QString& line) { return line.startsWith(QStringLiteral("3001 ")); });
        lines.sort();
        return lines;
    };
    booked(QStringLiteral("J0001"), QStringLiteral("5001"), 1, 100);
    qint64 one = 0;
    EXPECT_EQ(run(one), QStringList{"5001 -1 100.0000"});
    booked(QStringLiteral("J0002"), QStringLiteral("5002"), -1, 40);
    booked(QStringLiteral("J0003"), QStringLiteral("5003"), 1, 30);
    booked(QStringLiteral("J0004"), QStringLiteral("5004"), -1, 20);
    qint64 four = 0;
    EXPECT_EQ(run(four), (QStringList{"5001 -1 100.0000", "5002 1 40.0000", "5003 -1 30.0000", "5004 1 20.0000"}));
    EXPECT_EQ(four, one);
}

// A line's several account texts are read together, each text as if read alone: a balance under
// two texts is cleared for each of them, the first text with an unreviewed voucher or a bad
// group letter stops the line, and more texts take no more statements.
TEST_P(TransferTemplateTest, AccountTextsOfALineAreReadTogether)
{
    account(QStringLiteral("5003"), QString(), 1, 0);
    booked(QStringLiteral("J0001"), QStringLiteral("5001"), 1, 100);
    booked(QStringLiteral("J0002"), QStringLiteral("5002"), -1, 40);
    booked(QStringLiteral("J0003"), QStringLiteral("5003"), 1, 7);
    booked(QStringLiteral("J0009"), QStringLiteral("5003"), 1, 2, false);
    const struct {
        const char* texts;
        QStringList expected; // sorted "account F amount"
        const char* error;    // empty when the line is made
    } cases[] = {
        {"5001", {"3001 1 100.0000", "5001 -1 100.0000"}, ""},
        {"5001;5002", {"3001 1 60.0000", "5001 -1 100.0000", "5002 1 40.0000"}, ""},
        {"5002;;5001", {"3001 1 60.0000", "5001 -1 100.0000", "5002 1 40.0000"}, ""},
        {"5001;5001", {"3001 1 200.0000", "5001 -1 200.0000"}, ""},
        {"5001;5003", {}, "还有涉及到科目＜5003＞的凭证未审核，例如：2023年10月第J0009号！"},
        {"5003;5001\\P01", {}, "还有涉及到科目＜5003＞的凭证未审核，例如：2023年10月第J0009号！"},
        {"5001;5002\\P01", {}, "科目：5002\\P01辅助科目字段名序数超界"},
    };
    int n = 0;
    qint64 single = -1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.texts);
        const QString code = QStringLiteral("%1").arg(++n, 3, 10, QLatin1Char('0'));
        carryTemplate(code, 1, QString::fromUtf8(c.texts), QStringLiteral("3001"));
        int result = -1;
        QStringList got;
        qint64 statements = 0;
        {
            CQodbs::StatementCounter sent;
            got = carried(code, QStringLiteral("202311"), &result);
            statements = sent.Count();
        }
        got.sort();
        EXPECT_EQ(got, c.expected);
        EXPECT_EQ(result, *c.error ? 0 : 1);
        if (*c.error)
            EXPECT_EQ(error(), QString::fromUtf8(c.error));
        else if (single < 0)
            single = statements;
        else
            EXPECT_EQ(statements, single);
    }
}

// The balances of one account text by their side: quantities and foreign amounts summed with
// the amounts, a code stored with a trailing blank in the group of the code, rows without a
// reviewer field left out, a balance of nothing without a line, an unreviewed row refused.
TEST_P(TransferTemplateTest, CarryOverBalancesSumEveryMeasure)
{
    const auto withMeasures = [this](const QString& number, const QString& code, int f, double amount, double nu,
                                     double wb, bool reviewed = true) {
        CCwBill row = line(QString(), QStringLiteral("202310"), number, code, f, amount);
        row.GetDouble(CCwBill::ColQuantity) = nu;
        row.GetDouble(CCwBill::ColForeign) = wb;
        if (reviewed)
            row.GetStr(CCwBill::ColReviewer) = QStringLiteral("001");
        insert(row);
    };
    withMeasures(QStringLiteral("J0001"), QStringLiteral("5001"), 1, 100, 3, 0);
    withMeasures(QStringLiteral("J0002"), QStringLiteral("5001"), -1, 40, 0, 5);
    withMeasures(QStringLiteral("J0003"), QStringLiteral("5002"), -1, 10, 0, 0);
    withMeasures(QStringLiteral("J0004"), QStringLiteral("5002"), -1, 5, 0, 0);
    withMeasures(QStringLiteral("J0005"), QStringLiteral("5001"), 1, 1000, 7, 9);
    withMeasures(QStringLiteral("J0006"), QStringLiteral("3002"), 1, 8, 2, 0);
    withMeasures(QStringLiteral("J0007"), QStringLiteral("3002"), -1, 8, 2, 0);
    withMeasures(QStringLiteral("J0008"), QStringLiteral("5003"), 1, 6, 1, 0);
    withMeasures(QStringLiteral("J0009"), QStringLiteral("6001"), 1, 2, 0, 0, false);
    ASSERT_TRUE(db.Execute(QStringLiteral("Update CwBook1 Set KNO='5002 ' Where CER='J0004'")));
    ASSERT_TRUE(db.Execute(QStringLiteral("Update CwBook1 Set OPR1=NULL Where CER='J0005'")));
    const struct {
        const char* text;
        QStringList expected; // "account F amount quantity foreign"
        bool refused;
    } cases[] = {
        {"5001", {"5001 -1 60 3 -5"}, false},
        {"5002", {"5002 1 15 0 0"}, false},
        {"50", {"5001 -1 60 3 -5", "5002 1 15 0 0", "5003 -1 6 1 0"}, false},
        {"3002", {}, false},
        {"6001", {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        QList<CQords> out;
        const int result = CollectCarryOverBalances(&db, QString(), QStringLiteral("202311"), 2, QString::fromUtf8(c.text), out);
        EXPECT_EQ(result, c.refused ? 0 : 1);
        if (c.refused) {
            EXPECT_EQ(error(), QStringLiteral("还有涉及到科目＜%1＞的凭证未审核，例如：2023年10月第J0009号！").arg(QString::fromUtf8(c.text)));
            continue;
        }
        QStringList got;
        for (const CQords& row : std::as_const(out))
            got << QStringLiteral("%1 %2 %3 %4 %5")
                       .arg(row.GetStr(CCwBill::ColAccount))
                       .arg(row.GetLong(CCwBill::ColDirection))
                       .arg(row.GetDouble(CCwBill::ColAmount))
                       .arg(row.GetDouble(CCwBill::ColQuantity))
                       .arg(row.GetDouble(CCwBill::ColForeign));
        got.sort();
        EXPECT_EQ(got, c.expected);
    }
}

TEST_P(TransferTemplateTest, UnreviewedVoucherStopsTheCarryOver)
{
    booked(QStringLiteral("J0001"), QStringLiteral("5001"), 1, 100);
    booked(QStringLiteral("J0007"), QStringLiteral("5001"), 1, 20, false);
    carryTemplate(QStringLiteral("001"), 1, QStringLiteral("5001"), QStringLiteral("3001"));
    int result = 1;
    EXPECT_TRUE(carried(QStringLiteral("001"), QStringLiteral("202311"), &result).isEmpty());
    EXPECT_EQ(result, 0);
    EXPECT_EQ(error(), QStringLiteral("还有涉及到科目＜5001＞的凭证未审核，例如：2023年10月第J0007号！"));
}

// An account text chooses the balances by its codes and its auxiliary groups; a "?" stands for
// one character, a quote is only a quote, a group letter after O is refused.
TEST_P(TransferTemplateTest, AccountTextsChooseTheirBalances)
{
    booked(QStringLiteral("J0001"), QStringLiteral("5001"), 1, 100);
    booked(QStringLiteral("J0002"), QStringLiteral("5001"), 1, 40);
    booked(QStringLiteral("J0003"), QStringLiteral("5002"), -1, 7);
    ASSERT_TRUE(db.Execute(QStringLiteral("Update CwBook1 Set K0='01',K4='201' Where CER='J0001'")));
    ASSERT_TRUE(db.Execute(QStringLiteral("Update CwBook1 Set K0='02' Where CER='J0002'")));
    struct Case {
        const char* text;
        QStringList expected; // "account/K0/K4 F amount", sorted
    };
    const Case cases[] = {
        {"5001", {"5001/01/201 -1 100", "5001/02/ -1 40"}},
        {"5001\\A01", {"5001/01/201 -1 100"}},
        {"\\A02", {"5001/02/ -1 40"}},
        {"5001\\A0\\E201", {"5001/01/201 -1 100"}},
        {"5001\\A02\\E201", {}},
        {"500?", {"5001/01/201 -1 100", "5001/02/ -1 40", "5002// 1 7"}},
        {"50%", {}},
        {"5001'1;'", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        QList<CQords> out;
        ASSERT_EQ(CollectCarryOverBalances(&db, QString(), QStringLiteral("202311"), 1, QString::fromUtf8(c.text), out), 1)
            << error().toStdString();
        QStringList got;
        for (const CQords& row : std::as_const(out))
            got << QStringLiteral("%1/%2/%3 %4 %5")
                       .arg(row.GetStr(CCwBill::ColAccount).trimmed(), row.GetStr(CCwBill::ColAux0).trimmed(),
                            row.GetStr(CCwBill::ColAux0 + 4).trimmed())
                       .arg(row.GetLong(CCwBill::ColDirection))
                       .arg(row.GetDouble(CCwBill::ColAmount));
        got.sort();
        EXPECT_EQ(got, c.expected);
    }
    QList<CQords> out;
    EXPECT_EQ(CollectCarryOverBalances(&db, QString(), QStringLiteral("202311"), 1, QStringLiteral("5001\\P01"), out), 0);
    EXPECT_TRUE(out.isEmpty());
    EXPECT_EQ(error(), QStringLiteral("科目：5001\\P01辅助科目字段名序数超界"));
}

// A row stored without a unit as NULL rather than empty is a row of the book of no unit all the
// same: its balance is carried over and its codes are offered to templates.
TEST_P(TransferTemplateTest, RowsWithANullUnitBelongToTheBookOfNoUnit)
{
    booked(QStringLiteral("J0001"), QStringLiteral("5001"), 1, 100);
    booked(QStringLiteral("J0002"), QStringLiteral("5001"), 1, 40);
    staffBooked(QStringLiteral("J0003"), QStringLiteral("004"));
    ASSERT_TRUE(db.Execute(QStringLiteral("Update CwBook1 Set HDO=NULL Where CER In ('J0002','J0003')")));
    QList<CQords> out;
    ASSERT_EQ(CollectCarryOverBalances(&db, QString(), QStringLiteral("202311"), 1, QStringLiteral("5001"), out), 1)
        << error().toStdString();
    ASSERT_EQ(out.size(), 1);
    EXPECT_EQ(out.first().GetDouble(CCwBill::ColAmount), 140);

    CQoPrj account;
    ASSERT_EQ(account.FindByUnitCode(&db, QoAccountLedger, QString(), QStringLiteral("1122"), 0), 1);
    out.clear();
    EXPECT_EQ(ExpandAuxiliaryCombinations(QStringLiteral("1122"), &db, QString(), account, out), 1);
    EXPECT_EQ(texts(out), QStringList{"|1122\\B004 0 0.00 0 "});
}

// A stored "%" in a first-level code is no wildcard when the side of a sub-account is looked up.
TEST_P(TransferTemplateTest, FirstLevelLookupComparesCodesLiterally)
{
    account(QStringLiteral("5%"), QString(), -1, 0);
    account(QStringLiteral("500101"), QStringLiteral("5001"), 1, 0);
    booked(QStringLiteral("J0001"), QStringLiteral("500101"), 1, 80);
    carryTemplate(QStringLiteral("001"), 0, QStringLiteral("5001"), QStringLiteral("3001"));
    QStringList got = carried(QStringLiteral("001"));
    got.sort();
    EXPECT_EQ(got, (QStringList{QStringLiteral("3001 1 80.0000"), QStringLiteral("500101 -1 80.0000")}));
}

// The month end's check: not settled before the carry-over voucher, settled once it is reviewed.
TEST_P(TransferTemplateTest, SettlementCheckFollowsTheGeneratedVoucher)
{
    booked(QStringLiteral("J0001"), QStringLiteral("5001"), 1, 1200);
    booked(QStringLiteral("J0001"), QStringLiteral("1001"), -1, 1200);
    carryTemplate(QStringLiteral("001"), 1, QStringLiteral("5001"), QStringLiteral("3001"));
    carryTemplate(QStringLiteral("002"), 1, QStringLiteral("1001"), QStringLiteral("3001"), QString(), QString(),
                  QStringLiteral("2"));

    QString status, report;
    EXPECT_EQ(CheckTemplateAccountsSettled(&db, QString(), QStringLiteral("202311"), &status, &report), 0);
    EXPECT_EQ(status, QStringLiteral("未结平"));
    EXPECT_EQ(report, QStringLiteral("应结平的账户未结平\n分录模板＜(001)结转001＞所指定的科目的余额未结平"));
    // The year-end template counts in December only.
    report.clear();
    EXPECT_EQ(CheckTemplateAccountsSettled(&db, QString(), QStringLiteral("202312"), &status, &report), 0);
    EXPECT_TRUE(report.contains(QStringLiteral("(002)")));
    // The installed hook is what the month end calls.
    ASSERT_TRUE(GetSettledAccountsCheck());
    EXPECT_EQ(GetSettledAccountsCheck()(&db, QString(), QStringLiteral("202311"), status, report), 0);

    int written = 0;
    ASSERT_TRUE(GenerateTemplateVouchers(&db, QStringLiteral("001"), QStringLiteral("202311"), &written));
    EXPECT_EQ(written, 1);
    EXPECT_EQ(told.last(), QStringLiteral("1张凭证生成完毕！"));
    const QString number = db.GetText(QStringLiteral("Max(CER) From CwBook1 Where bz='1'")).trimmed();
    EXPECT_EQ(db.GetText(QStringLiteral("Max(T) From CwDir1 Where CER=") + QuoteText(number)).trimmed(),
              QStringLiteral("20231130"));
    // Unreviewed, the new voucher itself stops the check.
    EXPECT_EQ(CheckTemplateAccountsSettled(&db, QString(), QStringLiteral("202311"), &status, &report), 0);
    EXPECT_TRUE(report.contains(QStringLiteral("凭证未审核")));
    db.Execute(QStringLiteral("Update CwBook1 Set OPR1='001'"));
    EXPECT_EQ(CheckTemplateAccountsSettled(&db, QString(), QStringLiteral("202311"), &status, &report), 1);
    EXPECT_EQ(status, QStringLiteral("已结平"));
    EXPECT_EQ(db.GetDouble(QStringLiteral("sum(f*my) From CwBook1 Where KNO='3001'")), 1200);
}

// One voucher for all units, or one per unit; a failed save leaves none of the run's vouchers.
TEST_P(TransferTemplateTest, GenerationRunIsAllOrNothing)
{
    unit(QStringLiteral("01"), QStringLiteral("一处"));
    unit(QStringLiteral("02"), QStringLiteral("二处"));
    unit(QStringLiteral("03"), QStringLiteral("三处"));
    for (const char* u : {"01", "02", "03"})
        booked(QStringLiteral("J0001"), QStringLiteral("5001"), 1, 10, true, QString::fromLatin1(u));
    carryTemplate(QStringLiteral("001"), 1, QStringLiteral("5001"), QStringLiteral("3001"));
    const auto vouchers = [this] {
        return db.QueryCount(QStringLiteral("Select Count(*) From CwDir1 Where TT='202311'"));
    };

    for (int perUnit : {0, 1}) {
        SCOPED_TRACE(perUnit);
        parameter(24, perUnit);
        db.Execute(QStringLiteral("Delete From CwBook1 Where TT='202311'"));
        db.Execute(QStringLiteral("Delete From CwDir1"));
        int written = 0;
        ASSERT_TRUE(GenerateTemplateVouchers(&db, QStringLiteral("001"), QStringLiteral("202311"), &written))
            << told.join(u'|').toStdString();
        EXPECT_EQ(written, perUnit ? 3 : 1);
        EXPECT_EQ(db.QueryCount(QStringLiteral("Select Count(*) From CwBook1 Where bz='1'")), 6);
    }

    // The third voucher's directory row fails: the two before it go too.
    db.Execute(QStringLiteral("Delete From CwBook1 Where TT='202311'"));
    db.Execute(QStringLiteral("Delete From CwDir1"));
    const QStringList before = snapshot();
    int directoryInserts = 0;
    CQodbs::SetStatementFault([&](const QString& sql) {
        return sql.contains(QLatin1String("insert into cwdir1"), Qt::CaseInsensitive) && ++directoryInserts == 3;
    });
    int written = -1;
    EXPECT_FALSE(GenerateTemplateVouchers(&db, QStringLiteral("001"), QStringLiteral("202311"), &written));
    CQodbs::SetStatementFault(nullptr);
    EXPECT_EQ(directoryInserts, 3);
    EXPECT_EQ(written, 0);
    EXPECT_EQ(vouchers(), 0);
    EXPECT_EQ(snapshot(), before);

    // The read of the numbers taken fails: no voucher, and the operator reads that failure
    // rather than a complaint about a number that was never given.
    CQodbs::SetStatementFault(
        [](const QString& sql) { return sql.startsWith(QLatin1String("select rtrim(cer)"), Qt::CaseInsensitive); });
    written = -1;
    EXPECT_FALSE(GenerateTemplateVouchers(&db, QStringLiteral("001"), QStringLiteral("202311"), &written));
    CQodbs::SetStatementFault(nullptr);
    EXPECT_EQ(written, 0);
    EXPECT_EQ(vouchers(), 0);
    EXPECT_EQ(snapshot(), before);
    ASSERT_FALSE(told.isEmpty());
    EXPECT_TRUE(told.last().contains(QStringLiteral("语句被测试拦下"))) << told.last().toStdString();
}

TEST_P(TransferTemplateTest, GenerationRefusesUnusableTemplates)
{
    carryTemplate(QStringLiteral("001"), 1, QStringLiteral("5001"), QStringLiteral("3001"));
    db.Execute(QStringLiteral("Update AutDir Set lb='1'"));
    EXPECT_FALSE(GenerateTemplateVouchers(&db, QStringLiteral("001"), QStringLiteral("202311")));
    EXPECT_EQ(told.last(), QStringLiteral("不能在外部用此模板生成凭证！"));
    db.Execute(QStringLiteral("Update AutDir Set lb='0',cls='X'"));
    EXPECT_FALSE(GenerateTemplateVouchers(&db, QStringLiteral("001"), QStringLiteral("202311")));
    EXPECT_EQ(told.last(), QStringLiteral("此模板的凭证分类字不存在！"));
    EXPECT_FALSE(GenerateTemplateVouchers(&db, QStringLiteral("009"), QStringLiteral("202311")));
    EXPECT_EQ(told.last(), QStringLiteral("此模板不存在！"));
    db.Execute(QStringLiteral("Update AutDir Set cls='J'"));
    ASSERT_TRUE(GenerateTemplateVouchers(&db, QStringLiteral("001"), QStringLiteral("202311")));
    EXPECT_EQ(told.last(), QStringLiteral("没有生成凭证！"));
}

// What the line dialog refuses before storing a line, by kind.
TEST_P(TransferTemplateTest, LineChecksAgreeWithTheGeneration)
{
    struct Case {
        const char* name;
        int kind;
        const char* fn;
        const char* kno;
        const char* mno;
        const char* fml;
        const char* fmlnu;
        const char* message;
        int field;
    };
    const Case cases[] = {
        {"number too short", 0, "01", "5001", "3001", "", "", "分录序号应该在001到999之间，请重输!", CAutCer::ColLine},
        {"no transfer-out account", 0, "001", "", "3001", "", "", "报出科目不能为空，请重输!", CAutCer::ColAccount},
        {"no account on a formula line", 2, "001", "", "", "100", "", "分录科目不能为空，请重输!", CAutCer::ColAccount},
        {"credit target missing", 0, "001", "5001", "", "3001", "", "报入科目不能为空，请重输!", CAutCer::ColQuantity},
        // The generation takes a transfer-in text whole as one account: auxiliary codes in
        // it would fail every run, so the dialog refuses them.
        {"target with auxiliary code", 0, "001", "5001", "1122\\B001", "", "", "报入科目：不能带第B组辅助核算",
         CAutCer::ColTarget},
        {"no formula", 2, "001", "5001", "", "", "", "公式不能为空，请重输!", CAutCer::ColAmount},
        {"sound carry-over line", 0, "001", "5001", "", "3001", "3002", "", -1},
        {"sound formula line", 2, "001", "5001", "", "", "7", "", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CAutCer line;
        line.GetStr(CAutCer::ColLine) = QString::fromLatin1(c.fn);
        line.GetStr(CAutCer::ColAccount) = QString::fromLatin1(c.kno);
        line.GetStr(CAutCer::ColTarget) = QString::fromLatin1(c.mno);
        line.GetStr(CAutCer::ColAmount) = QString::fromLatin1(c.fml);
        line.GetStr(CAutCer::ColQuantity) = QString::fromLatin1(c.fmlnu);
        QString message;
        int field = -1;
        const bool ok = CheckTemplateLine(&db, c.kind, line, QString(), message, field);
        EXPECT_EQ(ok, c.field < 0);
        EXPECT_EQ(message, QString::fromUtf8(c.message));
        EXPECT_EQ(field, c.field);
    }
    // A transfer-in account that is no leaf fails with the account check's reason.
    CAutCer line;
    line.GetStr(CAutCer::ColLine) = QStringLiteral("001");
    line.GetStr(CAutCer::ColAccount) = QStringLiteral("5001");
    line.GetStr(CAutCer::ColTarget) = QStringLiteral("1002");
    QString message;
    int field = -1;
    CQoShowErrors quiet(&db, false);
    EXPECT_FALSE(CheckTemplateLine(&db, 0, line, QString(), message, field));
    EXPECT_TRUE(message.startsWith(QStringLiteral("报入科目："))) << message.toStdString();
}

TEST_P(TransferTemplateTest, PastedLineTakesTheNextFreeNumber)
{
    carryTemplate(QStringLiteral("001"), 1, QStringLiteral("5001"), QStringLiteral("3001"));
    carryTemplate(QStringLiteral("002"), 1, QStringLiteral("5002"), QStringLiteral("3001"));
    carryTemplate(QStringLiteral("003"), 1, QStringLiteral("5002"), QStringLiteral("3001"));
    CAutCer extra;
    extra.GetStr(CAutCer::ColLine) = QStringLiteral("003");
    extra.GetStr(CAutCer::ColAccount) = QStringLiteral("1001");
    extra.GetStr(CAutCer::ColSummary) = QStringLiteral("结转现金");
    ASSERT_TRUE(extra.SaveLine(&db, true, QStringLiteral("001")));
    for (const char* fn : {"002", "003", "004", "005"}) {
        CAutCer l;
        l.GetStr(CAutCer::ColLine) = QString::fromLatin1(fn);
        l.GetStr(CAutCer::ColAccount) = QStringLiteral("5002");
        l.GetStr(CAutCer::ColSummary) = QStringLiteral("结转收入");
        ASSERT_TRUE(l.SaveLine(&db, true, QStringLiteral("002")));
    }
    QStringList pasted;
    ASSERT_TRUE(PasteTemplateLines(&db, &db, QStringLiteral("本账套"), QStringLiteral("001"),
                                   {QStringLiteral("003"), QStringLiteral("009")}, QStringLiteral("002"), &pasted))
        << error().toStdString();
    EXPECT_EQ(pasted, QStringList{QStringLiteral("006")});
    EXPECT_EQ(db.GetText(QStringLiteral("Max(KNO) From AutCer Where DN='002' And FN='006'")).trimmed(),
              QStringLiteral("1001"));
    // Into a template without that number it keeps it.
    ASSERT_TRUE(PasteTemplateLines(&db, &db, QStringLiteral("本账套"), QStringLiteral("001"), {QStringLiteral("003")},
                                   QStringLiteral("003"), &pasted));
    EXPECT_EQ(pasted, QStringList{QStringLiteral("003")});
}

// Formula lines by account, auxiliary codes, forced balance and the running totals.
TEST_P(TransferTemplateTest, FormulaLinesFollowAccountsAndTotals)
{
    materialAccount(false);
    subject(1, QStringLiteral("0%"));
    staffBooked(QStringLiteral("J0001"), QStringLiteral("002"));
    staffBooked(QStringLiteral("J0002"), QStringLiteral("001"));
    struct Case {
        const char* name;
        int ph;
        QList<FormulaLine> lines;
        QStringList expected;
    };
    const Case cases[] = {
        {"a parent account gives its leaves", 0, {{"1002", 1, "10", ""}}, {"|100201 1 10.00 0 计提"}},
        {"auxiliary codes from the book in code order", 0, {{"1122", -1, "7", ""}},
         {"|1122\\B001 -1 7.00 0 计提", "|1122\\B002 -1 7.00 0 计提"}},
        // A "%" in the template's code is a character of the code, not a wildcard.
        {"auxiliary prefix taken literally", 0, {{"1122\\B0%", -1, "7", ""}}, {"|1122\\B0% -1 7.00 0 计提"}},
        {"auxiliary prefix selects", 0, {{"1122\\B002", -1, "7", ""}}, {"|1122\\B002 -1 7.00 0 计提"}},
        {"zero lines dropped, a quantity keeps its line", 0, {{"1001", 1, "0", ""}, {"1401", 1, "0", "5"}},
         {"|1401 1 0.00 5 计提"}},
        {"totals so far", 0, {{"1001", 1, "100", ""}, {"2001", -1, "30", ""}, {"2001", -1, "jp()-dp()", ""}},
         {"|1001 1 100.00 0 计提", "|2001 -1 30.00 0 计提", "|2001 -1 70.00 0 计提"}},
        {"debit excess balanced on the credit side", 1, {{"1001", 1, "100", ""}, {"2001", -1, "99.97", ""}},
         {"|1001 1 100.00 0 计提", "|2001 -1 99.97 0 计提", "|2001 -1 0.03 0 计算误差"}},
        {"debit excess balanced on the debit side", 2, {{"1001", 1, "100", ""}, {"2001", -1, "99.97", ""}},
         {"|1001 1 100.00 0 计提", "|1001 1 -0.03 0 计算误差", "|2001 -1 99.97 0 计提"}},
        // A credit excess is left to the save's balance check.
        {"credit excess not balanced", 1, {{"1001", 1, "99.97", ""}, {"2001", -1, "100", ""}},
         {"|1001 1 99.97 0 计提", "|2001 -1 100.00 0 计提"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db.Execute(QStringLiteral("Delete From AutCer"));
        db.Execute(QStringLiteral("Delete From AutDir"));
        formulaTemplate(QStringLiteral("001"), QoTemplateFormula, c.ph, c.lines);
        CAutDir tmpl;
        ASSERT_EQ(tmpl.LoadByCode(&db, QStringLiteral("001")), 1);
        QList<CQords> lines;
        CAutCer().LoadLines(&db, lines, QStringLiteral("001"));
        QList<CQords> out;
        ASSERT_EQ(GenerateFormulaLines(&db, QString(), QStringLiteral("20231130"), QStringLiteral("202311"), tmpl,
                                       lines, out),
                  1)
            << error().toStdString();
        EXPECT_EQ(texts(out), c.expected);
    }

    // A formula error fails the lines with the calculator's message.
    db.Execute(QStringLiteral("Update AutCer Set FML='1/0' Where FN='001'"));
    CAutDir tmpl;
    tmpl.LoadByCode(&db, QStringLiteral("001"));
    QList<CQords> lines, out;
    CAutCer().LoadLines(&db, lines, QStringLiteral("001"));
    EXPECT_EQ(GenerateFormulaLines(&db, QString(), QStringLiteral("20231130"), QStringLiteral("202311"), tmpl, lines,
                                   out),
              0);
    EXPECT_TRUE(error().contains(QStringLiteral("除数为零"))) << error().toStdString();
}

// The auxiliary codes offered to a unit are the ones its own book uses.
TEST_P(TransferTemplateTest, AuxiliaryCodesComeFromTheUnitsBook)
{
    unit(QStringLiteral("01"), QStringLiteral("一处"));
    unit(QStringLiteral("02"), QStringLiteral("二处"));
    staffBooked(QStringLiteral("J0001"), QStringLiteral("003"), QStringLiteral("02"));
    staffBooked(QStringLiteral("J0002"), QStringLiteral("002"), QStringLiteral("01"));
    staffBooked(QStringLiteral("J0003"), QStringLiteral("001"), QStringLiteral("01"));
    CQoPrj account;
    ASSERT_EQ(account.FindByUnitCode(&db, QoAccountLedger, QStringLiteral("01"), QStringLiteral("1122"), 0), 1);
    for (const auto& [unitCode, expected] : {std::pair{"01", QStringList{"|1122\\B001 0 0.00 0 ", "|1122\\B002 0 0.00 0 "}},
                                            std::pair{"02", QStringList{"|1122\\B003 0 0.00 0 "}}}) {
        QList<CQords> out;
        EXPECT_EQ(ExpandAuxiliaryCombinations(QStringLiteral("1122"), &db, QString::fromLatin1(unitCode), account, out),
                  expected.size());
        EXPECT_EQ(texts(out), expected) << unitCode;
    }
}

// Formula templates written as vouchers: one for all units or one per unit, nothing for zeros.
TEST_P(TransferTemplateTest, FormulaTemplatesBecomeVouchers)
{
    unit(QStringLiteral("01"), QStringLiteral("一处"));
    unit(QStringLiteral("02"), QStringLiteral("二处"));
    unit(QStringLiteral("03"), QStringLiteral("三处"));
    formulaTemplate(QStringLiteral("001"), QoTemplateFormula, 0, {{"1001", 1, "10", ""}, {"2001", -1, "10", ""}});
    formulaTemplate(QStringLiteral("002"), QoTemplateFormula, 0, {{"1001", 1, "0", ""}, {"2001", -1, "0", ""}});
    const struct {
        const char* code;
        int perUnit;
        int vouchers;
        const char* message;
    } cases[] = {
        {"001", 0, 1, "1张凭证生成完毕！"},
        {"001", 1, 3, "3张凭证生成完毕！"},
        {"002", 0, 0, "没有生成凭证！"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.code) + " per unit " + std::to_string(c.perUnit));
        parameter(24, c.perUnit);
        db.Execute(QStringLiteral("Delete From CwBook1"));
        db.Execute(QStringLiteral("Delete From CwDir1"));
        int written = -1;
        ASSERT_TRUE(GenerateTemplateVouchers(&db, QString::fromLatin1(c.code), QStringLiteral("202311"), &written))
            << told.join(u'|').toStdString();
        EXPECT_EQ(written, c.vouchers);
        EXPECT_EQ(told.last(), QString::fromUtf8(c.message));
        EXPECT_EQ(db.QueryCount(QStringLiteral("Select Count(*) From CwDir1 Where TT='202311'")), c.vouchers);
        EXPECT_EQ(db.QueryCount(QStringLiteral("Select Count(*) From CwBook1 Where bz='1' And DZ='3'")),
                  c.vouchers ? 6 : 0);
        // Each line keeps its unit whether the voucher has one or not.
        EXPECT_EQ(column(QStringLiteral("Select distinct HDO From CwBook1 Order By HDO")),
                  c.vouchers ? QStringList({"01", "02", "03"}) : QStringList());
    }
}

// Filling the voucher being entered: a fixed template for the voucher's unit only, a formula
// template for every unit while vouchers may mix units.
TEST_P(TransferTemplateTest, FillModeGivesLinesWithoutWriting)
{
    unit(QStringLiteral("01"), QStringLiteral("一处"));
    unit(QStringLiteral("02"), QStringLiteral("二处"));
    unit(QStringLiteral("03"), QStringLiteral("三处"));
    parameter(24, 0);
    formulaTemplate(QStringLiteral("001"), QoTemplateFixed, 0, {{"1001", 1, "", ""}, {"1122\\B001", -1, "", ""}});
    formulaTemplate(QStringLiteral("002"), QoTemplateFormula, 0, {{"1001", 1, "15", ""}});
    const QStringList before = snapshot();
    QList<CQords> out;
    ASSERT_TRUE(GenerateTemplateLines(&db, QStringLiteral("001"), QStringLiteral("02"), QStringLiteral("20231115"), out));
    EXPECT_EQ(texts(out), (QStringList{"02|1001 1 0.00 0 计提", "02|1122\\B001 -1 0.00 0 计提"}));
    ASSERT_TRUE(GenerateTemplateLines(&db, QStringLiteral("002"), QStringLiteral("02"), QStringLiteral("20231115"), out))
        << error().toStdString();
    EXPECT_EQ(texts(out), (QStringList{"01|1001 1 15.00 0 计提", "02|1001 1 15.00 0 计提", "03|1001 1 15.00 0 计提"}));
    parameter(24, 1);
    ASSERT_TRUE(GenerateTemplateLines(&db, QStringLiteral("002"), QStringLiteral("02"), QStringLiteral("20231115"), out));
    EXPECT_EQ(texts(out), QStringList{"02|1001 1 15.00 0 计提"});
    EXPECT_EQ(snapshot(), before);
    EXPECT_FALSE(GenerateTemplateLines(&db, QStringLiteral("009"), QStringLiteral("02"), QStringLiteral("20231115"), out));
    EXPECT_EQ(told.last(), QStringLiteral("此模板不存在！"));
}

// A run killed between two of its vouchers leaves none of them.
TEST_P(TransferTemplateTest, KilledGenerationLeavesNoVoucher)
{
    unit(QStringLiteral("01"), QStringLiteral("一处"));
    unit(QStringLiteral("02"), QStringLiteral("二处"));
    unit(QStringLiteral("03"), QStringLiteral("三处"));
    parameter(24, 1);
    formulaTemplate(QStringLiteral("001"), QoTemplateFormula, 0, {{"1001", 1, "10", ""}, {"2001", -1, "10", ""}});
    const QStringList before = snapshot();
    const std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "fast");
    db.Close();
    EXPECT_EXIT(
        {
            // The child works on a connection of its own, opened after the fork.
            if (db.Open(catalog, info)) {
                int directories = 0;
                CQodbs::SetStatementFault([&](const QString& sql) {
                    if (sql.contains(QLatin1String("insert into cwdir1"), Qt::CaseInsensitive) && ++directories == 3)
                        ::raise(SIGKILL);
                    return false;
                });
                GenerateTemplateVouchers(&db, QStringLiteral("001"), QStringLiteral("202311"));
            }
            // Not killed: the run never reached its third voucher.
            ::_exit(3);
        },
        ::testing::KilledBySignal(SIGKILL), "");
    GTEST_FLAG_SET(death_test_style, style);
    ASSERT_TRUE(db.Open(catalog, info)) << error().toStdString();
    EXPECT_EQ(snapshot(), before);
    // The run goes through afterwards.
    int written = 0;
    ASSERT_TRUE(GenerateTemplateVouchers(&db, QStringLiteral("001"), QStringLiteral("202311"), &written));
    EXPECT_EQ(written, 3);
}

QOLT_ENGINE_SUITE(TransferTemplateTest);

/*
 * Exercises the cashier's bill printing from the choice of form to the finished PDF page. The
 * fixture fills a data file with accounts and sends printer output to a PDF, while a recorder
 * collects messages and questions. Tests build bill rows, save them where the database is read
 * back, call a print or preview function, then check the page text, the page size, the PR counter
 * in YsMoney and the rows in QoLog. The rule that runs through them is that PR and the log change
 * only when a job really reached the printer, so a preview, a saved file or a refused job must
 * leave both untouched.
 */
#include "cashier/BillPrint.h"

#include "cashier/BkPrint.h"
#include "cashier/YsBank.h"
#include "cashier/YsMoney.h"
#include "cashier/ZpPrint.h"
#include "cashier/tests/CashierFixture.h"
#include "controls/app/UiPrompts.h"
#include "controls/export/PdfPrinter.h"
#include "tests/support/PdfInspect.h"
#include "views/PaperSizes.h"
#include "views/PrintLoop.h"
#include "views/tests/FakePrinter.h"
#include "views/tests/PrintTestSupport.h"

#include <gtest/gtest.h>

#include <QHash>
#include <QPageLayout>
#include <QPrinter>
#include <QTemporaryDir>

#include <deque>

namespace {

// The cashier's data file with fund accounts of banks 01, 02, 03 and 05, a payee of each
// allocation method, and the bill prints going into a PDF file on the test printer.
class BillPrintTest : public CashierTest {
protected:
    // The base class opens the data first, since the rows inserted here need db. The handlers go
    // in last and their predecessors are kept, because they are global and have to be put back in
    // TearDown.
    void SetUp() override
    {
        CashierTest::SetUp();
        // A fatal assertion or a skip inside the base SetUp only leaves that function, so the
        // state is checked here before anything touches the database.
        if (HasFatalFailure() || IsSkipped())
            return;
        SignInToApplication();
        ASSERT_EQ(CreateDefaultBanks(&db), 5);
        account(QStringLiteral("1001"), QStringLiteral("01"), QStringLiteral("某县财政局零余额账户"), QStringLiteral("0"));
        account(QStringLiteral("1002"), QStringLiteral("02"), QStringLiteral("某县财政局基本户"), QStringLiteral("0"));
        account(QStringLiteral("1003"), QStringLiteral("03"), QStringLiteral("某县财政局农行户"), QStringLiteral("0"));
        account(QStringLiteral("1005"), QStringLiteral("05"), QStringLiteral("某县财政局信用社户"), QStringLiteral("0"));
        // The last digit of a payee's code is its allocation method: 2000 has method 0 and 2004
        // has method 4. Tests rely on this to pick a form through the payee, and method 4 stands
        // for a payee with no form.
        for (int method = 0; method <= 4; ++method)
            account(QStringLiteral("200%1").arg(method), QStringLiteral("02"), QStringLiteral("收款单位%1").arg(method),
                    QString::number(method));
        printer.anySize = true;
        InstallPaperChecks();
        pdf = dir.filePath(QStringLiteral("bill.pdf"));
        // Printing with a template goes through this setup, so a job that would reach paper writes
        // bill.pdf instead. The existence of that file is later used as proof that something was,
        // or was not, printed.
        previousSetup = SetBillPrinterSetup(toPdf(pdf));
        previousMessages = SetQoMessageHandler([this](QoMsgKind, const QString& text) { told << text; });
        // Questions are told too, and answered from the queue (cancel when it is empty).
        previousQuestions = SetQoQuestionHandler([this](const QString& text, int) {
            // Questions land in the same list as messages, so a test comparing told with a single
            // text also proves that no further prompt appeared.
            told << text;
            if (answers.empty())
                return int(QoAnswerCancel);
            const int a = answers.front();
            answers.pop_front();
            return a;
        });
    }
    void TearDown() override
    {
        // The installed handlers capture this fixture, which is gone after the test, so the
        // earlier ones must return before another test can trigger a message. The base class is
        // torn down last.
        SetBillPrinterSetup(previousSetup);
        SetQoMessageHandler(previousMessages);
        SetQoQuestionHandler(previousQuestions);
        SetQoPrintHooks({});
        CashierTest::TearDown();
    }

    // The path is captured by value, so the returned function stays usable after the caller's
    // string is gone, as with the temporary path built for the missing directory.
    static QoBillPrinterSetup toPdf(const QString& path)
    {
        return [path](QPrinter& p) {
            p.setOutputFormat(QPrinter::PdfFormat);
            p.setOutputFileName(path);
        };
    }
    // The account number is 6228 followed by the code, so account 1003 carries 62281003, the value
    // the variable test expects for the payer. The holder also serves as the name.
    void account(const QString& code, const QString& bank, const QString& holder, const QString& method)
    {
        CYsBank a;
        a.SetCode(code);
        a.SetName(holder);
        a.GetStr(CYsBank::ColBank) = bank;
        a.GetStr(CYsBank::ColHolder) = holder;
        a.GetStr(CYsBank::ColAccountNo) = QStringLiteral("6228") + code;
        a.GetStr(CYsBank::ColBranch) = QStringLiteral("城关支行");
        a.GetStr(CYsBank::ColAddress) = QStringLiteral("城关镇");
        a.GetStr(CYsBank::ColMethod) = method;
        ASSERT_EQ(CQordsSql::Insert(a, &db, 0), 1) << db.GetLastError().toStdString();
    }
    // One line of a bill dated 2024-03-15.
    CYsMoney bill(int kind, int subKind, const QString& own, const QString& party, double amount = 1234.5,
                  const QString& unit = QString(), int line = 0)
    {
        CYsMoney b;
        b.SetUnit(unit);
        b.GetStr(CYsMoney::ColKind) = QString::number(kind);
        b.GetStr(CYsMoney::ColSubKind) = QString::number(subKind);
        b.GetStr(CYsMoney::ColNumber) = QStringLiteral("0001");
        b.GetStr(CYsMoney::ColDate) = QStringLiteral("20240315");
        b.GetStr(CYsMoney::ColMonth) = QStringLiteral("202403");
        b.GetLong(CYsMoney::ColLine) = line;
        b.GetStr(CYsMoney::ColSummary) = QStringLiteral("办公用品");
        b.GetStr(CYsMoney::ColOwnAccount) = own;
        b.GetStr(CYsMoney::ColPartyAccount) = party;
        b.GetStr(CYsMoney::ColPartyName) = QStringLiteral("城关文具店");
        b.GetDouble(CYsMoney::ColAmount) = amount;
        b.GetStr(CYsMoney::ColMaker) = QStringLiteral("001");
        return b;
    }
    // Takes a copy, so a test can go on altering its own object and save it as the next line of
    // the bill.
    void save(CYsMoney b) { ASSERT_EQ(CQordsSql::Insert(b, &db, 0), 1) << db.GetLastError().toStdString(); }
    // The variables as the bill's print sets them, by name.
    QHash<QString, QString> variables(const CYsMoney& b)
    {
        CQoPrint print;
        SetBillPrintVariables(print, b, &db);
        QHash<QString, QString> out;
        for (qsizetype i = 0; i < print.variableNames.size(); ++i)
            out.insert(print.variableNames.at(i), print.variableValues.value(i));
        return out;
    }
    QString printed(const QString& unit = QString())
    {
        return scalar(QStringLiteral("Select PR From YsMoney Where HDO='%1' And RN=0").arg(unit));
    }
    // Sorted by text, so the comparison does not depend on the order in which rows were written.
    QStringList logged() { return column(QStringLiteral("Select sNote From QoLog Order By sNote")); }
    // The printed text as pdftotext reads it, the radical forms of the CJK fonts made plain.
    QString pdfText() { return PdfText(pdf).replace(QChar(0x2EC6), QChar(0x89D2)).replace(QChar(0x6236), QChar(0x6237)); }

    CFakePrinterDriver printer;
    // Target of the redirected printer. The file does not exist until a job has gone through,
    // which the negative tests depend on.
    QString pdf;
    // Texts of messages and questions in the order they came. Tests that print more than once
    // clear it between rounds.
    QStringList told;
    QoBillPrinterSetup previousSetup;
    QoMessageHandler previousMessages;
    QoQuestionHandler previousQuestions;
    // Replies for coming questions, used from the front. A test that expects a question but leaves
    // this empty gets a cancel.
    std::deque<int> answers;
};

// The key is 8000 plus 100 times the kind, plus a last part that depends on the kind: the bank
// number for cheques and deposit slips, the sub-kind for receipts, zero for payment-in slips. A
// cheque on account 1003 at bank 03 gives 8000 + 100 + 3 = 8103. For the transfer deposit slip the
// bank comes from the party account 1001, hence 8401 and not 8402.
TEST_P(BillPrintTest, TheBillChoosesItsForm)
{
    struct Case {
        int kind, subKind;
        QString own, party;
        int key;
    };
    const Case cases[] = {
        {1, 1, "1003", "2000", 8103}, // a cheque on the own account's bank
        {2, 0, "1002", "", 8200},     // receipt and payment documents by sub-kind
        {2, 1, "1002", "", 8201},
        {3, 0, "1005", "", 8305},
        {4, 0, "1002", "1001", 8401}, // a transfer deposit slip on the paying account's bank
        {5, 0, "1002", "2001", 8502},
        {6, 0, "1002", "2001", 8600}, // payment-in slips have one form
        {1, 0, "9999", "", 8100},     // an unknown account has no bank
    };
    for (const Case& c : cases)
        EXPECT_EQ(BillTemplateKey(bill(c.kind, c.subKind, c.own, c.party), &db), c.key) << c.kind << "/" << c.subKind;
    // Allocation vouchers print on the form of the payee account's method.
    for (int method = 0; method <= 4; ++method)
        EXPECT_EQ(AllocationTemplateKey(bill(0, 0, QStringLiteral("1001"), QStringLiteral("200%1").arg(method)), &db),
                  method < 4 ? 9601 + method : -1)
            << method;
}

// Compares the variables with hand-worked values for three bills, since one bill cannot carry
// notes, cash and a deposited cheque together. An empty expected value still requires the name to
// be defined.
TEST_P(BillPrintTest, TheVariablesOfABill)
{
    CYsMoney cheque = bill(1, 1, QStringLiteral("1003"), QStringLiteral("2000"));
    cheque.GetStr(CYsMoney::ColPassword) = QStringLiteral("8765432109876543");
    cheque.GetStr(CYsMoney::ColNote) = QStringLiteral("第一行\n第二行");
    CYsMoney cash = bill(3, 0, QStringLiteral("1005"), QString(), 301);
    // Each line is a face value in fen, a tab and the number of notes: 10000 fen three times is
    // 300.00 and 50 fen twice is 1.00, which together make the bill's 301. In the expectations,
    // n100y is the value in fen without a point, 30000, while q100y is whole yuan, 300, both in
    // full-width digits.
    cash.GetStr(CYsMoney::ColNotes) = QStringLiteral("10000\t3\n50\t2");
    CYsMoney slip = bill(4, 0, QStringLiteral("1002"), QStringLiteral("1001"));
    // On a transfer deposit slip the password column holds lines describing the deposited bill.
    // The first line is empty, then come its type, the count of 1 and its number 0007, which must
    // reach their own variables while #mima stays empty.
    slip.GetStr(CYsMoney::ColPassword) = QStringLiteral("\n转账支票\n1\n0007\n1");
    struct Case {
        const CYsMoney* bill;
        QString name, value;
    };
    const Case cases[] = {
        {&cheque, "#dh", "0001"},
        {&cheque, "#YY", "贰零贰肆"},
        {&cheque, "#MM", "叁"},
        {&cheque, "#DD", "壹拾伍"},
        {&cheque, "#fhmna", "某县财政局农行户"},
        {&cheque, "#fzhho", "62281003"},
        {&cheque, "#shmna", "收款单位0"},
        {&cheque, "#skhna", "城关支行"},
        {&cheque, "#sky", "城关文具店"},
        {&cheque, "#yt", "办公用品"},
        {&cheque, "#mima", "8765432109876543"}, // in clear, as the bank's form wants it
        {&cheque, "#allfjxx", "第一行；第二行"},
        {&cheque, "#fjxx1", "第一行"},
        {&cheque, "#fjxx2", "第二行"},
        {&cheque, "#fjxx3", ""},
        {&cheque, "#czyno", "001"},
        {&cheque, "#je", "￥1,234.50"},
        {&cheque, "#JE", "壹仟贰佰叁拾肆元伍角整"},
        {&cheque, "#nje", "￥１２３４５０"},
        // Cash deposit slips: 3 notes of 100 yuan and 2 of 5 jiao.
        {&cash, "#s100y", "3"},
        {&cash, "#e100y", "300.00"},
        {&cash, "#n100y", "３００００"},
        {&cash, "#q100y", "３００"},
        {&cash, "#s50y", ""},
        {&cash, "#e50y", ""},
        {&cash, "#n50y", ""},
        {&cash, "#s5j", "2"},
        {&cash, "#e5j", "1.00"},
        {&cash, "#n5j", "１００"},
        {&cash, "#sj", "2"},
        {&cash, "#ej", "1.00"},
        {&cash, "#sf", ""},
        {&cash, "#sh", "5"},
        {&cash, "#mima", ""},
        // Transfer deposit slips: the deposited bill's lines, and no password.
        {&slip, "#pjzl", "转账支票"},
        {&slip, "#pjzs", "1"},
        {&slip, "#pjhm", "0007"},
        {&slip, "#mima", ""},
        {&slip, "#shmna", "某县财政局零余额账户"},
    };
    // Keyed by the address of the bill, so the variables are worked out once per bill and shared
    // by its rows in the table. The three bills are locals that outlive this map.
    QHash<const CYsMoney*, QHash<QString, QString>> sets;
    for (const Case& c : cases) {
        if (!sets.contains(c.bill))
            sets.insert(c.bill, variables(*c.bill));
        const QHash<QString, QString>& v = sets.value(c.bill);
        // Checked apart from the value, because looking up a missing name would also give an empty
        // string and so pass for an expected blank.
        ASSERT_TRUE(v.contains(c.name)) << c.name.toStdString();
        EXPECT_EQ(v.value(c.name), c.value) << c.name.toStdString();
    }
    const QList<int> faces = FillCashDenominations();
    // Faces without notes need variables as well, not only the two in use, since a form may have a
    // field for any denomination.
    for (const QChar letter : {u's', u'e', u'n', u'q'})
        for (int face : faces)
            EXPECT_TRUE(sets.value(&cash).contains(CashNoteVariable(letter, face))) << face;

    // The month in capitals: 03 as 叁, or with 零 before it when the cashier's parameter says so.
    parameter(QoParamBillCapitalMonth, 1, QoModuleCashier);
    EXPECT_EQ(variables(cheque).value(QStringLiteral("#MM")), QStringLiteral("零叁"));
    // A two-digit month gets the leading 零 too: 10 is written 壹拾 and becomes 零壹拾.
    CYsMoney october = cheque;
    october.GetStr(CYsMoney::ColDate) = QStringLiteral("20241015");
    EXPECT_EQ(variables(october).value(QStringLiteral("#MM")), QStringLiteral("零壹拾"));
}

// The print counts once the printer took it: PR of that bill alone (not the bill of the same
// number in the unit below) and one log row.
TEST_P(BillPrintTest, AChequePrintedToPdfShowsItsFieldsAndCountsOnce)
{
    // Both bills have number 0001 and differ in unit, 01 and 0101. The second has the amount 99,
    // digits that occur nowhere in the first one's fields, so finding them on the page would mean
    // the wrong bill was printed.
    CYsMoney cheque = bill(1, 1, QStringLiteral("1003"), QString(), 1234.5, QStringLiteral("01"));
    cheque.GetStr(CYsMoney::ColPassword) = QStringLiteral("8765432109876543");
    save(cheque);
    save(bill(1, 1, QStringLiteral("1003"), QString(), 99, QStringLiteral("0101")));
    ASSERT_TRUE(PrintBillByTemplate(cheque, &db)) << told.join(u'|').toStdString();
    const QString text = pdfText();
    for (const QString& shown : {QStringLiteral("城关文具店"), QStringLiteral("壹仟贰佰叁拾肆元伍角整"),
                                 QStringLiteral("8765432109876543"), QStringLiteral("贰零贰肆"), QStringLiteral("办公用品")})
        EXPECT_TRUE(text.contains(shown)) << shown.toStdString() << " in " << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("99"))) << "only this unit's bill is printed";
    // The cheque's paper lies across the page.
    EXPECT_TRUE(PdfPageSize(pdf).startsWith(QStringLiteral("842 x 595 "))) << PdfPageSize(pdf).toStdString();
    EXPECT_EQ(printed(QStringLiteral("01")), QStringLiteral("1"));
    EXPECT_EQ(printed(QStringLiteral("0101")), QStringLiteral("0"));
    EXPECT_EQ(logged(), QStringList{QStringLiteral("套打转账支票№0001")});
    // The cheque object still has the state it had before the first print, so reaching 2 shows
    // that the counter is raised from the stored row and not from the caller's copy.
    ASSERT_TRUE(PrintBillByTemplate(cheque, &db));
    EXPECT_EQ(printed(QStringLiteral("01")), QStringLiteral("2"));
}

// Walks through four ways a print can fail and expects the same outcome each time: a false result,
// exactly one message, no PR raised, no log row and no PDF.
TEST_P(BillPrintTest, APrintThatDidNotHappenCountsNothing)
{
    CYsMoney cheque = bill(1, 1, QStringLiteral("1003"), QString());
    save(cheque);
    CYsMoney slip = bill(6, 0, QStringLiteral("1002"), QStringLiteral("2001"));
    // Five lines are one more than the slip can hold. The codes only alternate between 001 and
    // 002, so the limit has to count lines, not distinct items.
    for (int line = 0; line < 5; ++line) {
        slip.GetLong(CYsMoney::ColLine) = line;
        slip.GetStr(CYsMoney::ColAux0 + 1) = QStringLiteral("00%1").arg(line % 2 + 1);
        save(slip);
    }
    struct Case {
        const char* what;
        // Prepares the failure just before the print. Changes carry over to the next case, so the
        // order matters: the second case brings the printer back and the third restores a usable
        // PDF path.
        std::function<void()> arrange;
        const CYsMoney* bill;
        QString message;
    };
    const Case cases[] = {
        {"no printer", [this] { printer.present = false; }, &cheque, NoPrinterText()},
        {"the printer would not start the job",
         [this] {
             printer.present = true;
             // The directory in this path is not created, so the PDF cannot be opened and the job
             // fails at its start, after the printer itself was found.
             SetBillPrinterSetup(toPdf(dir.filePath(QStringLiteral("无此目录/bill.pdf"))));
         },
         &cheque, QStringLiteral("未能启动打印作业。")},
        {"a form whose fields were all removed",
         [this] {
             SetBillPrinterSetup(toPdf(pdf));
             CZpPrint form(&db, 1);
             // Empties only form 8103, the one a cheque of bank 03 uses. The slip in the last case
             // prints on 8600 and is not affected by it.
             ASSERT_TRUE(db.Execute(QStringLiteral("Delete From SysPrtCs Where Cs=8103")));
             ASSERT_TRUE(form.SavePaper(&db, 8103, GetKelApp()->PrinterName()));
         },
         &cheque, QStringLiteral("未定义打印字域！")},
        {"more items than the slip has lines", [] {}, &slip,
         QStringLiteral("明细项目数最多只能有4项！")},
    };
    for (const Case& c : cases) {
        told.clear();
        c.arrange();
        EXPECT_FALSE(PrintBillByTemplate(*c.bill, &db)) << c.what;
        EXPECT_EQ(told, QStringList{c.message}) << c.what;
        // Looks at the whole table, so a count raised on the cheque or on one of the slip's lines
        // would show.
        EXPECT_EQ(count(QStringLiteral("YsMoney"), QStringLiteral("Where PR<>0")), 0) << c.what;
        EXPECT_EQ(count(QStringLiteral("QoLog")), 0) << c.what;
        EXPECT_FALSE(QFile::exists(pdf)) << c.what;
    }
}

// Without a printer the cheque is offered in the preview, on its form's paper, or as a PDF file
// with its fields as typed in embedded faces; neither counts as a print.
TEST_P(BillPrintTest, WithoutAPrinterAChequePreviewsAndSavesAsPdf)
{
    CYsMoney cheque = bill(1, 1, QStringLiteral("1003"), QString(), 1234.5, QStringLiteral("01"));
    save(cheque);
    printer.present = false;
    QTemporaryDir out;
    const QString saved = out.filePath(QStringLiteral("转账支票№0001.pdf"));
    QStringList proposed;
    // Stands in for the save dialog: it notes the proposed name and returns a fixed path in the
    // temporary directory. The previous chooser is kept for putting back.
    const QoSaveFileChooser chooser =
        SetQoSaveFileChooser([&](QWidget*, const QString& name, const QStringList&, int&, const QString&) {
            proposed << name;
            return saved;
        });
    int previewPages = 0;
    QPageLayout previewLayout;
    QoPrintDialogs dialogs;
    // Takes the place of the preview window. The paint function draws on whatever printer it is
    // given, so it is run against a PDF printer with the same page layout in order to count the
    // pages.
    dialogs.preview = [&](QPrinter& p, const std::function<void(QPrinter*)>& paint, QWidget*) {
        previewLayout = p.pageLayout();
        CQoPdfPrinter pages;
        pages.setPageLayout(p.pageLayout());
        paint(&pages);
        previewPages = pages.PageCount();
    };
    const QoPrintDialogs keptDialogs = SetQoPrintDialogs(dialogs);

    answers = {QoAnswerYes}; // 打印预览
    // False although the preview was shown, because the result tells whether the bill was printed.
    EXPECT_FALSE(PrintBillByTemplate(cheque, &db));
    EXPECT_EQ(told, QStringList{NoPrinterText()});
    EXPECT_EQ(previewPages, 1);
    EXPECT_EQ(qRound(previewLayout.fullRect(QPageLayout::Point).width()), 842) << "the cheque's paper lies across";

    told.clear();
    answers = {QoAnswerNo}; // 另存为PDF
    EXPECT_FALSE(PrintBillByTemplate(cheque, &db));
    // Both replacements refer to local variables of this test, so they are taken out before the
    // first assertion that could return early.
    SetQoSaveFileChooser(chooser);
    SetQoPrintDialogs(keptDialogs);
    EXPECT_EQ(told, QStringList{NoPrinterText()});
    ASSERT_EQ(proposed.size(), 1);
    EXPECT_TRUE(proposed.first().startsWith(QStringLiteral("转账支票№0001"))) << proposed.first().toStdString();
    const QString text = pdfinspect::Text(saved);
    for (const QString& shown : {QStringLiteral("城关文具店"), QStringLiteral("壹仟贰佰叁拾肆元伍角整"),
                                 QStringLiteral("1,234.50")})
        EXPECT_TRUE(text.contains(shown)) << shown.toStdString() << " in " << text.toStdString();
    EXPECT_EQ(pdfinspect::Pages(saved), 1);
    EXPECT_TRUE(PdfPageSize(saved).startsWith(QStringLiteral("842 x 595 "))) << PdfPageSize(saved).toStdString();
    EXPECT_EQ(pdfinspect::FontProblems(saved), QString());
    EXPECT_EQ(printed(QStringLiteral("01")), QStringLiteral("0")) << "a preview or a file is no print";
    EXPECT_FALSE(QFile::exists(pdf)) << "nothing went to the printer";
}

// The overlay previews on the cheque's form with a printer installed as without one: the preview
// paints the fields as the print would, nothing goes to the printer and nothing counts.
TEST_P(BillPrintTest, AChequesOverlayPreviewsWithOrWithoutAPrinter)
{
    CYsMoney cheque = bill(1, 1, QStringLiteral("1003"), QString(), 1234.5, QStringLiteral("01"));
    save(cheque);
    QTemporaryDir out;
    // Counts the previews over both rounds and numbers their files, so the second round cannot be
    // judged by the page of the first.
    int previews = 0;
    QString shownPdf;
    QoPrintDialogs dialogs;
    dialogs.preview = [&](QPrinter& p, const std::function<void(QPrinter*)>& paint, QWidget*) {
        ++previews;
        CQoPdfPrinter pages;
        pages.setPageLayout(p.pageLayout());
        paint(&pages);
        shownPdf = out.filePath(QStringLiteral("preview%1.pdf").arg(previews));
        ASSERT_TRUE(pages.SaveTo(shownPdf));
    };
    const QoPrintDialogs keptDialogs = SetQoPrintDialogs(dialogs);
    for (const bool present : {true, false}) {
        SCOPED_TRACE(present ? "with a printer" : "without a printer");
        printer.present = present;
        told.clear();
        // Cleared in each round; otherwise a missing preview would go unnoticed and the old path
        // would be read again.
        shownPdf.clear();
        // Here true means that the preview was shown, unlike the print call, which returns false
        // when it ends in a preview.
        EXPECT_TRUE(PreviewBillByTemplate(cheque, &db));
        EXPECT_EQ(told, QStringList()) << "a preview asks nothing";
        ASSERT_FALSE(shownPdf.isEmpty()) << "no preview was shown";
        EXPECT_EQ(pdfinspect::Pages(shownPdf), 1);
        EXPECT_TRUE(PdfPageSize(shownPdf).startsWith(QStringLiteral("842 x 595 ")))
            << PdfPageSize(shownPdf).toStdString();
        const QString text = pdfinspect::Text(shownPdf);
        for (const QString& shown : {QStringLiteral("城关文具店"), QStringLiteral("壹仟贰佰叁拾肆元伍角整"),
                                     QStringLiteral("1,234.50"), QStringLiteral("办公用品")})
            EXPECT_TRUE(text.contains(shown)) << shown.toStdString() << " in " << text.toStdString();
    }
    SetQoPrintDialogs(keptDialogs);
    EXPECT_EQ(previews, 2);
    EXPECT_EQ(printed(QStringLiteral("01")), QStringLiteral("0")) << "a preview is no print";
    EXPECT_EQ(logged(), QStringList());
    EXPECT_FALSE(QFile::exists(pdf)) << "nothing went to the printer";
}

// The slip is stored as two rows of one bill, with items 001 and 002 and amounts 100 and 250.
// Printing puts both on one page with the total 350.00, also in capitals.
TEST_P(BillPrintTest, APaymentInSlipPrintsOneLinePerItem)
{
    CYsMoney slip = bill(6, 0, QStringLiteral("1002"), QStringLiteral("2001"), 100);
    slip.GetStr(CYsMoney::ColAux0 + 1) = QStringLiteral("001");
    save(slip);
    slip.GetLong(CYsMoney::ColLine) = 1;
    slip.GetStr(CYsMoney::ColAux0 + 1) = QStringLiteral("002");
    slip.GetDouble(CYsMoney::ColAmount) = 250;
    save(slip);
    // The object passed in is the second line only. The first line's 100.00 must still appear, so
    // the print has to collect the bill's rows from the database.
    ASSERT_TRUE(PrintBillByTemplate(slip, &db)) << told.join(u'|').toStdString();
    const QString text = pdfText();
    // The item codes lose their first character; the slip's total is the sum of its lines.
    for (const QString& shown : {QStringLiteral("职员001"), QStringLiteral("职员002"), QStringLiteral("01"),
                                 QStringLiteral("100.00"), QStringLiteral("250.00"), QStringLiteral("350.00"),
                                 QStringLiteral("叁佰伍拾元整")})
        EXPECT_TRUE(text.contains(shown)) << shown.toStdString() << " in " << text.toStdString();
    // PR is raised on both rows, yet the log gets a single entry, since it was one print of one
    // bill.
    EXPECT_EQ(count(QStringLiteral("YsMoney"), QStringLiteral("Where PR=1")), 2);
    EXPECT_EQ(logged(), QStringList{QStringLiteral("套打缴款单№0001")});
}

// Payee 2003 has method 3, which selects form 9604. The two rows of 800 and 200 print as one
// voucher over 1,000.00, and PR is raised on both.
TEST_P(BillPrintTest, AnAllocationVoucherPrintsOnItsPayeesForm)
{
    CYsMoney voucher = bill(0, 3, QStringLiteral("1001"), QStringLiteral("2003"), 800);
    voucher.GetStr(CYsMoney::ColAux0 + 4) = QStringLiteral("0101");
    save(voucher);
    voucher.GetLong(CYsMoney::ColLine) = 1;
    voucher.GetDouble(CYsMoney::ColAmount) = 200;
    save(voucher);
    ASSERT_TRUE(PrintAllocationBill(QString(), QStringLiteral("202403"), QStringLiteral("0001"), &db))
        << told.join(u'|').toStdString();
    const QString text = pdfText();
    for (const QString& shown : {QStringLiteral("某县财政局零余额账户"), QStringLiteral("收款单位3"),
                                 QStringLiteral("壹仟元整"), QStringLiteral("1,000.00")})
        EXPECT_TRUE(text.contains(shown)) << shown.toStdString() << " in " << text.toStdString();
    // The transfer voucher's budget-unit fields print empty, not as their names.
    EXPECT_FALSE(text.contains(QStringLiteral("#"))) << text.toStdString();
    // Its paper, 190 × 101.6 mm, is kept as a size of its own.
    EXPECT_TRUE(PdfPageSize(pdf).startsWith(QStringLiteral("539 x 288 "))) << PdfPageSize(pdf).toStdString();
    EXPECT_EQ(count(QStringLiteral("YsMoney"), QStringLiteral("Where PR=1")), 2);

    // A payee whose method has no form prints nothing.
    CYsMoney other = bill(0, 0, QStringLiteral("1001"), QStringLiteral("2004"));
    other.GetStr(CYsMoney::ColNumber) = QStringLiteral("0002");
    save(other);
    // The first voucher left its PDF behind. Without removing it, the check that no file exists
    // could not tell an old print from a new one.
    QFile::remove(pdf);
    EXPECT_FALSE(PrintAllocationBill(QString(), QStringLiteral("2024"), QStringLiteral("0002"), &db));
    // Number 0009 was not saved in this test, so this covers a voucher that has no rows.
    EXPECT_FALSE(PrintAllocationBill(QString(), QStringLiteral("2024"), QStringLiteral("0009"), &db));
    EXPECT_FALSE(QFile::exists(pdf));
    EXPECT_EQ(count(QStringLiteral("YsMoney"), QStringLiteral("Where PR=1")), 2);
}

// The plain print draws its own title and captions, such as 收付款单据 and 付款人, which an overlay would
// leave to the preprinted form. It counts in PR like an overlay, but its log text begins with 打印
// and not with 套打.
TEST_P(BillPrintTest, AReceiptPrintsOnPlainPaper)
{
    CYsMoney receipt = bill(2, 0, QStringLiteral("1002"), QString(), 56);
    save(receipt);
    ASSERT_TRUE(PrintBillPlain(receipt, &db)) << told.join(u'|').toStdString();
    const QString text = pdfText();
    for (const QString& shown : {QStringLiteral("收付款单据"), QStringLiteral("No0001"), QStringLiteral("付款人"),
                                 QStringLiteral("城关文具店"), QStringLiteral("伍拾陆元整"), QStringLiteral("¥56.00")})
        EXPECT_TRUE(text.contains(shown)) << shown.toStdString() << " in " << text.toStdString();
    EXPECT_EQ(printed(), QStringLiteral("1"));
    EXPECT_EQ(logged(), QStringList{QStringLiteral("打印收付款单据№0001")});
}

// Tests written with TEST_P need their suite instantiated with parameters before they can run;
// that is left to this macro.
QOLT_ENGINE_SUITE(BillPrintTest);

} // namespace

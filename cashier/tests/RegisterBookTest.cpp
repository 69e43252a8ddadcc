#include "CashierFixture.h"
#include "RegisterDocFixture.h"

#include "accounts/Wbr.h"
#include "cashier/CwJzDlg.h"
#include "controls/app/CtrlIds.h"
#include "foundation/util/NumberText.h"
#include "controls/app/CommandIds.h"
#include "controls/lists/DataFileHooks.h"
#include "cashier/CwJzDoc.h"
#include "cashier/BillSave.h"
#include "cashier/YsBank.h"
#include "documents/DocTemplate.h"
#include "foundation/database/CQoList.h"
#include "views/FormAreas.h"
#include "views/ViewDialogs.h"
#include "views/ViewListBox.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QLineEdit>
#include <QTest>

namespace {

const QString kRegisterChanged = QStringLiteral("账簿数据已被其他操作员修改，请刷新后重新记账！");

} // namespace

// The cashier's register of bank account 1002 (cashier chart) over April 2023.
class RegisterBookTest : public CashierTest {
protected:
    void SetUp() override
    {
        CashierTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        CQoPrj bank(QStringLiteral("1002"), QString(), QStringLiteral("银行存款"), 1, 0, QString(), QString());
        ASSERT_EQ(CQordsSql::Insert(bank, &db, QoAccountCashier), 1) << error().toStdString();
        me = GetCurrentOperatorCode();
    }
    // A row of the cashier book by the current operator.
    CCwBill cashRow(const QString& date, int f, double amount, const QString& dz = QStringLiteral("3"),
                    const QString& source = QStringLiteral("0"), const QString& bill = QString())
    {
        CCwBill r = line(QString(), date.left(6), QString(), QStringLiteral("1002"), f, amount);
        r.GetStr(CCwBill::ColDate) = date;
        r.GetStr(CCwBill::ColReconcile) = dz;
        r.GetStr(CCwBill::ColSource) = source;
        r.GetStr(CCwBill::ColDocument) = bill;
        r.GetStr(CCwBill::ColMaker) = me;
        r.GetStr(CCwBill::ColSummary) = QStringLiteral("行%1").arg(amount);
        return r;
    }
    void store(const CCwBill& r) { insert(r, QoLedgerBook2); }
    // "date|mark|voucher|amount" of every row of the cashier book, sorted.
    QStringList book(CQodbs* on = nullptr)
    {
        QStringList cols[4];
        (on ? on : &db)->QueryColumns(QStringLiteral("Select rtrim(T),rtrim(DZ),rtrim(CER),F*MY From CWBOOK2"), cols, 4);
        QStringList out;
        for (int i = 0; i < cols[0].size(); ++i)
            out << QStringLiteral("%1|%2|%3|%4").arg(cols[0][i], cols[1][i], cols[2][i]).arg(cols[3][i].toDouble());
        out.sort();
        return out;
    }
    QString me;
};

TEST_P(RegisterBookTest, PeriodDecidesTheMonthAndDayColumns)
{
    const struct {
        const char* from;
        const char* to;
        bool month;
        bool day;
    } cases[] = {
        {"20230405", "20230405", false, false},
        {"20230401", "20230430", false, true},
        {"202304", "202304", false, true},
        {"202304", "202306", true, true},
    };
    for (const auto& c : cases) {
        TestJzDoc doc(&db, c.from, c.to, QStringLiteral("1002"), false);
        ASSERT_TRUE(doc.open()) << c.from;
        EXPECT_EQ(doc.column(CCwJzDoc::KindMonth) >= 0, c.month) << c.from << "-" << c.to;
        EXPECT_EQ(doc.column(CCwJzDoc::KindDay) >= 0, c.day) << c.from << "-" << c.to;
        EXPECT_EQ(doc.column(CCwJzDoc::KindMark), -1) << "the mark column belongs to the external mode";
    }
}

// The dialog's OK: a period of at most a year, an account of the cashier chart or none.
TEST_P(RegisterBookTest, DialogChecksPeriodAndAccount)
{
    const struct {
        const char* from;
        const char* to;
        const char* account;
        int accepted;
        int found;
        const char* message;
    } cases[] = {
        {"20230401", "20240331", "1002", 1, 1, nullptr},
        {"20230401", "20240401", "1002", 0, 0, "起止时间跨度超过一年"},
        {"2023", "2023", "", 1, 0, nullptr},
        {"202304", "202304", "9999", 0, 0, "账户不存在！"},
    };
    for (const auto& c : cases) {
        told.clear();
        CCwJzDlg dlg(&db, QString(), c.from, c.to, QString::fromUtf8(c.account), false);
        EXPECT_EQ(dlg.CheckAndAccept(), c.accepted) << c.from << " " << c.to << " " << c.account;
        if (c.message) {
            EXPECT_EQ(told, QStringList{QString::fromUtf8(c.message)}) << c.account;
            continue;
        }
        EXPECT_EQ(dlg.FromDate(), QString::fromUtf8(c.from));
        EXPECT_EQ(dlg.ToDate(), QString::fromUtf8(c.to));
        EXPECT_EQ(dlg.AccountFound(), c.found);
    }
    // Typing a code asks nothing on the way: "0" of "01" is no account yet.
    told.clear();
    CCwJzDlg dlg(&db, QString(), "202304", "202304", QString(), false);
    auto* edit = qobject_cast<QLineEdit*>(FindCtrl(&dlg, 1038));
    ASSERT_NE(edit, nullptr);
    QTest::keyClicks(edit, QStringLiteral("99"));
    EXPECT_TRUE(told.isEmpty()) << told.join(u'|').toStdString();
}

// Opened from another window with both dates empty, the book shows the closed period's year.
// Opened for the first time, the book offers today's month held to the data file's years: a
// data file of the year after the clock's opens on its own year, one of years gone by on the
// year after its own.
TEST_P(RegisterBookTest, FirstOpeningTakesTodaysMonthInTheDataFilesYears)
{
    struct FreshJzDoc : CCwJzDoc {
        explicit FreshJzDoc(CQodbs* db)
        {
            SetDb(db);
            SetModuleNumber(QoModuleCashier);
            SetDocKey(kTemplateKey);
            InitDefaults();
        }
    };
    const QDate today = QDate::currentDate();
    const struct {
        int fileYear;
        int offered;
    } cases[] = {{today.year() + 1, today.year() + 1}, {today.year() - 3, today.year() - 2}};
    const QoDataFileHooks fixtureHooks = SetQoDataFileHooks({});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fileYear);
        QoDataFileHooks hooks = fixtureHooks;
        const int fileYear = c.fileYear;
        hooks.currentYear = [fileYear] { return fileYear; };
        SetQoDataFileHooks(hooks);
        FreshJzDoc doc(&db);
        const QString month = QStringLiteral("%1%2").arg(c.offered).arg(today.month(), 2, 10, QLatin1Char('0'));
        EXPECT_EQ(doc.FromDate(), month);
        EXPECT_EQ(doc.ToDate(), month);
    }
    SetQoDataFileHooks(fixtureHooks);
}

// With an empty cashier chart the book's conditions first offer the ledger's cash and bank
// accounts: the window asks, shows what to set up after a No as information, and copies after a
// Yes, before its condition dialog.
TEST_P(RegisterBookTest, TheConditionsOfferTheLedgersCashAndBankAccountsFirst)
{
    struct FreshJzDoc : CCwJzDoc {
        explicit FreshJzDoc(CQodbs* db) { SetDb(db); }
    };
    ASSERT_TRUE(db.Execute(QStringLiteral("Delete From CWPRG20")));
    int dialogs = 0;
    const QoDialogRunner previous = SetQoDialogRunner([&dialogs](QDialog*) {
        ++dialogs;
        return int(QDialog::Rejected);
    });
    const QString offer = QStringLiteral("出纳科目还没有设置。要把会计科目中的现金、银行存款科目（1001 科目1001、"
                                         "1002 科目1002、100201 科目100201，共3个）复制为出纳科目，并与之对应吗？");
    // The kinds of the messages too.
    QStringList shown;
    const QoMessageHandler previousMessage = SetQoMessageHandler([&shown](QoMsgKind kind, const QString& text) {
        shown << (kind == QoMsgKind::Info ? QStringLiteral("info: ") : QStringLiteral("other: ")) + text;
    });
    FreshJzDoc doc(&db);
    rec.answers = {QoAnswerNo};
    EXPECT_EQ(doc.AskConditions(1), 0);
    EXPECT_EQ(rec.questions, QStringList{offer});
    EXPECT_EQ(shown, QStringList{QStringLiteral("info: 请先在“出纳账务 › 设置 › 科目”中设置现金、银行存款等出纳科目，"
                                                "并在“出纳会计科目对应关系表”中与会计科目对应。")});
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(count(QStringLiteral("CWPRG20")), 0);

    rec.questions.clear();
    shown.clear();
    rec.answers = {QoAnswerYes};
    EXPECT_EQ(doc.AskConditions(1), 0);
    EXPECT_EQ(rec.questions, QStringList{offer});
    EXPECT_TRUE(shown.isEmpty()) << shown.join(u'|').toStdString();
    EXPECT_EQ(dialogs, 2);
    EXPECT_EQ(count(QStringLiteral("CWPRG20")), 3);
    SetQoMessageHandler(previousMessage);
    SetQoDialogRunner(previous);
}

TEST_P(RegisterBookTest, DrillDownWithoutDatesShowsTheClosedYear)
{
    rights->closed = QStringLiteral("202302");
    TestJzDoc doc(&db, "202304", "202304", QString(), false);
    ASSERT_EQ(doc.ApplyConditions({QString(), QString(), QStringLiteral("1002"), QString()}), 1) << error().toStdString();
    EXPECT_EQ(doc.FromDate(), QStringLiteral("202301"));
    EXPECT_EQ(doc.ToDate(), QStringLiteral("202312"));
    EXPECT_FALSE(doc.IsExternalMode());
    EXPECT_EQ(doc.ApplyConditions({QString(), QString(), QStringLiteral("1002")}), 0) << "four conditions";
}

// The cashier module's template 121 opens the book in its view, here for another window's
// conditions.
TEST_P(RegisterBookTest, TemplateOpensTheBookInItsView)
{
    store(cashRow("20230405", 1, 10));
    CQoDocTemplate* t = FindTemplate(CCwJzDoc::kTemplateKey);
    ASSERT_NE(t, nullptr);
    CQoOpenRequest request;
    request.module = QoModuleCashier;
    request.key = request.flag = CCwJzDoc::kTemplateKey;
    request.caption = QStringLiteral("记账");
    CVrlDoc* doc = t->OpenWithConditions(request, {"20230401", "20230430", "1002", ""}, false);
    auto* book = qobject_cast<CCwJzDoc*>(doc);
    ASSERT_NE(book, nullptr) << told.join(u'|').toStdString();
    EXPECT_EQ(book->RowCount(), 1);
    EXPECT_EQ(book->Rows().value(0).value(book->ColumnOf(CCwDoc::KindDebit, 0)), QStringLiteral("10"));
    EXPECT_NE(qobject_cast<CCwJzView*>(book->FindView("CCwJzView")), nullptr);
    book->OnCloseDocument();
}

// An edited loaded row is saved as edited, also when the toolbar's save comes while its cell is
// still being typed (a loaded row whose cells passed their checks was written back as loaded).
TEST_P(RegisterBookTest, SaveTakesTheCellBeingTyped)
{
    store(cashRow("20230405", 1, 10));
    CQoDocTemplate* t = FindTemplate(CCwJzDoc::kTemplateKey);
    ASSERT_NE(t, nullptr);
    CQoOpenRequest request;
    request.module = QoModuleCashier;
    request.key = request.flag = CCwJzDoc::kTemplateKey;
    auto* book = qobject_cast<CCwJzDoc*>(t->OpenWithConditions(request, {"20230401", "20230430", "1002", ""}, false));
    ASSERT_NE(book, nullptr) << told.join(u'|').toStdString();
    auto* view = qobject_cast<CCwJzView*>(book->FindView("CCwJzView"));
    ASSERT_NE(view, nullptr);
    view->SetCurrentCell(0, book->ColumnOf(CCwDoc::KindSummary, 0), 0, kText);
    view->TypeText(QStringLiteral("改"));
    book->OnCommand(QoCmd::FileSave);
    QStringList summaries[1];
    db.QueryColumns(QStringLiteral("Select rtrim(MRY) From CWBOOK2"), summaries, 1);
    EXPECT_EQ(summaries[0], QStringList{QStringLiteral("改行10")}) << told.join(u'|').toStdString();
    book->OnCloseDocument();
}

// A bill's row is the bill's: only its voucher number and mark may be typed, and it says why.
TEST_P(RegisterBookTest, BillRowIsLockedExceptVoucherNumberAndMark)
{
    store(cashRow("20230405", 1, 10));
    store(cashRow("20230406", -1, 20, "3", "1", "11000001"));
    TestJzDoc doc(&db, "20230401", "20230430", QStringLiteral("1002"), true);
    ASSERT_TRUE(doc.open());
    CCwJzView view(&doc);
    const int own = doc.rowOfSummary(QStringLiteral("行10"));
    const int bill = doc.rowOfSummary(QStringLiteral("行20"));
    ASSERT_GE(own, 0);
    ASSERT_GE(bill, 0);
    for (const int kind : {int(CCwDoc::KindSummary), int(CCwDoc::KindCredit), int(CCwJzDoc::KindDay),
                           int(CCwJzDoc::KindBill), int(CCwJzDoc::KindVoucher), int(CCwJzDoc::KindMark)}) {
        const bool open = kind == CCwJzDoc::KindVoucher || kind == CCwJzDoc::KindMark;
        EXPECT_EQ(view.IsCellEditable(bill, doc.column(kind), kText) != 0, open) << kind;
        EXPECT_TRUE(view.IsCellEditable(own, doc.column(kind), kText)) << kind;
    }
    int flag = 0;
    EXPECT_EQ(doc.GetCellTip(bill, doc.column(CCwDoc::KindSummary), kText, &flag),
              QStringLiteral("别的模块生成的数据，不能修改或删除。"));
    // Locked cells show grey on screen and in the area's colour in print; changed ones blue.
    EXPECT_EQ(CashierBookCellColour(false, false, false), QColor(128, 128, 128));
    EXPECT_FALSE(CashierBookCellColour(true, false, false).isValid());
    EXPECT_EQ(CashierBookCellColour(false, true, true), QColor(0, 0, 255));
    EXPECT_FALSE(CashierBookCellColour(false, true, false).isValid());

    // Posting the bill's row writes its voucher number and mark and keeps its amount.
    doc.set(bill, CCwJzDoc::KindVoucher, QStringLiteral("J0007"));
    doc.set(bill, CCwJzDoc::KindMark, QStringLiteral("1"));
    ASSERT_EQ(doc.SaveData(0), 1) << told.join(u'|').toStdString();
    EXPECT_EQ(book(), (QStringList{"20230405|3||10", "20230406|1|J0007|-20"}));
}

// The mark column offers the three marks on F2 and while an empty cell is typed into.
TEST_P(RegisterBookTest, MarkColumnOffersTheThreeMarks)
{
    store(cashRow("20230405", 1, 10));
    TestJzDoc doc(&db, "20230401", "20230430", QStringLiteral("1002"), true);
    ASSERT_TRUE(doc.open());
    CCwJzView view(&doc);
    const int mark = doc.column(CCwJzDoc::KindMark);
    const QStringList marks{QStringLiteral("1 己方达账<√　>"), QStringLiteral("2 对方达账<　√>"),
                            QStringLiteral("3 双方达账<√√>")};
    const struct {
        int mode;
        const char* cell;
        int listed;
    } cases[] = {{0, "3", 1}, {2, "", 1}, {2, "1", 0}};
    for (const auto& c : cases) {
        view.ValueListBox()->clear();
        doc.Rows()[0][mark] = QString::fromUtf8(c.cell);
        int result = 0;
        QSize size;
        EXPECT_EQ(view.GetValueList(c.mode, result, size, 0, mark, kText), c.listed) << c.mode << c.cell;
        if (!c.listed)
            continue;
        QStringList shown;
        for (int i = 0; i < view.ValueListBox()->count(); ++i)
            shown << view.ValueListBox()->item(i)->text();
        EXPECT_EQ(shown, marks);
        EXPECT_EQ(size, QSize(120, 60));
    }
}

// The mark: empty saves "3", a digit outside 1 to 3 is refused and nothing is written.
TEST_P(RegisterBookTest, MarkIsCheckedOnSave)
{
    const struct {
        const char* typed;
        int saved;
        const char* stored;
        const char* shown;
    } cases[] = {{"", 1, "3", "√√"},      {"2", 1, "2", "  √"},      {"4", 0, nullptr, "4"},
                 {"√  ", 1, "1", "√  "}, {"  √", 1, "2", "  √"}, {"√√", 1, "3", "√√"}};
    for (const auto& c : cases) {
        db.Execute(QStringLiteral("Delete From CWBOOK2"));
        told.clear();
        TestJzDoc doc(&db, "20230401", "20230430", QStringLiteral("1002"), true);
        ASSERT_TRUE(doc.open());
        doc.set(0, CCwJzDoc::KindDay, QStringLiteral("08"));
        doc.set(0, CCwDoc::KindSummary, QStringLiteral("收款"));
        doc.set(0, CCwDoc::KindDebit, QStringLiteral("50"));
        doc.set(0, CCwJzDoc::KindMark, QString::fromUtf8(c.typed));
        EXPECT_EQ(doc.SaveData(0), c.saved) << c.typed;
        if (c.stored) {
            EXPECT_EQ(book(), QStringList{QStringLiteral("20230408|%1||50").arg(c.stored)}) << c.typed;
            // Loaded again, the mark shows its ticks and is edited as its digit.
            TestJzDoc again(&db, "20230401", "20230430", QStringLiteral("1002"), true);
            ASSERT_TRUE(again.open());
            EXPECT_EQ(again.GetCellText(0, again.column(CCwJzDoc::KindMark), kText), QString::fromUtf8(c.shown));
            QString text, type;
            int length = 0, decimals = 0;
            again.GetCellEditInfo(0, again.column(CCwJzDoc::KindMark), kText, text, type, length, decimals);
            EXPECT_EQ(text, QString::fromUtf8(c.stored));
        } else {
            EXPECT_EQ(told, QStringList{QStringLiteral("对账标志不正确！")});
            EXPECT_EQ(doc.ErrorCell(), QPoint(doc.column(CCwJzDoc::KindMark), 0));
            EXPECT_EQ(count("CWBOOK2"), 0);
        }
    }
}

// The balances: the opening counts the own book before the period; the closing adds the rows
// of the own book and leaves the bank's lines (mark 2) out.
TEST_P(RegisterBookTest, ClosingBalanceLeavesTheBanksLinesOut)
{
    store(cashRow("20230320", 1, 100));
    store(cashRow("20230321", 1, 1000, "2"));
    store(cashRow("20230405", 1, 30, "1"));
    store(cashRow("20230406", -1, 10, "3"));
    store(cashRow("20230407", 1, 500, "2"));
    TestJzDoc doc(&db, "20230401", "20230430", QStringLiteral("1002"), true);
    ASSERT_TRUE(doc.open());
    EXPECT_EQ(doc.RowCount(), 3) << "the external mode shows the bank's lines";
    EXPECT_DOUBLE_EQ(doc.OpeningAmount(), 100);
    EXPECT_DOUBLE_EQ(doc.ClosingAmount(), 120);
    EXPECT_EQ(doc.headWords(QStringLiteral("期末余额")), QStringLiteral("期末：120.00"));

    TestJzDoc own(&db, "20230401", "20230430", QStringLiteral("1002"), false);
    ASSERT_TRUE(own.open());
    EXPECT_EQ(own.RowCount(), 2) << "outside it only the own book's rows";
    EXPECT_DOUBLE_EQ(own.ClosingAmount(), 120);
    // Posted outside the external mode, the bank's line stays as it was.
    ASSERT_EQ(own.SaveData(0), 1) << told.join(u'|').toStdString();
    EXPECT_EQ(count("CWBOOK2", "Where DZ='2'"), 2);
}

// The head line of the closing balance follows what is typed, not only what was loaded.
class ClosingWatchView : public CCwJzView {
public:
    using CCwJzView::CCwJzView;
    void PrepareHeadNote(CQoFormHeadNote& field, QoViewDC& dc) override
    {
        CCwJzView::PrepareHeadNote(field, dc);
        if (field.Note() == QStringLiteral("期末余额"))
            drawn = field.Words();
    }
    QString drawn;
};

TEST_P(RegisterBookTest, HeadClosingBalanceFollowsTypedRows)
{
    store(cashRow("20230405", 1, 100));
    TestJzDoc doc(&db, "20230401", "20230430", QStringLiteral("1002"), false);
    ASSERT_TRUE(doc.open());
    ClosingWatchView view(&doc);
    view.resize(1000, 600);
    view.LoadLayout();
    view.grab();
    EXPECT_EQ(view.drawn, QStringLiteral("期末：100.00"));
    const int row = doc.RowCount();
    doc.set(row, CCwJzDoc::KindDay, QStringLiteral("06"));
    doc.set(row, CCwDoc::KindCredit, QStringLiteral("30"));
    view.grab();
    EXPECT_EQ(view.drawn, QStringLiteral("期末：70.00"));
}

// An account kept by staff shows the staff code in a column of its own, and a row saves it.
TEST_P(RegisterBookTest, AuxiliaryColumnsOfALeafAccount)
{
    CQoPrj group(QStringLiteral("01"), QString(), QStringLiteral("职员"), 1, 0, QString(), QString());
    ASSERT_EQ(CQordsSql::Insert(group, &db, QoAccountGroups), 1) << error().toStdString();
    CQoPrj staff(QStringLiteral("1122"), QString(), QStringLiteral("备用金"), 1, 0, QString(), QString());
    staff.SetAuxiliaryMode(1, 1);
    ASSERT_EQ(CQordsSql::Insert(staff, &db, QoAccountCashier), 1) << error().toStdString();
    CCwBill row = cashRow("20230405", 1, 10);
    row.GetStr(CCwBill::ColAccount) = QStringLiteral("1122");
    row.GetStr(CCwBill::ColAux0 + 1) = QStringLiteral("001");
    store(row);
    TestJzDoc doc(&db, "20230401", "20230430", QStringLiteral("1122"), false);
    ASSERT_TRUE(doc.open());
    const int aux = doc.column(CCwDoc::KindAuxiliary + 1);
    ASSERT_GE(aux, 0);
    EXPECT_EQ(doc.column(CCwDoc::KindAccount), -1);
    EXPECT_EQ(doc.get(0, CCwDoc::KindAuxiliary + 1), QStringLiteral("001"));
    doc.set(1, CCwJzDoc::KindDay, QStringLiteral("07"));
    doc.set(1, CCwDoc::KindSummary, QStringLiteral("借款"));
    doc.set(1, CCwDoc::KindAuxiliary + 1, QStringLiteral("002"));
    doc.set(1, CCwDoc::KindDebit, QStringLiteral("3"));
    ASSERT_EQ(doc.SaveData(0), 1) << told.join(u'|').toStdString();
    EXPECT_EQ(column(QStringLiteral("Select rtrim(KNO)||'/'||rtrim(K1) From CWBOOK2 Order By T")),
              (QStringList{"1122/001", "1122/002"}));
}

// The subject list shows code and name; the picked line leaves the code in the cell, which
// shows it, and the row is saved with it.
TEST_P(RegisterBookTest, APickedSubjectLineKeepsItsCodeAndSaves)
{
    CQoPrj group(QStringLiteral("01"), QString(), QStringLiteral("职员"), 1, 0, QString(), QString());
    ASSERT_EQ(CQordsSql::Insert(group, &db, QoAccountGroups), 1) << error().toStdString();
    CQoPrj clerk(QStringLiteral("099"), QString(), QStringLiteral("张三"), 1, 0, QString(), QString());
    ASSERT_EQ(CQordsSql::Insert(clerk, &db, QoAccountSubjects + 1), 1) << error().toStdString();
    CQoPrj staff(QStringLiteral("1122"), QString(), QStringLiteral("备用金"), 1, 0, QString(), QString());
    staff.SetAuxiliaryMode(1, 1);
    ASSERT_EQ(CQordsSql::Insert(staff, &db, QoAccountCashier), 1) << error().toStdString();
    TestJzDoc doc(&db, "20230405", "20230405", QStringLiteral("1122"), false);
    ASSERT_TRUE(doc.open());
    CCwJzView view(&doc);
    view.SetEditMode(true);
    const int aux = doc.column(CCwDoc::KindAuxiliary + 1);
    ASSERT_GE(aux, 0);
    doc.set(0, CCwDoc::KindSummary, QStringLiteral("借款"));
    doc.set(0, CCwDoc::KindDebit, QStringLiteral("3"));

    view.SetCurrentCell(0, aux, 0, kText);
    view.SetCellText(0, aux, kText, QStringLiteral("09"));
    int result = 0;
    QSize size;
    ASSERT_EQ(view.GetValueList(2, result, size, 0, aux, kText), 1);
    const QList<QListWidgetItem*> lines = view.ValueListBox()->findItems(QStringLiteral("099 张三"), Qt::MatchExactly);
    ASSERT_EQ(lines.size(), 1);
    view.ValueListBox()->setCurrentItem(lines.first());
    view.AcceptValueListChoice(0, aux, kText);
    EXPECT_EQ(doc.get(0, CCwDoc::KindAuxiliary + 1), QStringLiteral("099"));
    EXPECT_EQ(doc.GetCellText(0, aux, kText), QStringLiteral("099"));

    ASSERT_EQ(doc.SaveData(0), 1) << told.join(u'|').toStdString();
    EXPECT_EQ(column(QStringLiteral("Select rtrim(KNO)||'/'||rtrim(K1) From CWBOOK2")), QStringList{"1122/099"});
    // Opened again, the saved row shows its code.
    TestJzDoc again(&db, "20230405", "20230405", QStringLiteral("1122"), false);
    ASSERT_TRUE(again.open());
    EXPECT_EQ(again.GetCellText(0, again.column(CCwDoc::KindAuxiliary + 1), kText), QStringLiteral("099"));
}

// A foreign-currency account's emptied rate cell takes the rate in force on the row's date.
TEST_P(RegisterBookTest, EmptiedRateTakesTheRateOfTheRowsDate)
{
    CQoPrj dollars(QStringLiteral("1003"), QString(), QStringLiteral("美元户"), 1, 0, QString(), QString());
    dollars.SetAttribute(7, 1);
    dollars.GetStr(CQoPrj::ColCurrency) = QStringLiteral("USD");
    ASSERT_EQ(CQordsSql::Insert(dollars, &db, QoAccountCashier), 1) << error().toStdString();
    for (const auto& [day, buying] : {std::pair{"20230101", 6.9}, std::pair{"20230410", 7.1}}) {
        CWbr r;
        r.GetStr(CWbr::ColCurrency) = QStringLiteral("USD");
        r.GetStr(CWbr::ColDate) = QString::fromLatin1(day);
        r.GetDouble(CWbr::ColBuying) = buying;
        ASSERT_EQ(CQordsSql::Insert(r, &db, 0), 1) << error().toStdString();
    }
    TestJzDoc doc(&db, "20230401", "20230430", QStringLiteral("1003"), false);
    ASSERT_TRUE(doc.open());
    CCwJzView view(&doc);
    const int rate = doc.column(CCwDoc::KindRate);
    ASSERT_GE(rate, 0);
    const struct {
        const char* day;
        double expected;
    } cases[] = {{"05", 6.9}, {"12", 7.1}};
    for (const auto& c : cases) {
        doc.set(0, CCwJzDoc::KindDay, QString::fromLatin1(c.day));
        doc.set(0, CCwDoc::KindForeign, QStringLiteral("10"));
        doc.Rows()[0][rate].clear();
        view.OnCellTextChanged(QString(), 0, rate, kText);
        EXPECT_DOUBLE_EQ(doc.get(0, CCwDoc::KindRate).toDouble(), c.expected) << c.day;
    }
}

// Without right 12 the book shows its rows, locks them and saves nothing.
TEST_P(RegisterBookTest, ReadOnlyWithoutTheRight)
{
    store(cashRow("20230405", 1, 10));
    rights->deniedModule = QoModuleCashier;
    rights->deniedRight = 12;
    TestJzDoc doc(&db, "20230401", "20230430", QStringLiteral("1002"), false);
    ASSERT_TRUE(doc.open());
    EXPECT_EQ(doc.ReadOnlyFlag(), 1);
    EXPECT_EQ(doc.IsRowEditable(0), 0);
    CCwJzView view(&doc);
    EXPECT_EQ(view.IsCellEditable(0, doc.column(CCwDoc::KindSummary), kText), 0);
    doc.set(0, CCwDoc::KindDebit, QStringLiteral("99"));
    EXPECT_EQ(doc.SaveData(0), 0);
    EXPECT_EQ(book(), QStringList{"20230405|3||10"});
}

// A posting that fails at any statement never passes for done.
TEST_P(RegisterBookTest, FailedStatementFailsThePosting)
{
    store(cashRow("20230405", 1, 10));
    store(cashRow("20230406", -1, 20, "3", "1", "11000001"));
    failEachStatement([this] {
        TestJzDoc doc(&db, "20230401", "20230430", QStringLiteral("1002"), true);
        if (!doc.open() || doc.RowCount() != 2)
            return false;
        doc.set(0, CCwDoc::KindDebit, QStringLiteral("11"));
        doc.set(1, CCwJzDoc::KindMark, QStringLiteral("1"));
        doc.set(2, CCwJzDoc::KindDay, QStringLiteral("09"));
        doc.set(2, CCwDoc::KindSummary, QStringLiteral("新"));
        doc.set(2, CCwDoc::KindCredit, QStringLiteral("5"));
        return doc.SaveData(0) == 1;
    });
}

// Two cashiers on one register, each with a connection of his own: A's posting keeps the row B
// added meanwhile, and is refused, with nothing changed, when B removed a row A loaded.
TEST_P(RegisterBookTest, TwoCashiersKeepEachOthersRows)
{
    store(cashRow("20230405", 1, 10));
    store(cashRow("20230406", 1, 20));
    CQodbs other;
    ASSERT_TRUE(openOther(other)) << other.GetLastError().toStdString();

    TestJzDoc a(&db, "20230401", "20230430", QStringLiteral("1002"), false);
    ASSERT_TRUE(a.open());
    {
        TestJzDoc b(&other, "20230401", "20230430", QStringLiteral("1002"), false);
        ASSERT_TRUE(b.open());
        const int r = b.RowCount();
        b.set(r, CCwJzDoc::KindDay, QStringLiteral("25"));
        b.set(r, CCwDoc::KindSummary, QStringLiteral("乙"));
        b.set(r, CCwDoc::KindDebit, QStringLiteral("70"));
        ASSERT_EQ(b.SaveData(0), 1) << told.join(u'|').toStdString();
    }
    a.set(0, CCwDoc::KindDebit, QStringLiteral("11"));
    ASSERT_EQ(a.SaveData(0), 1) << told.join(u'|').toStdString();
    EXPECT_EQ(book(), (QStringList{"20230405|3||11", "20230406|3||20", "20230425|3||70"}));

    // A has the book as it now stands; B removes a row A shows.
    {
        TestJzDoc b(&other, "20230401", "20230430", QStringLiteral("1002"), false);
        ASSERT_TRUE(b.open());
        const int r = b.rowOfSummary(QStringLiteral("行20"));
        ASSERT_GE(r, 0);
        b.Rows().removeAt(r);
        b.RowFlags().removeAt(r);
        ASSERT_EQ(b.SaveData(0), 1) << told.join(u'|').toStdString();
    }
    const QStringList before = book();
    told.clear();
    a.set(0, CCwDoc::KindDebit, QStringLiteral("12"));
    EXPECT_EQ(a.SaveData(0), 0);
    EXPECT_EQ(told, QStringList{kRegisterChanged});
    EXPECT_EQ(book(), before);
}

// A bank's line typed in the external mode stays out of the closing balance and the totals
// while it is edited, as it does once saved and loaded again: the head and the totals agree.
TEST_P(RegisterBookTest, ClosingAndTotalsAgreeWhileTheBanksLineIsTyped)
{
    store(cashRow("20230405", 1, 100));
    store(cashRow("20230406", 1, 1000, "2"));
    const auto totalsNet = [](TestJzDoc& doc) {
        QStringList totals;
        doc.BuildTotalsRow(0, -1, totals);
        return StrToDouble(totals.value(doc.column(CCwDoc::KindDebit)))
            - StrToDouble(totals.value(doc.column(CCwDoc::KindCredit)));
    };
    TestJzDoc doc(&db, "20230401", "20230430", QStringLiteral("1002"), true);
    ASSERT_TRUE(doc.open());
    const int row = doc.RowCount();
    doc.set(row, CCwJzDoc::KindDay, QStringLiteral("07"));
    doc.set(row, CCwDoc::KindSummary, QStringLiteral("银行扣收手续费"));
    doc.set(row, CCwDoc::KindCredit, QStringLiteral("15"));
    doc.set(row, CCwJzDoc::KindMark, QStringLiteral("2"));
    doc.ComputeClosingBalance();
    EXPECT_DOUBLE_EQ(doc.ClosingAmount(), 100);
    EXPECT_DOUBLE_EQ(totalsNet(doc), 100);
    ASSERT_EQ(doc.SaveData(0), 1) << told.join(u'|').toStdString();

    TestJzDoc again(&db, "20230401", "20230430", QStringLiteral("1002"), true);
    ASSERT_TRUE(again.open());
    EXPECT_EQ(again.RowCount(), 3);
    EXPECT_DOUBLE_EQ(again.ClosingAmount(), 100);
    EXPECT_DOUBLE_EQ(totalsNet(again), 100);
    // A mark changed to 2 on a row of the own book takes it out at once.
    again.set(0, CCwJzDoc::KindMark, QStringLiteral("2"));
    again.ComputeClosingBalance();
    EXPECT_DOUBLE_EQ(again.ClosingAmount(), 0);
    EXPECT_DOUBLE_EQ(totalsNet(again), 0);
}

// The rows of one day show in the order they were entered, whether typed in the register or
// made from a bill: a cheque written after the day's deposit never runs the balance into an
// overdraft, and a row changed later keeps its place.
TEST_P(RegisterBookTest, ADaysRowsKeepTheirEntryOrder)
{
    ASSERT_EQ(CreateDefaultBanks(&db), 5) << error().toStdString();
    CYsBank bank;
    bank.SetCode(QStringLiteral("0001"));
    bank.SetName(QStringLiteral("基本户"));
    bank.GetStr(CYsBank::ColBank) = QStringLiteral("01");
    bank.GetStr(CYsBank::ColOpened) = QStringLiteral("20230101");
    bank.SetInt(CYsBank::ColType, 2);
    bank.SetInt(CYsBank::ColMethod, 3);
    bank.GetStr(CYsBank::ColCashierAccount) = QStringLiteral("1002");
    ASSERT_EQ(CQordsSql::Insert(bank, &db, 0), 1) << error().toStdString();
    const auto summaries = [this] {
        TestJzDoc doc(&db, "20230401", "20230430", QStringLiteral("1002"), false);
        EXPECT_TRUE(doc.open());
        QStringList out;
        for (int r = 0; r < doc.RowCount(); ++r)
            out << doc.get(r, CCwDoc::KindSummary).trimmed();
        return out;
    };
    {
        TestJzDoc doc(&db, "20230401", "20230430", QStringLiteral("1002"), false);
        ASSERT_TRUE(doc.open());
        doc.set(0, CCwJzDoc::KindDay, QStringLiteral("15"));
        doc.set(0, CCwDoc::KindSummary, QStringLiteral("存入"));
        doc.set(0, CCwDoc::KindDebit, QStringLiteral("1000"));
        ASSERT_EQ(doc.SaveData(0), 1) << told.join(u'|').toStdString();
    }
    CYsMoney cheque = billRow(QString(), 1, 1, QStringLiteral("00001"), QStringLiteral("202304"), 300);
    cheque.GetStr(CYsMoney::ColOwnAccount) = QStringLiteral("0001");
    cheque.GetStr(CYsMoney::ColSummary) = QStringLiteral("支票");
    {
        CQoShowErrors quiet(&db, false);
        CQoTransaction trans(&db);
        QList<CQords> items;
        QoBillSaveResult result;
        ASSERT_TRUE(trans && SaveChequeOrSlip(&db, QString(), cheque, nullptr, items, result) && trans.Commit())
            << error().toStdString();
    }
    {
        TestJzDoc doc(&db, "20230401", "20230430", QStringLiteral("1002"), false);
        ASSERT_TRUE(doc.open());
        ASSERT_EQ(doc.RowCount(), 2);
        EXPECT_EQ(doc.get(0, CCwDoc::KindSummary).trimmed(), QStringLiteral("存入"));
        const int r = doc.RowCount();
        doc.set(r, CCwJzDoc::KindDay, QStringLiteral("15"));
        doc.set(r, CCwDoc::KindSummary, QStringLiteral("取现"));
        doc.set(r, CCwDoc::KindCredit, QStringLiteral("50"));
        ASSERT_EQ(doc.SaveData(0), 1) << told.join(u'|').toStdString();
    }
    EXPECT_EQ(summaries(), (QStringList{"存入", "支票", "取现"}));
    {
        // The deposit corrected afterwards stays first.
        TestJzDoc doc(&db, "20230401", "20230430", QStringLiteral("1002"), false);
        ASSERT_TRUE(doc.open());
        doc.set(0, CCwDoc::KindDebit, QStringLiteral("1200"));
        ASSERT_EQ(doc.SaveData(0), 1) << told.join(u'|').toStdString();
    }
    EXPECT_EQ(summaries(), (QStringList{"存入", "支票", "取现"}));
}

// A bill's row is written back only as the register read it: the mark another cashier set
// meanwhile is never undone. A change of the row is refused naming it; a posting that leaves
// the row as it was keeps the other cashier's mark.
TEST_P(RegisterBookTest, ABillsRowIsNeverWrittenOverAnotherCashiersMark)
{
    store(cashRow("20230405", 1, 10));
    store(cashRow("20230406", -1, 20, "3", "1", "11000001"));
    CQodbs other;
    ASSERT_TRUE(openOther(other)) << other.GetLastError().toStdString();
    const auto markOfBill = [this] {
        return column("Select DZ From CWBOOK2 Where LY='1'").value(0).trimmed();
    };

    TestJzDoc a(&db, "20230401", "20230430", QStringLiteral("1002"), true);
    ASSERT_TRUE(a.open());
    {
        TestJzDoc b(&other, "20230401", "20230430", QStringLiteral("1002"), true);
        ASSERT_TRUE(b.open());
        b.set(1, CCwJzDoc::KindMark, QStringLiteral("1"));
        ASSERT_EQ(b.SaveData(0), 1) << told.join(u'|').toStdString();
    }
    ASSERT_EQ(markOfBill(), QStringLiteral("1"));

    // A leaves the bill's row as loaded and changes another: B's mark stays.
    a.set(0, CCwDoc::KindDebit, QStringLiteral("11"));
    ASSERT_EQ(a.SaveData(0), 1) << told.join(u'|').toStdString();
    EXPECT_EQ(markOfBill(), QStringLiteral("1"));

    // A reopens, B changes the mark again, A types a voucher number on the bill's row.
    TestJzDoc a2(&db, "20230401", "20230430", QStringLiteral("1002"), true);
    ASSERT_TRUE(a2.open());
    {
        TestJzDoc b(&other, "20230401", "20230430", QStringLiteral("1002"), true);
        ASSERT_TRUE(b.open());
        b.set(1, CCwJzDoc::KindMark, QStringLiteral("3"));
        ASSERT_EQ(b.SaveData(0), 1) << told.join(u'|').toStdString();
    }
    const QStringList before = book();
    told.clear();
    a2.set(1, CCwJzDoc::KindVoucher, QStringLiteral("J0009"));
    EXPECT_EQ(a2.SaveData(0), 0);
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told.first().contains(QStringLiteral("20230406"))) << told.first().toStdString();
    EXPECT_TRUE(told.first().contains(QStringLiteral("已被其他操作员修改"))) << told.first().toStdString();
    EXPECT_EQ(book(), before);
}

QOLT_ENGINE_SUITE(RegisterBookTest);

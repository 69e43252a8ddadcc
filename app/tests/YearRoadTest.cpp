// The accountant's year, walked through the commands the windows use, offscreen: a data file
// made from the government-chart sample, vouchers of two months with department lines typed
// into the voucher window, their review by a second operator, the month end, the books against
// the vouchers, a backup and its restore, the carry-over into the next year's data file and a
// voucher typed there.

#include "accounts/CQoPrj.h"
#include "app/InstallProgram.h"
#include "accounts/CwDataType.h"
#include "books/accountbook/BookTemplates.h"
#include "books/accountchecks/AccountTables.h"
#include "books/analysis/CwBalDoc.h"
#include "books/analysis/tests/TestBalDoc.h"
#include "books/archive/ZwBookDoc.h"
#include "books/consolidation/HbDocs.h"
#include "budget/BudgetInstall.h"
#include "budget/ZbDataType.h"
#include "calculator/CalculatorDlgs.h"
#include "cashflow/CashFlowServices.h"
#include "cashier/CashierModule.h"
#include "controls/app/CtrlIds.h"
#include "documents/FormDataType.h"
#include "exchange/InterfaceImport.h"
#include "exchange/ZwDrvDoc.h"
#include "foundation/database/CQoList.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/RecordSql.h"
#include "foundation/database/tests/DbTestFixture.h"
#include "foundation/util/AppRegPath.h"
#include "foundation/util/MessageSink.h"
#include "importers/CwChg.h"
#include "ledger/CCwBill.h"
#include "reports/module/BbDataType.h"
#include "shell/ControlledSets.h"
#include "shell/Opr.h"
#include "shell/Pwr.h"
#include "shell/QoDTTree.h"
#include "shell/QoMainFrm.h"
#include "shell/Qolt.h"
#include "shell/RegSettings.h"
#include "shell/SysTab.h"
#include "shell/tests/ShellTestSupport.h"
#include "sysadmin/BackupDlg.h"
#include "sysadmin/ComparePswdDlg.h"
#include "sysadmin/GlDataType.h"
#include "sysadmin/MonthEnd.h"
#include "sysadmin/YearFileNewDlg.h"
#include "views/TableViews.h"
#include "views/ViewDialogs.h"
#include "vouchers/AutGenerate.h"
#include "vouchers/CwPzDlg.h"
#include "vouchers/CwpzDoc.h"
#include "vouchers/CwpzSumView.h"
#include "vouchers/CwpzView.h"
#include "vouchers/links/ToZwDoc.h"
#include "vouchers/tests/VoucherTyping.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>
#include <memory>

namespace {

const QString kAdminPassword = QStringLiteral("abc123");
const QString kClerkPassword = QStringLiteral("pw102");


// "KNO K0 balance" of every account and department with a balance, from the rows before the
// year (the balances a year opens with) or of the year and before (its closing ones), joined
// by " | ".
std::string balancesOf(CQodbs& db, const QString& condition)
{
    QStringList c[3];
    db.QueryColumns(QStringLiteral("Select rtrim(KNO),rtrim(K0),Sum(F*MY) From CWBOOK1 Where %1 And jc='0' "
                                   "Group By KNO,K0 Order By KNO,K0")
                        .arg(condition),
                    c, 3);
    QStringList out;
    for (int i = 0; i < c[0].size(); ++i) {
        const double amount = c[2].at(i).toDouble();
        if (qAbs(amount) > 0.001)
            out << QStringLiteral("%1 %2 %3").arg(c[0].at(i), c[1].at(i).isEmpty() ? QStringLiteral("-") : c[1].at(i))
                       .arg(amount, 0, 'f', 2);
    }
    return out.join(QStringLiteral(" | ")).toStdString();
}

class YearRoadTest : public ::testing::TestWithParam<int> {
protected:
    static void SetUpTestSuite() { InstallProgram(); }

    void SetUp() override
    {
        ResetShellSettings();
        kind = GetParam();
        if (kind == QoDbServer) {
            QOLT_REQUIRE_PG();
            info = PgTestInfo();
            names = std::make_unique<PgTestLock>(kPgDataFileNamesLock);
            number = QString::number(PgTestServer::shared().nextNumber());
        } else {
            ASSERT_TRUE(root.isValid());
            info = CQoConnInfo(QoDbLocal);
        }
        ASSERT_TRUE(backups.isValid());
        previousQuestion = SetQoQuestionHandler([this](const QString& text, int) { return answer(text); });
        previousMessage = SetQoMessageHandler([this](QoMsgKind, const QString& text) { told << text; });
        app = std::make_unique<CQolt>();
        app->SetLoginDialogRunner([this](CSysTab& record, bool* newDataFile) { return chooseInLogin(record, newDataFile); });
    }

    void TearDown() override
    {
        SetQoDialogRunner(previousRunner);
        SetBackupFilePicker(nullptr);
        if (app) {
            if (CQoMainFrm* frame = app->MainFrame())
                frame->MdiArea()->closeAllSubWindows();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            app->ExitInstance();
            app.reset();
        }
        SetQoQuestionHandler(previousQuestion);
        SetQoMessageHandler(previousMessage);
        if (kind == QoDbServer && PgTestServer::shared().isRunning()) {
            for (const int year : {2026, 2027}) {
                PgTestServer::shared().exec(QStringLiteral("postgres"),
                                            QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(fileOf(year)));
            }
            CQodbs master(QoDbServer);
            QStringList copies;
            if (master.Open(QStringLiteral("postgres"), info))
                master.QueryColumns(QStringLiteral("Select datname From pg_database Where datname Like '%1\\_%'")
                                        .arg(fileOf(2026)),
                                    &copies, 1);
            master.Close();
            for (const QString& copy : copies)
                PgTestServer::shared().exec(QStringLiteral("postgres"), QStringLiteral("DROP DATABASE ") + copy);
        }
    }

    // The person's answers, by the question's beginning; a question the road does not expect fails.
    int answer(const QString& text)
    {
        asked << text;
        for (const auto& [start, reply] : answers)
            if (text.startsWith(start))
                return reply;
        ADD_FAILURE() << "unexpected question: " << text.toStdString();
        return QoAnswerCancel;
    }

    QString fileOf(int year) const
    {
        return kind == QoDbServer ? QStringLiteral("vqd%1%2").arg(number).arg(year)
                                  : root.filePath(QStringLiteral("某局/%1.vqd").arg(year));
    }

    // The login dialog: the data file and the operator the road goes on with, after the
    // operator's password was checked as the dialog checks it.
    bool chooseInLogin(CSysTab& record, bool* newDataFile)
    {
        // The program's settings have their place once it started: no scheduled backup runs
        // beside the road, and the backups go to folders of the test.
        WriteBackupSettings(GetAppRegPath(), 0, 0, backups.filePath(QStringLiteral("auto")), nullptr);
        if (inLogin)
            SetBackupFolderSetting(backups.path());
        if (inLogin) {
            inLogin();
            inLogin = nullptr;
        }
        // As the dialog opens the chosen data file and checks who logs in.
        record.dbKind = kind;
        if (!record.OpenWithConnInfo(loginFile, info, loginOperator, true)) {
            ADD_FAILURE() << "the login cannot open " << loginFile.toStdString();
            return false;
        }
        EXPECT_EQ(record.Operator().GetCode(), loginOperator);
        EXPECT_EQ(record.Operator().VerifyPassword(record.db, loginPassword), 1) << loginOperator.toStdString();
        *newDataFile = false;
        return true;
    }

    // Logs in (the first time: starts the program) to the year's data file as the operator.
    bool login(int year, const QString& code, const QString& password)
    {
        loginFile = fileOf(year);
        loginOperator = code;
        loginPassword = password;
        const bool ok = app->MainFrame() ? app->Login(QString()) : app->InitInstance({});
        return ok && app->GetDb() && app->GetDb()->IsOpen() && app->SysTab().Operator().GetCode() == code;
    }

    CQodbs* db() const { return app->GetDb(); }

    // " 凭证目录" from the function tree; what look does with the dialog decides what follows
    // (its button 1205 asks for a new voucher).
    bool openVoucherDirectory(const std::function<void(CCwPzDlg*)>& look)
    {
        CQoDTTree* tree = app->MainFrame()->FunctionTree();
        tree->Build();
        QTreeWidgetItem* item =
            tree->findItems(QStringLiteral("操作及查询"), Qt::MatchExactly | Qt::MatchRecursive).value(0);
        auto* module = dynamic_cast<CFormDataType*>(FindDataType(QoModuleAccounting));
        if (!item || !module)
            return false;
        bool seen = false;
        const QoDialogRunner before = SetQoDialogRunner([&](QDialog* dialog) {
            auto* dlg = qobject_cast<CCwPzDlg*>(dialog);
            if (!dlg)
                return int(QDialog::Rejected);
            seen = true;
            dialog->show();
            look(dlg);
            if (dialog->isVisible())
                dialog->reject();
            return dialog->result();
        });
        module->OnTreeOpen(item);
        SetQoDialogRunner(before);
        return seen;
    }

    // 新增 in the directory: the new voucher's window, shown, or null.
    CCwpzChild* newVoucherWindow()
    {
        const bool opened = openVoucherDirectory([](CCwPzDlg* dlg) {
            if (auto* button = qobject_cast<QAbstractButton*>(FindCtrl(dlg, 1205)))
                button->click();
        });
        QMdiArea* area = app->MainFrame()->MdiArea();
        if (!opened || area->subWindowList().isEmpty())
            return nullptr;
        auto* child = qobject_cast<CCwpzChild*>(area->subWindowList().last());
        if (!child)
            return nullptr;
        app->MainFrame()->resize(1200, 800);
        app->MainFrame()->show();
        child->showMaximized();
        return child->VoucherView() ? child : nullptr;
    }

    void closeWindows()
    {
        app->MainFrame()->MdiArea()->closeAllSubWindows();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Ctrl+S in the window; the voucher's month and number as saved.
    QString save(CCwpzChild* child)
    {
        const int shown = int(told.size());
        if (!child->OnCommand(57603))
            return QStringLiteral("<not saved>");
        if (told.size() > shown)
            return QStringLiteral("<told: %1>").arg(told.mid(shown).join(u'|'));
        const CCwBill& saved = child->VoucherView()->VoucherDoc()->SecondHeader();
        return saved.GetStr(CCwBill::ColMonth) + u'_' + saved.GetStr(CCwBill::ColNumber);
    }

    // The first column of the rows, trimmed, joined by "|".
    std::string column(const QString& sql, CQodbs* on = nullptr)
    {
        QStringList out;
        (on ? on : db())->QueryColumns(sql, &out, 1);
        for (QString& v : out)
            v = v.trimmed();
        return out.join(u'|').toStdString();
    }

    int kind = 0;
    std::unique_ptr<PgTestLock> names;
    QString number;
    QTemporaryDir root;
    QTemporaryDir backups;
    CQoConnInfo info;
    std::unique_ptr<CQolt> app;
    QString loginFile;
    QString loginOperator;
    QString loginPassword;
    // What the person does in the login dialog before choosing (making a data file).
    std::function<void()> inLogin;
    QList<std::pair<QString, int>> answers;
    QStringList asked;
    QStringList told;
    QoQuestionHandler previousQuestion;
    QoMessageHandler previousMessage;
    QoDialogRunner previousRunner;
};

TEST_P(YearRoadTest, AYearOfBooksIsCarriedIntoTheNextWithItsBalances)
{
    answers = {
        {QStringLiteral("真的要创建吗？"), QoAnswerYes},
        {QStringLiteral("想使用＜"), QoAnswerYes},
        {QStringLiteral("结账后，将不能操纵本月数据。"), QoAnswerYes},
        {QStringLiteral("执行此操作前，是否需要做一次数据备份？"), QoAnswerNo},
        {QStringLiteral("真的要创建新年度文件"), QoAnswerYes},
        // Drawing cash is no budget matter.
        {QStringLiteral("当前凭证没有预算会计分录，保存吗？"), QoAnswerYes},
        // The backup started at a login may still run at the next one on a busy machine: the
        // person waits for it, as the program offers.
        {QStringLiteral("以下任务还未完成"), QoAnswerNo},
    };

    // 1. In the login dialog, a new data file of 2026 from the government-chart sample, as the
    // new data file dialog makes it; then the administrator logs in and sets up the departments,
    // an expense account kept by department and operator 102 with a password and the
    // accounting module's rights.
    inLogin = [this] {
        CYearFileNewDlg dlg(kind, kind == QoDbServer ? QString() : root.filePath(QStringLiteral("某局")), info, 0);
        dlg.show();
        QCoreApplication::processEvents();
        if (kind == QoDbServer)
            qobject_cast<QLineEdit*>(FindCtrl(&dlg, 1106))->setText(number);
        qobject_cast<QLineEdit*>(FindCtrl(&dlg, 1105))->setText(QStringLiteral("2026"));
        qobject_cast<QLineEdit*>(FindCtrl(&dlg, 1301))->setText(kAdminPassword);
        qobject_cast<QLineEdit*>(FindCtrl(&dlg, 1302))->setText(kAdminPassword);
        EXPECT_FALSE(dlg.SelectedTemplate().isEmpty());
        EXPECT_EQ(dlg.CheckAndAccept(), 1) << told.join(u'|').toStdString();
        EXPECT_EQ(dlg.GetFileText(), fileOf(2026));
        dlg.reject();
    };
    ASSERT_TRUE(login(2026, QStringLiteral("101"), kAdminPassword)) << told.join(u'|').toStdString();
    {
        CQodbs* d = db();
        for (const auto& [code, name] : {std::pair{"01", "办公室"}, std::pair{"02", "业务科"}}) {
            CQoPrj department(QString::fromLatin1(code), QString(), QString::fromUtf8(name), 1, 0, QString(), QString());
            ASSERT_EQ(CQordsSql::Insert(department, d, QoAccountSubjects + 0), 1) << d->GetLastError().toStdString();
        }
        CQoPrj expense;
        ASSERT_EQ(expense.FindByUnitCode(d, QoAccountLedger, QString(), QStringLiteral("5001"), 0), 1);
        CQoPrj old(expense);
        expense.SetAuxiliaryMode(0, 1);
        int merge = 0;
        int sameName = 0;
        ASSERT_GT(expense.ModifyRecord(d, QoAccountLedger, old, merge, sameName), 0) << d->GetLastError().toStdString();
        ASSERT_TRUE(UpdateEncodedPassword(COpr(), d, QStringLiteral("102"), kClerkPassword)) << d->GetLastError().toStdString();
        ASSERT_NE(GrantRight(d, true, QStringLiteral("102"), MakeRightCode(QoModuleAccounting, -1), QStringLiteral("会计账务")),
                  0);
    }
    // The numbers carry the letters of the data file's first voucher class.
    const QString j = QString::fromStdString(column(QStringLiteral("Select rtrim(CNO) From CerCls Order By CNO"))).section(u'|', 0, 0);

    // 3. Vouchers of January and February typed into the window. After the third, 新增 offers
    // the next number of January; moved into February the voucher takes February's first
    // number, and the next one, dated after it, the number after it.
    struct Voucher {
        const char* month;
        const char* day;
        const char* summary;
        QStringList lines;
        const char* saved;
    };
    const Voucher vouchers[] = {
        {"01", "05", "收到拨款", {"1002 120000 -", "4001 - 120000", "8001 120000 -", "6001 - 120000"}, "202601_0001"},
        {"01", "10", "提现", {"1001 5000 -", "1002 - 5000"}, "202601_0002"},
        {"01", "15", "报销", {"5001\\A01 1000 -", "5001\\A02 500 -", "1001 - 1500", "7101 1500 -", "8001 - 1500"},
         "202601_0003"},
        {"02", "05", "报销", {"5001\\A01 300 -", "1002 - 300", "7101 300 -", "8001 - 300"}, "202602_0001"},
        {"02", "10", "报销", {"5001\\A02 200 -", "1001 - 200", "7101 200 -", "8001 - 200"}, "202602_0002"},
    };
    for (const Voucher& v : vouchers) {
        SCOPED_TRACE(v.saved);
        CCwpzChild* child = newVoucherWindow();
        ASSERT_NE(child, nullptr) << told.join(u'|').toStdString();
        CCwpzView* view = child->VoucherView();
        CCwBill& header = view->VoucherDoc()->Header();
        header.GetStr(CCwBill::ColDate).replace(0, 4, QStringLiteral("2026"));
        view->VoucherDoc()->ForEachHeadFootCell(1);
        ASSERT_NO_FATAL_FAILURE(TypeVoucherHeader(view, QStringLiteral("制证月"), QString::fromLatin1(v.month)));
        ASSERT_NO_FATAL_FAILURE(TypeVoucherHeader(view, QStringLiteral("制证日"), QString::fromLatin1(v.day)));
        EXPECT_EQ(header.GetStr(CCwBill::ColDate), QStringLiteral("2026%1%2").arg(QLatin1String(v.month), QLatin1String(v.day)))
            << db()->GetLastError().toStdString();
        // The number the window offers is the one the save takes.
        const QString offered = header.GetStr(CCwBill::ColMonth) + u'_' + header.GetStr(CCwBill::ColNumber);
        EXPECT_EQ(offered.toStdString(), QString::fromLatin1(v.saved).replace(QStringLiteral("_"), u'_' + j).toStdString());
        TypeVoucherLines(view, QString::fromUtf8(v.summary), v.lines);
        EXPECT_EQ(save(child).toStdString(), offered.toStdString());
        closeWindows();
    }
    EXPECT_EQ(column(QStringLiteral("Select Count(*) From CWDIR1")), "5");

    // 4. Operator 102 reviews every voucher in the directory.
    ASSERT_TRUE(login(2026, QStringLiteral("102"), kClerkPassword)) << told.join(u'|').toStdString();
    answers.prepend({QString(), QoAnswerYes});
    ASSERT_TRUE(openVoucherDirectory([](CCwPzDlg* dlg) {
        // The whole year: the empty month.
        dlg->Combo(1001)->setCurrentIndex(0);
        dlg->List()->selectAll();
        dlg->List()->ReviewSelected(CCwPzList::CmdReview);
    }));
    answers.removeFirst();
    EXPECT_EQ(column(QStringLiteral("Select Distinct OPR1 From CWDIR1")), "102");
    EXPECT_EQ(column(QStringLiteral("Select Distinct OPR1 From CWBOOK1")), "102");

    // 5. The administrator closes January.
    ASSERT_TRUE(login(2026, QStringLiteral("101"), kAdminPassword));
    {
        CVrlMonthEndDlg monthEnd(db());
        monthEnd.show();
        QCoreApplication::processEvents();
        EXPECT_EQ(monthEnd.CloseMonth(), 1) << told.join(u'|').toStdString();
        monthEnd.reject();
    }
    EXPECT_EQ(column(QStringLiteral("Select JT From SysTab")), "202601");

    // 6. The balance table of February agrees with the vouchers, account by account.
    const std::string closing2026 = balancesOf(*db(), QStringLiteral("TT<'2027'"));
    EXPECT_EQ(closing2026,
              "1001 - 3300.00 | 1002 - 114700.00 | 4001 - -120000.00 | 5001 01 1300.00 | 5001 02 700.00 | "
              "6001 - -120000.00 | 7101 - 2000.00 | 8001 - 118000.00");
    {
        TestBalDoc turnover(db(), 6, false, QString(), 0, QStringLiteral("202602"));
        turnover.load();
        for (const auto& [code, amount] : {std::pair{"1001", 3300.0}, std::pair{"1002", 114700.0},
                                           std::pair{"4001", 120000.0}, std::pair{"5001", 2000.0}}) {
            const int r = int(turnover.codes().indexOf(QString::fromLatin1(code)));
            ASSERT_GE(r, 0) << code;
            EXPECT_DOUBLE_EQ(turnover.cell(r, QStringLiteral("期末余额")).toDouble(), amount) << code;
        }
    }

    // 7. A backup, a change, and the restore that takes its own backup first and brings the
    // backed-up data back.
    // The person takes the name the backup proposes.
    QString archive;
    SetBackupFilePicker([&archive](QWidget*, const QString& proposed) { return archive = proposed; });
    ASSERT_TRUE(RunBackupDialog(db())) << told.join(u'|').toStdString();
    EXPECT_EQ(QFileInfo(archive).absolutePath(), backups.path());
    ASSERT_TRUE(db()->Execute(QStringLiteral("Update SysTab Set NA='改过的单位'")));
    {
        CQoRestoreDlg restore(db());
        restore.ShowFolder(backups.path());
        const auto items = restore.List()->findItems(QFileInfo(archive).fileName(), Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1);
        restore.List()->setCurrentItem(items.first());
        ASSERT_TRUE(restore.CheckAndAccept()) << told.join(u'|').toStdString();
    }
    EXPECT_EQ(QDir(backups.filePath(QStringLiteral("auto"))).entryList(QDir::Files).size(), 1);
    ASSERT_TRUE(login(2026, QStringLiteral("101"), kAdminPassword));
    EXPECT_NE(column(QStringLiteral("Select NA From SysTab")), std::string("改过的单位"));
    EXPECT_EQ(balancesOf(*db(), QStringLiteral("TT<'2027'")), closing2026);

    // 8. 年度结转 of the login: the data file of 2027 carries 2026's closing balances in,
    // account by department.
    app->CloseDataFile();
    {
        std::function<void()> confirmPassword = [&confirmPassword] {
            auto* ask = qobject_cast<CComparePswdDlg*>(QApplication::activeModalWidget());
            if (!ask) {
                QTimer::singleShot(10, confirmPassword);
                return;
            }
            ask->PasswordEdit()->setText(kAdminPassword);
            ask->OnOK();
        };
        QTimer::singleShot(0, confirmPassword);
        CYearFileNewDlg carry(kind, fileOf(2026), info, 1);
        QTimer::singleShot(60000, &carry, [&carry] { carry.reject(); });
        EXPECT_EQ(carry.exec(), int(QDialog::Accepted)) << told.join(u'|').toStdString();
        EXPECT_EQ(carry.GetFileText().toStdString(), fileOf(2027).toStdString());
    }
    EXPECT_TRUE(told.contains(QStringLiteral("结转完毕"))) << told.join(u'|').toStdString();
    ASSERT_TRUE(login(2027, QStringLiteral("101"), kAdminPassword)) << told.join(u'|').toStdString();
    EXPECT_EQ(column(QStringLiteral("Select PY From SysTab")), "2027");
    EXPECT_EQ(column(QStringLiteral("Select JT From SysTab")), "202700");
    EXPECT_EQ(balancesOf(*db(), QStringLiteral("TT<'2027'")), closing2026);
    {
        TestBalDoc opening(db(), 0, false, QString(), 0, QStringLiteral("202701"));
        opening.load();
        const struct {
            const char* code;
            const char* side;
            double amount;
        } rows[] = {{"1001", "借向余额", 3300}, {"1002", "借向余额", 114700}, {"4001", "贷向余额", 120000},
                    {"5001", "借向余额", 2000}, {"6001", "贷向余额", 120000},  {"7101", "借向余额", 2000},
                    {"8001", "借向余额", 118000}};
        for (const auto& row : rows) {
            const int r = int(opening.codes().indexOf(QString::fromLatin1(row.code)));
            ASSERT_GE(r, 0) << row.code << ' ' << opening.codes().join(u',').toStdString();
            EXPECT_DOUBLE_EQ(opening.cell(r, QString::fromUtf8(row.side)).toDouble(), row.amount) << row.code;
        }
        EXPECT_EQ(opening.total(QStringLiteral("借向余额")), opening.total(QStringLiteral("贷向余额")));
    }

    // 9. A voucher typed in 2027 takes the year's first number and moves on from the balances.
    {
        CCwpzChild* child = newVoucherWindow();
        ASSERT_NE(child, nullptr) << told.join(u'|').toStdString();
        CCwpzView* view = child->VoucherView();
        view->VoucherDoc()->Header().GetStr(CCwBill::ColDate) = QStringLiteral("20270110");
        view->VoucherDoc()->ForEachHeadFootCell(1);
        ASSERT_NO_FATAL_FAILURE(TypeVoucherHeader(view, QStringLiteral("制证日"), QStringLiteral("12")));
        TypeVoucherLines(view, QStringLiteral("提现"), {QStringLiteral("1001 100 -"), QStringLiteral("1002 - 100")});
        EXPECT_EQ(save(child).toStdString(), (QStringLiteral("202701_") + j + QStringLiteral("0001")).toStdString());
        closeWindows();
    }
    EXPECT_EQ(balancesOf(*db(), QStringLiteral("TT<'2028'")),
              "1001 - 3400.00 | 1002 - 114600.00 | 4001 - -120000.00 | 5001 01 1300.00 | 5001 02 700.00 | "
              "6001 - -120000.00 | 7101 - 2000.00 | 8001 - 118000.00");
    // The old year is locked through December and keeps its books.
    CQodbs old(kind);
    ASSERT_TRUE(old.Open(fileOf(2026), info));
    EXPECT_EQ(column(QStringLiteral("Select JT From SysTab"), &old), "202612");
    EXPECT_EQ(balancesOf(old, QStringLiteral("TT<'2027'")), closing2026);
    old.Close();
}

QOLT_ENGINE_SUITE(YearRoadTest);

} // namespace

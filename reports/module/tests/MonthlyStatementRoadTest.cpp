// The monthly statement as a new user makes it, through the report window's commands on either
// engine: a report of texts, number formats and ledger formulas typed into a new report's
// window and saved with its periods, then January and February opened from the catalogue,
// computed, saved, shown, printed and saved as a workbook. Every computed figure is the balance
// table's, every month shows and prints its texts beside its figures, and the workbook's cells
// are typed as the report's cells are.

#include "books/analysis/tests/TestBalDoc.h"
#include "ledger/tests/VoucherFixture.h"
#include "foundation/util/tests/PrintQString.h"

#include "controls/app/CommandIds.h"
#include "controls/app/UiPrompts.h"
#include "controls/export/ExcelWorkbook.h"
#include "documents/DocTemplate.h"
#include "foundation/util/CellNames.h"
#include "foundation/util/NumberText.h"
#include "reports/calc/BbCaculateDlg.h"
#include "reports/dialogs/CQobbAddRowCol.h"
#include "reports/dialogs/CQobbSaveDlg.h"
#include "reports/dialogs/DanYunFat.h"
#include "reports/document/CQobbChildFrm.h"
#include "reports/document/CQobbDoc.h"
#include "reports/document/CQobbView.h"
#include "reports/module/BbDataType.h"
#include "shell/ModuleIds.h"
#include "shell/QoDTTree.h"
#include "shell/QoMainFrm.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/ScriptedDialog.h"
#include "views/PaperSizes.h"
#include "views/tests/PrintTestSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// The form: a title over the six columns, the headings, two accounts with their opening,
// turnovers and closing balance, their sum and the preparer's line.
const QStringList kHeadings = {QStringLiteral("科目代码"), QStringLiteral("科目名称"), QStringLiteral("期初余额"),
                               QStringLiteral("借方发生额"), QStringLiteral("贷方发生额"), QStringLiteral("期末余额")};
const QString kTitle = QStringLiteral("资产月报");
const QString kPreparer = QStringLiteral("制表人：张三");
// The ledger functions of each figure column and the balance table's column it must equal.
const QStringList kFunctions = {QStringLiteral("yc"), QStringLiteral("f"), QStringLiteral("fd"), QStringLiteral("y")};
const QStringList kBalanceColumns = {QStringLiteral("期初余额"), QStringLiteral("借方发生额"),
                                     QStringLiteral("贷方发生额"), QStringLiteral("期末余额")};
const QStringList kAccounts = {QStringLiteral("1001"), QStringLiteral("100201")};

} // namespace

class MonthlyStatementRoadTest : public VoucherTest {
protected:
    static void SetUpTestSuite()
    {
        InstallReportModule();
        InstallAnalysisTables();
    }
    void SetUp() override
    {
        VoucherTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        SignInToApplication();
        // Opening balances, then two months of movements, every line reviewed.
        post("20230101", "1001", 1, 5000, "0");
        post("20230101", "100201", 1, 20000, "0");
        post("20230101", "2001", -1, 25000, "0");
        post("20230110", "1001", 1, 3000);
        post("20230110", "2001", -1, 3000);
        post("20230120", "1001", -1, 2000.75);
        post("20230120", "100201", 1, 2000.75);
        post("20230210", "1001", 1, 1250.5);
        post("20230210", "100201", -1, 1250.5);
        post("20230225", "100201", 1, 253799.5);
        post("20230225", "2001", -1, 253799.5);
        frame = std::make_unique<CQoMainFrm>();
        app->SetMainWindow(frame.get());
        frame->resize(1200, 800);
        frame->show();
        frame->FunctionTree()->Build();
        module = dynamic_cast<CBbDataType*>(FindDataType(QoModuleReports));
        ASSERT_NE(module, nullptr);
        oldRunner = CQobbView::SetDefaultDialogRunner([this](QDialog& dialog) { return answer(dialog); });
    }
    void TearDown() override
    {
        CQobbView::SetDefaultDialogRunner(oldRunner);
        if (frame) {
            MessageRecorder closing;
            closing.answers = {QoAnswerNo, QoAnswerNo, QoAnswerNo};
            frame->MdiArea()->closeAllSubWindows();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            app->SetMainWindow(nullptr);
            frame.reset();
        }
        ClearDocTemplates();
        VoucherTest::TearDown();
    }
    void post(const QString& date, const QString& account, int f, double amount, const QString& ye = "1")
    {
        CCwBill r = line(QString(), date.left(6), QStringLiteral("J0001"), account, f, amount, 0, ye);
        r.GetStr(CCwBill::ColDate) = date;
        r.GetStr(CCwBill::ColReviewer) = QStringLiteral("001");
        r.GetStr(CCwBill::ColInternal) = QStringLiteral("0");
        insert(r);
    }

    // The report windows' own dialogs, answered as the person would.
    bool answer(QDialog& dialog)
    {
        shown << QString::fromLatin1(dialog.metaObject()->className());
        if (auto* rowCol = dynamic_cast<CQobbAddRowCol*>(&dialog)) {
            rowCol->Edit(CQobbAddRowCol::kStartRowId)->setText(QStringLiteral("1"));
            rowCol->Edit(CQobbAddRowCol::kStartColId)->setText(QStringLiteral("A"));
            rowCol->Edit(CQobbAddRowCol::kRowCountId)->setText(QStringLiteral("6"));
            rowCol->Edit(CQobbAddRowCol::kColCountId)->setText(QStringLiteral("6"));
            rowCol->accept();
            return rowCol->result() == QDialog::Accepted;
        }
        if (auto* format = dynamic_cast<CDanYunFat*>(&dialog)) {
            format->SetKeep(false);
            format->SetTextKind(textFormat);
            format->OnOK();
            return format->result() == QDialog::Accepted;
        }
        if (auto* calc = dynamic_cast<CBBCaculateDlg*>(&dialog)) {
            calc->show();
            // Start, run to the end, then confirm the values.
            for (int i = 0; i < 4 && calc->isVisible(); ++i)
                calc->OnCommand(CBBCaculateDlg::kStartId);
            return calc->result() == QDialog::Accepted;
        }
        return false;
    }

    CQobbChildFrm* activeReport() const
    {
        QMdiSubWindow* window = frame->MdiArea()->activeSubWindow();
        if (!window && !frame->MdiArea()->subWindowList().isEmpty())
            window = frame->MdiArea()->subWindowList().last();
        return qobject_cast<CQobbChildFrm*>(window);
    }
    CQobbView* viewOf(CQobbChildFrm* child) const { return child ? qobject_cast<CQobbView*>(child->View()) : nullptr; }
    void click(CQobbView* view, int col, int row, Qt::KeyboardModifiers keys = {})
    {
        view->EnsureVisible(col, row, false);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, keys, view->CellRect(col, row).center());
    }
    // Letters and digits from the keys, Chinese through the input method as it commits them.
    void type(CQobbView* view, int col, int row, const QString& text)
    {
        click(view, col, row);
        bool ascii = true;
        for (QChar c : text)
            ascii = ascii && c.unicode() < 128;
        if (ascii) {
            QTest::keyClicks(view, text);
            return;
        }
        QInputMethodEvent commit;
        commit.setCommitString(text);
        QCoreApplication::sendEvent(view, &commit);
    }
    void run(CQobbChildFrm* child, int command) { child->RouteCommand(command); }

    // A new report typed into its window: the texts in the master mode, the formulas in the
    // formula mode, the title merged over the columns, the codes made text cells; saved as
    // report 1 with the periods of years and months.
    void makeReport()
    {
        module->OnTreeNew(frame->FunctionTree()->FindModuleItem(QoModuleReports));
        CQobbChildFrm* child = activeReport();
        CQobbView* view = viewOf(child);
        ASSERT_TRUE(child && view);
        child->showMaximized();
        ASSERT_EQ(view->Table().nRowNum, 6);
        ASSERT_EQ(view->Table().nColNum, 6);
        type(view, 0, 0, kTitle);
        click(view, 0, 0);
        click(view, 5, 0, Qt::ShiftModifier);
        run(child, 43329); // 跨栏居中
        for (int c = 0; c < 6; ++c)
            type(view, c, 1, kHeadings.at(c));
        for (int r = 0; r < 2; ++r) {
            type(view, 0, 2 + r, kAccounts.at(r));
            type(view, 1, 2 + r, r == 0 ? QStringLiteral("现金") : QStringLiteral("银行存款"));
        }
        type(view, 1, 4, QStringLiteral("合计"));
        type(view, 0, 5, kPreparer);
        // The codes are text cells: 1001 is a code, not one thousand and one.
        click(view, 0, 2);
        click(view, 0, 3, Qt::ShiftModifier);
        textFormat = true;
        run(child, 43318);
        run(child, QoBbCmd::FormulaMode);
        for (int c = 0; c < 4; ++c) {
            for (int r = 0; r < 2; ++r)
                type(view, 2 + c, 2 + r, QStringLiteral("%1(\"%2\")").arg(kFunctions.at(c), kAccounts.at(r)));
            const QString column = ColumnLetters(2 + c);
            type(view, 2 + c, 4, QStringLiteral("sum(%1:%2)").arg(column + u'3', column + u'4'));
        }
        run(child, QoBbCmd::MasterMode);
        ScriptedModals modals;
        modals.steps.push_back([](QDialog& dialog) {
            auto& save = dynamic_cast<CQobbSaveDlg&>(dialog);
            save.MasterNameEdit()->setText(kTitle);
            save.OnOK();
        });
        run(child, QoCmd::FileSave);
        EXPECT_EQ(modals.shown, QStringList(QStringLiteral("新增母表|CQobbSaveDlg")));
        CQobbDoc* doc = CQobbDoc::OpenDocuments().value(0);
        ASSERT_TRUE(doc);
        EXPECT_EQ(doc->nNo, 1);
        EXPECT_FALSE(doc->IsModified());
        ASSERT_TRUE(child->close());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The month's sub-table opened by a double click in the catalogue, computed with F5 and
    // saved; its window, or null.
    CQobbChildFrm* computeMonth(const QString& month)
    {
        module->RefreshTree();
        module->SelectReportItem({QStringLiteral("1"), QStringLiteral("N2023"), month});
        CQoDTTree* tree = frame->FunctionTree();
        QTreeWidgetItem* item = tree->currentItem();
        if (!item || !item->text(0).startsWith(u'(' + month + u')'))
            return nullptr;
        tree->scrollToItem(item);
        // Without accounting units the unit is asked only where there are some.
        ScriptedModals modals;
        modals.steps.push_back([](QDialog& dialog) { QMetaObject::invokeMethod(&dialog, "accept"); });
        QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
        CQobbChildFrm* child = activeReport();
        CQobbView* view = viewOf(child);
        if (!view)
            return nullptr;
        child->showMaximized();
        MessageRecorder questions;
        questions.answers = {QoAnswerYes, QoAnswerYes};
        shown.clear();
        run(child, QoBbCmd::Calculate);
        EXPECT_EQ(shown, QStringList(QStringLiteral("CBBCaculateDlg"))) << questions.questions.join(u'|').toStdString();
        run(child, QoCmd::FileSave);
        EXPECT_TRUE(questions.messages.isEmpty()) << questions.messages.join(u'|').toStdString();
        return child;
    }

    // The balance table's figure of the account in the month, as a number.
    double balanceFigure(const QString& month, const QString& account, const QString& column)
    {
        TestBalDoc table(&db, 6, false, QString(), 0, month);
        table.load();
        const int row = int(table.codes().indexOf(account));
        EXPECT_GE(row, 0) << account.toStdString() << " not in " << table.codes().join(u',').toStdString();
        return row < 0 ? -1 : StrToDouble(table.cell(row, column));
    }

    // What the month's window shows, the printed page holds and the workbook stores.
    void checkMonth(CQobbChildFrm* child, const QString& yyyymm)
    {
        CQobbView* view = viewOf(child);
        ASSERT_TRUE(view);
        CQobbDocState* state = view->State();
        ASSERT_EQ(state->editMode, 3) << "a computed month shows its sub-table";
        const auto shownText = [&](int col, int row) { return GetVisibleText(state->GetCellEditText(col, row, true)); };
        // The form's texts on screen beside the figures.
        EXPECT_EQ(shownText(0, 0), kTitle);
        for (int c = 0; c < 6; ++c)
            EXPECT_EQ(shownText(c, 1), kHeadings.at(c));
        EXPECT_EQ(shownText(0, 2), QStringLiteral("1001"));
        EXPECT_EQ(shownText(1, 4), QStringLiteral("合计"));
        EXPECT_EQ(shownText(0, 5), kPreparer);
        QStringList figures;
        for (int c = 0; c < 4; ++c) {
            double sum = 0;
            for (int r = 0; r < 2; ++r) {
                const double expected = balanceFigure(yyyymm, kAccounts.at(r), kBalanceColumns.at(c));
                sum += expected;
                const QString text = shownText(2 + c, 2 + r);
                EXPECT_EQ(text, FormatNumberPrefixed(0, 2, 2, false, QString(), expected))
                    << yyyymm.toStdString() << " " << kAccounts.at(r).toStdString() << " "
                    << kBalanceColumns.at(c).toStdString();
                figures << text;
            }
            EXPECT_EQ(shownText(2 + c, 4), FormatNumberPrefixed(0, 2, 2, false, QString(), sum));
        }

        // The printed page, on the PDF printer, as the screen shows it.
        QTemporaryDir dir;
        InstallPaperChecks();
        CFakePrinterDriver printer;
        PrintDialogsScope dialogs(dir.filePath(QStringLiteral("month.pdf")));
        MessageRecorder said;
        run(child, QoCmd::Print);
        ASSERT_EQ(dialogs.shown, 1) << said.messages.join(u'|').toStdString() << said.questions.join(u'|').toStdString();
        const QString printed = PdfText(dialogs.pdfPath);
        for (const QString& text : QStringList{kTitle, kHeadings.at(2), QStringLiteral("1001"), QStringLiteral("合计"), kPreparer} + figures)
            EXPECT_TRUE(printed.contains(text.normalized(QString::NormalizationForm_KC).remove(u' ')))
                << text.toStdString() << " not in " << printed.toStdString();

        // The workbook: codes as strings, figures as numbers.
        Answers saveAs(dir.filePath(QStringLiteral("month.xlsx")));
        run(child, QoCmd::SaveAs);
        QList<QVariantList> cells;
        ASSERT_TRUE(ReadExcelCells(saveAs.path, cells)) << saveAs.path.toStdString();
        ASSERT_GE(cells.size(), 4);
        EXPECT_EQ(cells[0].value(0), QVariant(kTitle));
        EXPECT_EQ(cells[2].value(0), QVariant(QStringLiteral("1001")));
        EXPECT_EQ(cells[3].value(0), QVariant(QStringLiteral("100201")));
        for (int c = 0; c < 4; ++c) {
            // A zero stays blank, as on screen.
            const double expected = balanceFigure(yyyymm, QStringLiteral("1001"), kBalanceColumns.at(c));
            EXPECT_EQ(cells[2].value(2 + c), expected == 0 ? QVariant() : QVariant(expected))
                << kBalanceColumns.at(c).toStdString();
        }
    }

    // The save-as dialog answered with the path.
    struct Answers {
        explicit Answers(const QString& file) : path(file)
        {
            old = SetQoSaveFileChooser([this](QWidget*, const QString&, const QStringList&, int&, const QString&) {
                return path;
            });
        }
        ~Answers() { SetQoSaveFileChooser(old); }
        QString path;
        QoSaveFileChooser old;
    };

    std::unique_ptr<CQoMainFrm> frame;
    CBbDataType* module = nullptr;
    QoBbDialogRunner oldRunner;
    QStringList shown;
    bool textFormat = false;
};

TEST_P(MonthlyStatementRoadTest, TwoComputedMonthsShowPrintAndSaveTheirTextsAndFigures)
{
    makeReport();
    if (HasFatalFailure())
        return;
    for (const auto& [month, yyyymm] : {std::pair{QStringLiteral("Y01"), QStringLiteral("202301")},
                                        std::pair{QStringLiteral("Y02"), QStringLiteral("202302")}}) {
        SCOPED_TRACE(month.toStdString());
        CQobbChildFrm* child = computeMonth(month);
        ASSERT_TRUE(child);
        checkMonth(child, yyyymm);
        ASSERT_TRUE(child->close());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // January as stored: opened again, it shows what was computed and saved.
    CQobbChildFrm* again = nullptr;
    {
        module->RefreshTree();
        module->SelectReportItem({QStringLiteral("1"), QStringLiteral("N2023"), QStringLiteral("Y01")});
        ScriptedModals modals;
        modals.steps.push_back([](QDialog& dialog) { QMetaObject::invokeMethod(&dialog, "accept"); });
        module->OnTreeOpen(frame->FunctionTree()->currentItem());
        again = activeReport();
    }
    ASSERT_TRUE(again);
    CQobbDocState* state = viewOf(again)->State();
    EXPECT_EQ(GetVisibleText(state->GetCellEditText(0, 0, true)), kTitle);
    EXPECT_EQ(GetVisibleText(state->GetCellEditText(5, 2, true)), QStringLiteral("5,999.25"));
}

QOLT_ENGINE_SUITE(MonthlyStatementRoadTest);

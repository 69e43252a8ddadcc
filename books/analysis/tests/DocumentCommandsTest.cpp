// The document commands as an operator reaches them: the main window's 文件 and 编辑 menus and
// the frame's toolbar of every kind of document window, on a computer without a printer (the
// test run has none, and no stand-in printer is installed here).

#include "books/accountbook/BookTemplates.h"
#include "books/analysis/CkRptDlg.h"
#include "books/analysis/CwBalDoc.h"
#include "ledger/tests/VoucherFixture.h"

#include "controls/app/CQoChildFrm.h"
#include "controls/app/CommandIds.h"
#include "controls/app/CtrlIds.h"
#include "controls/app/PrintHooks.h"
#include "controls/app/UiPrompts.h"
#include "controls/export/ExcelWorkbook.h"
#include "documents/DocTemplate.h"
#include "documents/DocFrame.h"
#include "documents/FormDataType.h"
#include "documents/QoDoc.h"
#include "ledger/CwPrjView.h"
#include "shell/QoDTTree.h"
#include "shell/QoMainFrm.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/PdfInspect.h"
#include "tests/support/ScriptedDialog.h"
#include "tests/support/ZipMember.h"
#include "views/FormView.h"
#include "views/PrintLoop.h"
#include "views/TableViews.h"
#include "views/ViewDialogs.h"
#include "vouchers/CwPzDlg.h"
#include "vouchers/CwpzView.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QToolBar>

#include <functional>
#include <memory>

namespace {

constexpr int kDocumentProperties = 43030;

// Every way the program answers the operator, recorded: messages, the program's dialogs, modal
// windows of the platform, the save dialog and the print dialogs. The save dialog answers
// saveAnswer (empty: cancelled), the print dialog and the program's dialogs are cancelled, and
// the preview closes at once unless the real window is wanted.
class Answers {
public:
    explicit Answers(bool realPreview = false)
    {
        m_oldRunner = SetQoDialogRunner([this](QDialog* dialog) {
            dialogs << QString::fromLatin1(dialog->metaObject()->className());
            return int(QDialog::Rejected);
        });
        m_oldChooser = SetQoSaveFileChooser(
            [this](QWidget*, const QString& proposed, const QStringList& filters, int&, const QString&) {
                saveAsked << proposed;
                offered = filters;
                return saveAnswer;
            });
        QoPrintDialogs print;
        print.printDialog = [this](QoPrintInfo&) {
            ++printDialogs;
            return false;
        };
        if (!realPreview)
            print.preview = [this](QPrinter&, const std::function<void(QPrinter*)>&, QWidget*) { ++previews; };
        m_oldPrint = SetQoPrintDialogs(print);
    }
    ~Answers()
    {
        SetQoDialogRunner(m_oldRunner);
        SetQoSaveFileChooser(m_oldChooser);
        SetQoPrintDialogs(m_oldPrint);
    }
    int count() const
    {
        return int(recorder.messages.size() + recorder.questions.size() + dialogs.size() + saveAsked.size()
                   + modals.shown.size()) + printDialogs + previews;
    }
    QString text() const
    {
        return (recorder.messages + recorder.questions + dialogs + saveAsked + modals.shown).join(u'|');
    }

    MessageRecorder recorder;
    ScriptedModals modals;
    QStringList dialogs;
    QStringList saveAsked;
    QStringList offered;
    QString saveAnswer;
    int printDialogs = 0;
    int previews = 0;

private:
    QoDialogRunner m_oldRunner;
    QoSaveFileChooser m_oldChooser;
    QoPrintDialogs m_oldPrint;
};

QString withoutBlanks(QString text)
{
    return text.remove(QRegularExpression(QStringLiteral("\\s")));
}

} // namespace

// The 2023 books of the voucher fixture with one voucher entered: 1001 debit 100, 2001 credit.
class DocumentCommandsTest : public VoucherTest {
protected:
    static void SetUpTestSuite()
    {
        InstallVouchers();
        InstallAccountBooks();
        InstallAnalysisTables();
        InstallTableViews();
    }
    static void TearDownTestSuite() { SetQoPrintHooks({}); }
    void SetUp() override
    {
        VoucherTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        SignInToApplication();
        ASSERT_EQ(save(header(QStringLiteral("20230410"), QStringLiteral("J0001")), balancedLines(100)), 2)
            << error().toStdString();
        ASSERT_TRUE(QoDefaultPrinterName().isEmpty()) << "the test run has a printer";
        frame = std::make_unique<CQoMainFrm>();
        app->SetMainWindow(frame.get());
        frame->resize(1200, 800);
        frame->show();
        frame->FunctionTree()->Build();
    }
    void TearDown() override
    {
        if (frame) {
            MessageRecorder closing;
            frame->MdiArea()->closeAllSubWindows();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            app->SetMainWindow(nullptr);
            frame.reset();
        }
        ClearDocTemplates();
        VoucherTest::TearDown();
    }

    // The function-tree item opened as a double click opens it; the conditions dialog is taken
    // as it comes. The new document window, or null.
    CQoChildFrm* openItem(const QString& caption, const std::function<int(QDialog*)>& answer = {})
    {
        // The cashier books have items of the same names: the accounting books' branch only.
        QTreeWidgetItem* item = nullptr;
        std::function<void(QTreeWidgetItem*)> find = [&](QTreeWidgetItem* parent) {
            for (int i = 0; parent && i < parent->childCount() && !item; ++i) {
                if (parent->child(i)->text(0) == caption)
                    item = parent->child(i);
                else
                    find(parent->child(i));
            }
        };
        find(frame->FunctionTree()->FindModuleItem(1));
        auto* module = dynamic_cast<CFormDataType*>(FindDataType(1));
        if (!item || !module)
            return nullptr;
        const int before = int(frame->MdiArea()->subWindowList().size());
        const QoDialogRunner previous = SetQoDialogRunner([&answer](QDialog* dialog) {
            if (answer)
                return answer(dialog);
            // The voucher directory opens a new voucher by its "&N.新增"; other dialogs say OK.
            if (auto* directory = qobject_cast<CCwPzDlg*>(dialog)) {
                directory->show();
                if (auto* button = qobject_cast<QAbstractButton*>(FindCtrl(directory, 1205)))
                    button->click();
                if (directory->isVisible())
                    directory->reject();
                return directory->result();
            }
            return int(QDialog::Accepted);
        });
        module->OnTreeOpen(item);
        SetQoDialogRunner(previous);
        return activeFrameIfNew(before);
    }
    CQoChildFrm* openDocument(const std::function<CVrlDoc*()>& open)
    {
        const int before = int(frame->MdiArea()->subWindowList().size());
        MessageRecorder quiet;
        open();
        return activeFrameIfNew(before);
    }
    CQoChildFrm* activeFrameIfNew(int before)
    {
        if (frame->MdiArea()->subWindowList().size() != before + 1)
            return nullptr;
        auto* child = qobject_cast<CQoChildFrm*>(frame->MdiArea()->subWindowList().last());
        if (!child)
            return nullptr;
        child->showMaximized();
        frame->MdiArea()->setActiveSubWindow(child);
        return child;
    }

    // Every kind of document window there is, each opened the way the operator opens it, with
    // the name the test reports it by.
    QList<QPair<QString, QPointer<CQoChildFrm>>> openEveryKind()
    {
        QList<QPair<QString, QPointer<CQoChildFrm>>> frames;
        const auto add = [&](const QString& name, CQoChildFrm* child) {
            EXPECT_NE(child, nullptr) << name.toStdString();
            if (child)
                frames << qMakePair(name, QPointer<CQoChildFrm>(child));
        };
        add(QStringLiteral("账务汇总表"), openItem(QStringLiteral("账务汇总表")));
        add(QStringLiteral("余额发生额分布表"), openItem(QStringLiteral("余额发生额分布表")));
        for (int kind : {0, 1, 2, 3, 4, 5, 6, 7, 10, 11, 12, 13})
            add(BalanceTableCaption(kind), openItem(BalanceTableCaption(kind)));
        add(QStringLiteral("操作及查询"), openItem(QStringLiteral("操作及查询")));
        add(QStringLiteral("标准账簿"), openDocument([&] {
                return OpenStandardBook({unitCode(), QStringLiteral("1001"), QStringLiteral("-1"), QStringLiteral("202301"),
                                         QStringLiteral("202312")});
            }));
        add(QStringLiteral("年初余额"), openDocument([] { return OpenOpeningBalances(1); }));
        return frames;
    }
    QString unitCode() const
    {
        for (QMdiSubWindow* child : frame->MdiArea()->subWindowList())
            if (auto* doc = qobject_cast<CQoDoc*>(static_cast<CQoDocFrame*>(child)->Document()))
                return doc->GetUnitCode();
        return QString();
    }

    QMenu* menu(const QString& title) const
    {
        for (QAction* action : frame->menuBar()->actions())
            if (action->menu() && action->text() == title)
                return action->menu();
        return nullptr;
    }
    // The menu's item of the command as the menu shows it now, or null.
    QAction* menuItem(QMenu* m, int commandId) const
    {
        emit m->aboutToShow();
        for (QAction* action : m->actions())
            if (CommandIdOf(action) == commandId && action->isVisible())
                return action;
        return nullptr;
    }
    static CQoFormView* viewOf(CQoChildFrm* child) { return child->findChild<CQoFormView*>(); }
    static QString picture(const QString& name) { return QCoreApplication::applicationDirPath() + u'/' + name; }
    QString engine() const { return isPg() ? QStringLiteral("pg") : QStringLiteral("sqlite"); }

    std::unique_ptr<CQoMainFrm> frame;
};

// Every document window: each item of 文件 and 编辑 that is enabled is carried out, and each
// of 文件's answers the operator (a window, a message, the save dialog, the preview); a toolbar
// button that is enabled is carried out. Save As and print preview are enabled for every kind,
// since every kind can do them, and Save As offers the four kinds of file and writes the PDF
// file named, which holds the window's title.
TEST_P(DocumentCommandsTest, EveryEnabledDocumentCommandAnswers)
{
    const auto frames = openEveryKind();
    ASSERT_EQ(frames.size(), 17);
    QMenu* file = menu(QStringLiteral("文件(&F)"));
    QMenu* edit = menu(QStringLiteral("编辑(&E)"));
    ASSERT_TRUE(file && edit);
    QTemporaryDir dir;
    const int fileCommands[] = {QoCmd::SaveAs, QoCmd::PageSetup, QoCmd::Print, QoCmd::PrintPreview, kDocumentProperties};
    const int editCommands[] = {QoCmd::Copy, QoCmd::Cut, QoCmd::Paste, 57636, 57640, 57641, QoCmd::Refresh};
    for (const auto& [name, child] : frames) {
        ASSERT_TRUE(child) << name.toStdString();
        frame->MdiArea()->setActiveSubWindow(child);
        for (int id : {QoCmd::SaveAs, QoCmd::PrintPreview}) {
            QAction* item = menuItem(file, id);
            EXPECT_TRUE(item && item->isEnabled()) << name.toStdString() << " " << id;
        }
        for (int id : fileCommands) {
            QAction* item = menuItem(file, id);
            if (!item || !item->isEnabled())
                continue;
            Answers answers;
            if (id == QoCmd::SaveAs)
                answers.saveAnswer = dir.filePath(name + QStringLiteral(".pdf"));
            item->trigger();
            EXPECT_GT(answers.count(), 0) << name.toStdString() << ": " << item->text().toStdString() << " did nothing";
            if (id != QoCmd::SaveAs)
                continue;
            for (const char* kind : {"文本文件(*.txt)", "Excel文件(*.xlsx)", "Access数据库文件(*.db)", "PDF文件(*.pdf)"})
                EXPECT_TRUE(answers.offered.join(u'|').contains(QString::fromUtf8(kind)))
                    << name.toStdString() << ": " << answers.offered.join(u'|').toStdString();
            EXPECT_TRUE(answers.recorder.messages.isEmpty()) << answers.recorder.messages.join(u'|').toStdString();
            const QString title = withoutBlanks(pdfinspect::Normalised(viewOf(child)->GetExportTitle()));
            EXPECT_TRUE(withoutBlanks(pdfinspect::Normalised(pdfinspect::Text(answers.saveAnswer))).contains(title))
                << name.toStdString() << ": " << title.toStdString();
        }
        for (int id : editCommands) {
            QAction* item = menuItem(edit, id);
            if (!item || !item->isEnabled())
                continue;
            Answers answers;
            EXPECT_TRUE(frame->OnCommand(id)) << name.toStdString() << ": " << item->text().toStdString();
        }
        // The frame's buttons as the pointer finds them.
        for (QToolBar* bar : child->findChildren<QToolBar*>()) {
            QEvent enter(QEvent::Enter);
            QApplication::sendEvent(bar, &enter);
            for (QAction* button : bar->actions()) {
                const int id = CommandIdOf(button);
                if (id <= 0 || !button->isEnabled())
                    continue;
                Answers answers;
                EXPECT_TRUE(child->RouteCommand(id)) << name.toStdString() << ": button " << button->text().toStdString();
                if (!child)
                    break;
            }
        }
    }
}

// Every document window, without a printer: 打印预览 paints its pages on the PDF-backed
// printer of the page setup's paper, and 另存为 PDF writes exactly those pages (as many, the
// same size) with the window's title and an amount of its cells as the window shows it (ASCII
// digits and separators), in embedded faces whose text a reader can copy.
TEST_P(DocumentCommandsTest, EveryDocumentSavesAsPdfThePagesItsPreviewShows)
{
    const auto frames = openEveryKind();
    ASSERT_EQ(frames.size(), 17);
    QMenu* file = menu(QStringLiteral("文件(&F)"));
    ASSERT_NE(file, nullptr);
    QTemporaryDir dir;
    int n = 0;
    for (const auto& [name, child] : frames) {
        ASSERT_TRUE(child) << name.toStdString();
        SCOPED_TRACE(name.toStdString());
        frame->MdiArea()->setActiveSubWindow(child);
        auto* doc = qobject_cast<CQoDoc*>(static_cast<CQoDocFrame*>(child.data())->Document());
        ASSERT_NE(doc, nullptr);
        const QString previewed = dir.filePath(QStringLiteral("preview%1.pdf").arg(++n));
        QPrinter::OutputFormat format = QPrinter::NativeFormat;
        QString previewSize;
        {
            Answers answers;
            QoPrintDialogs print;
            // The preview's pages, painted as the preview window paints them, kept in a file.
            print.preview = [&](QPrinter& printer, const std::function<void(QPrinter*)>& paint, QWidget*) {
                format = printer.outputFormat();
                QPrinter pages(QPrinter::HighResolution);
                pages.setOutputFormat(QPrinter::PdfFormat);
                pages.setOutputFileName(previewed);
                pages.setPageLayout(printer.pageLayout());
                pages.setFullPage(printer.fullPage());
                paint(&pages);
            };
            const QoPrintDialogs kept = SetQoPrintDialogs(print);
            QAction* preview = menuItem(file, QoCmd::PrintPreview);
            ASSERT_TRUE(preview && preview->isEnabled());
            preview->trigger();
            SetQoPrintDialogs(kept);
            EXPECT_TRUE(answers.recorder.messages.isEmpty()) << answers.text().toStdString();
        }
        EXPECT_EQ(format, QPrinter::PdfFormat);
        const int previewPages = pdfinspect::Pages(previewed);
        ASSERT_GE(previewPages, 1);

        Answers answers;
        answers.saveAnswer = dir.filePath(QStringLiteral("saved%1.pdf").arg(n));
        QAction* saveAs = menuItem(file, QoCmd::SaveAs);
        ASSERT_TRUE(saveAs && saveAs->isEnabled());
        saveAs->trigger();
        EXPECT_TRUE(answers.recorder.messages.isEmpty()) << answers.text().toStdString();
        const QString saved = answers.saveAnswer;
        EXPECT_EQ(pdfinspect::Pages(saved), previewPages);
        EXPECT_EQ(pdfinspect::PageSize(saved), pdfinspect::PageSize(previewed));
        EXPECT_EQ(pdfinspect::FontProblems(saved), QString());
        const QString text = pdfinspect::Text(saved);
        const QString title = withoutBlanks(pdfinspect::Normalised(viewOf(child)->GetExportTitle()));
        // The title's brackets as the window's title types them, full-width or not.
        EXPECT_TRUE(withoutBlanks(pdfinspect::Normalised(text)).contains(title)) << title.toStdString();
        EXPECT_FALSE(text.contains(QRegularExpression(QStringLiteral("[\\x{FF10}-\\x{FF19}\\x{FF0C}\\x{FF0E}]"))))
            << "full-width digits: " << text.toStdString();
        // The first amount of the window's cells, as the window shows it.
        QString amount;
        for (int r = 0; r < doc->RowCount() && amount.isEmpty(); ++r)
            for (int c = 0; c < doc->ShownCount() && amount.isEmpty(); ++c) {
                const QString cell = doc->GetCellText(r, c, QStringLiteral("TEXT"));
                if (doc->IsNumberColumn(c) && cell.contains(QLatin1Char('.')))
                    amount = cell.trimmed();
            }
        if (!amount.isEmpty()) {
            EXPECT_TRUE(text.contains(amount)) << amount.toStdString() << " in " << text.toStdString();
        }
    }
}

// 账务汇总表 opened from the function tree: a workbook saved from the menu reads back with the
// title and the voucher's accounts.
TEST_P(DocumentCommandsTest, SummaryTableWorkbook)
{
    CQoChildFrm* child = openItem(QStringLiteral("账务汇总表"));
    ASSERT_NE(child, nullptr);
    QTemporaryDir dir;
    Answers answers;
    answers.saveAnswer = dir.filePath(QStringLiteral("账务汇总表.xlsx"));
    QAction* saveAs = menuItem(menu(QStringLiteral("文件(&F)")), QoCmd::SaveAs);
    ASSERT_NE(saveAs, nullptr);
    saveAs->trigger();
    EXPECT_TRUE(answers.recorder.messages.isEmpty()) << answers.text().toStdString();
    QList<QVariantList> cells;
    ASSERT_TRUE(ReadExcelCells(answers.saveAnswer, cells));
    ASSERT_FALSE(cells.isEmpty());
    EXPECT_EQ(cells[0].value(0).toString(), QStringLiteral("账务汇总表"));
    QStringList codes;
    for (const QVariantList& row : cells)
        codes << row.value(0).toString();
    EXPECT_TRUE(codes.contains(QStringLiteral("1001")) && codes.contains(QStringLiteral("2001"))) << codes.join(u',').toStdString();
}

// 余额发生额分布表 (codes down, the column group's items across) saved as a workbook from the menu:
// every cell of the body and of the totals row reads back as the window shows it, texts (codes
// among them) as texts and amounts as numbers in the window's number format.
TEST_P(DocumentCommandsTest, DistributionTableWorkbookHoldsTheWindowsCells)
{
    // Movements of 1122 on both items of group B, spread across the items.
    ASSERT_TRUE(CQoPrj().InstallFixedGroups(&db, false)) << db.GetLastError().toStdString();
    const struct {
        const char* account;
        int side;
        double amount;
        const char* item;
    } movements[] = {{"1122", 1, 1234.5, "001"}, {"1122", 1, 20, "002"}, {"2001", -1, 1254.5, ""}};
    for (const auto& m : movements) {
        CCwBill r = line(QString(), QStringLiteral("202304"), QStringLiteral("J0002"), QString::fromLatin1(m.account),
                         m.side, m.amount);
        r.GetStr(CCwBill::ColReviewer) = QStringLiteral("001");
        r.GetStr(CCwBill::ColInternal) = QStringLiteral("0");
        r.GetStr(CCwBill::ColAux0 + 1) = QString::fromLatin1(m.item);
        insert(r);
    }
    QStringList groups;
    CQoChildFrm* child = openItem(QStringLiteral("余额发生额分布表"), [&](QDialog* dialog) {
        auto* conditions = dynamic_cast<CCkRptDlg*>(dialog);
        if (!conditions)
            return int(QDialog::Accepted);
        conditions->show();
        for (const auto& [id, text] : {std::pair{2004, "2023"}, std::pair{2008, "04"}})
            if (auto* period = qobject_cast<QComboBox*>(FindCtrl(conditions, id)))
                period->setCurrentIndex(period->findText(QString::fromLatin1(text), Qt::MatchStartsWith));
        QComboBox* columns = conditions->Combo(1304);
        for (int i = 0; i < columns->count(); ++i)
            groups << columns->itemText(i);
        columns->setCurrentIndex(columns->findText(QStringLiteral("B"), Qt::MatchStartsWith));
        conditions->OnColumnGroupChanged();
        // The month's balance in the amount columns.
        conditions->Combo(1303)->setCurrentIndex(1);
        conditions->OnAmountColumnChanged();
        conditions->OnOK();
        return conditions->result();
    });
    ASSERT_NE(child, nullptr) << "column groups: " << groups.join(u',').toStdString();
    auto* doc = qobject_cast<CQoDoc*>(static_cast<CQoDocFrame*>(child)->Document());
    ASSERT_NE(doc, nullptr);
    QTemporaryDir dir;
    Answers answers;
    answers.saveAnswer = dir.filePath(QStringLiteral("余额发生额分布表.xlsx"));
    QAction* saveAs = menuItem(menu(QStringLiteral("文件(&F)")), QoCmd::SaveAs);
    ASSERT_NE(saveAs, nullptr);
    saveAs->trigger();
    EXPECT_TRUE(answers.recorder.messages.isEmpty()) << answers.text().toStdString();
    const QString path = answers.saveAnswer;
    QList<QVariantList> cells;
    ASSERT_TRUE(ReadExcelCells(path, cells));

    // The number format of a cell: its style's numFmtId, then that format's code.
    const QString sheet = QString::fromUtf8(zipinspect::Member(path, "xl/worksheets/sheet1.xml"));
    const QString styles = QString::fromUtf8(zipinspect::Member(path, "xl/styles.xml"));
    QString xfs = styles.mid(styles.indexOf(QStringLiteral("<cellXfs")));
    xfs.truncate(xfs.indexOf(QStringLiteral("</cellXfs>")));
    QStringList styleFormats;
    const QRegularExpression xf(QStringLiteral("<xf [^>]*numFmtId=\"(\\d+)\""));
    for (const QRegularExpressionMatch& m : xf.globalMatch(xfs))
        styleFormats << m.captured(1);
    const auto formatOf = [&](int row, int column) {
        const QString ref = QString(QChar(u'A' + column)) + QString::number(row + 1);
        const QRegularExpressionMatch style =
            QRegularExpression(QStringLiteral("<c r=\"%1\" s=\"(\\d+)\"").arg(ref)).match(sheet);
        const QString id = style.hasMatch() ? styleFormats.value(style.captured(1).toInt()) : QString();
        const QRegularExpressionMatch code =
            QRegularExpression(QStringLiteral("<numFmt numFmtId=\"%1\" formatCode=\"([^\"]*)\"").arg(id)).match(styles);
        // The built-in formats have no entry of their own.
        static const QHash<QString, QString> builtIn{{"1", "0"}, {"2", "0.00"}, {"3", "#,##0"}, {"4", "#,##0.00"}};
        return code.hasMatch() ? code.captured(1) : builtIn.value(id, id);
    };
    // The format that shows a number as the window shows it: its decimals, and the thousands
    // separators unless the window leaves them out.
    const auto formatShowing = [&](const QString& shown) {
        const qsizetype point = shown.indexOf(u'.');
        const QString decimals = point < 0 ? QString() : u'.' + QString(shown.size() - point - 1, u'0');
        return (doc->NoSeparators() ? QStringLiteral("0") : QStringLiteral("#,##0")) + decimals;
    };

    const int n = doc->ShownCount();
    ASSERT_LE(n, 26);
    const int first = 1 + doc->Template().HeadNoteRowCount(0) + doc->Template().TopNum();
    const int rows = doc->RowCount();
    ASSERT_GT(rows, 0);
    ASSERT_GE(cells.size(), first + rows + doc->TotalsRowCount());
    const auto isNumber = [&](int p) { return doc->ValueType(doc->ColumnMap().value(p)) == QLatin1String("NUMBER"); };
    int amounts = 0;
    QStringList codes;
    for (int r = 0; r < rows; ++r) {
        for (int p = 0; p < n; ++p) {
            const QString shown = doc->GetCellText(r, p, QStringLiteral("TEXT")).trimmed();
            const QVariant cell = cells[first + r].value(p);
            const std::string where = QStringLiteral("row %1 column %2 \"%3\"").arg(r).arg(p).arg(shown).toStdString();
            bool numeric = false;
            const double value = QString(shown).remove(u',').toDouble(&numeric);
            if (isNumber(p) && numeric) {
                if (qAbs(value) < 0.0000001) {
                    EXPECT_TRUE(cell.isNull()) << where;
                    continue;
                }
                ASSERT_EQ(cell.typeId(), QMetaType::Double) << where;
                EXPECT_DOUBLE_EQ(cell.toDouble(), value) << where;
                EXPECT_EQ(formatOf(first + r, p), formatShowing(shown)) << where;
                ++amounts;
            } else if (shown.isEmpty()) {
                EXPECT_TRUE(cell.isNull() || cell.toString().isEmpty()) << where;
            } else {
                ASSERT_EQ(cell.typeId(), QMetaType::QString) << where;
                EXPECT_EQ(cell.toString().trimmed(), shown) << where;
                if (p == 0)
                    codes << shown;
            }
        }
    }
    EXPECT_EQ(amounts, 2) << "1122's balance on each item";
    EXPECT_TRUE(codes.contains(QStringLiteral("1122"))) << codes.join(u',').toStdString();

    // The totals row: the column sums the window shows, as numbers in the column's format.
    ASSERT_GT(doc->TotalsRowCount(), 0);
    QStringList totals;
    doc->BuildTotalsRow(0, rows, totals);
    int summed = 0;
    const int totalRow = first + rows;
    for (int p = 0; p < n; ++p) {
        const int m = doc->ColumnMap().value(p);
        if (!isNumber(p) || doc->TotalMode(m) != 1)
            continue;
        const double value = totals.value(p).toDouble();
        const QVariant cell = cells[totalRow].value(p);
        if (qAbs(value) < 0.0000001) {
            EXPECT_TRUE(cell.isNull()) << p;
            continue;
        }
        ASSERT_EQ(cell.typeId(), QMetaType::Double) << p << " " << cell.toString().toStdString();
        EXPECT_DOUBLE_EQ(cell.toDouble(), value) << p;
        EXPECT_EQ(formatOf(totalRow, p), formatShowing(doc->ShownNumberText(p, totals.value(p)))) << p;
        ++summed;
    }
    EXPECT_EQ(summed, 2) << "the totals row sums the amounts";
    const int label = doc->GetTotalsLabelSpan().first;
    EXPECT_EQ(cells[totalRow].value(label).toString(), QStringLiteral("合计"));
}

// Without a printer the preview of 账务汇总表 shows its pages on A4 (the page setup's paper)
// drawn on a PDF-backed printer; the preview's print button and 打印 itself say that there is
// no printer, and nothing is printed or logged as printed.
TEST_P(DocumentCommandsTest, WithoutAPrinterThePreviewShowsThePagesAndPrintSaysWhy)
{
    CQoChildFrm* child = openItem(QStringLiteral("账务汇总表"));
    ASSERT_NE(child, nullptr);
    QMenu* file = menu(QStringLiteral("文件(&F)"));
    const auto printedLog = [&] {
        return column(QStringLiteral("Select sNote From QoLog Where sNote Like '打印%'"));
    };
    {
        Answers answers(true);
        int pages = -1;
        QPrinter::OutputFormat format = QPrinter::NativeFormat;
        QPageLayout layout;
        answers.modals.steps.push_back([&](QDialog& dialog) {
            auto* preview = qobject_cast<QPrintPreviewDialog*>(&dialog);
            if (!preview)
                return;
            if (auto* pane = preview->findChild<QPrintPreviewWidget*>())
                pages = pane->pageCount();
            format = preview->printer()->outputFormat();
            layout = preview->printer()->pageLayout();
            dialog.grab().save(picture(QStringLiteral("preview-without-printer-%1.png").arg(engine())));
            for (QAction* action : dialog.findChildren<QAction*>())
                if (action->text() == QCoreApplication::translate("QPrintPreviewDialog", "Print"))
                    action->trigger();
        });
        QAction* preview = menuItem(file, QoCmd::PrintPreview);
        ASSERT_TRUE(preview && preview->isEnabled());
        preview->trigger();
        ASSERT_EQ(answers.modals.shown.size(), 1) << answers.text().toStdString();
        EXPECT_TRUE(answers.modals.shown.first().endsWith(QStringLiteral("|QPrintPreviewDialog")));
        EXPECT_GE(pages, 1);
        EXPECT_EQ(format, QPrinter::PdfFormat);
        EXPECT_EQ(layout.pageSize().id(), QPageSize::A4);
        EXPECT_EQ(answers.recorder.messages, QStringList{NoPrinterText()});
    }
    {
        Answers answers;
        QAction* print = menuItem(file, QoCmd::Print);
        ASSERT_TRUE(print && print->isEnabled());
        print->trigger();
        EXPECT_EQ(answers.recorder.messages, QStringList{NoPrinterText()});
        EXPECT_EQ(answers.printDialogs, 0);
        EXPECT_FALSE(viewOf(child)->HasPrinted());
    }
    EXPECT_TRUE(printedLog().isEmpty()) << printedLog().join(u'|').toStdString();
}

QOLT_ENGINE_SUITE(DocumentCommandsTest);

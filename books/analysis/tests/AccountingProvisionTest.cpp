// What the accounting modules give the accounting archive and the data provision: the archive
// entries of the year and their pages, the provision kinds and the workbooks they write.

#include "books/accountbook/BookTemplates.h"
#include "books/accountbook/CwDayBookDoc.h"
#include "books/analysis/CwBalDoc.h"
#include "ledger/tests/VoucherFixture.h"

#include "accounts/CwDataType.h"
#include "codetables/CQoArchive.h"
#include "controls/export/ExcelWorkbook.h"
#include "controls/export/PdfWriter.h"
#include "controls/lists/CtrlThread.h"
#include "documents/DocTemplate.h"
#include "documents/FormList.h"
#include "documents/VrlDoc.h"
#include "foundation/records/CQoAtrib.h"
#include "foundation/util/QoProvide.h"
#include "tests/support/PdfInspect.h"
#include "tests/support/ZipMember.h"
#include "vouchers/CwpzView.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <memory>

// The 2023 books of the voucher fixture with the voucher window and the balance and summary
// tables installed, and two stored summary tables of the accounting books.
class AccountingProvisionTest : public VoucherTest {
protected:
    static void SetUpTestSuite()
    {
        InstallVouchers();
        InstallAnalysisTables();
    }
    void SetUp() override
    {
        VoucherTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        SignInToApplication();
        storeSummaryTable(1, QStringLiteral("#co_name收入明细表"));
        storeSummaryTable(2, QStringLiteral("支出明细表"));
    }
    void TearDown() override
    {
        ClearDocTemplates();
        VoucherTest::TearDown();
    }

    // A copy of the summary table's default template under the number and title.
    void storeSummaryTable(int number, const QString& title)
    {
        std::unique_ptr<CVrlDoc> doc(CreateDocumentForKey(110, 0));
        ASSERT_TRUE(doc);
        auto* table = qobject_cast<CQoDoc*>(doc.get());
        ASSERT_TRUE(table);
        CQoFormList form;
        form.CopyTemplate(table->Template());
        form.SetName(title);
        ASSERT_TRUE(form.SaveTemplateAs(&db, 110, number, true)) << db.GetLastError().toStdString();
    }
    static CCwDataType& module(int id)
    {
        auto* type = dynamic_cast<CCwDataType*>(FindDataType(id));
        EXPECT_TRUE(type);
        return *type;
    }
    // "id name class choices choice" of each entry.
    QStringList entriesOf(int id)
    {
        QList<CQoArchive> items;
        const int listed = module(id).GetProvidableItems(&db, items);
        EXPECT_EQ(listed, items.size()) << db.GetLastError().toStdString();
        QStringList out;
        for (const CQoArchive& e : std::as_const(items))
            out << QStringLiteral("%1 %2 %3 %4 %5")
                       .arg(e.Id(), e.GetStr(CQoArchive::ColName), e.GetStr(CQoArchive::ColClass),
                            e.GetStr(CQoArchive::ColChoices))
                       .arg(e.GetLong(CQoArchive::ColChoice));
        return out;
    }
};

// The archive lists the accounts, the vouchers of the open year (2023), the books up to it, the
// balance table and the stored summary tables; the cashier books have no voucher entry.
TEST_P(AccountingProvisionTest, ArchiveEntriesFollowTheData)
{
    const QStringList tables = {
        QStringLiteral("CwBalDoc_1 会计余额及发生额表 QodDoc 到年;到月 1"),
        QStringLiteral("CwRptDoc_1_1 收入明细表 QodDoc 到年;到月 1"),
        QStringLiteral("CwRptDoc_1_2 支出明细表 QodDoc 到年;到月 1"),
    };
    EXPECT_EQ(entriesOf(1), QStringList{QStringLiteral("CWPRG10 总账科目 QoList  0")} + tables);

    // A voucher of the next year makes no voucher entry, but its rows are no book of 2023.
    ASSERT_EQ(save(header(QStringLiteral("20240305"), QStringLiteral("J0001")), balancedLines(30)), 2)
        << error().toStdString();
    EXPECT_EQ(entriesOf(1), QStringList{QStringLiteral("CWPRG10 总账科目 QoList  0")} + tables);

    ASSERT_EQ(save(header(QStringLiteral("20230305"), QStringLiteral("J0001")), balancedLines(10)), 2)
        << error().toStdString();
    EXPECT_EQ(entriesOf(1), QStringList({QStringLiteral("CWPRG10 总账科目 QoList  0"),
                                         QStringLiteral("CWDIR1 记账凭证 QoDoc  0"),
                                         QStringLiteral("CWBOOK1 会计账簿 VrlCardDoc  0")})
                                + tables);

    // The cashier books keep no accounts, books or summary tables here.
    EXPECT_EQ(entriesOf(2), QStringList{QStringLiteral("CwBalDoc_2 出纳余额及发生额表 QodDoc 到年;到月 1")});
}

// The voucher entry writes the year's vouchers into the archive, one chapter per month; an
// entry whose document is not part of the program, or that is not the module's, writes nothing.
TEST_P(AccountingProvisionTest, VoucherEntryExportsTheYearsVouchers)
{
    ASSERT_EQ(save(header(QStringLiteral("20230305"), QStringLiteral("J0001")), balancedLines(10)), 2)
        << error().toStdString();
    ASSERT_EQ(save(header(QStringLiteral("20230320"), QStringLiteral("J0002")), balancedLines(20)), 2)
        << error().toStdString();
    ASSERT_EQ(save(header(QStringLiteral("20230510"), QStringLiteral("J0001")), balancedLines(30)), 2)
        << error().toStdString();
    ASSERT_EQ(save(header(QStringLiteral("20240305"), QStringLiteral("J0001")), balancedLines(40)), 2)
        << error().toStdString();
    QList<CQoArchive> items;
    ASSERT_GT(module(1).GetProvidableItems(&db, items), 0);
    const auto entry = [&](const QString& id) {
        for (const CQoArchive& e : std::as_const(items))
            if (e.Id() == id)
                return e;
        ADD_FAILURE() << id.toStdString();
        return CQoArchive();
    };

    CQoPdfDoc pdf;
    ASSERT_TRUE(pdf.IsOpen());
    CCtrlThread task(&db);
    CQoArchive vouchers = entry(QStringLiteral("CWDIR1"));
    vouchers.SetFirstPage(1);
    QList<CQoArchive> chapters;
    EXPECT_EQ(module(1).GetProvideItemInfo(&db, vouchers, chapters, &task, pdf), 3) << error().toStdString();
    QStringList months;
    for (const CQoArchive& c : std::as_const(chapters))
        months << c.GetStr(CQoArchive::ColName);
    EXPECT_EQ(months, (QStringList{QStringLiteral("3月"), QStringLiteral("5月")}));
    EXPECT_GE(pdf.PageCount(), 3);

    for (const QString& id : {QStringLiteral("CWBOOK1"), QStringLiteral("CwRptDoc_9_1"), QStringLiteral("Other")}) {
        CQoArchive other = entry(QStringLiteral("CWDIR1"));
        other.SetId(id);
        QList<CQoArchive> none;
        EXPECT_EQ(module(1).GetProvideItemInfo(&db, other, none, &task, pdf), 0) << id.toStdString();
        EXPECT_TRUE(none.isEmpty());
    }
    QList<CQoArchive> none;
    EXPECT_EQ(module(2).GetProvideItemInfo(&db, vouchers, none, &task, pdf), 0);
}

// The balance and summary tables go into the archive for the year, and with "到月" for each of
// its months too, on the archive's own conditions: the voucher's accounts show in its pages.
TEST_P(AccountingProvisionTest, BalanceAndSummaryEntriesExportTheYearAndItsMonths)
{
    ASSERT_EQ(save(header(QStringLiteral("20230305"), QStringLiteral("J0001")), balancedLines(10)), 2)
        << error().toStdString();
    QList<CQoArchive> items;
    ASSERT_GT(module(1).GetProvidableItems(&db, items), 0);
    CCtrlThread task(&db);
    for (const QString& id : {QStringLiteral("CwBalDoc_1"), QStringLiteral("CwRptDoc_1_1")}) {
        for (const int choice : {0, 1}) {
            CQoArchive entry;
            for (const CQoArchive& e : std::as_const(items))
                if (e.Id() == id)
                    entry = e;
            ASSERT_EQ(entry.Id(), id);
            entry.GetLong(CQoArchive::ColChoice) = choice;
            entry.SetFirstPage(1);
            CQoPdfDoc pdf;
            ASSERT_TRUE(pdf.IsOpen());
            QList<CQoArchive> chapters;
            const QString where = QStringLiteral("%1 %2").arg(id).arg(choice);
            EXPECT_EQ(module(1).GetProvideItemInfo(&db, entry, chapters, &task, pdf), choice ? 13 : 1)
                << where.toStdString() << ' ' << error().toStdString();
            EXPECT_GT(entry.PageCount(), 0) << where.toStdString();
            EXPECT_EQ(entry.PageCount(), pdf.PageCount()) << where.toStdString();
            if (id == QStringLiteral("CwBalDoc_1") && choice == 0) {
                QTemporaryDir dir;
                const QString file = dir.filePath(QStringLiteral("a.pdf"));
                ASSERT_TRUE(pdf.SaveTo(file));
                const QString text = pdfinspect::Text(file);
                EXPECT_TRUE(text.contains(QStringLiteral("1001")) && text.contains(QStringLiteral("2001")))
                    << text.toStdString();
            }
        }
    }
}

// A document made without a window for a module's data key belongs to that module: the
// cashier's balance table (126) is the accounting template 106 working on the cashier books.
TEST_P(AccountingProvisionTest, ADataKeyNamesItsModule)
{
    const struct {
        int key, module;
    } cases[] = {{106, 1}, {126, 2}, {110, 1}, {130, 2}};
    for (const auto& c : cases) {
        std::unique_ptr<CVrlDoc> doc(CreateDocumentForKey(c.key, 6));
        ASSERT_TRUE(doc) << c.key;
        EXPECT_EQ(doc->ModuleNumber(), c.module) << c.key;
        EXPECT_EQ(doc->DocKey(), c.key);
        EXPECT_EQ(doc->Request().key, c.key - 20 * (c.module - 1));
    }
}

// The accounting books offer the day book, the balance table and one summary item per stored
// summary table; the cashier books offer nothing and write nothing.
TEST_P(AccountingProvisionTest, ProvisionKindsAndWorkbooks)
{
    QList<CQoProvide> kinds;
    EXPECT_EQ(module(2).GetProvideFormats(&db, kinds), 0);
    EXPECT_EQ(module(1).GetProvideFormats(&db, kinds), 3);
    ASSERT_EQ(kinds.size(), 3);
    QStringList keys;
    for (const CQoProvide& k : std::as_const(kinds))
        keys << k.key + u' ' + k.caption;
    EXPECT_EQ(keys, (QStringList{QStringLiteral("pz 序时账簿"), QStringLiteral("yeb 余额表"), QStringLiteral("cwrpt 账务汇总表")}));
    const CQoProvide& reports = kinds.at(2);
    // Only the summary tables write just their chosen sub-items.
    EXPECT_FALSE(kinds.at(0).writesSubItemsOnly);
    EXPECT_FALSE(kinds.at(1).writesSubItemsOnly);
    EXPECT_TRUE(reports.writesSubItemsOnly);
    ASSERT_EQ(reports.subItems.size(), 2);
    EXPECT_EQ(reports.subItems[0].key, QStringLiteral("cwrpt_1_1"));
    EXPECT_EQ(reports.subItems[0].caption, QStringLiteral("收入明细表"));
    EXPECT_EQ(reports.subItems[1].key, QStringLiteral("cwrpt_1_2"));

    ASSERT_EQ(save(header(QStringLiteral("20230305"), QStringLiteral("J0001")), balancedLines(10)), 2)
        << error().toStdString();
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    CQoProvideTarget target;
    target.folder = out.path();
    target.baseName = QStringLiteral("2023_单位_基本账套");
    const auto files = [&] { return QDir(out.path()).entryList(QDir::Files, QDir::Name); };

    for (const CQoProvide& k : std::as_const(kinds))
        EXPECT_EQ(module(2).ProvideItem(&db, k, target), 1);
    EXPECT_TRUE(files().isEmpty());

    // The day book is not part of the program yet: nothing, and no failure.
    EXPECT_EQ(module(1).ProvideItem(&db, kinds.at(0), target), 1);
    EXPECT_TRUE(files().isEmpty());

    EXPECT_EQ(module(1).ProvideItem(&db, kinds.at(1), target), 1) << error().toStdString();
    EXPECT_EQ(module(1).ProvideItem(&db, reports, target), 1) << error().toStdString();
    EXPECT_TRUE(target.ok);
    const QString book = out.filePath(target.baseName + QStringLiteral("(账务汇总表).xlsx"));
    EXPECT_EQ(files(), (QStringList{target.baseName + QStringLiteral("(余额表).xlsx"),
                                    target.baseName + QStringLiteral("(账务汇总表).xlsx")}));
    // The balance table keeps the groups the chart's accounts carry (1122 and 1123: 职员) as
    // columns of its own.
    const QString balances = out.filePath(target.baseName + QStringLiteral("(余额表).xlsx"));
    const QString balanceCells = QString::fromUtf8(zipinspect::Member(balances, "xl/sharedStrings.xml"))
        + QString::fromUtf8(zipinspect::Member(balances, "xl/worksheets/sheet1.xml"));
    EXPECT_TRUE(balanceCells.contains(QStringLiteral("职员"))) << balanceCells.toStdString();
    const QString sheets = QString::fromUtf8(zipinspect::Member(book, "xl/workbook.xml"));
    EXPECT_TRUE(sheets.contains(QStringLiteral("name=\"1_收入明细表\""))) << sheets.toStdString();
    EXPECT_TRUE(sheets.contains(QStringLiteral("name=\"2_支出明细表\""))) << sheets.toStdString();
    EXPECT_EQ(sheets.count(QStringLiteral("<sheet ")), 2);

    // A workbook that cannot be written fails the kind and leaves the ones written before.
    CQoProvideTarget missing = target;
    missing.folder = out.filePath(QStringLiteral("没有的文件夹"));
    const qsizetype shown = rec.messages.size();
    EXPECT_EQ(module(1).ProvideItem(&db, reports, missing), 0);
    EXPECT_FALSE(missing.ok);
    EXPECT_GT(rec.messages.size(), shown);
    EXPECT_EQ(files().size(), 2);
}

// The books provided are made for the provision's period, not for the operator's last filter,
// and carry their amounts: the balance table of March holds the movements of January to March
// and none of May, and so does the day book.
TEST_P(AccountingProvisionTest, ProvidedBooksTakeTheProvisionsPeriodWithTheirAmounts)
{
    if (!FindTemplate(CCwDayBookDoc::kTemplateKey)) {
        ASSERT_TRUE(AddDocTemplate(std::unique_ptr<CQoDocTemplate>(MakeDayBookTemplate())));
    }
    ASSERT_EQ(save(header(QStringLiteral("20230305"), QStringLiteral("J0001")), balancedLines(10)), 2)
        << error().toStdString();
    ASSERT_EQ(save(header(QStringLiteral("20230520"), QStringLiteral("J0002")), balancedLines(27)), 2)
        << error().toStdString();
    // Both reviewed: the books count them.
    ASSERT_TRUE(db.Execute(QStringLiteral("Update CWBOOK1 Set OPR1='002' Where YE='1'")));
    QList<CQoProvide> kinds;
    ASSERT_EQ(module(1).GetProvideFormats(&db, kinds), 3);
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    CQoProvideTarget target;
    target.folder = out.path();
    target.baseName = QStringLiteral("2023_单位_基本账套");
    target.year = QStringLiteral("2023");
    target.month = QStringLiteral("03");
    // The cells of a workbook, each row's texts joined with "|".
    const auto cells = [&](const QString& suffix) {
        QList<CQords> rows;
        EXPECT_TRUE(ReadExcelSheet(rows, out.filePath(target.baseName + suffix))) << suffix.toStdString();
        QStringList lines;
        for (const CQords& row : std::as_const(rows)) {
            QStringList texts;
            for (int c = 0; c < row.GetValueCount(); ++c)
                texts << row.GetValue(c).ToText();
            lines << texts.join(u'|');
        }
        return lines;
    };
    for (const int k : {0, 1})
        EXPECT_EQ(module(1).ProvideItem(&db, kinds.at(k), target), 1) << error().toStdString();
    EXPECT_TRUE(target.ok);

    const QStringList balances = cells(QStringLiteral("(余额表).xlsx"));
    const QString all = balances.join(u'\n');
    const auto rowOf = [&](const QString& code) {
        for (const QString& line : balances)
            if (line.startsWith(code + u'|'))
                return line;
        return QString();
    };
    EXPECT_TRUE(rowOf(QStringLiteral("1001")).split(u'|').contains(QStringLiteral("10"))) << all.toStdString();
    EXPECT_TRUE(rowOf(QStringLiteral("2001")).split(u'|').contains(QStringLiteral("10"))) << all.toStdString();
    EXPECT_FALSE(all.contains(QStringLiteral("27"))) << all.toStdString();
    for (const QString& line : balances)
        EXPECT_FALSE(line.split(u'|').contains(QStringLiteral("C"))) << "a stray heading: " << line.toStdString();

    const QString days = cells(QStringLiteral("(序时账).xlsx")).join(u'\n');
    EXPECT_TRUE(days.contains(QStringLiteral("J0001"))) << days.toStdString();
    EXPECT_FALSE(days.contains(QStringLiteral("J0002"))) << days.toStdString();
}

// The documents offered for provision, as the function tree lists them: vouchers only in the
// accounting books; no standard, active or printed books.
TEST_P(AccountingProvisionTest, ProvidableDocumentsOfTheTree)
{
    const auto titles = [](int id) {
        CCwDataType& type = module(id);
        type.RebuildTree();
        QList<CQoAtrib> options;
        type.GetProvideItemTitle(options);
        QStringList out;
        for (const CQoAtrib& o : std::as_const(options))
            out << o.key + u' ' + o.caption;
        return out;
    };
    const QStringList books = titles(1);
    for (const char* expected : {"101-0 记账凭证", "106-1 (会计)余额表", "106-6 (会计)余额及发生额表", "107-0 (会计)余额发生额分布表",
                                 "108-0 (会计)利息计算", "109-0 (会计)序时账簿", "110-0 (会计)××明细表",
                                 "110-2 (会计)支出明细表", "113-0 (会计)账龄分析表", "116-0 (会计)资金周转分析"})
        EXPECT_TRUE(books.contains(QString::fromUtf8(expected))) << expected << "\n" << books.join(u'\n').toStdString();
    for (const QString& line : books)
        EXPECT_FALSE(line.startsWith(QStringLiteral("104-")) || line.startsWith(QStringLiteral("105-"))
                     || line.startsWith(QStringLiteral("112-")))
            << line.toStdString();

    const QStringList cashier = titles(2);
    EXPECT_TRUE(cashier.contains(QStringLiteral("126-1 (出纳)余额表"))) << cashier.join(u'\n').toStdString();
    for (const QString& line : cashier)
        EXPECT_TRUE(line.contains(QStringLiteral(" (出纳)"))) << line.toStdString();
}

QOLT_ENGINE_SUITE(AccountingProvisionTest);

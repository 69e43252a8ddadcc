// What the report module gives the data archive and the data provision: one archive entry per
// report whose pages are the sub-tables of the year, unit by unit, and one workbook of the
// ticked reports' sub-tables of a period.

#include "reports/module/BbDataType.h"

#include "calculator/QoVar.h"
#include "codetables/CQoArchive.h"
#include "codetables/CQodw.h"
#include "controls/export/ExcelWorkbook.h"
#include "controls/export/PdfWriter.h"
#include "controls/lists/CtrlThread.h"
#include "controls/lists/DataFileHooks.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/database/RecordSql.h"
#include "foundation/records/CQoDbCol.h"
#include "foundation/database/tests/DbTestFixture.h"
#include "foundation/util/QoProvide.h"
#include "reports/document/CQobbDoc.h"
#include "reports/model/CQobb.h"
#include "reports/storage/BbPersistence.h"
#include "reports/storage/BbTables.h"
#include "reports/storage/ReportTables.h"
#include "shell/ModuleDataTypes.h"
#include "shell/QoApp.h"
#include "shell/Qolt.h"
#include "shell/SysTab.h"
#include "tests/support/PdfInspect.h"
#include "tests/support/ZipMember.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

namespace {

const QChar kPart = kBbPartSeparator;

// A report of two columns and three rows: "项目" and "金额" above, the rows' names in column A
// and empty master texts in column B, where the sub-tables' figures show; two decimals.
CQobb provisionReport(const QString& name, const QString& kinds)
{
    CQobb t;
    t.nColNum = 2;
    t.nRowNum = 3;
    const QString masters[] = {QStringLiteral("项目"), QStringLiteral("金额"), QStringLiteral("现金"), QString(),
                               QStringLiteral("存款"), QString()};
    for (const QString& m : masters)
        t.cellTexts << m + kPart + kPart + kPart;
    const int points = (t.nRowNum + 1) * (t.nColNum + 1);
    t.colWidths = QList<quint32>(t.nColNum, 300);
    t.rowHeights = QList<quint32>(t.nRowNum, 60);
    t.lineStyles = QList<QoBbPair>(points, QoBbPair{1, 1});
    t.lineColors = QList<QoBbColorPair>(points, QoBbColorPair{0, 0});
    t.bkColors = QList<quint32>(t.CellCount(), 0xFFFFFF);
    t.aligns = t.blockStarts = t.blockEnds = QList<QoBbPair>(t.CellCount());
    t.numFormats = QList<QoBbPair>(t.CellCount(), QoBbPair{2, 2});
    t.sMasterName = name;
    t.sNa = kinds;
    t.sizePaper = {2100, 2970};
    t.nScrFact = t.nLpFact = 100;
    return t;
}

// The departments a report may be kept for besides its unit: a plain coded table.
class CBbHostClass : public CQosetClass {
public:
    CBbHostClass()
        : CQosetClass(QStringLiteral("CBbHost"))
    {
    }
    int GetColumns(CQoDbColArray& columns) const override
    {
        CQosetClass::GetColumns(columns);
        columns << Col::Text("KNO", "代码", 20).Kind(QoKindCode) << Col::Text("FNO", "父码", 20).Kind(QoKindParent)
                << Col::Text("NA", "名称", 40).Kind(QoKindName);
        return int(columns.size());
    }
    QString GetCaption(int) const override { return QStringLiteral("部门"); }
    bool IsHierarchical() const override { return false; }
};

CQords hostRecord()
{
    CQords r(QoTableClassOf<CBbHostClass>());
    r.InitSchema();
    return r;
}

// The program with the departments among its tables.
class CHostQolt : public CQolt {
public:
    int GetTables(QList<CQoTable>& out, const QList<int>& modules = {}) override
    {
        CQolt::GetTables(out, modules);
        out << CQoTable{0, hostRecord()};
        return int(out.size());
    }
};

} // namespace

class BbProvideTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        InstallReportModule();
        QoRegisterTableClasses<CQodwTable, CBbHostClass>();
        app = std::make_unique<CHostQolt>();
        app->SysTab().dbKind = kind;
        app->SysTab().db = &db;
        app->RegisterDataTypes();
        ASSERT_EQ(app->CheckTables(&db), 1) << db.GetLastError().toStdString();
        // The variables and the units belong to the management module, which this program lacks.
        for (const CQords& table : {CQords(CQoVar()), CQords(CQodw()), hostRecord()}) {
            if (!db.TableOrColumnExists(table.GetTableName(0))) {
                ASSERT_TRUE(db.CreateTable(table.BuildTableDef(0))) << db.GetLastError().toStdString();
            }
        }
        module = dynamic_cast<CBbDataType*>(FindDataType(QoModuleReports));
        ASSERT_TRUE(module);
        oldHooks = SetQoDataFileHooks(QoDataFileHooks());
        hooksSet = true;
        QoDataFileHooks hooks = oldHooks;
        hooks.startYear = [] { return 2024; };
        hooks.currentYear = [] { return 2024; };
        SetQoDataFileHooks(hooks);
        ASSERT_TRUE(out.isValid());
    }
    void TearDown() override
    {
        if (hooksSet)
            SetQoDataFileHooks(oldHooks);
        if (app)
            app->SysTab().db = nullptr;
        app.reset();
        SetDataTypeMaker(QoModuleReports, nullptr);
        EngineTest::TearDown();
    }

    void store(int nNo, const QString& name, const QString& kinds = QStringLiteral("1"))
    {
        CQobb bb = provisionReport(name, kinds);
        ASSERT_EQ(SaveReport(bb, QString(), QString(), nNo, QString(), &db), 1) << db.GetLastError().toStdString();
    }
    // The figure of cell B2 of the unit's sub-table.
    void figure(int nNo, const QString& sub, const QString& unit, const QString& value,
                const QString& host = QString())
    {
        CBbInfo6 v;
        v.GetStr(CBbInfo6::ColDep) = host;
        v.SetReportNo(nNo);
        v.SetSubNo(sub);
        v.GetStr(CBbInfo6::ColUnit) = unit;
        v.GetLong(CBbInfo6::ColX) = 2;
        v.GetLong(CBbInfo6::ColY) = 2;
        v.GetStr(CBbInfo6::ColValue) = value;
        ASSERT_EQ(v.Insert(&db), 1) << db.GetLastError().toStdString();
    }
    void unit(const QString& code, const QString& parent, const QString& name)
    {
        CQodw u;
        u.SetCode(code);
        u.SetParent(parent);
        u.SetName(name);
        u.GetStr(CQodw::ColShortName) = name;
        ASSERT_EQ(CQordsSql::Insert(u, &db, 0), 1) << db.GetLastError().toStdString();
    }

    // The report group of the provision with the reports of the keys ticked.
    CQoProvide group(const QStringList& ticked)
    {
        QList<CQoProvide> items;
        EXPECT_EQ(module->GetProvideFormats(&db, items), 1) << db.GetLastError().toStdString();
        if (items.isEmpty())
            return CQoProvide();
        CQoProvide g = items.first();
        for (CQoProvide& item : g.subItems)
            item.state = ticked.contains(item.key) ? 1 : 0;
        return g;
    }
    CQoProvideTarget target(const QString& month)
    {
        CQoProvideTarget t;
        t.folder = out.path();
        t.baseName = QStringLiteral("2024_01_基本账套");
        t.unit = QStringLiteral("01");
        t.year = QStringLiteral("2024");
        t.month = month;
        return t;
    }
    QString bookPath() const { return out.filePath(QStringLiteral("2024_01_基本账套(报表).xlsx")); }
    QStringList files() const { return QDir(out.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name); }
    static QStringList sheetNames(const QString& book)
    {
        const QString xml = QString::fromUtf8(zipinspect::Member(book, "xl/workbook.xml"));
        QStringList names;
        qsizetype at = 0;
        while ((at = xml.indexOf(QStringLiteral("<sheet name=\""), at)) >= 0) {
            at += 13;
            names << xml.mid(at, xml.indexOf(u'"', at) - at);
        }
        return names;
    }

    // The archive entry of the report, its pages from page 1.
    CQoArchive archiveEntry(int nNo)
    {
        QList<CQoArchive> items;
        EXPECT_GE(module->GetProvidableItems(&db, items), 1);
        for (CQoArchive& e : items) {
            if (e.Id() == QStringLiteral("QobbDoc_%1").arg(nNo)) {
                e.SetFirstPage(1);
                return e;
            }
        }
        ADD_FAILURE() << "no entry for report " << nNo;
        return CQoArchive();
    }
    // "code<parent name first+count" of each entry.
    static QStringList describe(const QList<CQoArchive>& entries)
    {
        QStringList out;
        for (const CQoArchive& e : entries)
            out << QStringLiteral("%1<%2 %3 %4+%5")
                       .arg(e.Code(), e.Parent(), e.GetStr(CQoArchive::ColName))
                       .arg(e.FirstPage())
                       .arg(e.PageCount());
        return out;
    }
    // The document of the archive window, whose unit the archive run takes.
    std::unique_ptr<CQobbDoc> sourceOf(const QString& unitCode)
    {
        auto doc = std::make_unique<CQobbDoc>();
        doc->SetDb(&db);
        doc->SetUnit(unitCode);
        return doc;
    }

    std::unique_ptr<CQolt> app;
    CBbDataType* module = nullptr;
    QoDataFileHooks oldHooks;
    bool hooksSet = false;
    QTemporaryDir out;
};

// ----------------------------------------------------------------------------- listings

// Every report is one archive entry and one provision item, in report order; a data file
// without reports adds nothing, and an unreadable directory fails both listings.
TEST_P(BbProvideTest, EveryReportIsOneArchiveEntryAndOneProvisionItem)
{
    QList<CQoArchive> entries;
    CQoArchive::AppendEntry(entries, 1, QString(), QStringLiteral("CWDIR1"), QStringLiteral("记账凭证"),
                            QStringLiteral("QoDoc"), QString(), 0, true);
    QList<CQoProvide> groups{CQoProvide(1, QStringLiteral("pz"), QStringLiteral("序时账簿"), 1)};
    EXPECT_EQ(module->GetProvidableItems(&db, entries), 1);
    EXPECT_EQ(module->GetProvideFormats(&db, groups), 1);
    EXPECT_EQ(groups.size(), 1);

    store(12, QStringLiteral("收入支出表"));
    store(3, QStringLiteral("资产负债表"));
    EXPECT_EQ(module->GetProvidableItems(&db, entries), 3);
    QStringList listed;
    for (const CQoArchive& e : std::as_const(entries).mid(1))
        listed << QStringLiteral("%1 %2 %3 %4 %5|%6")
                      .arg(e.Code(), e.Id(), e.GetStr(CQoArchive::ColName), e.GetStr(CQoArchive::ColClass))
                      .arg(e.GetLong(CQoArchive::ColModule))
                      .arg(e.GetStr(CQoArchive::ColChoices));
    EXPECT_EQ(listed, (QStringList{QStringLiteral("0002 QobbDoc_3 资产负债表 QobbDoc 3|"),
                                   QStringLiteral("0003 QobbDoc_12 收入支出表 QobbDoc 3|")}));

    EXPECT_EQ(module->GetProvideFormats(&db, groups), 2);
    const CQoProvide& reports = groups.at(1);
    EXPECT_EQ(reports.module, 3);
    EXPECT_EQ(reports.key, QStringLiteral("bb"));
    EXPECT_EQ(reports.caption, QStringLiteral("会计报表"));
    EXPECT_EQ(reports.state, 0);
    ASSERT_EQ(reports.subItems.size(), 2);
    EXPECT_EQ(reports.subItems[0].key, QStringLiteral("bb_3"));
    EXPECT_EQ(reports.subItems[0].caption, QStringLiteral("资产负债表"));
    EXPECT_EQ(reports.subItems[0].state, 0);
    EXPECT_EQ(reports.subItems[1].key, QStringLiteral("bb_12"));
    EXPECT_EQ(reports.subItems[1].module, 3);

    ASSERT_TRUE(db.DropTable(QStringLiteral("BbInfo7")));
    CQoShowErrors quiet(&db, false);
    EXPECT_EQ(module->GetProvidableItems(&db, entries), -1);
    EXPECT_EQ(module->GetProvideFormats(&db, groups), -1);
    EXPECT_EQ(groups.size(), 2);
}

// ----------------------------------------------------------------------------- the workbook

// Reports 3 and 12 ticked for March 2024 give one sheet each, named by number and name and
// filled from the unit's March sub-tables; a ticked report the unit has no March figures of
// gets no sheet, and an unticked one none either.
TEST_P(BbProvideTest, TickedReportsBecomeSheetsOfOneWorkbook)
{
    store(3, QStringLiteral("资产负债表"), QStringLiteral("11"));
    store(5, QStringLiteral("未填报表"), QStringLiteral("11"));
    store(7, QStringLiteral("未选报表"), QStringLiteral("11"));
    store(12, QStringLiteral("收入支出表"), QStringLiteral("11"));
    figure(3, QStringLiteral("N2024\\Y03"), QStringLiteral("01"), QStringLiteral("1234.5"));
    figure(3, QStringLiteral("N2024\\Y02"), QStringLiteral("01"), QStringLiteral("99"));
    figure(12, QStringLiteral("N2024\\Y03"), QStringLiteral("01"), QStringLiteral("77"));
    figure(5, QStringLiteral("N2024\\Y03"), QStringLiteral("02"), QStringLiteral("55"));
    figure(7, QStringLiteral("N2024\\Y03"), QStringLiteral("01"), QStringLiteral("66"));

    CQoProvideTarget t = target(QStringLiteral("03"));
    EXPECT_EQ(module->ProvideItem(&db, group({"bb_3", "bb_5", "bb_12"}), t), 1) << db.GetLastError().toStdString();
    EXPECT_TRUE(t.ok);
    EXPECT_EQ(files(), QStringList{QFileInfo(bookPath()).fileName()});
    EXPECT_EQ(sheetNames(bookPath()), (QStringList{QStringLiteral("3_资产负债表"), QStringLiteral("12_收入支出表")}));

    QList<QVariantList> rows;
    ASSERT_TRUE(ReadExcelCells(bookPath(), rows));
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0], (QVariantList{QStringLiteral("项目"), QStringLiteral("金额")}));
    EXPECT_EQ(rows[1].value(0), QVariant(QStringLiteral("现金")));
    EXPECT_DOUBLE_EQ(rows[1].value(1).toDouble(), 1234.5);
    const QString second = QString::fromUtf8(zipinspect::Member(bookPath(), "xl/worksheets/sheet2.xml"));
    EXPECT_TRUE(second.contains(QStringLiteral("<v>77</v>"))) << second.toStdString();
    EXPECT_FALSE(second.contains(QStringLiteral("<v>66</v>")));
    EXPECT_TRUE(rec.messages.isEmpty()) << rec.messages.join(u'\n').toStdString();
}

// An empty month exports the year's sub-tables; other groups are not the reports' and write
// nothing; nothing found writes no workbook and is no failure.
TEST_P(BbProvideTest, AnEmptyMonthExportsTheYear)
{
    store(3, QStringLiteral("资产负债表"), QStringLiteral("11"));
    figure(3, QStringLiteral("N2024"), QStringLiteral("01"), QStringLiteral("88"));
    figure(3, QStringLiteral("N2024\\Y03"), QStringLiteral("01"), QStringLiteral("1234.5"));

    CQoProvideTarget t = target(QString());
    EXPECT_EQ(module->ProvideItem(&db, CQoProvide(3, QStringLiteral("pz"), QStringLiteral("序时账簿"), 1), t), 1);
    EXPECT_TRUE(files().isEmpty());
    t.unit = QStringLiteral("09");
    EXPECT_EQ(module->ProvideItem(&db, group({"bb_3"}), t), 1);
    EXPECT_TRUE(files().isEmpty()) << "no sub-table of the unit, no workbook";

    t.unit = QStringLiteral("01");
    EXPECT_EQ(module->ProvideItem(&db, group({"bb_3"}), t), 1) << db.GetLastError().toStdString();
    EXPECT_EQ(sheetNames(bookPath()), QStringList{QStringLiteral("3_资产负债表")});
    QList<QVariantList> rows;
    ASSERT_TRUE(ReadExcelCells(bookPath(), rows));
    ASSERT_GE(rows.size(), 2);
    EXPECT_DOUBLE_EQ(rows[1].value(1).toDouble(), 88);
}

// A sheet that cannot be written fails the whole workbook, wherever it stands among the ticked
// reports: no file is left (one already there stays as it was) and the run's flag is cleared,
// even when a good sheet follows. A name ending in an apostrophe is refused by the workbook,
// and so is a second sheet of the same name.
TEST_P(BbProvideTest, AFailedSheetLeavesNoWorkbook)
{
    store(3, QStringLiteral("资产负债表"));
    store(12, QStringLiteral("收入支出表"));
    figure(3, QStringLiteral("N2024"), QStringLiteral("01"), QStringLiteral("1"));
    figure(12, QStringLiteral("N2024"), QStringLiteral("01"), QStringLiteral("2"));
    const auto refusedFirst = [this] {
        CQoProvide g = group({"bb_3", "bb_12"});
        g.subItems[0].caption += u'\'';
        return g;
    };
    const auto twiceTheSame = [this] {
        CQoProvide g = group({"bb_3", "bb_12"});
        g.subItems[1].key = QStringLiteral("bb_3");
        g.subItems[1].caption = g.subItems[0].caption;
        return g;
    };
    const struct {
        const char* name;
        CQoProvide item;
        bool oldFile;
    } cases[] = {
        {"the first sheet fails, a good one follows", refusedFirst(), false},
        {"the last sheet fails", twiceTheSame(), false},
        {"a workbook already there", refusedFirst(), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(bookPath());
        if (c.oldFile) {
            QFile old(bookPath());
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write("old");
        }
        CQoProvideTarget t = target(QString());
        EXPECT_EQ(module->ProvideItem(&db, c.item, t), 0);
        EXPECT_FALSE(t.ok);
        if (c.oldFile) {
            EXPECT_EQ(files(), QStringList{QFileInfo(bookPath()).fileName()});
            QFile old(bookPath());
            ASSERT_TRUE(old.open(QIODevice::ReadOnly));
            EXPECT_EQ(old.readAll(), QByteArray("old"));
        } else {
            EXPECT_TRUE(files().isEmpty()) << files().join(u' ').toStdString();
        }
    }
    // A run whose flag an earlier item cleared keeps it cleared, though this workbook is written.
    QFile::remove(bookPath());
    CQoProvideTarget t = target(QString());
    t.ok = false;
    EXPECT_EQ(module->ProvideItem(&db, group({"bb_3", "bb_12"}), t), 0);
    EXPECT_FALSE(t.ok);
    EXPECT_EQ(sheetNames(bookPath()), (QStringList{QStringLiteral("3_资产负债表"), QStringLiteral("12_收入支出表")}));
}

// A folder that cannot take the workbook fails the group.
TEST_P(BbProvideTest, AFolderThatCannotTakeTheWorkbookFails)
{
    store(3, QStringLiteral("资产负债表"));
    figure(3, QStringLiteral("N2024"), QStringLiteral("01"), QStringLiteral("1"));
    CQoProvideTarget t = target(QString());
    t.folder = out.filePath(QStringLiteral("没有的文件夹"));
    EXPECT_EQ(module->ProvideItem(&db, group({"bb_3"}), t), 0);
    EXPECT_FALSE(t.ok);
    EXPECT_TRUE(files().isEmpty());
}

// ----------------------------------------------------------------------------- the archive

// A report of the year and its months, archived for the data file without units, writes its
// thirteen sub-tables into the entry itself: the year first, then January to December, each
// with the figures of its own sub-table.
TEST_P(BbProvideTest, AYearAndItsMonthsWriteThirteenSubTables)
{
    store(4, QStringLiteral("资产负债表"), QStringLiteral("11"));
    figure(4, QStringLiteral("N2024"), QString(), QStringLiteral("4321"));
    figure(4, QStringLiteral("N2024\\Y03"), QString(), QStringLiteral("1234.5"));
    CQoArchive entry = archiveEntry(4);
    auto source = sourceOf(QString());
    CCtrlThread task(&db);
    task.m_userData = QVariant::fromValue<QObject*>(source.get());
    QList<CQoArchive> chapters;
    CQoPdfDoc pdf;
    ASSERT_TRUE(pdf.IsOpen());
    EXPECT_EQ(module->GetProvideItemInfo(&db, entry, chapters, &task, pdf), 13) << db.GetLastError().toStdString();
    EXPECT_TRUE(chapters.isEmpty());
    EXPECT_EQ(entry.PageCount(), 13);
    EXPECT_EQ(pdf.PageCount(), 13);
    EXPECT_EQ(task.StatusText(), QStringLiteral("正在导出：4(资产负债表)\\N2024\\Y12"));

    const QString path = out.filePath(QStringLiteral("archive.pdf"));
    ASSERT_TRUE(pdf.SaveTo(path));
    EXPECT_EQ(pdfinspect::Pages(path), 13);
    EXPECT_TRUE(pdfinspect::Text(path, 1, 1).contains(QStringLiteral("4321")));
    EXPECT_TRUE(pdfinspect::Text(path, 4, 4).contains(QStringLiteral("1234.5")));
    EXPECT_FALSE(pdfinspect::Text(path, 5, 5).contains(QStringLiteral("1234.5")));
    EXPECT_TRUE(pdfinspect::Text(path, 5, 5).contains(QStringLiteral("现金")));
}

// Days, ten-day periods and half months stay out of the archive: a report of every kind
// writes the year, its months, quarters and halves.
TEST_P(BbProvideTest, OnlyYearsMonthsQuartersAndHalvesAreArchived)
{
    store(8, QStringLiteral("全期报表"), QStringLiteral("1111111"));
    CQoArchive entry = archiveEntry(8);
    auto source = sourceOf(QString());
    CCtrlThread task(&db);
    task.m_userData = QVariant::fromValue<QObject*>(source.get());
    QList<CQoArchive> chapters;
    CQoPdfDoc pdf;
    EXPECT_EQ(module->GetProvideItemInfo(&db, entry, chapters, &task, pdf), 19) << db.GetLastError().toStdString();
    EXPECT_EQ(task.StatusText(), QStringLiteral("正在导出：8(全期报表)\\N2024\\B02"));
}

// The whole data file chosen with units in it: the report without a unit goes into the entry
// itself and counts first, so the units' chapters are numbered from 2; every unit gets the
// year and its twelve months.
TEST_P(BbProvideTest, TheWholeDataFileWritesTheReportWithoutAUnitFirst)
{
    store(4, QStringLiteral("资产负债表"), QStringLiteral("11"));
    unit(QStringLiteral("01"), QString(), QStringLiteral("本部"));
    unit(QStringLiteral("02"), QString(), QStringLiteral("分部"));
    figure(4, QStringLiteral("N2024\\Y03"), QStringLiteral("01"), QStringLiteral("1"));
    figure(4, QStringLiteral("N2024\\Y03"), QStringLiteral("02"), QStringLiteral("2"));
    CQoArchive entry = archiveEntry(4);
    auto source = sourceOf(QString());
    CCtrlThread task(&db);
    task.m_userData = QVariant::fromValue<QObject*>(source.get());
    QList<CQoArchive> chapters;
    CQoPdfDoc pdf;
    EXPECT_EQ(module->GetProvideItemInfo(&db, entry, chapters, &task, pdf), 39) << db.GetLastError().toStdString();
    EXPECT_EQ(entry.PageCount(), 13);
    // The report's entry is not repeated among its chapters: the catalogue keeps the last of
    // equal chapter codes, and a copy without pages would hide the entry's own thirteen.
    EXPECT_EQ(describe(chapters),
              (QStringList{QStringLiteral("00012<0001 本部 14+13"), QStringLiteral("00013<0001 分部 27+13")}));
    EXPECT_EQ(pdf.PageCount(), 39);
}

// A report kept for departments besides its unit writes each period once without a
// department and once for each department, with that department's figures.
TEST_P(BbProvideTest, EachDepartmentOfAReportGetsItsOwnPages)
{
    CQobb bb = provisionReport(QStringLiteral("部门收支表"), QStringLiteral("1"));
    bb.DEPTAB = QStringLiteral("BbHost");
    ASSERT_EQ(SaveReport(bb, QString(), QString(), 6, QString(), &db), 1) << db.GetLastError().toStdString();
    for (const char* code : {"A1", "A2"}) {
        CQords host = hostRecord();
        host.SetCode(QString::fromLatin1(code));
        host.SetName(QStringLiteral("部门") + QString::fromLatin1(code));
        ASSERT_EQ(CQordsSql::Insert(host, &db, 0), 1) << db.GetLastError().toStdString();
    }
    figure(6, QStringLiteral("N2024"), QString(), QStringLiteral("111"));
    figure(6, QStringLiteral("N2024"), QString(), QStringLiteral("222"), QStringLiteral("A2"));
    CQoArchive entry = archiveEntry(6);
    auto source = sourceOf(QString());
    CCtrlThread task(&db);
    task.m_userData = QVariant::fromValue<QObject*>(source.get());
    QList<CQoArchive> chapters;
    CQoPdfDoc pdf;
    EXPECT_EQ(module->GetProvideItemInfo(&db, entry, chapters, &task, pdf), 3) << db.GetLastError().toStdString();
    const QString path = out.filePath(QStringLiteral("hosts.pdf"));
    ASSERT_TRUE(pdf.SaveTo(path));
    const QString pages[] = {pdfinspect::Text(path, 1, 1), pdfinspect::Text(path, 2, 2), pdfinspect::Text(path, 3, 3)};
    EXPECT_TRUE(pages[0].contains(QStringLiteral("111")) && !pages[0].contains(QStringLiteral("222")));
    EXPECT_TRUE(!pages[1].contains(QStringLiteral("111")) && !pages[1].contains(QStringLiteral("222")));
    EXPECT_TRUE(pages[2].contains(QStringLiteral("222")) && !pages[2].contains(QStringLiteral("111")));
}

// Twelve units that use the data file, the whole branch chosen: each gets a chapter below the
// report's entry numbered 01 to 12 in code order, its pages chained on from the entry's; a unit
// that nothing refers to gets no chapter and takes no number. The chapters are all the entry
// gets: the report's entry itself is not repeated among them.
TEST_P(BbProvideTest, TwelveUnitsGetChaptersInTurn)
{
    store(4, QStringLiteral("资产负债表"));
    unit(QStringLiteral("01"), QString(), QStringLiteral("总部"));
    for (int k = 1; k <= 12; ++k)
        unit(QStringLiteral("01%1").arg(k, 2, 10, QLatin1Char('0')), QStringLiteral("01"), QStringLiteral("分部%1").arg(k));
    // 0107 has no figures: nothing refers to it.
    for (int k = 1; k <= 12; ++k) {
        if (k != 7)
            figure(4, QStringLiteral("N2024"), QStringLiteral("01%1").arg(k, 2, 10, QLatin1Char('0')), QString::number(k));
    }
    CQoArchive entry = archiveEntry(4);
    ASSERT_EQ(entry.Code(), QStringLiteral("0001"));
    auto source = sourceOf(QStringLiteral("01"));
    CCtrlThread task(&db);
    task.m_userData = QVariant::fromValue<QObject*>(source.get());
    QList<CQoArchive> chapters;
    CQoPdfDoc pdf;
    EXPECT_EQ(module->GetProvideItemInfo(&db, entry, chapters, &task, pdf), 12) << db.GetLastError().toStdString();
    EXPECT_EQ(pdf.PageCount(), 12);

    QStringList expected{QStringLiteral("000101<0001 总部 1+1")};
    const int leaves[] = {1, 2, 3, 4, 5, 6, 8, 9, 10, 11, 12};
    int chapter = 2;
    for (const int k : leaves) {
        expected << QStringLiteral("0001%1<0001 分部%2 %3+1").arg(chapter, 2, 10, QLatin1Char('0')).arg(k).arg(chapter);
        ++chapter;
    }
    EXPECT_EQ(describe(chapters), expected);
    EXPECT_EQ(task.StatusText(), QStringLiteral("正在导出：4(资产负债表)\\N2024"));

    // Another module's entry is left to that module; an entry of a report that is gone fails.
    CQoArchive other = entry;
    other.SetId(QStringLiteral("QobbDocs_4"));
    QList<CQoArchive> none;
    EXPECT_EQ(module->GetProvideItemInfo(&db, other, none, &task, pdf), 0);
    other.SetId(QStringLiteral("QobbDoc_44"));
    CQoShowErrors quiet(&db, false);
    EXPECT_EQ(module->GetProvideItemInfo(&db, other, none, &task, pdf), -1);
    EXPECT_EQ(pdf.PageCount(), 12);
}

// The archive runs on the task's own connection, on the task's thread, and reports its
// progress there.
TEST_P(BbProvideTest, TheArchiveRunsOnTheTasksOwnConnection)
{
    store(4, QStringLiteral("资产负债表"), QStringLiteral("11"));
    figure(4, QStringLiteral("N2024\\Y03"), QString(), QStringLiteral("1234.5"));
    CQoArchive entry = archiveEntry(4);
    auto source = sourceOf(QString());
    QList<CQoArchive> chapters;
    CQoPdfDoc pdf;
    int written = 0;
    bool ownConnection = false;
    CCtrlThread task(&db);
    task.m_userData = QVariant::fromValue<QObject*>(source.get());
    task.m_routine = [&](CCtrlThread& self, CQodbs* taskDb) {
        ownConnection = taskDb && taskDb != &db;
        written = module->GetProvideItemInfo(taskDb, entry, chapters, &self, pdf);
        self.SetResult(written > 0 ? 1 : 0);
    };
    EXPECT_EQ(task.exec(), QDialog::Accepted);
    EXPECT_TRUE(ownConnection);
    EXPECT_EQ(written, 13);
    EXPECT_EQ(pdf.PageCount(), 13);
    EXPECT_EQ(task.StatusText(), QStringLiteral("正在导出：4(资产负债表)\\N2024\\Y12"));
}

QOLT_ENGINE_SUITE(BbProvideTest);

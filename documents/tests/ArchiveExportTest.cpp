#include "codetables/CQoArchive.h"
#include "codetables/CQodw.h"
#include "controls/lists/CtrlThread.h"
#include "documents/tests/LedgerFixture.h"
#include "foundation/database/RecordSql.h"
#include "foundation/util/tests/PrintQString.h"

#include <gtest/gtest.h>

namespace {

// A book kept per unit: where a unit has rows, it has data to archive.
class CArchiveBookClass : public CQoTableClass {
public:
    CArchiveBookClass()
        : CQoTableClass(QStringLiteral("CArchiveBook"))
    {
    }
    int GetColumns(CQoDbColArray& columns) const override
    {
        CQoTableClass::GetColumns(columns);
        columns << Col::Int("N", "序号").Key();
        return int(columns.size());
    }
    QString GetCaption(int) const override { return QStringLiteral("测试账簿"); }
    bool HasUnitColumn() const override { return true; }
};

// The units 01 总部 with the leaves 0101 本部, 0102 分部 and 0103 三部; only 0101 and 0103 have
// rows in the book.
class ArchiveExportTest : public LedgerDbTest {
protected:
    void SetUp() override
    {
        CTestLedgerDoc::archiveItems.clear();
        CTestLedgerDoc::archived.clear();
        QoRegisterTableClasses<CQodwTable, CArchiveBookClass>();
        CQords book(QoTableClassOf<CArchiveBookClass>());
        book.InitSchema();
        CTestLedgerModule::tables = {CQoTable{0, book}};
        LedgerDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(db.CreateTable(CQodw().BuildTableDef(0))) << db.GetLastError().toStdString();
        ASSERT_TRUE(db.CreateTable(book.BuildTableDef(0))) << db.GetLastError().toStdString();
        const char* const units[][3] = {
            {"01", "", "总部"}, {"0101", "01", "本部"}, {"0102", "01", "分部"}, {"0103", "01", "三部"}};
        for (const auto& u : units) {
            CQodw unit;
            unit.SetCode(QString::fromUtf8(u[0]));
            unit.SetParent(QString::fromUtf8(u[1]));
            unit.SetName(QString::fromUtf8(u[2]));
            unit.GetStr(CQodw::ColShortName) = QString::fromUtf8(u[2]);
            ASSERT_EQ(CQordsSql::Insert(unit, &db, 0), 1) << db.GetLastError().toStdString();
        }
        exec(QStringLiteral("Insert Into ArchiveBook(HDO,N) Values('0101',1)"));
        exec(QStringLiteral("Insert Into ArchiveBook(HDO,N) Values('0103',2)"));
    }
    void TearDown() override
    {
        LedgerDbTest::TearDown();
        CTestLedgerModule::tables.clear();
    }
    // The chapter 0003 "现金日记账" whose pages follow an entry of four pages from page 1.
    static CQoArchive chapter(QList<CQoArchive>& entries)
    {
        CQoArchive::AppendEntry(entries, 1, QString(), QStringLiteral("a"), QStringLiteral("封面"), QString(), QString(),
                                0, true);
        entries.last().SetFirstPage(1);
        entries.last().AddPages(4);
        CQoArchive parent;
        parent.GetStr(CQoArchive::ColCode) = QStringLiteral("0003");
        parent.GetStr(CQoArchive::ColName) = QStringLiteral("现金日记账");
        return parent;
    }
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
};

// Each leaf unit with data gets its own entry under the chapter, numbered in turn; a unit
// without data is passed over and takes no number. The pages chain on from the last entry.
TEST_P(ArchiveExportTest, EachLeafUnitWithDataGetsANumberedEntry)
{
    CTestLedgerDoc* doc = open(1);
    ASSERT_NE(doc, nullptr);
    doc->SetUnit(QStringLiteral("01"));
    CTestLedgerDoc::archiveItems = {{QStringLiteral("0101"), 1}, {QStringLiteral("0103"), 2}};
    QList<CQoArchive> entries;
    CQoArchive parent = chapter(entries);
    CCtrlThread task(&db);
    EXPECT_EQ(doc->ExportToArchive(4, parent, entries, &task, 0), 3);
    EXPECT_EQ(CTestLedgerDoc::archived,
              (QStringList{QStringLiteral("0101|00031|本部|5"), QStringLiteral("0103|00032|三部|7")}));
    EXPECT_EQ(describe(entries),
              (QStringList{QStringLiteral("0001< 封面 1+4"), QStringLiteral("0003< 现金日记账 5+0"),
                           QStringLiteral("00031<0003 本部 5+2"), QStringLiteral("0003< 现金日记账 7+0"),
                           QStringLiteral("00032<0003 三部 7+3")}));
    EXPECT_EQ(task.StatusText(), QStringLiteral("正在导出现金日记账：三部"));
    drop(doc);
}

// Without a unit to export for, the document is exported once below the chapter itself, which
// takes over the pages written; a failing unit stops the export, and what was appended stays.
TEST_P(ArchiveExportTest, WithoutUnitsTheChapterItselfTakesThePagesAndAFailureStops)
{
    CTestLedgerDoc* doc = open(1);
    ASSERT_NE(doc, nullptr);
    doc->SetUnit(QString());
    CTestLedgerDoc::archiveItems = {{QString(), 2}, {QStringLiteral("0101"), 1}, {QStringLiteral("0103"), -1}};
    QList<CQoArchive> entries;
    CQoArchive parent = chapter(entries);
    EXPECT_EQ(doc->ExportToArchive(0, parent, entries, nullptr, 0), 2);
    EXPECT_EQ(CTestLedgerDoc::archived, QStringList{QStringLiteral("|0003|现金日记账|-1")});
    EXPECT_EQ(parent.PageCount(), 3);
    EXPECT_EQ(entries.size(), 1);

    CTestLedgerDoc::archived.clear();
    doc->SetUnit(QStringLiteral("01"));
    EXPECT_EQ(doc->ExportToArchive(2, parent, entries, nullptr, 0), -1);
    EXPECT_EQ(CTestLedgerDoc::archived.size(), 2);
    EXPECT_EQ(describe(entries).mid(1), (QStringList{QStringLiteral("0003< 现金日记账 5+0"),
                                                      QStringLiteral("00031<0003 本部 5+2"),
                                                      QStringLiteral("0003< 现金日记账 7+0")}));
    drop(doc);
}

// The batch export makes a document of the key without a window, exports the unit the task's
// source document names and deletes it; a key without a document kind exports nothing.
TEST_P(ArchiveExportTest, TheBatchExportByKeyTakesTheSourceDocumentsUnit)
{
    CTestLedgerDoc* source = open(1);
    ASSERT_NE(source, nullptr);
    source->SetUnit(QStringLiteral("0103"));
    CTestLedgerDoc::archiveItems = {{QStringLiteral("0103"), 4}};
    CCtrlThread task(&db);
    task.m_userData = QVariant::fromValue<QObject*>(source);
    QList<CQoArchive> entries;
    CQoArchive parent = chapter(entries);
    EXPECT_EQ(ExportDocumentByKey(CTestLedgerModule::kLedgerKey, 0, 0, parent, entries, &task, 0), 4);
    EXPECT_EQ(CTestLedgerDoc::archived, QStringList{QStringLiteral("0103|00031|三部|5")});
    EXPECT_EQ(entries.size(), 3);
    EXPECT_EQ(ExportDocumentByKey(999, 0, 0, parent, entries, &task, 0), -1);
    EXPECT_EQ(entries.size(), 3);
    drop(source);
}

QOLT_ENGINE_SUITE(ArchiveExportTest);

} // namespace

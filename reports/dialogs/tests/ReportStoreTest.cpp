#include "calculator/QoVar.h"
#include "foundation/database/CQoList.h"
#include "foundation/database/tests/DbTestFixture.h"
#include "reports/dialogs/EditBBFmlDlg.h"
#include "reports/dialogs/QobbPsdSetDlg.h"
#include "reports/model/CQobbDocState.h"
#include "reports/storage/BbPersistence.h"
#include "reports/storage/ReportTables.h"

#include <gtest/gtest.h>

class ReportStoreTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        QList<CQoTable> tables;
        GetReportTables(tables);
        tables << CQoTable{0, CQoVar()};
        for (const CQoTable& t : tables)
            ASSERT_TRUE(db.CreateTable(t.record.BuildTableDef(t.nTab))) << db.GetLastError().toStdString();
    }
};

// The report table receives the hashes only, whole, and the passwords still match after a load
// in another letter case.
TEST_P(ReportStoreTest, OnlyHashesReachTheReportTable)
{
    CQobbDocState doc;
    CQobb& t = doc.Table();
    t.nRowNum = t.nColNum = 1;
    t.cellTexts = {QString()};
    t.sMasterName = QStringLiteral("加密报表");
    ASSERT_TRUE(ApplyReportPasswords(doc, {false, true, "Read7"}, {false, true, "Write9"}, HashPassword));
    ASSERT_EQ(SaveReport(t, QString(), QString(), 5, QString(), &db), 1) << db.GetLastError().toStdString();

    QStringList columns[2];
    ASSERT_GT(db.QueryColumns(QStringLiteral("Select sReadPsd, sWritePsd From BbInfo Where nNo=5"), columns, 2), 0);
    const QStringList stored{columns[0].value(0), columns[1].value(0)};
    for (const QString& s : stored) {
        EXPECT_TRUE(s.startsWith("$argon2")) << s.toStdString();
        EXPECT_FALSE(s.contains("Read7", Qt::CaseInsensitive));
        EXPECT_FALSE(s.contains("Write9", Qt::CaseInsensitive));
    }

    CQobb loaded;
    ASSERT_EQ(LoadReport(loaded, QString(), QString(), 5, QString(), false, &db), 1);
    EXPECT_TRUE(VerifyPassword("rEAD7", loaded.sReadPsd));
    EXPECT_TRUE(VerifyPassword("WRITE9", loaded.sWritePsd));
    EXPECT_FALSE(VerifyPassword("Write9", loaded.sReadPsd));
}

namespace {

// The formula editor with the variable table answered by the test.
class VariableAddingDlg : public CEditBBFmlDlg {
public:
    using CEditBBFmlDlg::CEditBBFmlDlg;

protected:
    bool AskVariables(QList<CQords>& vars) override
    {
        CQoVar::AddVar(vars, QStringLiteral("#税率"), QStringLiteral("0.13"), 1, QStringLiteral("增值税"));
        return true;
    }
};

} // namespace

// A variable added in the formula editor's variable table is kept with the report.
TEST_P(ReportStoreTest, AVariableAddedInTheEditorIsSavedWithTheReport)
{
    CQobbDocState doc;
    CQobb& t = doc.Table();
    t.nRowNum = t.nColNum = 1;
    t.cellTexts = {QString()};
    t.numFormats = {QoBbPair{2, 2}};
    VariableAddingDlg dlg(doc);
    dlg.SetFormula(QStringLiteral("#税率*100"));
    dlg.OnVariables();
    ApplyCellFormulaEdit(doc, dlg);
    EXPECT_EQ(doc.counters[8], 1);
    ASSERT_EQ(SaveReport(t, QString(), QString(), 6, QString(), &db), 1) << db.GetLastError().toStdString();

    CQobb loaded;
    ASSERT_EQ(LoadReport(loaded, QString(), QString(), 6, QString(), false, &db), 1);
    CQoVar added;
    ASSERT_TRUE(added.FindVar(QStringLiteral("#税率"), loaded.vars)) << "the loaded list holds it beside the system's";
    EXPECT_EQ(CQoVar::FormulaOf(added), QStringLiteral("0.13"));
    EXPECT_EQ(GetCellPartVisible(loaded.cellTexts.value(0), 1), QStringLiteral("#税率*100"));
}

QOLT_ENGINE_SUITE(ReportStoreTest);

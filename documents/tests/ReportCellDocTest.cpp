/*
 * Runs the two report cell documents, one listing units and one listing periods, against fake
 * report services with fixed rows. A test fills the fake, loads a document from a list of
 * condition texts, and then looks at the columns, rows and variables it built. The fake also notes
 * the questions it gets, which shows what the document asked for. The services are installed
 * globally for the length of a test.
 */
#include "calculator/ReportPeriods.h"
#include "calculator/ReportServices.h"
#include "documents/QobbDwDoc.h"
#include "documents/tests/DocTestFixture.h"
#include "foundation/util/NumberText.h"

#include <gtest/gtest.h>

namespace {

// Report services that answer every unit list and period list from fixed rows, picking the
// values by field name, and note what is asked and kept.
class FakeReportServices : public CQoReportServices {
public:
    // Per row: field name → value; "@key" is the unit code or sub-table number.
    QList<QHash<QString, QString>> data;
    // One line per question in the order asked; the tests read the list query at index 1.
    QStringList asked;
    // The last conditions saved; a further save overwrites them.
    QString kept;

    int ListCellAcrossUnits(CQodbs*, int report, const QString& period, const QString& unit, const QStringList& fields,
                            QList<QStringList>& rows) override
    {
        // An empty unit leaves two spaces in a row, as the expected texts below show.
        asked << QStringLiteral("units %1 %2 %3 %4").arg(report).arg(period, unit, fields.join(u','));
        return fill(fields, rows);
    }
    int ListCellAcrossPeriods(CQodbs*, int report, const QString& period, const QString& unit,
                              const QStringList& fields, QList<QStringList>& rows) override
    {
        asked << QStringLiteral("periods %1 %2 %3 %4").arg(report).arg(period, unit, fields.join(u','));
        return fill(fields, rows);
    }
    int FindSavedCellList(int byPeriod, CQodbs*, int report, const QString& key) override
    {
        asked << QStringLiteral("find %1 %2 %3").arg(byPeriod).arg(report).arg(key);
        // A fixed number that the tests can follow into the document's request and into the saved
        // conditions.
        return 12;
    }
    int SaveCellListConditions(int byPeriod, CQodbs*, int report, const QString& key, int flag, int form) override
    {
        kept = QStringLiteral("%1 %2 %3 %4 %5").arg(byPeriod).arg(report).arg(key).arg(flag).arg(form);
        return 1;
    }

private:
    // Builds each row in the order of the fields asked for and puts the key behind them. For
    // KNO,NA,B5,C5 the key thus lands at index 4. A field the data does not name gives an empty
    // text, and the answer is the number of rows.
    int fill(const QStringList& fields, QList<QStringList>& rows)
    {
        rows.clear();
        for (const auto& values : std::as_const(data)) {
            QStringList row;
            for (const QString& f : fields)
                row << values.value(f);
            row << values.value(QStringLiteral("@key"));
            rows << row;
        }
        return int(rows.size());
    }
};

class ReportCellDocTest : public DocDbTest {
protected:
    void SetUp() override
    {
        DocDbTest::SetUp();
        InstallReportServices(&services);
    }
    void TearDown() override
    {
        // The services are a member of this fixture, so the global pointer to them is cleared
        // before the fixture goes away.
        InstallReportServices(nullptr);
        DocDbTest::TearDown();
    }

    // Makes a document ready for checking: database, key and mode are set before the conditions,
    // and the rows are loaded last. The checks are EXPECT because ASSERT needs a function that
    // returns void.
    template <class Doc>
    std::unique_ptr<Doc> load(const QStringList& conditions)
    {
        auto doc = std::make_unique<Doc>();
        doc->SetDb(&db);
        doc->SetDocKey(Doc::kTemplateKey);
        doc->SetOpenMode(1);
        EXPECT_EQ(doc->ApplyConditions(conditions), 1);
        EXPECT_EQ(doc->Reload(), 1);
        return doc;
    }

    static QString variable(const CVrlDoc& doc, const QString& name)
    {
        for (const QoDocVariable& v : doc.Variables())
            if (v.name == name)
                return v.value;
        return QStringLiteral("<none>");
    }

    FakeReportServices services;
};

TEST_P(ReportCellDocTest, ByUnitTheCellsBecomeColumnsAndSubUnitsAreNotCountedTwice)
{
    // Unit 0101 lies below 01, so its 4 is already part of the 10.
    services.data = {
        {{"KNO", "01"}, {"NA", "一厂"}, {"B5", "10"}, {"C5", "甲"}, {"@key", "01"}},
        {{"KNO", "0101"}, {"NA", "一车间"}, {"B5", "4"}, {"C5", "乙"}, {"@key", "0101"}},
        {{"KNO", "02"}, {"NA", "二厂"}, {"B5", "5"}, {"C5", "丙"}, {"@key", "02"}},
    };
    // The first four texts are the report, the period, the unit and the report's name; each
    // further text describes one cell.
    auto doc = load<CQobbDwDoc>({"7", "N2026\\Y03", "", "资产负债表", "B5,1,2,0", "C5,0,-1,0"});
    const CQoFormList& form = doc->Template();
    ASSERT_EQ(form.columns.size(), 4);
    QStringList specs;
    QList<int> facts;
    for (const CQoFormFormula& c : form.columns) {
        specs << c.Spec();
        facts << c.Fact();
    }
    EXPECT_EQ(specs, (QStringList{"代码/STRING/LEFT", "单位名称/STRING/LEFT", "B5/NUMBER/RIGHT/1/0/B5",
                                  "C5/STRING/LEFT/1/0/C5"}));
    EXPECT_EQ(facts, (QList<int>{1010, 2525, 1212, 2020}));
    EXPECT_EQ(doc->ListKey(), QStringLiteral("B5C5"));
    EXPECT_EQ(doc->TotalsRowCount(), 1);
    EXPECT_EQ(doc->Request().number, 12);
    EXPECT_EQ(services.asked.value(1), QStringLiteral("units 7 N2026\\Y03  KNO,NA,B5,C5"));

    ASSERT_EQ(doc->RowCount(), 3);
    // The sub-unit's name is indented by two spaces, while its code stays as it was.
    EXPECT_EQ(doc->Rows()[1].mid(0, 2), (QStringList{"0101", "  一车间"}));
    EXPECT_EQ(doc->Rows()[1].value(4), QStringLiteral("0101"));
    QStringList totals;
    doc->BuildTotalsRow(0, -1, totals);
    // Column 2 is B5. The total is 10 + 5 = 15; counting the sub-unit too would give 19.
    EXPECT_EQ(StrToDouble(totals.value(2)), 15.0);
    EXPECT_EQ(variable(*doc, "#bb_name"), QStringLiteral("资产负债表"));
    QStringList period;
    ASSERT_TRUE(DecodeReportPeriod(period, QStringLiteral("N2026\\Y03")));
    EXPECT_EQ(variable(*doc, "#bb_time"), period.value(5));

    doc->SaveConditions();
    // In turn: not by period, report 7, the joined cell names, flag 0, and the 12 found when the
    // document was loaded.
    EXPECT_EQ(services.kept, QStringLiteral("0 7 B5C5 0 12"));
}

TEST_P(ReportCellDocTest, ACellListThatIsNotPlainCellsIsRefused)
{
    const QStringList head{"7", "N2026\\Y03", "", "表"};
    // In turn: a part too few, digits before the letter, a part that is no number, an empty last
    // part, SQL text after the name, and a name without a row.
    for (const QString& cell : {QStringLiteral("B5,1,2"), QStringLiteral("5B,1,2,0"), QStringLiteral("B5,x,2,0"),
                               QStringLiteral("B5,1,2,"), QStringLiteral("B5 Or 1=1,1,2,0"), QStringLiteral("B,1,2,0")}) {
        CQobbDwDoc doc;
        // A good cell stands before the bad one, so a single bad cell refuses the whole list.
        EXPECT_EQ(doc.ApplyConditions(head + QStringList{QStringLiteral("C5,0,-1,0"), cell}), 0) << cell.toStdString();
    }
    CQobbDwDoc doc;
    // Conditions that name no cell are refused as well.
    EXPECT_EQ(doc.ApplyConditions(head), 0);
    EXPECT_EQ(doc.ApplyConditions(head + QStringList{QStringLiteral("AB12,5,0,3")}), 1);
    EXPECT_EQ(doc.CellNames(), QStringList{QStringLiteral("AB12")});
}

TEST_P(ReportCellDocTest, ByPeriodEveryPeriodIsARowWithoutTotals)
{
    services.data = {
        {{"B5", "10"}, {"@key", "N2026\\Y01"}},
        {{"B5", "12"}, {"@key", "N2026\\Y02"}},
    };
    auto doc = load<CQobbTimeDoc>({"7", "N2026\\Y03", "01", "利润表", "B5,1,2,0"});
    ASSERT_EQ(doc->Template().columns.size(), 2);
    EXPECT_EQ(doc->Template().columns[0].Spec(), QStringLiteral("报告期/STRING/LEFT"));
    EXPECT_EQ(doc->Template().columns[0].Fact(), 1515);
    EXPECT_EQ(doc->TotalsRowCount(), 0);
    // Unit 01 is not in the data file: the list runs for no unit.
    EXPECT_EQ(services.asked.value(1), QStringLiteral("periods 7 N2026\\Y03  sSubNo,B5"));
    QStringList january, year;
    ASSERT_TRUE(DecodeReportPeriod(january, QStringLiteral("N2026\\Y01")));
    ASSERT_TRUE(DecodeReportPeriod(year, QStringLiteral("N2026")));
    ASSERT_EQ(doc->RowCount(), 2);
    // The row shows the decoded text of its period in place of the raw key.
    EXPECT_EQ(doc->Rows()[0].value(0), january.value(5));
    EXPECT_EQ(doc->Rows()[0].value(1), QStringLiteral("10"));
    // By period the time is that of the enclosing period; a period without one has none.
    EXPECT_EQ(variable(*doc, "#bb_time"), year.value(5));
    // N2026 is a whole year with nothing around it, so the variable exists but is empty.
    auto whole = load<CQobbTimeDoc>({"7", "N2026", "01", "利润表", "B5,1,2,0"});
    EXPECT_EQ(variable(*whole, "#bb_time"), QString());
}

QOLT_ENGINE_SUITE(ReportCellDocTest);

} // namespace

#include "BudgetRecordFixture.h"

#include "budget/DocumentWords.h"
#include "budget/IndicatorBalances.h"
#include "budget/YsZbDoc.h"
#include "codetables/PeriodChecks.h"

// The indicator document of unit 002 on its own, without its windows.
class IndicatorDocTest : public BudgetRecordTest {
protected:
    std::unique_ptr<CYsZbDoc> newDoc(const QStringList& conditions = {})
    {
        auto doc = std::make_unique<CYsZbDoc>();
        doc->SetDb(&db);
        doc->SetModuleNumber(QoModuleBudget);
        doc->SetDocKey(330);
        doc->Conditions() = conditions;
        doc->InitDefaults();
        return doc;
    }
};

TEST_P(IndicatorDocTest, ConditionStringsKeepListFiltersAndNewDefaults)
{
    const QStringList kept{"002", "2023", "A0001;A0003", "22", "01", "02", "财预", "001", "002", "003",
                           "1", "0", "0", "1", "2201", "20230410", "财预", "004"};
    auto doc = newDoc(kept);
    EXPECT_EQ(doc->listConditions.GetUnit(), QStringLiteral("002"));
    EXPECT_EQ(doc->listConditions.GetStr(CCwBill::ColAux0 + 2), QStringLiteral("02"));
    EXPECT_EQ(doc->listConditions.GetStr(CCwBill::ColCashier), QStringLiteral("003"));
    EXPECT_TRUE(doc->listFlags[0]);
    EXPECT_TRUE(doc->listFlags[3]);
    EXPECT_EQ(doc->newDocumentDefaults.GetStr(CCwBill::ColMonth), QStringLiteral("202304"));
    EXPECT_EQ(doc->newDocumentDefaults.GetStr(CCwBill::ColCashier), QStringLiteral("004"));
    doc->SaveConditions();
    EXPECT_EQ(doc->Conditions(), kept);

    // Strings of another version start afresh, the new document dated today.
    const QStringList older{"002", "2023", "A0001"};
    auto fresh = newDoc(older);
    EXPECT_TRUE(fresh->listConditions.GetUnit().isEmpty());
    EXPECT_TRUE(fresh->newDocumentDefaults.GetStr(CCwBill::ColAccount).isEmpty());
    const QString today = CompleteDateText(QString());
    EXPECT_EQ(fresh->newDocumentDefaults.GetStr(CCwBill::ColDate), today);
    EXPECT_EQ(fresh->newDocumentDefaults.GetStr(CCwBill::ColMonth), today.left(6));
    fresh->SaveConditions();
    EXPECT_EQ(fresh->Conditions().size(), CYsZbDoc::kConditionCount);
}

// Only the maker may change his unaudited document, and only with the right of operation.
TEST_P(IndicatorDocTest, ReadOnlyUnlessTheMakersUnauditedDocument)
{
    auto doc = newDoc();
    const struct {
        const char* maker;
        const char* auditor;
        int granted;
        int readOnly;
    } cases[] = {{"001", "", 1, 0}, {"002", "", 1, 1}, {"001", "002", 1, 1}, {"001", "", 0, 1}};
    for (const auto& c : cases) {
        doc->header.GetStr(CCwBill::ColMaker) = QString::fromLatin1(c.maker);
        doc->header.GetStr(CCwBill::ColReviewer) = QString::fromLatin1(c.auditor);
        rights->granted = c.granted;
        EXPECT_EQ(doc->IsReadOnly(), c.readOnly) << c.maker << "/" << c.auditor << "/" << c.granted;
    }
}

// Several documents chosen in the list are stepped through by their keys: the document in
// between in the book is not visited; past the last one the operator is told.
TEST_P(IndicatorDocTest, ChosenKeysAreSteppedInTheirOrder)
{
    unit(QStringLiteral("002"), QStringLiteral("二处"));
    item(QStringLiteral("22"), QString());
    item(QStringLiteral("2201"), QStringLiteral("22"));
    for (const char* number : {"A0001", "A0002", "A0003", "A0009"})
        store(zb(QStringLiteral("002"), QStringLiteral("202303"), QString::fromLatin1(number), QStringLiteral("2201"),
                 10));
    store(zb(QString(), QStringLiteral("202303"), QStringLiteral("A0009"), QStringLiteral("2201"), 20));
    auto doc = newDoc();
    doc->listConditions.GetStr(CCwBill::ColMonth) = QStringLiteral("2023");
    doc->listConditions.GetStr(CCwBill::ColDocument) = QStringLiteral("A0001_002;A0003_002;A0009");
    doc->SetOpenMode(1);
    doc->header = CYsZb(QString(), QStringLiteral("2023"), QStringLiteral("A0001_002"));
    doc->SetUnit(QStringLiteral("002"));
    doc->BeforeLoad();
    EXPECT_EQ(doc->rows.size(), 1);

    EXPECT_EQ(doc->OpenAdjacent(1), 1);
    EXPECT_EQ(doc->header.GetStr(CCwBill::ColDocument), QStringLiteral("A0003"));
    EXPECT_EQ(doc->header.GetUnit(), QStringLiteral("002"));
    EXPECT_EQ(doc->header.GetStr(CCwBill::ColAccount), QStringLiteral("2201"));
    // A key without a unit is a document of the document's own unit.
    EXPECT_EQ(doc->OpenAdjacent(1), 1);
    EXPECT_EQ(doc->header.GetStr(CCwBill::ColDocument), QStringLiteral("A0009"));
    EXPECT_EQ(doc->GetUnitCode(), QStringLiteral("002"));
    EXPECT_EQ(doc->header.GetDouble(CCwBill::ColAmount), 10);
    told.clear();
    EXPECT_EQ(doc->OpenAdjacent(1), 0);
    EXPECT_EQ(told, QStringList{"已经是最后一张了！"});
    EXPECT_EQ(doc->listPosition, 2);
    EXPECT_EQ(doc->OpenAdjacent(0), 1);
    EXPECT_EQ(doc->header.GetStr(CCwBill::ColDocument), QStringLiteral("A0003"));
}

// The columns come from the auxiliary groups: the first group of an account kind is the item
// column "科目" (with its source column before it from group E on), the others keep their names.
TEST_P(IndicatorDocTest, ColumnsFollowTheGroupsAndTheItem)
{
    group(5, QStringLiteral("收入类"), 4);
    group(8, QStringLiteral("支出功能"), 5);
    group(6, QStringLiteral("项目"), 9);
    // Groups count once a budget item carries them.
    item(QStringLiteral("31"), QString(), QStringLiteral("FGI"));
    auto doc = newDoc();
    CQoFormList form;
    doc->DefineColumns(form);
    QStringList columns;
    for (const CQoFormFormula& c : std::as_const(form.columns))
        columns << QStringLiteral("%1 %2").arg(c.Identifier()).arg(c.GetProperties().name);
    ASSERT_GE(columns.size(), 4) << columns.join(u'|').toStdString();
    EXPECT_EQ(columns.last(), QStringLiteral("20 金额"));
    const qsizetype account = columns.indexOf(QStringLiteral("4 科目"));
    ASSERT_GT(account, 0);
    EXPECT_EQ(columns.at(account - 1), QStringLiteral("6 科目(原)"));
    EXPECT_EQ(columns.count(QStringLiteral("4 科目")), 1);
    EXPECT_TRUE(columns.contains(QStringLiteral("66 项目(原)")));
    EXPECT_TRUE(columns.contains(QStringLiteral("46 项目")));

    // A kind-31 item shows no source column; a kind-33 item shows it and the source column of
    // every group from E on its source item carries.
    const auto shown = [&](int id) {
        for (int k = 0; k < form.columns.size(); ++k) {
            if (form.columns.at(k).Identifier() == id)
                return doc->IsColumnShownByDefault(form, k);
        }
        return -1;
    };
    doc->item = CQoPrj(QStringLiteral("3101"), QString(), QStringLiteral("部门"), 1, 8, QString(), QString());
    doc->item.SetAuxiliaryMode(6, 1);
    doc->sourceItem = CQoPrj(QStringLiteral("2201"), QString(), QStringLiteral("预留"), 1, 8, QString(), QString());
    doc->sourceItem.SetAuxiliaryMode(6, 1);
    EXPECT_EQ(shown(4), 1);
    EXPECT_EQ(shown(6), 0);
    EXPECT_EQ(shown(46), 1);
    EXPECT_EQ(shown(66), 0);
    EXPECT_EQ(shown(20), 1);
    doc->item.GetCodeData() = QStringLiteral("3301");
    EXPECT_EQ(shown(6), 1);
    EXPECT_EQ(shown(66), 1);
}

// A document of kind 22 or 32 laid out on group I (支出功能, an account group) as the save
// meets it: the header as the form left it, the body as the grid holds it.
class IndicatorDocSaveTest : public IndicatorDocTest {
protected:
    void SetUp() override
    {
        IndicatorDocTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        expenditureItems();
    }
    std::unique_ptr<CYsZbDoc> document(const QString& kind, const QString& number, const QStringList& amounts)
    {
        auto doc = newDoc();
        doc->header = zb(QString(), QStringLiteral("202303"), number, kind, 0);
        doc->header.GetStr(CCwBill::ColSummary) = QStringLiteral("下达");
        doc->header.GetStr(CYsZb::ColWord) = QStringLiteral("财预");
        doc->header.GetLong(CYsZb::ColWordNumber) = 1;
        EXPECT_EQ(CheckIndicatorItem(&db, doc->item, QString(), kind, doc->sourceItem, doc->groups, doc->modeText), 1)
            << error().toStdString();
        EXPECT_EQ(doc->LoadData(), 1);
        doc->Rows().clear();
        doc->RowFlags().clear();
        const int account = doc->ShownColumnIndex(4);
        const int amount = doc->ShownColumnIndex(20);
        for (const QString& text : amounts) {
            QStringList row;
            QString flags;
            doc->NewBlankRow(row, flags);
            row[account] = QStringLiteral("I201");
            row[amount] = text;
            doc->Rows() << row;
            doc->RowFlags() << flags;
        }
        return doc;
    }
};

// The window shows a refusal of the save once and, after a save, lists the saved document; the
// rows and the checks themselves are the save's (IndicatorDocSaveTest of the core program).
TEST_P(IndicatorDocSaveTest, TheWindowShowsTheRefusalAndListsTheSavedDocument)
{
    auto zero = document(QStringLiteral("22"), QStringLiteral("12"), {QStringLiteral("5"), QStringLiteral("0.0004")});
    EXPECT_EQ(zero->SaveData(0), 0);
    EXPECT_EQ(told, QStringList{QStringLiteral("金额为零")});
    EXPECT_FALSE(zero->IsStored());

    auto doc = document(QStringLiteral("22"), QStringLiteral("12"), {QStringLiteral("5"), QStringLiteral("0.01")});
    ASSERT_EQ(doc->SaveData(0), 1) << error().toStdString();
    EXPECT_EQ(doc->header.GetStr(CCwBill::ColDocument), QStringLiteral("00012"));
    EXPECT_EQ(book(), (QStringList{" 00012 22 5 ", " 00012 22 0.01 "}));
    EXPECT_TRUE(doc->IsStored());
    EXPECT_EQ(doc->listConditions.GetStr(CCwBill::ColMonth), QStringLiteral("2023"));
    EXPECT_EQ(doc->listConditions.GetStr(CCwBill::ColDocument), QStringLiteral("00012"));

    told.clear();
    auto wrong = document(QStringLiteral("22"), QStringLiteral("A13"), {QStringLiteral("5")});
    wrong->header.GetLong(CYsZb::ColWordNumber) = 2;
    wrong->Rows()[0][wrong->ShownColumnIndex(4)] = QStringLiteral("P201");
    EXPECT_EQ(wrong->SaveData(0), 0);
    wrong->Rows()[0][wrong->ShownColumnIndex(4)] = QStringLiteral("1001");
    EXPECT_EQ(wrong->SaveData(0), 0);
    EXPECT_EQ(told, (QStringList{"科目所属的科目组不正确", "没有指定科目所属的科目组"}));
    EXPECT_EQ(wrong->header.GetStr(CCwBill::ColDocument), QStringLiteral("A0013"));
}

// A stored document of an item below its first-level item opens on that item and is saved
// again under it: its rows keep their item, nothing refuses the first-level item's children.
TEST_P(IndicatorDocSaveTest, AStoredDocumentIsSavedAgainUnderItsOwnItem)
{
    item(QStringLiteral("2201"), QStringLiteral("22"));
    auto doc = document(QStringLiteral("2201"), QStringLiteral("A1"), {QStringLiteral("5")});
    ASSERT_EQ(doc->SaveData(0), 1) << told.join(u'|').toStdString();
    auto again = newDoc();
    again->SetOpenMode(1);
    again->header = CYsZb(QString(), QStringLiteral("202303"), QStringLiteral("A0001"));
    again->BeforeLoad();
    EXPECT_EQ(again->header.GetStr(CCwBill::ColAccount), QStringLiteral("2201"));
    EXPECT_EQ(again->item.GetCode(), QStringLiteral("2201"));
    ASSERT_EQ(again->LoadData(), 1);
    again->FillBody(1);
    again->Rows()[0][again->ShownColumnIndex(20)] = QStringLiteral("7");
    told.clear();
    ASSERT_EQ(again->SaveData(0), 1) << told.join(u'|').toStdString();
    EXPECT_EQ(book(), QStringList{" A0001 2201 7 "});
}

// A distribution beyond the reserve asks the operator through the window before anything is
// written: No writes nothing and shows nothing more, Yes writes the rows.
TEST_P(IndicatorDocSaveTest, TheWindowAsksAboutAnOverrun)
{
    auto doc = document(QStringLiteral("32"), QStringLiteral("B1"), {QStringLiteral("40")});
    answer = QoAnswerNo;
    EXPECT_EQ(doc->SaveData(0), 0);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(told.isEmpty()) << told.join(u'|').toStdString();
    EXPECT_EQ(book(), QStringList{});
    answer = QoAnswerYes;
    EXPECT_EQ(doc->SaveData(0), 1) << error().toStdString();
    EXPECT_EQ(book(), QStringList{" B0001 32 40 "});
}

QOLT_ENGINE_SUITE(IndicatorDocTest);
QOLT_ENGINE_SUITE(IndicatorDocSaveTest);

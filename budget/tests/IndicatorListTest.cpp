/*
 * Drives the document list dialog against real rows and checks what it shows, asks and leaves in
 * the table. A test stores documents, opens the dialog on a filter, selects rows by key and calls
 * the handlers of the list. The reply to a question is set in answer beforehand; questions then
 * collect in asked and messages in told, while rows() reads the list and book() the table. Both
 * collections keep growing within a test, so the expectations depend on the order of the steps.
 */
#include "BudgetRecordFixture.h"

#include "budget/YsZbDlg.h"
#include "controls/app/CtrlIds.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTest>

// The document list on the year 2023 of unit 01, which holds unit 0101.
class IndicatorListTest : public BudgetRecordTest {
protected:
    void SetUp() override
    {
        BudgetRecordTest::SetUp();
        // A fatal failure in the base SetUp only leaves that function, so it has to be tested here
        // before units are written.
        if (HasFatalFailure() || IsSkipped())
            return;
        unit(QStringLiteral("01"), QStringLiteral("局"));
        unit(QStringLiteral("0101"), QStringLiteral("所"));
    }
    // An empty kind lists every kind. The options run before the dialog is shown, so a mode such
    // as pickMode is already set when it appears. The caller owns the dialog.
    std::unique_ptr<CYsZbDlg> open(const QString& kind = QString(), std::function<void(CYsZbList&)> options = {})
    {
        CYsZb filter;
        filter.SetUnit(QStringLiteral("01"));
        filter.GetStr(CCwBill::ColMonth) = QStringLiteral("2023");
        filter.GetStr(CCwBill::ColAccount) = kind;
        auto dlg = std::make_unique<CYsZbDlg>(&db, filter);
        if (options)
            options(*dlg->List());
        dlg->show();
        return dlg;
    }
    static QStringList rows(CYsZbList* list, int column = 0)
    {
        QStringList out;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            out << list->topLevelItem(i)->text(column);
        return out;
    }
    // Writes the auditor straight to the table, past the audit handler, so a test can stage an
    // audit by another operator. An empty name takes the audit back.
    void audited(const QString& unit, const QString& number, const QString& by)
    {
        ASSERT_TRUE(db.Execute(QStringLiteral("Update CWBOOK4 Set OPR1='%1' Where HDO='%2' And DH='%3'")
                                   .arg(by, unit, number)));
    }
};

// A document of a unit below the chosen one goes by its number and unit: it is opened,
// audited and deleted through that key.
TEST_P(IndicatorListTest, SubUnitDocumentsGoByTheirKey)
{
    store(zb(QStringLiteral("01"), QStringLiteral("202303"), QStringLiteral("A0001"), QStringLiteral("2201"), 100));
    // Both units use the number A0001 on purpose: the number alone cannot tell the two documents
    // apart.
    store(zb(QStringLiteral("0101"), QStringLiteral("202303"), QStringLiteral("A0001"), QStringLiteral("3101"), 40));
    auto dlg = open();
    CYsZbList* list = dlg->List();
    // The chosen unit's own document shows its bare number; the one below it carries its unit as a
    // suffix.
    EXPECT_EQ(rows(list), (QStringList{"A0001", "A0001_0101"}));
    EXPECT_EQ(rows(list, 4), (QStringList{"100.00", "40.00"}));

    list->SelectKeys({QStringLiteral("A0001_0101")});
    answer = QoAnswerYes;
    list->OnAudit();
    // value(0) yields an empty string when nothing was asked, so the test fails here instead of
    // reading past the end.
    EXPECT_EQ(asked.value(0), QStringLiteral("您真的要审核所选择业务吗？"));
    // A row reads unit, number, kind, amount and auditor. Only the document of 0101 is audited,
    // not its namesake in 01.
    EXPECT_EQ(book(QStringLiteral("Where OPR1<>''")), (QStringList{"0101 A0001 3101 40 001"}));

    // Opening hands back the chosen unit, the period and the key.
    list->SelectKeys({QStringLiteral("A0001_0101")});
    dlg->OnOK();
    EXPECT_EQ(dlg->result(), QDialog::Accepted);
    // The unit stays 01 although the document belongs to 0101; the suffix of the key carries that
    // difference.
    EXPECT_EQ(dlg->Filter().GetUnit(), QStringLiteral("01"));
    EXPECT_EQ(dlg->Filter().GetStr(CCwBill::ColDocument), QStringLiteral("A0001_0101"));
    EXPECT_EQ(dlg->Filter().GetStr(CCwBill::ColMonth), QStringLiteral("2023"));

    // The audit taken back, the document of the sub-unit goes; the unit's own stays.
    audited(QStringLiteral("0101"), QStringLiteral("A0001"), QString());
    auto again = open();
    again->List()->SelectKeys({QStringLiteral("A0001_0101")});
    again->List()->OnDelete();
    // The trailing blank is the empty auditor.
    EXPECT_EQ(book(), (QStringList{"01 A0001 2201 100 "}));
    EXPECT_EQ(rows(again->List()), QStringList{"A0001"});
}

// Kind 23 shows what is left to distribute, which moves the auditor to column 7; documents in
// both audit states cannot be treated together; audited ones are cancelled, each as far as
// the audit services allow (only the operator's own audit).
TEST_P(IndicatorListTest, AuditReadsTheAuditorColumnOfTheKind)
{
    store(zb(QStringLiteral("01"), QStringLiteral("202303"), QStringLiteral("A0001"), QStringLiteral("2301"), 100));
    store(zb(QStringLiteral("01"), QStringLiteral("202303"), QStringLiteral("A0002"), QStringLiteral("2301"), 60));
    store(zb(QStringLiteral("01"), QStringLiteral("202303"), QStringLiteral("A0003"), QStringLiteral("2301"), 10));
    CYsZb out = zb(QStringLiteral("01"), QStringLiteral("202303"), QStringLiteral("B0001"), QStringLiteral("3301"), 30);
    // B0001 draws 30 from A0001, so of its 100 the list shows 70.00 left. Being of kind 3301,
    // B0001 itself is not listed under 23.
    out.GetStr(CYsZb::ColSourceDocument) = QStringLiteral("A0001");
    store(out);
    audited(QStringLiteral("01"), QStringLiteral("A0001"), QStringLiteral("001"));
    audited(QStringLiteral("01"), QStringLiteral("A0002"), QStringLiteral("002"));

    auto dlg = open(QStringLiteral("23"));
    CYsZbList* list = dlg->List();
    ASSERT_EQ(list->columnCount(), 9);
    EXPECT_EQ(list->headerItem()->text(5), QStringLiteral("待分金额"));
    EXPECT_EQ(rows(list), (QStringList{"A0001", "A0002", "A0003"}));
    EXPECT_EQ(rows(list, 5), (QStringList{"70.00", "60.00", "10.00"}));

    list->SelectKeys({QStringLiteral("A0002"), QStringLiteral("A0003")});
    answer = QoAnswerYes;
    list->OnAudit();
    // The mixed selection is turned down before any question, even though the answer would have
    // been yes.
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_EQ(told, QStringList{"当前所选择业务的审核状态不一致，不能判断操作方式"});

    list->SelectKeys({QStringLiteral("A0001"), QStringLiteral("A0002")});
    list->OnAudit();
    EXPECT_EQ(asked, QStringList{"您真的要取消所选择业务的审核吗？"});
    // Both selected documents were audited, but only the audit by 001, the operator of these
    // tests, is cancelled; that by 002 remains.
    EXPECT_EQ(book(QStringLiteral("Where OPR1<>''")), QStringList{"01 A0002 2301 60 002"});
    EXPECT_EQ(rows(list, 7), (QStringList{"", "002", ""}));
    // Without a kind the auditor is column 6.
    auto plain = open();
    EXPECT_EQ(plain->List()->columnCount(), 8);
    // Four rows now, since without a kind B0001 is listed too.
    EXPECT_EQ(rows(plain->List(), 6), (QStringList{"", "002", "", ""}));
}

TEST_P(IndicatorListTest, OfThreeDeletionsTheFailingOneStaysQuietly)
{
    for (const char* number : {"A0001", "A0002", "A0003"})
        store(zb(QStringLiteral("01"), QStringLiteral("202303"), QString::fromLatin1(number), QStringLiteral("2201"), 5));
    // An audited document cannot be deleted, which makes A0002 the failing one of the three.
    audited(QStringLiteral("01"), QStringLiteral("A0002"), QStringLiteral("002"));
    auto dlg = open();
    dlg->List()->SelectKeys({QStringLiteral("A0001"), QStringLiteral("A0002"), QStringLiteral("A0003")});
    answer = QoAnswerYes;
    dlg->List()->OnDelete();
    // One question covers the whole selection.
    EXPECT_EQ(asked, QStringList{"真的要删除所选择的业务吗？"});
    EXPECT_TRUE(told.isEmpty()) << told.join(u'\n').toStdString();
    EXPECT_EQ(rows(dlg->List()), QStringList{"A0002"});
    // The survivor stays selected, and the second OnDelete below relies on that.
    EXPECT_EQ(dlg->List()->selectedItems().size(), 1);

    // One document alone says why it stays.
    dlg->List()->OnDelete();
    EXPECT_EQ(told.size(), 1);
    EXPECT_EQ(rows(dlg->List()), QStringList{"A0002"});
}

TEST_P(IndicatorListTest, FiltersReachTheConditionEscaped)
{
    store(zb(QStringLiteral("01"), QStringLiteral("202303"), QStringLiteral("A0001"), QStringLiteral("2201"), 5));
    store(zb(QStringLiteral("01"), QStringLiteral("202304"), QStringLiteral("A0002"), QStringLiteral("2202"), 6));
    auto dlg = open();
    CYsZbList* list = dlg->List();
    // A quote and the wildcard characters are data, not SQL.
    list->filter.GetStr(CCwBill::ColAccount) = QStringLiteral("22'%");
    list->filter.GetStr(CCwBill::ColMaker) = QStringLiteral("0'1");
    list->FillItems();
    // Taken as a wildcard, the percent sign could match kinds beginning with 22; as plain text it
    // matches nothing.
    EXPECT_EQ(list->topLevelItemCount(), 0);
    // A failed query would leave the list empty as well, so the error text has to be checked too.
    EXPECT_TRUE(error().isEmpty()) << error().toStdString();
    list->filter.GetStr(CCwBill::ColAccount) = QStringLiteral("2202");
    list->filter.GetStr(CCwBill::ColMaker) = QStringLiteral("001");
    list->FillItems();
    EXPECT_EQ(rows(list), QStringList{"A0002"});
    // The kind filters by its beginning: 22 covers both 2201 and 2202, and only the month 202303
    // narrows the result to A0001.
    list->filter.GetStr(CCwBill::ColAccount) = QStringLiteral("22");
    list->filter.GetStr(CCwBill::ColMonth) = QStringLiteral("202303");
    list->FillItems();
    EXPECT_EQ(rows(list), QStringList{"A0001"});
}

// Each audit-state box clears the two it contradicts.
TEST_P(IndicatorListTest, AuditStateBoxesExcludeEachOther)
{
    auto dlg = open();
    // One digit per box in the order 1003, 1004, 1008, 1007, which is not numeric but matches the
    // index order of auditStates compared below.
    const auto state = [&] {
        QString s;
        for (const int id : {1003, 1004, 1008, 1007})
            s += dlg->Check(id)->isChecked() ? u'1' : u'0';
        return s;
    };
    // The later click wins: 1003 then 1007 leaves "0001". The pairs 1003 with 1008 and 1004 with
    // 1007 do not contradict each other, so both boxes stay set, as in "1010".
    const struct {
        QList<int> clicks;
        const char* expected;
    } cases[] = {
        {{1003, 1007}, "0001"}, {{1003, 1008}, "1010"}, {{1004, 1003}, "1000"}, {{1004, 1007}, "0101"},
        {{1008, 1004}, "0100"}, {{1007, 1008}, "0010"},
    };
    for (const auto& c : cases) {
        // Each case starts from four empty boxes, or the state left by the previous one would leak
        // in.
        for (const int id : {1003, 1004, 1008, 1007})
            dlg->Check(id)->setChecked(false);
        for (const int id : c.clicks)
            dlg->Check(id)->setChecked(true);
        EXPECT_EQ(state(), QString::fromLatin1(c.expected)) << c.clicks.first() << "," << c.clicks.last();
        // The list must follow the boxes at once, without a refill.
        for (int s = 0; s < QoZbAuditStateCount; ++s)
            EXPECT_EQ(dlg->List()->auditStates[s], state().at(s) == u'1');
    }
}

// Choosing a source document: no new, delete or audit, neither by button nor by key.
TEST_P(IndicatorListTest, PickModeRefusesChanges)
{
    store(zb(QStringLiteral("01"), QStringLiteral("202303"), QStringLiteral("A0001"), QStringLiteral("2301"), 5));
    auto dlg = open(QStringLiteral("23"), [](CYsZbList& list) { list.pickMode = true; });
    CYsZbList* list = dlg->List();
    for (const int id : {1205, 1206, 1207}) {
        EXPECT_FALSE(FindCtrl(dlg.get(), id)->isVisible()) << id;
        EXPECT_FALSE(FindCtrl(dlg.get(), id)->isEnabled()) << id;
    }
    // With a document selected and yes as the answer, neither an empty selection nor a declined
    // question can be the reason that nothing changes.
    list->SelectKeys({QStringLiteral("A0001")});
    answer = QoAnswerYes;
    for (const int command : {int(CYsZbList::CmdNew), int(CYsZbList::CmdDelete), int(CYsZbList::CmdAudit)}) {
        EXPECT_EQ(list->IsCmdEnabled(command), 0) << command;
        list->setFocus();
        // Run although it reports itself disabled, so the command must refuse on its own and not
        // rely on the hidden button.
        list->RunCommand(command);
    }
    QTest::keyClick(list, Qt::Key_Delete);
    QTest::keyClick(list, Qt::Key_Insert);
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_FALSE(list->newRequested);
    // The document is still there and has no auditor, so neither deletion nor audit got through.
    EXPECT_EQ(book(), QStringList{"01 A0001 2301 5 "});
    // A new document was not requested either, and none of the commands closed the dialog.
    EXPECT_TRUE(dlg->isVisible());
}

QOLT_ENGINE_SUITE(IndicatorListTest);

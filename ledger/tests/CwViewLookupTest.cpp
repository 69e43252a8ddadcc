#include "VoucherFixture.h"

#include "controls/app/CommandIds.h"
#include "controls/app/CtrlIds.h"
#include "ledger/CwDoc.h"
#include "ledger/CwEditorHooks.h"
#include "ledger/CwView.h"
#include "tests/support/MessageRecorder.h"
#include "views/FormAreas.h"
#include "views/ViewCommandIds.h"
#include "views/ViewDialogs.h"
#include "views/ViewListBox.h"

#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>

#include <gtest/gtest.h>

namespace {

// An accounting grid of any module, entry mode, read-only state and root unit, with the unit
// column shown on request and marked as the voucher when asked.
class LookupDoc : public CCwDoc {
public:
    LookupDoc(CQodbs* db, int module, int entryMode)
    {
        SetDb(db);
        SetModuleNumber(module);
        SetDocKey(101);
        SetEntryMode(entryMode);
    }
    int IsReadOnly() override { return readOnly; }
    bool IsVoucherDocument() const override { return voucher; }
    CCwBill* GetHeaderRecord() override { return voucher ? &header : nullptr; }
    int IsColumnShownByDefault(const CQoFormList& form, int column) override
    {
        if (form.columns.value(column).Identifier() % HalfOffset == KindUnit)
            return showUnit ? 1 : 0;
        return CCwDoc::IsColumnShownByDefault(form, column);
    }
    void load(const QList<CQords>& lines, const QString& rootUnit = QString())
    {
        InitDefaults();
        m_rootUnit = rootUnit;
        LoadData();
        LoadRows(lines);
        if (RecomputeFlags()) {
            LoadData();
            LoadRows(lines);
        }
        if (Rows().isEmpty())
            InitBlankBody();
        SetReadOnlyFlag(readOnly);
    }
    int readOnly = 0;
    bool voucher = false;
    CCwBill header;
    bool showUnit = false;
};

// The view with the book it would open recorded instead of opened.
class LookupView : public CCwView {
public:
    using CCwView::CCwView;
    CVrlDoc* OpenAccountBook(int form, const QStringList& conditions) override
    {
        opened << QStringLiteral("%1:%2").arg(form).arg(conditions.join(u'|'));
        return nullptr;
    }
    QStringList opened;
};

// A module 5 (budget indicators) as the application registers it.
class IndicatorModule : public CQoDataType {
public:
    void RegisterTemplates() override { SetIdentity(5, QStringLiteral("预算指标"), 0); }
};

QStringList listed(CCwView& view)
{
    QStringList lines;
    for (int i = 0; i < view.ValueListBox()->count(); ++i)
        lines << view.ValueListBox()->item(i)->text();
    return lines;
}

QList<int> menuCommands(const QMenu& menu)
{
    QList<int> ids;
    for (const QAction* a : menu.actions())
        if (const int id = CommandIdOf(a))
            ids << id;
    return ids;
}

} // namespace

// The chart of the voucher tests and, under 15: 1501 carrying groups A and C, 1502, 1503 现金,
// 1512 and the budget account 1520; subjects 01, 02 and 101 of group A, 01 of group C.
class CwViewLookupTest : public VoucherTest {
protected:
    void SetUp() override
    {
        VoucherTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        account(QStringLiteral("1501"), QString(), 1, 0, QStringLiteral("AC"));
        account(QStringLiteral("1502"), QString(), 1, 0);
        CQoPrj cash(QStringLiteral("1503"), QString(), QStringLiteral("现金"), 1, 0, QString(), QString());
        ASSERT_EQ(CQordsSql::Insert(cash, &db, QoAccountLedger), 1) << error().toStdString();
        account(QStringLiteral("1512"), QString(), 1, 0);
        account(QStringLiteral("1520"), QString(), 1, 7);
        subject(0, QStringLiteral("01"));
        subject(0, QStringLiteral("02"));
        subject(0, QStringLiteral("101"));
        subject(2, QStringLiteral("01"));
        SignInToApplication();
    }
    void TearDown() override
    {
        SetCwEditorHooks({});
        view.reset();
        doc.reset();
        VoucherTest::TearDown();
    }
    void open(int module, int entryMode, const QList<CQords>& lines = {}, const QString& root = QString(),
              bool showUnit = false)
    {
        view.reset();
        doc = std::make_unique<LookupDoc>(&db, module, entryMode);
        doc->showUnit = showUnit;
        doc->load(lines, root);
        view = std::make_unique<LookupView>(doc.get());
        view->SetEditMode(!doc->ReadOnlyFlag());
    }
    // Types the text into the cell of row 0 and answers the list it brings.
    QStringList type(int kind, const QString& text, int half = 0)
    {
        const int c = doc->ColumnOf(kind, half);
        EXPECT_GE(c, 0) << kind;
        if (c < 0)
            return {};
        view->SetCurrentCell(0, c, 0, kText);
        view->SetCellText(0, c, kText, text);
        int result = 1;
        QSize size;
        view->ValueListBox()->clear();
        view->GetValueList(2, result, size, 0, c, kText);
        return listed(*view);
    }

    std::unique_ptr<LookupDoc> doc;
    std::unique_ptr<LookupView> view;
};

// An account text is completed part by part: the main account, then the subject of each group
// it carries behind "\" and the group's letter; what is settled stays as the prefix.
TEST_P(CwViewLookupTest, AccountTextsAreCompletedPartByPart)
{
    open(1, 0);
    struct Case {
        const char* typed;
        QStringList lines;
        const char* prefix;
    };
    const Case cases[] = {
        {"15", {"1501 科目1501", "1502 科目1502", "1503 现金", "1512 科目1512", "1520 科目1520"}, ""},
        {"150", {"1501 科目1501", "1502 科目1502", "1503 现金"}, ""},
        {"1501", {"1501 科目1501"}, ""},
        {"1501\\A0", {"01 职员01", "02 职员02"}, "1501\\A"},
        {"1501\\a1", {"101 职员101"}, "1501\\A"},
        {"1501\\A01\\C0", {"01 职员01"}, "1501\\A01\\C"},
        // A letter that is not the next carried group's makes no list.
        {"1501\\B0", {}, ""},
        // A name's initials are searched as a whole, never split into code parts.
        {"XJ", {"1503 现金"}, ""},
        {"xj", {"1503 现金"}, ""},
        {"99", {}, ""},
    };
    const auto check = [&](const Case& c) {
        EXPECT_EQ(type(CCwDoc::KindAccount, QString::fromUtf8(c.typed)).join(u'|'), c.lines.join(u'|')) << c.typed;
        if (!c.lines.isEmpty()) {
            EXPECT_EQ(view->CompletionPrefix().toStdString(), c.prefix) << c.typed;
        }
    };
    for (const Case& c : cases)
        check(c);

    // The entry rules of the cash-flow subsystem, once installed, keep what the line allows.
    QoCwEditorHooks hooks;
    hooks.matchEntryRules = [](CCwDoc*, const CQords&, int, QList<CQords>& candidates) {
        candidates.removeIf([](const CQords& a) { return a.GetCode() == QStringLiteral("1502"); });
    };
    SetCwEditorHooks(hooks);
    check({"150", {"1501 科目1501", "1503 现金"}, ""});

    // They are asked for each part with its group and the line as typed before it.
    QStringList asked;
    hooks.matchEntryRules = [&asked](CCwDoc*, const CQords& line, int group, QList<CQords>&) {
        asked << QStringLiteral("%1:%2").arg(group).arg(CCwBill(line).AccountKey());
    };
    SetCwEditorHooks(hooks);
    check({"1501\\A01\\C0", {"01 职员01"}, "1501\\A01\\C"});
    EXPECT_EQ(asked, QStringList({"-1:", "0:1501", "2:1501\\A01"}));
    SetCwEditorHooks(QoCwEditorHooks());
}

// A picked line leaves its code behind the prefix; when the account carries a later group with
// no code yet, "\" and its letter follow so that its list comes next.
TEST_P(CwViewLookupTest, APickedSubjectStoresTheCompositeTextAndAsksForTheNextGroup)
{
    open(1, 0);
    struct Case {
        const char* typed;
        const char* picked;
        const char* stored;
    };
    const Case cases[] = {
        {"1501\\A0", "01 职员01", "1501\\A01\\C"},
        {"1501\\A01\\C", "01 职员01", "1501\\A01\\C01"},
        {"15", "1502 科目1502", "1502"},
        // An unknown subject asks for nothing more: the stored text is judged as it stands.
        {"1501\\A0", "09", "1501\\A09"},
        // With no subject yet the first carried group asks.
        {"1501", "1501 科目1501", "1501\\A"},
    };
    for (const Case& c : cases) {
        type(CCwDoc::KindAccount, QString::fromUtf8(c.typed));
        QString text = QString::fromUtf8(c.picked);
        EXPECT_EQ(view->NormalizeInput(text), 1) << c.typed;
        EXPECT_EQ(text.toStdString(), c.stored) << c.typed << " / " << c.picked;
    }
}

// In horizontal double entry each half lists its own side: class digits below 7 in the
// financial half, 7 and above in the budget half, wherever the half stands.
TEST_P(CwViewLookupTest, DoubleEntryHalvesListTheirOwnSide)
{
    for (const int layout : {0, 1}) {
        parameter(QoParamFinancialOnRight, layout);
        open(1, 2);
        ASSERT_EQ(doc->EntryMode(), 2);
        EXPECT_EQ(type(CCwDoc::KindAccount, "15", 0).join(u'|'), "1501 科目1501|1502 科目1502|1503 现金|1512 科目1512")
            << layout;
        EXPECT_EQ(type(CCwDoc::KindAccount, "15", 1).join(u'|'), "1520 科目1520") << layout;
    }
}

// The cashier keeps the books of its root unit and the units below it only.
TEST_P(CwViewLookupTest, TheCashierListsOnlyUnitsUnderTheRoot)
{
    unit(QStringLiteral("01"), QStringLiteral("本级"));
    unit(QStringLiteral("0101"), QStringLiteral("下级"));
    unit(QStringLiteral("02"), QStringLiteral("外单位"));
    open(2, 0, {}, QStringLiteral("01"), true);
    EXPECT_EQ(type(CCwDoc::KindUnit, "0").join(u'|'), "01 本级|0101 下级");
    open(1, 0, {}, QStringLiteral("01"), true);
    EXPECT_EQ(type(CCwDoc::KindUnit, "0").join(u'|'), "01 本级|0101 下级|02 外单位");
}

// Enter looks nothing up for a cell that already holds a sound value, and lists otherwise.
TEST_P(CwViewLookupTest, EnterListsOnlyWhatIsNotSettled)
{
    open(1, 0);
    struct Case {
        int kind;
        const char* text;
        int answer;
    };
    const Case cases[] = {
        {CCwDoc::KindAccount, "1502", 0},
        {CCwDoc::KindAccount, "1501\\A01\\C01", 0},
        {CCwDoc::KindAccount, "15", 1},
        {CCwDoc::KindSummary, "摘要", 0},
        {CCwDoc::KindDebit, "", 0},
    };
    for (const Case& c : cases) {
        const int column = doc->ColumnOf(c.kind, 0);
        view->SetCurrentCell(0, column, 0, kText);
        view->SetCellText(0, column, kText, QString::fromUtf8(c.text));
        view->ValueListBox()->clear();
        EXPECT_EQ(view->LookupCellValue(), c.answer) << c.text;
        view->HideValueList();
    }
}

// F2 opens the phrase library in a summary cell and the units dialog in a unit cell; a
// double-click in an empty summary cell takes the nearest summary above instead.
TEST_P(CwViewLookupTest, SummaryCellsPickPhrasesAndCopyTheSummaryAbove)
{
    open(1, 0, balancedLines(), QString(), true);
    const int summary = doc->ColumnOf(CCwDoc::KindSummary, 0);
    QStringList run;
    const QoDialogRunner old = SetQoDialogRunner([&](QDialog* d) {
        run << QString::fromLatin1(d->metaObject()->className());
        return int(QDialog::Rejected);
    });
    view->SetCurrentCell(0, doc->ColumnOf(CCwDoc::KindUnit, 0), 0, kText);
    view->RunCommand(43137); // F2
    view->SetCurrentCell(0, summary, 0, kText);
    view->RunCommand(43137);
    ASSERT_EQ(doc->RowCount(), 2);
    doc->Rows()[1][summary].clear();
    view->SetCurrentCell(1, summary, 0, kText);
    QMouseEvent click(QEvent::MouseButtonDblClick, QPointF(1, 1), QPointF(1, 1), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &click);
    SetQoDialogRunner(old);
    EXPECT_EQ(run.join(u'|'), "CQoDwDlg|CMryLibDlg");
    EXPECT_EQ(doc->Cell(1, CCwDoc::KindSummary, 0), "摘要");
}

// The amount's direction is offered only from the amount the cursor is on, in a document that
// may change; 43417 never shows in a voucher; no item of the menu is one that cannot run.
TEST_P(CwViewLookupTest, TheContextMenuShowsOnlyCommandsThatCanRun)
{
    CCwBill credit = entry(QStringLiteral("1502"), -1, 50);
    struct Case {
        const char* name;
        int readOnly;
        int cursorKind;
        bool change[2];
    };
    const Case cases[] = {
        {"credit 50", 0, CCwDoc::KindCredit, {true, false}},
        {"read-only credit 50", 1, CCwDoc::KindCredit, {false, false}},
        {"summary", 0, CCwDoc::KindSummary, {false, false}},
    };
    for (const Case& c : cases) {
        view.reset();
        doc = std::make_unique<LookupDoc>(&db, 1, 0);
        doc->voucher = true;
        doc->readOnly = c.readOnly;
        doc->load({credit});
        view = std::make_unique<LookupView>(doc.get());
        view->SetEditMode(!c.readOnly);
        view->SetCurrentCell(0, doc->ColumnOf(c.cursorKind, 0), 0, kText);
        QMenu menu;
        view->FillContextMenu(&menu);
        const QList<int> ids = menuCommands(menu);
        EXPECT_EQ(ids.contains(CCwView::CmdChangeToDebit), c.change[0]) << c.name;
        EXPECT_EQ(ids.contains(CCwView::CmdChangeToCredit), c.change[1]) << c.name;
        EXPECT_FALSE(ids.contains(QoViewCmd::ColumnValue)) << c.name;
        EXPECT_TRUE(ids.contains(CCwView::CmdShowMainCode)) << c.name;
        for (const int id : ids)
            EXPECT_TRUE(view->IsCmdAvailable(id)) << c.name << ": " << id;
    }
    // Ctrl+Left moves the credit to the debit side.
    view.reset();
    doc = std::make_unique<LookupDoc>(&db, 1, 0);
    doc->load({credit});
    view = std::make_unique<LookupView>(doc.get());
    view->SetEditMode(true);
    view->SetCurrentCell(0, doc->ColumnOf(CCwDoc::KindCredit, 0), 0, kText);
    ASSERT_TRUE(view->IsCmdAvailable(CCwView::CmdChangeToDebit));
    QKeyEvent key(QEvent::KeyPress, Qt::Key_Left, Qt::ControlModifier);
    QApplication::sendEvent(view.get(), &key);
    EXPECT_EQ(doc->Cell(0, CCwDoc::KindDebit, 0), "50");
    EXPECT_EQ(doc->Cell(0, CCwDoc::KindCredit, 0), "");
}

// "查账" opens the standard book of the row's account for the whole year of the row's period,
// and only for an operator who holds right 30 of the module.
TEST_P(CwViewLookupTest, TheAccountBookOpensForTheRowsYearWithRight30)
{
    open(1, 0, {entry(QStringLiteral("1501"), 1, 10, QString(), QString())});
    doc->Rows()[0][doc->ColumnOf(CCwDoc::KindAccount, 0)] = QStringLiteral("1501\\A01\\C01");
    doc->SetPeriod(QStringLiteral("20240315"), QStringLiteral("20240315"));
    QoDataFileHooks years;
    years.startYear = [] { return 2023; };
    years.currentYear = [] { return 2024; };
    SetQoDataFileHooks(years);
    view->SetCurrentCell(0, doc->ColumnOf(CCwDoc::KindDebit, 0), 0, kText);
    ASSERT_TRUE(view->IsCmdAvailable(CCwView::CmdAccountBook));
    view->RunCommand(CCwView::CmdAccountBook);
    EXPECT_EQ(view->opened.join(u';'), "104:|1501\\A01\\C01|-3|202401|202412");

    // In the voucher the year is the voucher's month's.
    doc->voucher = true;
    doc->header.GetStr(CCwBill::ColMonth) = QStringLiteral("202511");
    EXPECT_EQ(view->AccountBookConditions().join(u'|'), "|1501\\A01\\C01|-3|202501|202512");
    doc->voucher = false;

    // An empty account cell has no book.
    doc->Rows()[0][doc->ColumnOf(CCwDoc::KindAccount, 0)].clear();
    EXPECT_FALSE(view->IsCmdAvailable(CCwView::CmdAccountBook));

    doc->Rows()[0][doc->ColumnOf(CCwDoc::KindAccount, 0)] = QStringLiteral("1502");
    app->SysTab().Operator().SetCode(QStringLiteral("002"));
    app->SysTab().Operator().SetRightsText(QString());
    view->opened.clear();
    MessageRecorder messages;
    EXPECT_FALSE(view->IsCmdAvailable(CCwView::CmdAccountBook));
    EXPECT_TRUE(messages.messages.isEmpty());
    view->ShowAccountBook();
    EXPECT_TRUE(view->opened.isEmpty());
    ASSERT_EQ(messages.messages.size(), 1);
    EXPECT_TRUE(messages.messages.first().startsWith(QStringLiteral("您没有“"))) << messages.messages.first().toStdString();
}

// "预算指标 ..." waits for the indicator subsystem's dialog and for a registered module 5; once
// both are there, the chosen indicator's account goes into the account cell.
TEST_P(CwViewLookupTest, TheIndicatorCommandWaitsForItsSubsystem)
{
    open(1, 0, {entry(QStringLiteral("1502"), 1, 10)});
    doc->voucher = true;
    const int account = doc->ColumnOf(CCwDoc::KindAccount, 0);
    view->SetCurrentCell(0, account, 0, kText);
    EXPECT_FALSE(view->IsCmdAvailable(CCwView::CmdBudgetIndicator));

    int asked = 0;
    QoCwEditorHooks hooks;
    hooks.indicatorBalance = [&](CCwDoc*, bool editable, const CCwBill& line, CCwBill& chosen, QWidget*) {
        ++asked;
        EXPECT_TRUE(editable);
        EXPECT_EQ(line.GetStr(CCwBill::ColAccount), "1502");
        chosen = line;
        chosen.GetStr(CCwBill::ColAccount) = QStringLiteral("9999");
        chosen.GetStr(CCwBill::ColAux0) = QStringLiteral("01");
        return true;
    };
    SetCwEditorHooks(hooks);
    EXPECT_FALSE(view->IsCmdAvailable(CCwView::CmdBudgetIndicator)) << "no module 5 registered";

    auto module = std::make_unique<IndicatorModule>();
    module->RegisterTemplates();
    app->AddDataType(std::move(module));
    ASSERT_TRUE(view->IsCmdAvailable(CCwView::CmdBudgetIndicator));
    doc->voucher = false;
    EXPECT_FALSE(view->IsCmdAvailable(CCwView::CmdBudgetIndicator)) << "not a voucher of module 1";
    doc->voucher = true;

    view->RunCommand(CCwView::CmdBudgetIndicator);
    EXPECT_EQ(asked, 1);
    // The line keeps its own account; the indicator brings the subject.
    EXPECT_EQ(doc->Cell(0, CCwDoc::KindAccount, 0), "1502\\A01");
}

QOLT_ENGINE_SUITE(CwViewLookupTest);

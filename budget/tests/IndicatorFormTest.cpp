#include "BudgetRecordFixture.h"

#include "accounts/CCwPrjDlg.h"
#include "budget/DocumentWords.h"
#include "budget/IndicatorBalances.h"
#include "budget/YsZbDlg.h"
#include "budget/YsZbDoc.h"
#include "budget/YsZbFrm.h"
#include "budget/YsZbView.h"
#include "budget/ZbDataType.h"
#include "codetables/CQosetTree.h"
#include "controls/app/CommandIds.h"
#include "controls/app/CtrlIds.h"
#include "controls/app/UiPrompts.h"
#include "controls/dialogs/CQoEdit.h"
#include "documents/DocTemplate.h"
#include "views/PaperSizes.h"
#include "views/ViewDialogs.h"
#include "views/tests/FakePrinter.h"
#include "views/tests/PrintTestSupport.h"
#include "tests/support/PdfInspect.h"

#include <QTemporaryDir>

#include <QAbstractButton>
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace {

// A grid that counts its warning sounds instead of sounding them.
class CCountingZbView : public CYsZbView {
public:
    using CYsZbView::CYsZbView;
    int beeps = 0;

protected:
    void Beep() override { ++beeps; }
};

} // namespace

// The indicator documents of the data file's root unit in their window: group I (支出功能) of the
// expense kind with 201 教育, 202 卫生 and 203 农林 (which has 20301 农业 below it), group F
// (收入类) of the revenue kind with 01 税收; items of all six business kinds on their group.
class IndicatorFormTest : public BudgetRecordTest {
protected:
    void SetUp() override
    {
        BudgetRecordTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        SignInToApplication();
        group(5, QStringLiteral("收入类"), 4);
        groupSubject(5, QStringLiteral("01"), QString(), QStringLiteral("税收"));
        group(8, QStringLiteral("支出功能"), 5);
        groupSubject(8, QStringLiteral("201"), QString(), QStringLiteral("教育"));
        groupSubject(8, QStringLiteral("202"), QString(), QStringLiteral("卫生"));
        groupSubject(8, QStringLiteral("203"), QString(), QStringLiteral("农林"));
        groupSubject(8, QStringLiteral("20301"), QStringLiteral("203"), QStringLiteral("农业"));
        item(QStringLiteral("11"), QString(), QStringLiteral("F"));
        for (const char* kind : {"22", "23", "31", "32", "33"})
            item(QString::fromLatin1(kind), QString(), QStringLiteral("I"));
        ASSERT_TRUE(SaveDocumentWord(&db, QStringLiteral("财预"), QString())) << error().toStdString();
        docTemplate.reset(MakeIndicatorDocTemplate());
        previousRunner = SetQoDialogRunner([this](QDialog* dialog) { return dialogAnswer ? dialogAnswer(dialog) : 0; });
    }
    void TearDown() override
    {
        SetQoDialogRunner(previousRunner);
        closeWindow();
        BudgetRecordTest::TearDown();
    }
    void closeWindow()
    {
        if (frame)
            delete frame.data();
        window.reset();
    }

    // The window of a new document of the kind (dated 15 March 2023), or of the stored one
    // "number" when a number is given, laid out and shown.
    CYsZbDoc* open(const QString& kind, const QString& number = QString())
    {
        closeWindow();
        window = std::make_unique<CYsZbDoc>();
        CYsZbDoc* doc = window.get();
        doc->SetDb(&db);
        doc->SetModuleNumber(QoModuleBudget);
        doc->SetDocKey(330);
        doc->InitDocument();
        doc->InitDefaults();
        if (number.isEmpty()) {
            doc->SetOpenMode(0);
            doc->header = doc->newDocumentDefaults;
            doc->header.GetStr(CCwBill::ColDate) = QStringLiteral("20230315");
            doc->header.GetStr(CCwBill::ColMonth) = QStringLiteral("202303");
            doc->header.GetStr(CYsZb::ColWord) = QStringLiteral("财预");
            EXPECT_EQ(CheckIndicatorItem(&db, doc->item, QString(), kind, doc->sourceItem, doc->groups, doc->modeText),
                      1)
                << error().toStdString();
            doc->header.GetStr(CCwBill::ColAccount) = doc->item.GetCode();
        } else {
            doc->SetOpenMode(1);
            doc->header = CYsZb(QString(), QStringLiteral("2023"), number);
        }
        CQoChildFrm* made = docTemplate->CreateNewFrame(doc);
        frame = qobject_cast<CYsZbFrm*>(made);
        EXPECT_NE(frame, nullptr);
        doc->BeforeLoad();
        EXPECT_EQ(doc->LoadData(), 1);
        doc->FillBody(doc->OpenMode());
        doc->AfterLoad();
        doc->SetReadOnlyFlag(doc->IsReadOnly());
        if (QWidget* grid = doc->FindView("CYsZbView"))
            QMetaObject::invokeMethod(grid, "OnInitialUpdate");
        frame->resize(1100, 760);
        frame->show();
        return doc;
    }
    CYsZbFormView* form() const { return frame ? frame->Form() : nullptr; }
    CYsZbView* grid() const { return frame ? frame->Grid() : nullptr; }
    template <class T = QWidget>
    T* control(int id) const
    {
        return qobject_cast<T*>(FindCtrl(form(), id));
    }
    // Whether the control shows in the form (hidden ones are also disabled).
    bool shown(int id) const
    {
        QWidget* w = control(id);
        return w && w->isVisibleTo(form());
    }
    void typeInto(int id, const QString& text)
    {
        if (auto* edit = control<QLineEdit>(id))
            edit->setText(text);
        else if (auto* box = control<QPlainTextEdit>(id))
            box->setPlainText(text);
        else if (auto* combo = control<QComboBox>(id))
            combo->setEditText(text);
    }
    // A body cell of the grid set as if typed and left.
    void cell(int row, int id, const QString& text)
    {
        CYsZbDoc* doc = window.get();
        const int column = doc->ShownColumnIndex(id);
        ASSERT_GE(column, 0) << id;
        while (doc->RowCount() <= row)
            doc->InsertRows(1);
        grid()->SetCellText(row, column, QStringLiteral("TEXT"), text);
        grid()->CommitCellText(row, column, QStringLiteral("TEXT"), text);
    }

    std::unique_ptr<CQoDocTemplate> docTemplate;
    std::unique_ptr<CYsZbDoc> window;
    QPointer<CYsZbFrm> frame;
    std::function<int(QDialog*)> dialogAnswer;
    QoDialogRunner previousRunner;
};

// The business kind decides what of the form shows and how high its row is; moving on to a
// document of another kind lays the form out anew (a 23's wide summary narrows again for a 31).
TEST_P(IndicatorFormTest, FormPartsAndRowHeightFollowTheBusinessKind)
{
    using F = CYsZbFormView;
    const QList<int> formal{F::IdWord, F::IdWordNumber, F::IdNextWordNumber, F::IdYearLabel};
    const QList<int> lower{F::IdText, F::IdGenerateText};
    const QList<int> right{F::IdTitle, F::IdGenerateTitle, F::IdNote, F::IdGenerateNote, F::IdIssuer};
    const QList<int> types{F::IdInitial, F::IdAdjustment};
    const struct {
        const char* kind;
        int height;
        bool formal, body, generateBody, right, types, source, wideBody, wideSummary;
    } cases[] = {
        {"11", 60, false, false, false, false, true, false, false, false},
        {"22", 135, true, true, false, false, true, false, true, false},
        {"23", 135, true, true, false, false, false, false, true, true},
        {"31", 230, true, true, true, true, true, false, false, false},
        {"32", 230, true, true, true, true, false, false, false, false},
        {"33", 230, true, true, true, true, false, true, false, false},
        {"23", 135, true, true, false, false, false, false, true, true},
        {"31", 230, true, true, true, true, true, false, false, false},
    };
    CYsZbDoc* doc = open(QStringLiteral("11"));
    ASSERT_NE(form(), nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        doc->header.GetStr(CCwBill::ColAccount) = QString::fromLatin1(c.kind);
        form()->ShowHeader();
        EXPECT_EQ(frame->FormHeight(), c.height);
        EXPECT_EQ(frame->Splitter()->sizes().value(0), c.height);
        for (int id : formal)
            EXPECT_EQ(shown(id), c.formal) << id;
        EXPECT_EQ(shown(F::IdText), c.body);
        EXPECT_EQ(shown(F::IdGenerateText), c.generateBody);
        for (int id : right)
            EXPECT_EQ(shown(id), c.right) << id;
        for (int id : types)
            EXPECT_EQ(shown(id), c.types) << id;
        EXPECT_EQ(shown(F::IdSource), c.source);
        EXPECT_EQ(control(F::IdSource)->isEnabled(), c.source);
        EXPECT_TRUE(shown(F::IdYear) && shown(F::IdNumber) && shown(F::IdNextNumber) && shown(F::IdSummary));
        EXPECT_FALSE(shown(F::IdDefault));
        int row = 0, column = 0, rows = 0, columns = 0;
        if (c.body) {
            ASSERT_TRUE(form()->ControlCell(F::IdText, row, column, rows, columns));
            EXPECT_EQ(columns, c.wideBody ? 2 : 1);
        }
        ASSERT_TRUE(form()->ControlCell(F::IdSummary, row, column, rows, columns));
        EXPECT_EQ(columns, c.wideSummary ? 2 : 1);
    }
}

// Another maker's, an audited or a document without the right of operation can be read, not
// changed: buttons and lists are off, the edits stay selectable but read-only, the grid shows.
TEST_P(IndicatorFormTest, AnotherMakersOrAnAuditedDocumentOpensReadOnly)
{
    CYsZb row = zb(QString(), QStringLiteral("202303"), QStringLiteral("A0001"), QStringLiteral("31"), 10);
    store(aux(row, 8, QStringLiteral("201"), QStringLiteral("201")));
    const struct {
        const char* maker;
        const char* auditor;
        int granted;
        bool readOnly;
    } cases[] = {{"001", "", 1, false}, {"002", "", 1, true}, {"001", "002", 1, true}, {"001", "", 0, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1/%2/%3").arg(c.maker, c.auditor).arg(c.granted).toStdString());
        db.Execute(QStringLiteral("Update CWBOOK4 Set OPR0='%1',OPR1='%2'").arg(c.maker, c.auditor));
        rights->granted = c.granted;
        CYsZbDoc* doc = open(QStringLiteral("31"), QStringLiteral("A0001"));
        EXPECT_EQ(doc->ReadOnlyFlag() != 0, c.readOnly);
        EXPECT_EQ(grid()->IsEditMode(), !c.readOnly);
        EXPECT_EQ(control(CYsZbFormView::IdNextNumber)->isEnabled(), !c.readOnly);
        EXPECT_EQ(control(CYsZbFormView::IdIssuer)->isEnabled(), !c.readOnly);
        EXPECT_TRUE(control(CYsZbFormView::IdNumber)->isEnabled());
        EXPECT_EQ(control<QLineEdit>(CYsZbFormView::IdNumber)->isReadOnly(), c.readOnly);
        EXPECT_EQ(control<QPlainTextEdit>(CYsZbFormView::IdText)->isReadOnly(), c.readOnly);
        EXPECT_EQ(control<QLineEdit>(CYsZbFormView::IdNumber)->text(), QStringLiteral("A0001"));
    }
}

// A document audited while its window stands editable: its save is refused and the audit kept.
// An audit (or its cancel) in the list opened from the window shows in the window at once.
TEST_P(IndicatorFormTest, AnAuditBehindTheWindowIsKeptAndShown)
{
    CYsZb row = zb(QString(), QStringLiteral("202303"), QStringLiteral("A0001"), QStringLiteral("31"), 10);
    row.GetStr(CCwBill::ColSummary) = QStringLiteral("部门预算");
    row.GetStr(CYsZb::ColWord) = QStringLiteral("财预");
    row.GetLong(CYsZb::ColWordNumber) = 1;
    store(aux(row, 8, QStringLiteral("201"), QStringLiteral("201")));
    CYsZbDoc* doc = open(QStringLiteral("31"), QStringLiteral("A0001"));
    ASSERT_EQ(doc->ReadOnlyFlag(), 0);
    ASSERT_EQ(CYsZb::AuditDocument(&db, QString(), QStringLiteral("202303"), QStringLiteral("A0001")), 1)
        << error().toStdString();
    cell(0, 20, QStringLiteral("25"));
    frame->RouteCommand(QoCmd::FileSave);
    EXPECT_EQ(told, QStringList{"№(2023)A0001：已经被审核"});
    EXPECT_EQ(book(), QStringList{" A0001 31 10 001"});

    // Opened again it stands read-only; the list opened from it takes the audit back, then
    // audits again, and the window follows each time.
    doc = open(QStringLiteral("31"), QStringLiteral("A0001"));
    ASSERT_NE(doc->ReadOnlyFlag(), 0);
    doc->SetDocTemplate(docTemplate.get());
    doc->listConditions.GetStr(CCwBill::ColMonth) = QStringLiteral("2023");
    answer = QoAnswerYes;
    int lists = 0;
    dialogAnswer = [&](QDialog* dialog) {
        dialog->show();
        if (auto* list = qobject_cast<CYsZbDlg*>(dialog)) {
            ++lists;
            list->List()->SelectKeys({QStringLiteral("A0001")});
            list->List()->OnAudit();
        }
        dialog->reject();
        return dialog->result();
    };
    for (const bool audited : {false, true}) {
        SCOPED_TRACE(audited ? "audited" : "cancelled");
        frame->RouteCommand(QoCmd::FileOpen);
        EXPECT_EQ(book(), QStringList{audited ? " A0001 31 10 001" : " A0001 31 10 "});
        EXPECT_EQ(doc->ReadOnlyFlag() != 0, audited);
        EXPECT_EQ(grid()->IsEditMode(), !audited);
        EXPECT_EQ(control<QLineEdit>(CYsZbFormView::IdNumber)->isReadOnly(), audited);
        EXPECT_EQ(doc->Rows().at(0).value(doc->ShownColumnIndex(20)), QStringLiteral("10"));
    }
    EXPECT_EQ(lists, 2);
}

// Reading the form composes the date, takes word, issuer and business type; the number buttons
// refuse a year outside the data file's and fetch the next free numbers otherwise.
TEST_P(IndicatorFormTest, FormReadsBackAndTheNumberButtonsCheckTheYear)
{
    store(zb(QString(), QStringLiteral("202301"), QStringLiteral("B0007"), QStringLiteral("22"), 5));
    CYsZbDoc* doc = open(QStringLiteral("31"));
    EXPECT_EQ(doc->header.GetStr(CCwBill::ColDocument), QStringLiteral("00001"));
    typeInto(CYsZbFormView::IdYear, QStringLiteral("2023"));
    typeInto(CYsZbFormView::IdMonth, QStringLiteral("4"));
    typeInto(CYsZbFormView::IdDay, QStringLiteral("9"));
    typeInto(CYsZbFormView::IdSummary, QStringLiteral("下达部门预算"));
    control<QAbstractButton>(CYsZbFormView::IdAdjustment)->click();
    auto* issuer = control<QComboBox>(CYsZbFormView::IdIssuer);
    issuer->setCurrentIndex(issuer->findText(QStringLiteral("002"), Qt::MatchStartsWith));
    ASSERT_EQ(form()->ReadForm(), 1);
    EXPECT_EQ(doc->header.GetStr(CCwBill::ColDate), QStringLiteral("20230409"));
    EXPECT_EQ(doc->header.GetStr(CCwBill::ColMonth), QStringLiteral("202304"));
    EXPECT_EQ(doc->header.GetStr(CCwBill::ColSummary), QStringLiteral("下达部门预算"));
    EXPECT_EQ(doc->header.GetStr(CYsZb::ColWord), QStringLiteral("财预"));
    EXPECT_EQ(doc->header.GetStr(CCwBill::ColCashier), QStringLiteral("002"));
    EXPECT_EQ(doc->header.GetStr(CCwBill::ColFlag), QStringLiteral("1"));
    EXPECT_EQ(control<QLabel>(CYsZbFormView::IdYearLabel)->text(), QStringLiteral("（2023）"));

    typeInto(CYsZbFormView::IdNumber, QStringLiteral("B"));
    for (const char* year : {"2025", "2022"}) {
        told.clear();
        typeInto(CYsZbFormView::IdYear, QString::fromLatin1(year));
        EXPECT_EQ(control<QLabel>(CYsZbFormView::IdYearLabel)->text(), QStringLiteral("（%1）").arg(QLatin1String(year)));
        form()->OnNextNumber();
        form()->OnNextWordNumber();
        EXPECT_EQ(told, (QStringList{"没有录入有效的年度", "没有录入有效的年度"})) << year;
        EXPECT_EQ(doc->header.GetStr(CCwBill::ColDocument), QStringLiteral("B"));
    }
    typeInto(CYsZbFormView::IdYear, QStringLiteral("2023"));
    told.clear();
    form()->OnNextNumber();
    EXPECT_EQ(control<QLineEdit>(CYsZbFormView::IdNumber)->text(), QStringLiteral("B0008"));
    CYsZb used = zb(QString(), QStringLiteral("202302"), QStringLiteral("C0001"), QStringLiteral("31"), 5);
    used.GetStr(CYsZb::ColWord) = QStringLiteral("财预");
    used.GetLong(CYsZb::ColWordNumber) = 41;
    store(used);
    form()->OnNextWordNumber();
    EXPECT_EQ(control<QLineEdit>(CYsZbFormView::IdWordNumber)->text(), QStringLiteral("42"));
    control<QComboBox>(CYsZbFormView::IdWord)->setCurrentIndex(-1);
    form()->OnNextWordNumber();
    EXPECT_EQ(told, QStringList{kNoDocumentWordMessage});
    EXPECT_TRUE(told.value(0).contains(QStringLiteral("“预算 › 设置 › 文号字”")));
}

// Rows are typed cell after cell: Tab past the amount goes on to the next row, and Ctrl+A in a
// cell selects its text, so that the amount typed next replaces the old one.
TEST_P(IndicatorFormTest, TabGoesOnToTheNextRowAndCtrlAReplacesTheCell)
{
    CYsZbDoc* doc = open(QStringLiteral("31"));
    const int account = doc->ShownColumnIndex(4);
    const int amount = doc->ShownColumnIndex(20);
    ASSERT_EQ(amount, doc->ShownCount() - 1);
    grid()->setFocus();
    grid()->SetCurrentCell(0, account, 0, QStringLiteral("TEXT"));
    grid()->TypeText(QStringLiteral("I201"));
    grid()->SetCurrentCell(0, amount, 0, QStringLiteral("TEXT"));
    grid()->TypeText(QStringLiteral("100"));
    QKeyEvent selectAll(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier, QStringLiteral("a"));
    QCoreApplication::sendEvent(grid(), &selectAll);
    grid()->TypeText(QStringLiteral("250"));
    EXPECT_EQ(doc->Rows().at(0).value(amount), QStringLiteral("250"));
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QCoreApplication::sendEvent(grid(), &tab);
    EXPECT_EQ(grid()->CursorRow(), 1);
    EXPECT_EQ(grid()->CursorColumn(), 0);
    EXPECT_EQ(doc->Rows().at(0).value(amount), QStringLiteral("250"));
    // Tab elsewhere moves one cell to the right, as everywhere.
    grid()->SetCurrentCell(1, account, 0, QStringLiteral("TEXT"));
    QCoreApplication::sendEvent(grid(), &tab);
    EXPECT_EQ(grid()->CursorRow(), 1);
    EXPECT_EQ(grid()->CursorColumn(), amount);
}

// A word registered while the document stands open is offered as soon as the list is entered;
// the word chosen stays chosen.
TEST_P(IndicatorFormTest, AWordRegisteredMeanwhileIsOffered)
{
    open(QStringLiteral("31"));
    auto* word = control<QComboBox>(CYsZbFormView::IdWord);
    ASSERT_EQ(word->currentText(), QStringLiteral("财预"));
    ASSERT_TRUE(SaveDocumentWord(&db, QStringLiteral("财建"), QString())) << error().toStdString();
    EXPECT_EQ(word->findText(QStringLiteral("财建")), -1);
    QFocusEvent focus(QEvent::FocusIn, Qt::MouseFocusReason);
    QCoreApplication::sendEvent(word, &focus);
    EXPECT_GE(word->findText(QStringLiteral("财建")), 0);
    EXPECT_EQ(word->currentText(), QStringLiteral("财预"));
}

// Entering the title, note or body box of a distribution generates a text the operator has not
// touched; an edited text stays. The title button needs a summary.
TEST_P(IndicatorFormTest, GeneratedTextsComeOnEntryAndKeepAnEdit)
{
    CYsZbDoc* doc = open(QStringLiteral("31"));
    cell(0, 4, QStringLiteral("I201"));
    cell(0, 20, QStringLiteral("50000"));
    form()->OnGenerateTitle();
    EXPECT_TRUE(doc->header.GetStr(CYsZb::ColTitle).isEmpty());
    typeInto(CYsZbFormView::IdSummary, QStringLiteral("下达教育经费"));

    auto* title = control<QPlainTextEdit>(CYsZbFormView::IdTitle);
    auto* body = control<QPlainTextEdit>(CYsZbFormView::IdText);
    auto* note = control<QPlainTextEdit>(CYsZbFormView::IdNote);
    const auto enter = [](QWidget* box) {
        QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
        QCoreApplication::sendEvent(box, &in);
    };
    enter(title);
    EXPECT_EQ(title->toPlainText(), QStringLiteral("下达教育经费"));
    enter(body);
    const QString generated = doc->header.GetStr(CYsZb::ColText);
    EXPECT_FALSE(generated.isEmpty());
    EXPECT_TRUE(generated.contains(QStringLiteral("教育")) || generated.contains(QStringLiteral("5"))) << generated.toStdString();
    EXPECT_EQ(body->toPlainText(), QString(generated).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    enter(note);
    EXPECT_TRUE(note->toPlainText().startsWith(QStringLiteral("抄送："))) << note->toPlainText().toStdString();

    // A changed summary regenerates an untouched title; edited texts stay.
    typeInto(CYsZbFormView::IdSummary, QStringLiteral("追加教育经费"));
    enter(title);
    EXPECT_EQ(title->toPlainText(), QStringLiteral("追加教育经费"));
    title->setPlainText(QStringLiteral("关于下达经费的通知"));
    body->setPlainText(QStringLiteral("各单位：\n正文\n财政局\n二〇二三年三月十五日"));
    note->setPlainText(QStringLiteral("附注"));
    cell(1, 4, QStringLiteral("I202"));
    cell(1, 20, QStringLiteral("100"));
    enter(title);
    enter(body);
    enter(note);
    EXPECT_EQ(title->toPlainText(), QStringLiteral("关于下达经费的通知"));
    EXPECT_EQ(note->toPlainText(), QStringLiteral("附注"));
    EXPECT_EQ(doc->header.GetStr(CYsZb::ColText), QStringLiteral("各单位：\r\n正文\r\n财政局\r\n二〇二三年三月十五日"));

    // Reserves generate nothing.
    CYsZbDoc* reserve = open(QStringLiteral("22"));
    form()->OnGenerateNote();
    EXPECT_TRUE(reserve->header.GetStr(CYsZb::ColNote).isEmpty());
}

// The grid's columns follow the kind: a distribution of a grant shows the source account.
TEST_P(IndicatorFormTest, GridColumnsFollowTheKind)
{
    for (const char* kind : {"31", "33"}) {
        CYsZbDoc* doc = open(QString::fromLatin1(kind));
        QList<int> ids;
        for (int c = 0; c < doc->ShownCount(); ++c)
            ids << grid()->ColumnId(c);
        EXPECT_EQ(ids, QString::fromLatin1(kind) == QStringLiteral("33") ? (QList<int>{6, 4, 20}) : (QList<int>{4, 20}))
            << kind;
    }
}

// Typing into an account cell: digits keep the cell's group letter, a letter alone stays, the
// rest is cut at its first blank.
TEST_P(IndicatorFormTest, AccountCellInputKeepsTheGroupLetter)
{
    CYsZbDoc* doc = open(QStringLiteral("22"));
    const int account = doc->ShownColumnIndex(4);
    cell(0, 4, QStringLiteral("I201"));
    const struct {
        const char* current;
        const char* typed;
        const char* stored;
    } cases[] = {{"A01", "12", "A12"}, {"A01", "B", "B"}, {"A01", "A12 以后", "A12"}, {"A01", "", "A"},
                 {"I201", "202 卫生", "I202"}};
    for (const auto& c : cases) {
        doc->Rows()[0][account] = QString::fromUtf8(c.current);
        grid()->SetCurrentCell(0, account, 0, QStringLiteral("TEXT"));
        QString text = QString::fromUtf8(c.typed);
        EXPECT_EQ(grid()->NormalizeInput(text), 1);
        EXPECT_EQ(text, QString::fromUtf8(c.stored)) << c.current << " + " << c.typed;
    }
}

// Codes are checked as they are typed: a valid leaf is named and passes; a code with sub-codes
// is named, sounds and stays marked; an unknown code sounds without a name; a letter of a group
// of the wrong kind stays marked and keeps the name it had.
TEST_P(IndicatorFormTest, CodeCellsAreCheckedNamedAndSounded)
{
    CYsZbDoc* doc = open(QStringLiteral("22"));
    CCountingZbView counting(doc);
    const int account = doc->ShownColumnIndex(4);
    ASSERT_GE(account, 0);
    const int name = doc->NameCell(8, false);
    const struct {
        const char* text;
        char flag;
        const char* name;
        int beeps;
    } cases[] = {{"I201", '0', "教育", 0}, {"I203", '1', "农林", 1}, {"I999", '1', "", 1},
                 {"I20301", '0', "农业", 0}, {"F01", '1', "农业", 0}, {"", '0', "农业", 0}};
    for (const auto& c : cases) {
        counting.beeps = 0;
        counting.SetCellText(0, account, QStringLiteral("TEXT"), QString::fromUtf8(c.text));
        counting.CommitCellText(0, account, QStringLiteral("TEXT"), QString::fromUtf8(c.text));
        EXPECT_EQ(doc->RowFlags().at(0).at(account), QLatin1Char(c.flag)) << c.text;
        EXPECT_EQ(doc->Rows().at(0).value(name), QString::fromUtf8(c.name)) << c.text;
        EXPECT_EQ(counting.beeps, c.beeps) << c.text;
    }
    counting.SetCellText(0, account, QStringLiteral("TEXT"), QStringLiteral("I202"));
    counting.CommitCellText(0, account, QStringLiteral("TEXT"), QStringLiteral("I202"));
    EXPECT_EQ(doc->GetCellText(0, account, QStringLiteral("TEXT")), QStringLiteral("I202 卫生"));

    // On a revenue item group F is the account group and group I the wrong kind.
    CYsZbDoc* revenue = open(QStringLiteral("11"));
    CCountingZbView second(revenue);
    const int revenueAccount = revenue->ShownColumnIndex(4);
    ASSERT_GE(revenueAccount, 0);
    for (const char* text : {"F01", "I201"}) {
        second.SetCellText(0, revenueAccount, QStringLiteral("TEXT"), QString::fromLatin1(text));
        second.CommitCellText(0, revenueAccount, QStringLiteral("TEXT"), QString::fromLatin1(text));
    }
    EXPECT_EQ(revenue->RowFlags().at(0).at(revenueAccount), u'1');
    EXPECT_EQ(revenue->Rows().at(0).value(revenue->NameCell(5, false)), QStringLiteral("税收"));
    EXPECT_EQ(second.beeps, 0);
}

// The lists of a code cell: an account cell without a group letter offers the groups of the
// item's kind; a partial code offers the matching codes; a valid leaf offers nothing.
TEST_P(IndicatorFormTest, CodeCellsOfferGroupsAndMatchingCodes)
{
    CYsZbDoc* doc = open(QStringLiteral("22"));
    const int account = doc->ShownColumnIndex(4);
    const auto list = [&](const QString& text) {
        doc->Rows()[0][account] = text;
        int result = 0;
        QSize size;
        const int filled = grid()->GetValueList(1, result, size, 0, account, QStringLiteral("TEXT"));
        QStringList items;
        for (int i = 0; filled && i < grid()->ValueListBox()->count(); ++i)
            items << grid()->ValueListBox()->item(i)->text();
        return items;
    };
    EXPECT_EQ(list(QString()), QStringList{"I 支出功能"});
    const QStringList matching = list(QStringLiteral("I20"));
    EXPECT_TRUE(matching.contains(QStringLiteral("201 教育")) && matching.contains(QStringLiteral("202 卫生")))
        << matching.join(u'|').toStdString();
    EXPECT_EQ(list(QStringLiteral("I201")), QStringList{});
}

// A grant's distribution takes its source from the list of kind-23 documents: on a blank grid
// at once, with the source's remaining balances as rows; the same source again asks nothing;
// another source over entered rows asks first, and No keeps rows, source and caption.
TEST_P(IndicatorFormTest, ChoosingTheSourceOfAGrantDistribution)
{
    for (const char* number : {"A0001", "A0002"}) {
        CYsZb grant = zb(QString(), QStringLiteral("202303"), QString::fromLatin1(number), QStringLiteral("23"), 80);
        grant.GetStr(CYsZb::ColWord) = QStringLiteral("财预");
        grant.GetLong(CYsZb::ColWordNumber) = QString::fromLatin1(number).right(1).toInt() + 4;
        store(aux(grant, 8, QStringLiteral("201"), QStringLiteral("201")));
    }
    QString pick;
    int listsShown = 0;
    dialogAnswer = [&](QDialog* dialog) {
        auto* list = qobject_cast<CYsZbDlg*>(dialog);
        if (!list)
            return int(QDialog::Rejected);
        ++listsShown;
        dialog->show();
        EXPECT_TRUE(list->List()->pickMode);
        list->List()->SelectKeys({pick});
        list->List()->OpenItem();
        if (dialog->isVisible())
            dialog->reject();
        return dialog->result();
    };
    CYsZbDoc* doc = open(QStringLiteral("33"));
    ASSERT_TRUE(shown(CYsZbFormView::IdSource));
    EXPECT_EQ(form()->SourceCaption(), QStringLiteral("指标来源"));
    pick = QStringLiteral("A0001");
    form()->OnChooseSource();
    EXPECT_EQ(listsShown, 1);
    EXPECT_EQ(asked, QStringList{});
    EXPECT_EQ(doc->header.GetStr(CYsZb::ColSourceDocument), QStringLiteral("A0001"));
    EXPECT_EQ(form()->SourceCaption(), QStringLiteral("指标来源：财预5"));
    ASSERT_FALSE(doc->AllRowsBlank());
    EXPECT_EQ(doc->Rows().at(0).value(doc->ShownColumnIndex(20)), QStringLiteral("80"));
    EXPECT_EQ(doc->Rows().at(0).value(doc->ShownColumnIndex(4)), QStringLiteral("I201"));

    form()->OnChooseSource();
    EXPECT_EQ(listsShown, 2);
    EXPECT_EQ(asked, QStringList{});

    pick = QStringLiteral("A0002");
    answer = QoAnswerNo;
    form()->OnChooseSource();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked.first().endsWith(QStringLiteral("改变指标来源时，将清除当前已录入的指标明细表，继续吗？")));
    EXPECT_EQ(doc->header.GetStr(CYsZb::ColSourceDocument), QStringLiteral("A0001"));
    EXPECT_EQ(form()->SourceCaption(), QStringLiteral("指标来源：财预5"));
    answer = QoAnswerYes;
    form()->OnChooseSource();
    EXPECT_EQ(doc->header.GetStr(CYsZb::ColSourceDocument), QStringLiteral("A0002"));
    EXPECT_EQ(form()->SourceCaption(), QStringLiteral("指标来源：财预6"));
}

// The form prints the notice as it stands in the form: the preview needs no right, a print
// needs "打印文档"; without it nothing is printed.
TEST_P(IndicatorFormTest, TheFormPrintsTheNoticeAsTyped)
{
    CFakePrinterDriver printer;
    InstallPaperChecks();
    CYsZbDoc* doc = open(QStringLiteral("31"));
    cell(0, 4, QStringLiteral("I201"));
    cell(0, 20, QStringLiteral("500"));
    typeInto(CYsZbFormView::IdSummary, QStringLiteral("下达教育经费"));
    typeInto(CYsZbFormView::IdTitle, QStringLiteral("关于下达二〇二三年教育经费的通知"));
    typeInto(CYsZbFormView::IdText, QStringLiteral("各单位：\n现下达教育经费。\n某县财政局\n二〇二三年三月十五日"));
    typeInto(CYsZbFormView::IdNote, QStringLiteral("抄送：审计局"));
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("form.pdf"));
    PrintDialogsScope dialogs(pdf);
    EXPECT_GE(form()->PrintNotice(QoCmd::PrintPreview), 0);
    EXPECT_EQ(dialogs.previews, 1);
    EXPECT_EQ(form()->PrintNotice(QoCmd::Print), 1);
    EXPECT_EQ(dialogs.shown, 1);
    const QString text = PdfText(pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("关于下达二〇二三年教育经费的通知"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("现下达教育经费"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("审计局"))) << text.toStdString();
    EXPECT_EQ(doc->header.GetStr(CYsZb::ColTitle), QStringLiteral("关于下达二〇二三年教育经费的通知"));

    // An operator without the right to print documents previews, and prints nothing.
    app->SysTab().Operator().SetCode(QStringLiteral("001"));
    QFile::remove(pdf);
    told.clear();
    EXPECT_EQ(form()->PrintNotice(QoCmd::Print), -1);
    EXPECT_EQ(dialogs.shown, 1);
    EXPECT_FALSE(QFile::exists(pdf));
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told.first().contains(QStringLiteral("打印文档"))) << told.first().toStdString();
    EXPECT_GE(form()->PrintNotice(QoCmd::PrintPreview), 0);
    EXPECT_EQ(dialogs.previews, 2);
}

// Without a printer a print offers the notice in the preview or as a PDF file of the preview's
// pages: the file holds the title and the figures as typed, in ASCII digits and embedded faces.
TEST_P(IndicatorFormTest, WithoutAPrinterTheNoticePreviewsOrSavesAsPdf)
{
    CFakePrinterDriver printer;
    printer.present = false;
    InstallPaperChecks();
    open(QStringLiteral("31"));
    cell(0, 4, QStringLiteral("I201"));
    cell(0, 20, QStringLiteral("1500"));
    const QString title = QStringLiteral("关于下达二〇二三年教育经费的通知");
    typeInto(CYsZbFormView::IdTitle, title);
    typeInto(CYsZbFormView::IdText,
             QStringLiteral("各单位：\n现下达教育经费1,500.00元，列201科目。\n某县财政局\n二〇二三年三月十五日"));
    QTemporaryDir dir;
    const QString saved = dir.filePath(QStringLiteral("notice.pdf"));
    PrintDialogsScope dialogs(dir.filePath(QStringLiteral("printed.pdf")));
    dialogs.KeepPreviewPages();
    NoPrinterOfferScope offer;
    QStringList proposed;
    const QoSaveFileChooser keptChooser =
        SetQoSaveFileChooser([&](QWidget*, const QString& name, const QStringList&, int&, const QString&) {
            proposed << name;
            return saved;
        });
    offer.choice = 0; // 打印预览
    EXPECT_EQ(form()->PrintNotice(QoCmd::Print), -1);
    EXPECT_EQ(dialogs.previews, 1);
    offer.choice = 1; // 另存为PDF
    EXPECT_EQ(form()->PrintNotice(QoCmd::Print), -1);
    SetQoSaveFileChooser(keptChooser);

    EXPECT_EQ(offer.offers, QStringList(2, NoPrinterText()));
    EXPECT_EQ(dialogs.shown, 0) << "nothing went to a printer";
    ASSERT_EQ(proposed.size(), 1);
    EXPECT_TRUE(proposed.first().startsWith(title)) << proposed.first().toStdString();
    ASSERT_GT(dialogs.previewPages, 0);
    EXPECT_EQ(pdfinspect::Pages(saved), dialogs.previewPages);
    const QString text = pdfinspect::Text(saved);
    for (const QString& shown : {title, QStringLiteral("1,500.00"), QStringLiteral("201"), QStringLiteral("某县财政局")})
        EXPECT_TRUE(text.contains(shown)) << shown.toStdString() << " in " << text.toStdString();
    EXPECT_EQ(pdfinspect::FontProblems(saved), QString());
}

// Next from a grant to a department budget lays the window out for the new kind: the form's
// row grows, title and note show again, the grid takes the 31 template and its rows.
TEST_P(IndicatorFormTest, NextDocumentOfAnotherKindLaysTheWindowOutAnew)
{
    CYsZb grant = zb(QString(), QStringLiteral("202303"), QStringLiteral("A0001"), QStringLiteral("23"), 80);
    store(aux(grant, 8, QStringLiteral("201"), QStringLiteral("201")));
    CYsZb budget = zb(QString(), QStringLiteral("202304"), QStringLiteral("A0002"), QStringLiteral("31"), 30);
    budget.GetStr(CCwBill::ColSummary) = QStringLiteral("部门预算");
    store(aux(budget, 8, QStringLiteral("202"), QStringLiteral("202")));
    CYsZbDoc* doc = open(QStringLiteral("23"), QStringLiteral("A0001"));
    EXPECT_EQ(frame->FormHeight(), CYsZbFormView::kReserveHeight);
    EXPECT_FALSE(shown(CYsZbFormView::IdTitle));
    EXPECT_EQ(doc->Rows().at(0).value(doc->ShownColumnIndex(20)), QStringLiteral("80"));
    ASSERT_EQ(doc->OpenAdjacent(1), 1);
    EXPECT_EQ(asked, QStringList{});
    EXPECT_EQ(doc->header.GetStr(CCwBill::ColDocument), QStringLiteral("A0002"));
    EXPECT_EQ(frame->FormHeight(), CYsZbFormView::kDistributionHeight);
    EXPECT_TRUE(shown(CYsZbFormView::IdTitle) && shown(CYsZbFormView::IdNote) && shown(CYsZbFormView::IdInitial));
    int row = 0, column = 0, rows = 0, columns = 0;
    ASSERT_TRUE(form()->ControlCell(CYsZbFormView::IdSummary, row, column, rows, columns));
    EXPECT_EQ(columns, 1);
    EXPECT_EQ(control<QLineEdit>(CYsZbFormView::IdNumber)->text(), QStringLiteral("A0002"));
    EXPECT_EQ(control<QLineEdit>(CYsZbFormView::IdMonth)->text(), QStringLiteral("04"));
    EXPECT_EQ(doc->GetFormNumber(), 31);
    EXPECT_EQ(doc->Rows().at(0).value(doc->ShownColumnIndex(20)), QStringLiteral("30"));
    EXPECT_EQ(doc->GetCellText(0, doc->ShownColumnIndex(4), QStringLiteral("TEXT")), QStringLiteral("I202 卫生"));
    told.clear();
    EXPECT_EQ(doc->OpenAdjacent(1), 0);
    EXPECT_EQ(doc->header.GetStr(CCwBill::ColDocument), QStringLiteral("A0002"));
}

// From the function tree: the list's "新增", the item 22 chosen, header and rows typed into the
// window, saved with the save command.
TEST_P(IndicatorFormTest, ANewReserveIsEnteredAndSavedInTheWindow)
{
    CZbDataType module;
    module.RegisterTemplates();
    module.DefineTreeItems();
    QTreeWidget tree;
    // The tree's root, the module's node below it, the module's items below that.
    auto* root = new QTreeWidgetItem(&tree, QStringList(QStringLiteral("功能")));
    auto* top = new QTreeWidgetItem(root, QStringList(module.Caption()));
    module.FillTree(&tree, top);
    QTreeWidgetItem* entry = tree.findItems(QStringLiteral("指标业务"), Qt::MatchExactly | Qt::MatchRecursive).value(0);
    ASSERT_NE(entry, nullptr);
    ASSERT_TRUE(entry->flags() & Qt::ItemIsEnabled);

    QStringList dialogs;
    dialogAnswer = [&](QDialog* dialog) {
        dialog->show();
        if (auto* list = qobject_cast<CYsZbDlg*>(dialog)) {
            dialogs << QStringLiteral("list");
            list->List()->AddItem();
        } else if (auto* chart = qobject_cast<CCwPrjDlg*>(dialog)) {
            dialogs << QStringLiteral("item");
            const bool treeMode = chart->Panel().mode == 2 && chart->Tree();
            QTreeWidget* view = treeMode ? static_cast<QTreeWidget*>(chart->Tree())
                                         : static_cast<QTreeWidget*>(chart->List());
            for (QTreeWidgetItemIterator it(view); *it; ++it) {
                const QString code = treeMode ? CQosetTree::NodeCode(*it) : (*it)->text(0).trimmed();
                if (code == QStringLiteral("22")) {
                    view->clearSelection();
                    view->setCurrentItem(*it);
                    (*it)->setSelected(true);
                }
            }
            if (treeMode)
                chart->Tree()->OpenItem();
            else
                chart->List()->OpenItem();
        }
        if (dialog->isVisible())
            dialog->reject();
        return dialog->result();
    };
    ASSERT_EQ(module.OnTreeOpen(entry), 1) << told.join(u'|').toStdString() << " / " << dialogs.join(u'|').toStdString();
    EXPECT_EQ(dialogs, (QStringList{"list", "item"}));
    frame = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* f = qobject_cast<CYsZbFrm*>(w))
            frame = f;
    }
    ASSERT_NE(frame, nullptr);
    auto* doc = qobject_cast<CYsZbDoc*>(frame->Document());
    ASSERT_NE(doc, nullptr);
    ASSERT_NE(form(), nullptr);
    EXPECT_EQ(frame->FormHeight(), CYsZbFormView::kReserveHeight);
    EXPECT_EQ(doc->header.GetStr(CCwBill::ColAccount), QStringLiteral("22"));

    typeInto(CYsZbFormView::IdYear, QStringLiteral("2023"));
    typeInto(CYsZbFormView::IdMonth, QStringLiteral("03"));
    typeInto(CYsZbFormView::IdDay, QStringLiteral("20"));
    typeInto(CYsZbFormView::IdNumber, QStringLiteral("7"));
    typeInto(CYsZbFormView::IdSummary, QStringLiteral("本级预留教育经费"));
    typeInto(CYsZbFormView::IdWordNumber, QStringLiteral("3"));
    auto* word = control<QComboBox>(CYsZbFormView::IdWord);
    word->setCurrentIndex(word->findText(QStringLiteral("财预")));
    const int account = doc->ShownColumnIndex(4);
    const int amount = doc->ShownColumnIndex(20);
    for (const auto& [row, code, money] : {std::tuple{0, "I201", "300"}, std::tuple{1, "I202", "200.5"}}) {
        grid()->SetCurrentCell(row, account, 0, QStringLiteral("TEXT"));
        grid()->TypeText(QString::fromLatin1(code));
        grid()->SetCurrentCell(row, amount, 0, QStringLiteral("TEXT"));
        grid()->TypeText(QString::fromLatin1(money));
        // Down from a filled last row opens the next one.
        grid()->MoveDown();
    }
    grid()->SetCurrentCell(0, account, 0, QStringLiteral("TEXT"));
    QString prompt;
    EXPECT_EQ(doc->HasUnsavedChanges(prompt), 1);
    frame->RouteCommand(QoCmd::FileSave);
    EXPECT_EQ(told, QStringList{});
    EXPECT_EQ(book(), (QStringList{" 00007 22 300 ", " 00007 22 200.5 "}));
    QStringList cols[5];
    db.QueryColumns(QStringLiteral("Select T,MRY,WNZ,WNO,K8 From CWBOOK4 Order By RN"), cols, 5);
    EXPECT_EQ(cols[0].value(0), QStringLiteral("20230320"));
    EXPECT_EQ(cols[1].value(0).trimmed(), QStringLiteral("本级预留教育经费"));
    EXPECT_EQ(cols[2].value(0).trimmed(), QStringLiteral("财预"));
    EXPECT_EQ(cols[3].value(0).toInt(), 3);
    EXPECT_EQ(cols[4], (QStringList{"201", "202"}));
    EXPECT_TRUE(doc->IsStored());
    EXPECT_EQ(doc->HasUnsavedChanges(prompt), 0);
    delete frame.data();
}

QOLT_ENGINE_SUITE(IndicatorFormTest);

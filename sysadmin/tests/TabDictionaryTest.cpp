/*
 * Runs the dictionary document, the structure check and the function tree's documents on a data
 * file of each engine. The fixture makes one document through its template key and points it at
 * the fixture's data file; the first case sets that document's table, reloads it and compares
 * columns by id. The check's case changes the session's operator and queues answers in a message
 * recorder, so one surplus table is reported, kept and finally dropped. The last case opens
 * documents as tree entry, then template, then frame, and deletes them itself.
 */
#include "sysadmin/tests/SysAdminFixture.h"

#include "controls/app/CQoChildFrm.h"
#include "documents/DocTemplate.h"
#include "documents/FormDataType.h"
#include "sysadmin/QoArchiveDoc.h"
#include "sysadmin/QoArchiveView.h"
#include "sysadmin/QoLogDoc.h"
#include "sysadmin/TabDictionary.h"
#include "tests/support/MessageRecorder.h"

#include <gtest/gtest.h>

#include <QComboBox>

#include <memory>

namespace {

class TabDictionaryTest : public SysAdminTest {
protected:
    void SetUp() override
    {
        SysAdminTest::SetUp();
        // A skip or fatal failure inside the base SetUp returns only from that function, so it is
        // tested again here before the data file is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        doc.reset(qobject_cast<CTabDictionaryDoc*>(CreateDocumentForKey(CTabDictionaryDoc::kTemplateKey, 0)));
        ASSERT_TRUE(doc);
        doc->SetDb(&db);
    }
    void TearDown() override
    {
        // The document was given the address of db, so it goes before the base closes the data
        // file and destroys the application.
        doc.reset();
        SysAdminTest::TearDown();
    }

    QStringList column(int id)
    {
        QStringList out;
        // The id is turned into a shown position first. A column that is not shown gives "?" in
        // each row, which a comparison cannot mistake for an empty cell.
        const int p = doc->ShownColumnIndex(id);
        for (const QStringList& row : doc->Rows())
            out << (p >= 0 ? row.value(p) : QStringLiteral("?"));
        return out;
    }
    bool hasTable(const QString& name)
    {
        QStringList names;
        db.GetTableNames(names);
        // Case is ignored because an engine may hand a name back in another case, as PostgreSQL
        // folds unquoted names to lower case.
        return names.contains(name, Qt::CaseInsensitive);
    }
    void beOperator(const QString& code)
    {
        // The session keeps the operator's code in two places; both are set so that they agree
        // whichever one is read.
        app->SysTab().Operator().SetCode(code);
        app->SysTab().operatorCode = code;
    }

    std::unique_ptr<CTabDictionaryDoc> doc;
};

// One table: its name and caption on the first field's row only, one row per stored field; an
// undeclared name gives no rows and the empty choice lists every table again.
TEST_P(TabDictionaryTest, RowsListTheStoredFieldsOfTheChosenTable)
{
    // Written in lower case on purpose of the lookup: the name column below still shows the
    // declared spelling, SysTab.
    doc->table = QStringLiteral("systab");
    ASSERT_TRUE(doc->Reload());
    EXPECT_EQ(column(112), (QStringList{"NA", "T1", "KJ", "AN", "PY", "MM", "JT", "T13"}));
    const QStringList tables = column(110);
    EXPECT_EQ(tables.first(), QStringLiteral("SysTab"));
    EXPECT_EQ(column(111).first(), CSysTab().GetCaption());
    // Eight fields give eight rows; the first carries the table's name, so seven blank cells
    // follow.
    EXPECT_EQ(tables.mid(1), QStringList(7, QString()));
    EXPECT_EQ(column(113).at(1), QStringLiteral("法定代表人"));
    EXPECT_FALSE(column(113).at(0).isEmpty());
    EXPECT_FALSE(column(113).at(0).contains(u'#')) << "the name field shows the table's own word";
    for (const QString& type : column(114))
        EXPECT_FALSE(type.isEmpty() || type.contains(u'\a'));

    doc->table = QStringLiteral("NoSuchTable");
    doc->Requery();
    EXPECT_TRUE(doc->Rows().isEmpty() || column(110).join(QString()).isEmpty());

    doc->table.clear();
    doc->Requery();
    const QStringList all = column(110);
    EXPECT_TRUE(all.contains(QStringLiteral("SysTab")));
    EXPECT_TRUE(all.contains(QStringLiteral("QoLog")));
    EXPECT_TRUE(all.contains(QStringLiteral("QoExcusive")));
}

// A matching data file asks nothing; a surplus table is reported, the administrator's Yes drops
// it in one transaction, and another operator only reads the report.
TEST_P(TabDictionaryTest, TheCheckReportsAndTheAdministratorRepairs)
{
    MessageRecorder rec;
    // A result of 0 means nothing was repaired, not that the check failed: it also comes back for
    // an operator who is only shown the report and for a No. Only the accepted repair below
    // returns 1.
    EXPECT_EQ(CheckDictionaryTables(&db), 0);
    EXPECT_EQ(rec.messages, QStringList{QStringLiteral("当前数据文件中的数据库表的结构完全正确")});
    EXPECT_TRUE(rec.questions.isEmpty());

    exec(QStringLiteral("Create Table qosurplus (A integer)"));
    const QString line = QStringLiteral("冗余表：qosurplus\n");

    beOperator(QStringLiteral("102"));
    rec.messages.clear();
    // A Yes is queued although no question is expected; the empty question list and the surviving
    // table show that it was not used.
    rec.answers = {QoAnswerYes};
    EXPECT_EQ(CheckDictionaryTables(&db), 0);
    EXPECT_TRUE(rec.questions.isEmpty());
    ASSERT_EQ(rec.messages.size(), 1);
    EXPECT_EQ(rec.messages.first(), QStringLiteral("以下是检测结果\n") + line);
    EXPECT_TRUE(hasTable(QStringLiteral("qosurplus")));

    beOperator(QStringLiteral("101"));
    rec.messages.clear();
    rec.answers = {QoAnswerNo};
    EXPECT_EQ(CheckDictionaryTables(&db), 0);
    EXPECT_EQ(rec.questions, QStringList{QStringLiteral("要修复吗？\n以下是检测结果\n") + line});
    EXPECT_TRUE(hasTable(QStringLiteral("qosurplus")));

    // The messages are not cleared after the No, so the single message expected below also proves
    // that declining showed none.
    rec.answers = {QoAnswerYes};
    EXPECT_EQ(CheckDictionaryTables(&db), 1);
    EXPECT_FALSE(hasTable(QStringLiteral("qosurplus")));
    EXPECT_EQ(rec.messages, QStringList{QStringLiteral("已完全为您修复完毕\n修复前存在问题\n") + line});
    EXPECT_FALSE(db.IsInTransaction());
}

// The function tree's items open both documents in their frames: the log with its filter form
// above the rows, the dictionary with its table list on the toolbar.
TEST_P(TabDictionaryTest, TheTreeItemsOpenTheDocumentsInTheirFrames)
{
    auto* management = dynamic_cast<CFormDataType*>(FindDataType(0));
    ASSERT_NE(management, nullptr);
    management->RebuildTree();
    // Gives null when the entry or the template is missing. A qobject_cast of null is null too, so
    // the assertion after each call covers both.
    const auto open = [](int key) -> CVrlDoc* {
        const CQoOpenRequest* item = FindEntry(key, 0);
        CQoDocTemplate* t = FindTemplate(key);
        return item && t ? t->OpenForRequest(*item, 1, false, nullptr) : nullptr;
    };

    CVrlDoc* log = open(CQoLogDoc::kTemplateKey);
    ASSERT_NE(qobject_cast<CQoLogDoc*>(log), nullptr);
    ASSERT_EQ(log->Frames().size(), 1);
    // first() needs a non-empty list, hence the size assertion before it; the later value(0) calls
    // give null on an empty list instead.
    auto* logFrame = qobject_cast<CQoLogChildFrm*>(log->Frames().first());
    ASSERT_NE(logFrame, nullptr);
    logFrame->show();
    ASSERT_NE(logFrame->FilterView(), nullptr);
    ASSERT_NE(logFrame->RowsView(), nullptr);
    EXPECT_GT(logFrame->FilterView()->Combo(1070)->count(), 1);

    CVrlDoc* dictionary = open(CTabDictionaryDoc::kTemplateKey);
    ASSERT_NE(qobject_cast<CTabDictionaryDoc*>(dictionary), nullptr);
    auto* frame = qobject_cast<CTabDictionaryChild*>(dictionary->Frames().value(0));
    ASSERT_NE(frame, nullptr);
    frame->show();
    QComboBox* tables = frame->TableCombo();
    ASSERT_NE(tables, nullptr);
    EXPECT_EQ(tables->itemText(0), QString());
    // The trailing space ends the table's name, so a longer name with the same beginning does not
    // match. Index 0 is the blank choice and -1 means not found, hence the test for more than 0.
    const int at = tables->findText(QStringLiteral("QoExcusive "), Qt::MatchStartsWith);
    ASSERT_GT(at, 0);
    auto* view = qobject_cast<CTabDictionaryView*>(frame->View());
    ASSERT_NE(view, nullptr);
    // The whole item text is passed, and the view has to cut the table's name out of it: the
    // document ends up with QoExcusive alone.
    view->OnTableChosen(tables->itemText(at));
    auto* doc = qobject_cast<CTabDictionaryDoc*>(dictionary);
    EXPECT_EQ(doc->table, QStringLiteral("QoExcusive"));
    EXPECT_EQ(doc->RowCount(), 5);

    // The archive window is laid out on opening: its catalogue has its columns.
    CVrlDoc* archive = open(CQoArchiveDoc::kTemplateKey);
    ASSERT_NE(qobject_cast<CQoArchiveDoc*>(archive), nullptr);
    auto* archiveFrame = qobject_cast<CQoChildFrm*>(archive->Frames().value(0));
    ASSERT_NE(archiveFrame, nullptr);
    auto* archiveView = qobject_cast<CQoArchiveView*>(archiveFrame->View());
    ASSERT_NE(archiveView, nullptr);
    EXPECT_EQ(archiveView->Grid()->Cols(), 4);
    EXPECT_EQ(archiveView->Grid()->TextMatrix(0, 1), QStringLiteral("目录"));

    // Frames go before their document, and all of them before TearDown closes the data file.
    for (CVrlDoc* d : {log, dictionary, archive}) {
        for (QWidget* f : d->Frames())
            delete f;
        delete d;
    }
}

QOLT_ENGINE_SUITE(TabDictionaryTest);

} // namespace

#include "sysadmin/tests/SysAdminFixture.h"

#include "documents/DocTemplate.h"
#include "sysadmin/QoLogDoc.h"
#include "tests/support/MessageRecorder.h"

#include <gtest/gtest.h>

#include <QComboBox>

#include <memory>

namespace {

// Two operators' log lines in 2025 and 2026; the log document made without a window.
class QoLogDocTest : public SysAdminTest {
protected:
    void SetUp() override
    {
        SysAdminTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        exec(QStringLiteral("Delete From QoLog"));
        const char* rows[][2] = {
            {"20250310080000", "张三(201)"}, {"20251201120000", "李四(202)"}, {"20260105090000", "张三(201)"},
            {"20260220100000", "张三(201)"}, {"20260301110000", "李四(202)"},
        };
        for (const auto& r : rows)
            exec(QStringLiteral("Insert Into QoLog (sT,nType,nTaskID,sOp,sComputer,sNote) Values ('%1',0,26,'%2','pc','%3')")
                     .arg(QString::fromLatin1(r[0]), QString::fromUtf8(r[1]), QString::fromLatin1(r[0]).left(8)));
        doc.reset(qobject_cast<CQoLogDoc*>(CreateDocumentForKey(CQoLogDoc::kTemplateKey, 0)));
        ASSERT_TRUE(doc);
        doc->SetDb(&db);
    }
    void TearDown() override
    {
        doc.reset();
        SysAdminTest::TearDown();
    }

    // The texts of one column (by identifier) of the rows shown; the blank row of an empty
    // document is no row.
    QStringList column(int id)
    {
        QStringList out;
        const int p = doc->ShownColumnIndex(id);
        for (const QStringList& row : doc->Rows()) {
            if (!row.join(QString()).isEmpty())
                out << (p >= 0 ? row.value(p) : QStringLiteral("?"));
        }
        return out;
    }
    QStringList notes() { return column(123); }
    QStringList stored()
    {
        QStringList out;
        db.QueryColumns(QStringLiteral("Select sNote From QoLog Order By sNote"), &out, 1);
        return out;
    }

    std::unique_ptr<CQoLogDoc> doc;
};

// A new log document starts with the current month and no other filter.
TEST_P(QoLogDocTest, AFreshDocumentFiltersTheCurrentMonth)
{
    EXPECT_EQ(doc->datePrefix, db.GetServerTime(QStringLiteral("%Y%m")));
    EXPECT_EQ(doc->module, -1);
    EXPECT_EQ(doc->function, -1);
    EXPECT_TRUE(doc->oprText.isEmpty() && doc->computer.isEmpty());
}

// The year and operator filter lists that operator's rows of the year, newest first, with the
// date and time cut from the stored time.
TEST_P(QoLogDocTest, TheFilterListsMatchingRowsNewestFirst)
{
    doc->datePrefix = QStringLiteral("2026");
    doc->oprText = QStringLiteral("张三");
    ASSERT_TRUE(doc->Reload());
    EXPECT_EQ(notes(), (QStringList{"20260220", "20260105"}));
    EXPECT_EQ(column(106), (QStringList{"02.20", "01.05"}));
    EXPECT_EQ(column(107), (QStringList{"10:00:00", "09:00:00"}));
    EXPECT_EQ(column(120), (QStringList{"张三(201)", "张三(201)"}));

    doc->oprText.clear();
    doc->datePrefix.clear();
    doc->Requery();
    EXPECT_EQ(notes(), (QStringList{"20260301", "20260220", "20260105", "20251201", "20250310"}));
}

// "删除" deletes exactly the rows shown and logs the clearing in the same transaction; a
// refused question deletes nothing.
TEST_P(QoLogDocTest, ClearingDeletesOnlyTheRowsShown)
{
    MessageRecorder rec;
    doc->datePrefix = QStringLiteral("2026");
    doc->oprText = QStringLiteral("张三");
    ASSERT_TRUE(doc->Reload());

    rec.answers = {QoAnswerNo};
    EXPECT_EQ(doc->OnClearLog(), 0);
    EXPECT_EQ(rec.questions, QStringList{QStringLiteral("真的要删除当前日志表中的日志记录吗？")});
    EXPECT_EQ(stored().size(), 5);

    rec.answers = {QoAnswerYes};
    EXPECT_EQ(doc->OnClearLog(), 1);
    EXPECT_EQ(stored(), (QStringList{"20250310", "20251201", "20260301", "清除日志"}));
    EXPECT_EQ(logNotes(11), QStringList{QStringLiteral("清除日志")});
    EXPECT_TRUE(notes().isEmpty()) << "the rows are read again";

    // Without a filter every row goes but the clearing's own.
    doc->datePrefix.clear();
    doc->oprText.clear();
    rec.answers = {QoAnswerYes};
    EXPECT_EQ(doc->OnClearLog(), 1);
    EXPECT_EQ(stored(), QStringList{QStringLiteral("清除日志")});
    EXPECT_EQ(notes(), QStringList{QStringLiteral("清除日志")});
}

// With the log switched off the log does not open.
TEST_P(QoLogDocTest, TheLogSwitchOffRefusesToOpen)
{
    MessageRecorder rec;
    app->SysTab().logSwitch = 0;
    EXPECT_EQ(doc->AskConditions(1), 0);
    EXPECT_EQ(rec.messages, QStringList{QStringLiteral("日志开关未打开！")});
    app->SysTab().logSwitch = 1;
    EXPECT_EQ(doc->AskConditions(1), 1);
}

// The filter form drops what the log no longer has and keeps month and day across a change of
// year only where that year has them.
TEST_P(QoLogDocTest, TheFilterFormKeepsOnlyWhatTheLogHas)
{
    struct Case {
        const char* prefix;
        const char* opr;
        const char* prefixAfter;
        const char* oprAfter;
    } cases[] = {
        {"20261", "张三(201)", "", "张三(201)"},       // five characters: no year, month or day
        {"2024", "", "", ""},                         // a year the log does not have
        {"202602", "王五", "202602", ""},             // an operator the log does not have
        {"20260231", "", "202602", ""},               // a day the month does not have
        {"202607", "", "2026", ""},                   // a month the year does not have
    };
    for (const Case& c : cases) {
        doc->datePrefix = QString::fromUtf8(c.prefix);
        doc->oprText = QString::fromUtf8(c.opr);
        CQoLogView view(doc.get());
        view.OnInitialUpdate();
        EXPECT_EQ(doc->datePrefix, QString::fromUtf8(c.prefixAfter)) << c.prefix;
        EXPECT_EQ(doc->oprText, QString::fromUtf8(c.oprAfter)) << c.prefix;
        EXPECT_EQ(view.Combo(1068)->currentText(), QString::fromUtf8(c.oprAfter)) << c.prefix;
    }

    // Another year keeps month and day where it has them, else only the year is left.
    doc->datePrefix = QStringLiteral("20260301");
    doc->oprText.clear();
    CQoLogView view(doc.get());
    view.OnInitialUpdate();
    ASSERT_EQ(doc->datePrefix, QStringLiteral("20260301"));
    ASSERT_TRUE(doc->Reload());
    QComboBox* years = view.Combo(1065);
    years->setCurrentIndex(years->findText(QStringLiteral("2025")));
    view.OnYearChosen();
    EXPECT_EQ(doc->datePrefix, QStringLiteral("202503"));
    EXPECT_EQ(notes(), QStringList{QStringLiteral("20250310")});
    EXPECT_FALSE(view.Combo(1001)->currentText().isEmpty());
    years->setCurrentIndex(0);
    view.OnYearChosen();
    EXPECT_EQ(doc->datePrefix, QString());
    EXPECT_FALSE(view.Combo(1001)->isEnabled());
    EXPECT_EQ(notes().size(), 5);

    // The module list names the registered modules; a module's functions follow it.
    QComboBox* modules = view.Combo(1070);
    const int management = modules->findText(QStringLiteral("0 "), Qt::MatchStartsWith);
    ASSERT_GT(management, 0);
    modules->setCurrentIndex(management);
    view.OnModuleChosen();
    EXPECT_EQ(doc->module, 0);
    QComboBox* functions = view.Combo(1069);
    const int console = functions->findText(QStringLiteral("26 "), Qt::MatchStartsWith);
    ASSERT_GT(console, 0);
    functions->setCurrentIndex(console);
    view.OnFunctionChosen();
    EXPECT_EQ(doc->function, 26);
    EXPECT_EQ(notes().size(), 5);
}

QOLT_ENGINE_SUITE(QoLogDocTest);

} // namespace

/*
 * Drives the module-wide calls of CQolt against fake modules and checks how their answers are
 * combined. Each test registers AnsweringModule objects through add(), calls one CQolt method,
 * then reads the result together with the counters the modules kept. What a module answers is
 * fixed when it is made, so the order of the add() calls decides which module is asked first and
 * where a call stops. The expected values show three rules: a check stops at a refusal, a function
 * call stops at a nonzero answer, and collecting visits the enabled modules until one fails.
 */
#include "codetables/CQoArchive.h"
#include "foundation/database/Qodbs.h"
#include "shell/QoDataType.h"
#include "shell/Qolt.h"
#include "shell/tests/ShellTestSupport.h"

#include <gtest/gtest.h>

namespace {

// A module whose answers to the module-wide questions are set by the test, and which counts
// how often it was asked.
class AnsweringModule : public CQoDataType {
public:
    AnsweringModule(int id, int answer) : m_id(id), m_answer(answer) {}
    void RegisterTemplates() override { SetIdentity(m_id, QStringLiteral("模块%1").arg(m_id), 0); }
    int CheckAll(CQodbs* db, int nTab, int operation, const CQords* record, const CQords* other) override
    {
        ++asked;
        // Pointers are recorded only as given (1) or null (0), so "5 2 1 0" means tab 5, operation
        // 2, a record and no other record.
        seen = QStringLiteral("%1 %2 %3 %4").arg(nTab).arg(operation).arg(record != nullptr).arg(other != nullptr);
        if (m_answer == 0 && db)
            db->SetErrorText(QStringLiteral("模块%1不同意").arg(m_id));
        return m_answer;
    }
    int CallFunction(CCaculate*, const QString& name, const QString& args, QString& value, int& type) override
    {
        ++asked;
        if (m_answer != 0) {
            value = QStringLiteral("%1(%2)@%3").arg(name, args).arg(m_id);
            type = m_id;
        }
        return m_answer;
    }
    int GetProvidableItems(CQodbs*, QList<CQoArchive>& items) override
    {
        ++asked;
        if (m_answer < 0)
            return -1;
        // The first entry gets an empty number and the later ones "01", "02" and so on. With an
        // answer of 2, module 1 adds a chapter "1-0" and a document "1-1" below it.
        for (int i = 0; i < m_answer; ++i)
            CQoArchive::AppendEntry(items, m_id, i ? QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0')) : QString(),
                                    QStringLiteral("%1-%2").arg(m_id).arg(i), QString(), QString(), QString(), 0,
                                    true);
        return int(items.size());
    }
    int asked = 0;
    QString seen;

private:
    int m_id;
    int m_answer;
};

class ModuleServicesTest : public ::testing::Test {
protected:
    // The fixture's app and db already exist here, since gtest constructs the members before it
    // calls SetUp.
    void SetUp() override { ResetShellSettings(); }

    AnsweringModule* add(int id, int answer)
    {
        auto* m = new AnsweringModule(id, answer);
        m->Register();
        return m;
    }

    CQolt app;
    CQodbs db;
};

TEST_F(ModuleServicesTest, CheckAllModulesStopsAtTheFirstRefusal)
{
    AnsweringModule* first = add(1, 1);
    AnsweringModule* refusing = add(2, 0);
    AnsweringModule* last = add(3, 1);
    CQords record;
    EXPECT_EQ(app.CheckAllModules(&db, 5, 2, &record, nullptr), 0);
    EXPECT_EQ(first->seen, QStringLiteral("5 2 1 0"));
    EXPECT_EQ(refusing->asked, 1);
    EXPECT_EQ(last->asked, 0);
    EXPECT_EQ(db.GetLastError(), QStringLiteral("模块2不同意"));
}

TEST_F(ModuleServicesTest, CheckAllModulesAgreesWhenNoModuleRefuses)
{
    // With no module registered there is nobody to refuse, so the result is 1.
    EXPECT_EQ(app.CheckAllModules(&db, 0, 1, nullptr, nullptr), 1);
    AnsweringModule* one = add(1, 1);
    // An answer of 7 is still agreement, and the combined result stays 1 rather than becoming 7.
    AnsweringModule* two = add(2, 7);
    EXPECT_EQ(app.CheckAllModules(&db, 0, 1, nullptr, nullptr), 1);
    EXPECT_EQ(one->asked + two->asked, 2);
}

TEST_F(ModuleServicesTest, CallModuleFunctionGivesTheFirstNonzeroAnswer)
{
    QString value;
    int type = -1;
    AnsweringModule* unknown = add(1, 0);
    EXPECT_EQ(app.CallModuleFunction(nullptr, QStringLiteral("BBSJ"), QStringLiteral("1,2"), value, type), 0);
    EXPECT_TRUE(value.isEmpty());

    add(3, 2);
    AnsweringModule* later = add(4, 1);
    // Module 1 is asked again and answers 0, so module 3 answers with 2 and module 4 is not
    // reached. That makes two questions to module 1 over both calls.
    EXPECT_EQ(app.CallModuleFunction(nullptr, QStringLiteral("BBSJ"), QStringLiteral("1,2"), value, type), 2);
    EXPECT_EQ(value, QStringLiteral("BBSJ(1,2)@3"));
    EXPECT_EQ(type, 3);
    EXPECT_EQ(unknown->asked, 2);
    EXPECT_EQ(later->asked, 0);
}

TEST_F(ModuleServicesTest, GetProvidableItemsCollectsFromEnabledModulesOnly)
{
    add(1, 2);
    AnsweringModule* off = add(2, 5);
    off->SetEnabled(false);
    add(3, 1);
    // Three blank entries go in and three real ones come out, which shows that the old content is
    // dropped rather than added to.
    QList<CQoArchive> items{CQoArchive(), CQoArchive(), CQoArchive()};
    EXPECT_EQ(app.GetProvidableItems(&db, items), 3);
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items[0].Id(), QStringLiteral("1-0"));
    EXPECT_EQ(items[1].Code(), QStringLiteral("000101")) << "a document entry hangs under the last chapter";
    EXPECT_EQ(items[1].Parent(), QStringLiteral("0001"));
    EXPECT_EQ(items[2].Id(), QStringLiteral("3-0"));
    EXPECT_EQ(items[2].Code(), QStringLiteral("0002"));
    EXPECT_EQ(off->asked, 0);

    // One failing module makes the whole collection fail, even though modules 1 and 3 have entries
    // to give.
    add(4, -1);
    EXPECT_EQ(app.GetProvidableItems(&db, items), -1);
}

} // namespace

// The program finds every table of its modules by name, and code reads every column at the
// place its declaration puts it.

#include "foundation/records/CQords.h"
#include "shell/QoDataType.h"
#include "shell/Qolt.h"
#include "sysadmin/GlDataType.h"
#include "tests/support/MessageRecorder.h"

#include <QSettings>

#include <gtest/gtest.h>

namespace {

// The program as main starts it: the management module installed, the application made and
// its modules registered.
class TableRegistrationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("verolan")).clear();
        InstallManagementModule();
        app.RegisterDataTypes();
    }
    MessageRecorder recorder;
    CQolt app;
};

// Every column a class binds to a named position sits at that position, once. Empty when
// the declaration agrees with its names.
QStringList misplacedColumns(const CQoTableClass& tableClass, const CQoDbColArray& columns)
{
    QStringList wrong;
    QList<int> seen;
    for (int i = 0; i < columns.size(); ++i) {
        const int named = columns.at(i).namedPos;
        if (named < 0)
            continue;
        if (named != i || seen.contains(named))
            wrong << QStringLiteral("%1.%2 at %3, named %4")
                         .arg(tableClass.ClassName(), columns.at(i).field)
                         .arg(i)
                         .arg(named);
        seen << named;
    }
    return wrong;
}

// A class whose unit column follows a setting, with positions named for the unit column.
class CFollowingTable : public CQoTableClass {
public:
    enum { ColUnit = 0, ColCode = 1, ColName = 2 };
    CFollowingTable()
        : CQoTableClass(QStringLiteral("CFollowing"))
    {
    }
    int GetColumns(CQoDbColArray& columns) const override
    {
        CQoTableClass::GetColumns(columns);
        columns << Col::Text("KNO", "代码", 10).Kind(QoKindCode).Pos(ColCode)
                << Col::Text("NA", "名称", 20).Kind(QoKindName).Pos(ColName);
        return int(columns.size());
    }
    bool HasUnitColumn() const override { return units; }
    bool CachesColumns() const override { return false; }
    bool units = true;
};

} // namespace

TEST_F(TableRegistrationTest, TheProgramRegistersEveryTableItsModulesDeclare)
{
    int tables = 0;
    for (CQoDataType* type : app.DataTypes()) {
        QList<CQoTable> list;
        type->GetTables(list);
        for (const CQoTable& entry : std::as_const(list)) {
            const CQoTableClass& tableClass = entry.record.TableClass();
            const QString table = entry.record.GetTableName(entry.nTab);
            EXPECT_EQ(QoFindTableClass(tableClass.ClassName()), &tableClass) << type->Caption().toStdString() << " "
                                                                              << table.toStdString();
            int nTab = -1;
            EXPECT_EQ(QoFindTableClassByTable(table, &nTab), &tableClass) << table.toStdString();
            EXPECT_EQ(nTab, entry.nTab) << table.toStdString();
            ++tables;
        }
    }
    // The management module's system tables at least.
    EXPECT_GE(tables, 7);
    // The tables the unit and operator columns refer to are named.
    EXPECT_EQ(QoKindTable(QoKindOperator), QStringLiteral("Opr"));
    EXPECT_EQ(QoKindTable(QoKindUnit), QStringLiteral("Qodw"));
}

TEST_F(TableRegistrationTest, EveryRegisteredClassReadsItsColumnsWhereItDeclaresThem)
{
    int named = 0;
    for (const CQoTableClass* tableClass : QoRegisteredTableClasses()) {
        const CQoDbColArray columns = tableClass->GetColumnArray();
        EXPECT_EQ(misplacedColumns(*tableClass, columns), QStringList());
        for (const CQoDbCol& column : columns)
            named += column.namedPos >= 0 ? 1 : 0;
    }
    EXPECT_GT(named, 30);

    // A class whose unit column comes and goes with a setting names its positions for one
    // shape only; the check sees the other.
    CFollowingTable following;
    EXPECT_EQ(misplacedColumns(following, following.GetColumnArray()), QStringList());
    following.units = false;
    EXPECT_EQ(misplacedColumns(following, following.GetColumnArray()),
              QStringList({"CFollowing.KNO at 0, named 1", "CFollowing.NA at 1, named 2"}));
}

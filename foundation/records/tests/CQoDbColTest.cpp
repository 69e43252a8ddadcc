#include "foundation/records/CQoDbCol.h"

#include <gtest/gtest.h>

namespace {
CQoDbCol Column(int kind, int type = QoTypeInteger, const QString& caption = QString(), bool key = false,
                bool computed = false)
{
    return CQoDbCol(QStringLiteral("F"), caption, type, 5, 0, 0, CQov(), key, computed, kind, 60, 0, true);
}
} // namespace

TEST(CQoDbColKinds, RoleColumnsAreAdjustedOnce)
{
    const CQoDbCol code = Column(QoKindCode, QoTypeInteger, QStringLiteral("代码"), false, true);
    EXPECT_EQ(code.type, QoTypeWChar);
    EXPECT_TRUE(code.key);
    EXPECT_FALSE(code.mayBeEmpty);
    EXPECT_FALSE(code.optional);
    EXPECT_FALSE(code.computed);
    EXPECT_EQ(code.GetKeyName(), QStringLiteral("KNO"));

    const CQoDbCol unit = Column(QoKindUnit, QoTypeInteger, QStringLiteral("单位"));
    EXPECT_EQ(unit.field, QStringLiteral("F"));  // any field name is kept
    EXPECT_EQ(unit.caption, QStringLiteral("内部核算单位"));
    EXPECT_EQ(unit.width, 14);
    EXPECT_TRUE(unit.key);
    EXPECT_EQ(unit.listWidth, -1);
    EXPECT_EQ(unit.GetKeyName(), QStringLiteral("HDO"));

    const CQoDbCol parent = Column(QoKindParent, QoTypeInteger, QString(), true);
    EXPECT_FALSE(parent.key);
    EXPECT_EQ(parent.listWidth, -1);
    EXPECT_TRUE(parent.mayBeEmpty);

    const CQoDbCol name = Column(QoKindName);
    EXPECT_EQ(name.type, QoTypeWChar);
    EXPECT_FALSE(name.mayBeEmpty);
    EXPECT_FALSE(name.key);

    EXPECT_EQ(Column(QoKindOperator).caption, QStringLiteral("操作员"));
    EXPECT_EQ(Column(QoKindOperator).width, 3);
    EXPECT_EQ(Column(QoKindOperator, QoTypeWChar, QStringLiteral("制单人")).caption, QStringLiteral("制单人"));
    EXPECT_EQ(Column(QoKindOperator, QoTypeWChar, QStringLiteral("制单人")).width, 3);

    const CQoDbCol password = Column(QoKindPassword);
    EXPECT_EQ(password.type, QoTypeWChar);
    EXPECT_EQ(password.listWidth, -1);
    EXPECT_FALSE(password.IsUpdated());
    EXPECT_TRUE(password.IsStored());

    const CQoDbCol printer = Column(QoKindPrinter);
    EXPECT_EQ(printer.caption, QStringLiteral("打印机名称"));
    EXPECT_EQ(printer.width, 30);
    EXPECT_TRUE(printer.key);

    const CQoDbCol operators = Column(QoKindOperators);
    EXPECT_EQ(operators.caption, QStringLiteral("授权操作员"));
    EXPECT_TRUE(operators.computed);
    EXPECT_EQ(operators.width, -1);
    EXPECT_EQ(operators.GetKeyName(), QStringLiteral("OPRS"));

    const CQoDbCol mnemonic = Column(QoKindMnemonic);
    EXPECT_EQ(mnemonic.type, QoTypeInteger);  // no adjustment
    EXPECT_EQ(mnemonic.GetKeyName(), QStringLiteral("ZJM"));

    CQoDbCol aliased = Column(QoKindYear);
    EXPECT_EQ(aliased.GetKeyName(), QStringLiteral("F"));
    aliased.alias = QStringLiteral("ND");
    EXPECT_EQ(aliased.GetKeyName(), QStringLiteral("ND"));
}

TEST(CQoDbColKinds, ANewArrayElementIsTheUnitColumn)
{
    CQoDbColArray columns;
    columns.resize(2);
    columns.insert(1, CQoDbCol());
    for (const CQoDbCol& column : columns) {
        EXPECT_EQ(column.field, QStringLiteral("HDO"));
        EXPECT_EQ(column.caption, QStringLiteral("内部核算单位"));
        EXPECT_EQ(column.type, QoTypeWChar);
        EXPECT_EQ(column.width, 14);
        EXPECT_TRUE(column.key);
        EXPECT_EQ(column.kind, QoKindUnit);
        EXPECT_EQ(column.listWidth, -1);
        EXPECT_TRUE(column.optional);
    }
}

TEST(CQoDbColKinds, InsertingADeclarationLeavesTheOthersDefaults)
{
    CQoDbColArray columns;
    for (int type : {QoTypeChar, QoTypeLongChar, QoTypeVarWChar})
        columns << CQoDbCol(QStringLiteral("T"), QString(), QoTypeWChar, 10, 0, 0, CQov::OfType(type));
    columns.insert(1, CQoDbCol());
    EXPECT_EQ(columns.at(2).defaultValue.GetType(), QoTypeLongChar);
    EXPECT_EQ(columns.at(3).defaultValue.GetType(), QoTypeVarWChar);
    EXPECT_EQ(columns.at(1).defaultValue.GetType(), QoTypeNone);
}

TEST(CQoDbColLookup, FindsByCaptionAliasOrFieldIgnoringCase)
{
    CQoDbColArray columns;
    columns << CQoDbCol() << CQoDbCol(QStringLiteral("KNO"), QStringLiteral("代码"), QoTypeWChar, 10)
            << CQoDbCol(QStringLiteral("MY"), QStringLiteral("金额"), QoTypeDouble, 18, 0, 2);
    columns[2].alias = QStringLiteral("Amount");
    EXPECT_EQ(FindColumn(QStringLiteral("代码"), columns), 1);
    EXPECT_EQ(FindColumn(QStringLiteral("kno"), columns), 1);
    EXPECT_EQ(FindColumn(QStringLiteral("AMOUNT"), columns), 2);
    EXPECT_EQ(FindColumn(QStringLiteral("hdo"), columns), 0);
    EXPECT_EQ(FindColumn(QString(), columns), -1);
    EXPECT_EQ(FindColumn(QStringLiteral("NA"), columns), -1);
    EXPECT_EQ(FindColumnOfKind(QoKindUnit, columns), 0);
    EXPECT_EQ(FindColumnOfKind(QoKindCode, columns), -1);
}

TEST(CQoDbColSql, TypesAndLiterals)
{
    const CQoDbCol amount(QStringLiteral("MY"), QStringLiteral("金额"), QoTypeDouble, 18, 0, 2);
    EXPECT_EQ(GetColumnSqlType(amount), QStringLiteral("\aNumeric(18,2)\b"));
    EXPECT_EQ(GetColumnSqlType(CQoDbCol(QStringLiteral("S"), QString(), QoTypeWChar, 20)),
              QStringLiteral("\aChar\b(20)"));
    EXPECT_EQ(GetColumnSqlType(CQoDbCol(QStringLiteral("S"), QString(), QoTypeLongVarWChar, 500)),
              QStringLiteral("VarChar(500)"));
    EXPECT_EQ(GetColumnSqlType(CQoDbCol(QStringLiteral("N"), QString())), QStringLiteral("\aLong\b"));
    EXPECT_EQ(GetColumnSqlType(CQoDbCol(QStringLiteral("T"), QString(), QoTypeFileTime)), QStringLiteral("DateTime"));
    EXPECT_EQ(GetColumnSqlType(CQoDbCol(QStringLiteral("P"), QString(), QoTypeLongVarBinary)),
              QStringLiteral("\aImage\b"));
    EXPECT_EQ(GetColumnSqlType(CQoDbCol(QStringLiteral("V"), QString(), QoTypeVarWChar, 20)), QString());

    EXPECT_EQ(amount.GetEmptyLiteral(), QStringLiteral(".000000"));
    EXPECT_EQ(amount.GetDefaultLiteral(), QStringLiteral(".000000"));
    CQoDbCol rate = amount;
    rate.defaultValue = CQov(QStringLiteral("1.5"));
    EXPECT_EQ(rate.GetDefaultLiteral(), QStringLiteral("1.5"));
    const CQoDbCol remark(QStringLiteral("REM"), QString(), QoTypeWChar, 20, 0, 0, CQov(QStringLiteral("O'Neil")));
    EXPECT_EQ(remark.GetDefaultLiteral(), QStringLiteral("'O''Neil'"));
    EXPECT_EQ(CQoDbCol(QStringLiteral("T"), QString(), QoTypeFileTime).GetDefaultLiteral(), QStringLiteral("NULL"));
    EXPECT_EQ(CQoDbCol(QStringLiteral("B"), QString(), QoTypeBoolean).GetEmptyLiteral(), QStringLiteral("0"));
}

TEST(CQoDbColSql, SelectListsLightAndFull)
{
    CQoDbColArray columns;
    columns << CQoDbCol()
            << CQoDbCol(QStringLiteral("CLS"), QStringLiteral("级次"), QoTypeInteger, 0, 0, 0, CQov(), false, true)
            << CQoDbCol(QStringLiteral("KNO"), QStringLiteral("代码"), QoTypeWChar, 10, 0, 0, CQov(), false, false,
                        QoKindCode)
            << CQoDbCol(QStringLiteral("MY"), QStringLiteral("金额"), QoTypeDouble, 18, 0, 2)
            << CQoDbCol(QStringLiteral("REM"), QStringLiteral("备注"), QoTypeWChar, 20);
    QStringList list;
    EXPECT_EQ(GetSelectColumnList(columns, list, true), 4);
    EXPECT_EQ(list, QStringList({"HDO", "KNO", ".000000", "''"}));
    GetSelectColumnList(columns, list, false);
    EXPECT_EQ(list, QStringList({"HDO", "KNO", "MY", "REM"}));
    EXPECT_EQ(BuildSelectAsList(QStringLiteral("A"), columns), QStringLiteral("A.HDO,0 As CLS,A.KNO,A.MY,A.REM"));
    EXPECT_EQ(BuildSelectAsList(QString(), columns), QStringLiteral("HDO,0 As CLS,KNO,MY,REM"));
    EXPECT_EQ(RenumberColumns(columns), 5);
    EXPECT_EQ(columns.at(4).tag, 4);
}

TEST(CQoDbColHelpers, IndexesFontsAndSubstringFunctions)
{
    EXPECT_EQ(CQoDbIndex(QStringLiteral("X_1"), QStringLiteral("A,,B,")).columns, QStringList({"A", "B"}));

    EXPECT_EQ(GetSubstrFuncIndex(QStringLiteral("mid")), 2);
    EXPECT_EQ(GetSubstrFuncIndex(QStringLiteral("Right")), 1);
    EXPECT_EQ(GetSubstrFuncIndex(QStringLiteral("substr")), 0);
    EXPECT_EQ(GetSubstrFuncName(2), QStringLiteral("MID"));
    EXPECT_EQ(GetSubstrFuncName(7), QStringLiteral("LEFT"));

    CQoDbColArray columns(1);
    EXPECT_EQ(AddLogFontColumns(columns), 15);
    EXPECT_EQ(columns.at(1).field, QStringLiteral("lfFaceName"));
    EXPECT_EQ(columns.at(1).defaultValue.ToText(), QStringLiteral("宋体"));
    EXPECT_EQ(columns.at(1).width, 60);
    EXPECT_EQ(columns.at(2).defaultValue.ToText(), QStringLiteral("14"));
    EXPECT_EQ(columns.at(6).caption, QStringLiteral("字粗"));
    EXPECT_EQ(columns.at(6).defaultValue.ToText(), QStringLiteral("400"));
    EXPECT_EQ(columns.at(14).field, QStringLiteral("lfPitchAndFamily"));
    EXPECT_EQ(columns.at(10).defaultValue.ToText(), QStringLiteral("134"));
    for (qsizetype i = 1; i < columns.size(); ++i)
        EXPECT_EQ(columns.at(i).listWidth, 80);

    const CQoDbCol display = CQoDbCol::InitDisplayColumn(QLatin1Char('#'), QStringLiteral("合计"), 90, 2, false);
    EXPECT_TRUE(display.field.isEmpty());
    EXPECT_EQ(display.type, QoTypeWChar);
    EXPECT_EQ(display.tag, int('#'));
    EXPECT_EQ(display.listWidth, 90);
    const CQoDbCol expression =
        CQoDbCol::InitExpressionColumn(QStringLiteral("余额"), QLatin1Char('='), QStringLiteral("JF-DF"), true);
    EXPECT_EQ(expression.expression, QStringLiteral("JF-DF"));
    EXPECT_TRUE(expression.computed);
}

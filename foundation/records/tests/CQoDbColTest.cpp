/*
 * Checks column declarations: how a column's kind adjusts the other attributes, how columns are
 * found in a list, and which SQL types, literals and select lists come out of them. The kind has
 * the last word over what the declaration passes, so many tests pass contradicting values on
 * purpose and look at what remains. A default-constructed declaration is a complete unit column,
 * which array operations and several lists here rely on. The last tests compare the chained form
 * of a declaration with the constructor, attribute by attribute.
 */
#include "foundation/records/CQoDbCol.h"

#include <gtest/gtest.h>

namespace {
// Width 5, list width 60 and the optional flag are fixed inputs, so a change that a kind makes to
// one of them shows up against a known value.
CQoDbCol Column(int kind, int type = QoTypeInteger, const QString& caption = QString(), bool key = false,
                bool computed = false)
{
    return CQoDbCol(QStringLiteral("F"), caption, type, 5, 0, 0, CQov(), key, computed, kind, 60, 0, true);
}
} // namespace

TEST(CQoDbColKinds, RoleColumnsAreAdjustedOnce)
{
    // The declaration contradicts the code kind on purpose: an integer, no key, computed and
    // optional. The kind turns each of these round, so a code column ends up as a stored, required
    // text key.
    const CQoDbCol code = Column(QoKindCode, QoTypeInteger, QStringLiteral("代码"), false, true);
    EXPECT_EQ(code.type, QoTypeWChar);
    EXPECT_TRUE(code.key);
    EXPECT_FALSE(code.mayBeEmpty);
    EXPECT_FALSE(code.optional);
    EXPECT_FALSE(code.computed);
    EXPECT_EQ(code.GetKeyName(), QStringLiteral("KNO"));

    // The unit kind replaces the caption even when one is given, and sets width 5 to 14 and list
    // width 60 to -1. The field name stays "F", while the key name goes by the kind and is "HDO".
    const CQoDbCol unit = Column(QoKindUnit, QoTypeInteger, QStringLiteral("单位"));
    EXPECT_EQ(unit.field, QStringLiteral("F"));  // any field name is kept
    EXPECT_EQ(unit.caption, QStringLiteral("内部核算单位"));
    EXPECT_EQ(unit.width, 14);
    EXPECT_TRUE(unit.key);
    EXPECT_EQ(unit.listWidth, -1);
    EXPECT_EQ(unit.GetKeyName(), QStringLiteral("HDO"));

    // The key flag is passed as true and still comes out false: a parent code is never part of the
    // key.
    const CQoDbCol parent = Column(QoKindParent, QoTypeInteger, QString(), true);
    EXPECT_FALSE(parent.key);
    EXPECT_EQ(parent.listWidth, -1);
    EXPECT_TRUE(parent.mayBeEmpty);

    const CQoDbCol name = Column(QoKindName);
    EXPECT_EQ(name.type, QoTypeWChar);
    EXPECT_FALSE(name.mayBeEmpty);
    EXPECT_FALSE(name.key);

    // A caption is filled in only when it is empty, but the width becomes 3 in both cases.
    EXPECT_EQ(Column(QoKindOperator).caption, QStringLiteral("操作员"));
    EXPECT_EQ(Column(QoKindOperator).width, 3);
    EXPECT_EQ(Column(QoKindOperator, QoTypeWChar, QStringLiteral("制单人")).caption, QStringLiteral("制单人"));
    EXPECT_EQ(Column(QoKindOperator, QoTypeWChar, QStringLiteral("制单人")).width, 3);

    // A password is stored but left out of updates, so the two checks must not be taken for the
    // same thing.
    const CQoDbCol password = Column(QoKindPassword);
    EXPECT_EQ(password.type, QoTypeWChar);
    EXPECT_EQ(password.listWidth, -1);
    EXPECT_FALSE(password.IsUpdated());
    EXPECT_TRUE(password.IsStored());

    const CQoDbCol printer = Column(QoKindPrinter);
    EXPECT_EQ(printer.caption, QStringLiteral("打印机名称"));
    EXPECT_EQ(printer.width, 30);
    EXPECT_TRUE(printer.key);

    // Operators are computed although the declaration says stored, and the width -1 replaces the 5
    // passed in.
    const CQoDbCol operators = Column(QoKindOperators);
    EXPECT_EQ(operators.caption, QStringLiteral("授权操作员"));
    EXPECT_TRUE(operators.computed);
    EXPECT_EQ(operators.width, -1);
    EXPECT_EQ(operators.GetKeyName(), QStringLiteral("OPRS"));

    const CQoDbCol mnemonic = Column(QoKindMnemonic);
    EXPECT_EQ(mnemonic.type, QoTypeInteger);  // no adjustment
    EXPECT_EQ(mnemonic.GetKeyName(), QStringLiteral("ZJM"));

    // This kind brings no key name of its own, so the field name is used until an alias is set;
    // the alias then goes first.
    CQoDbCol aliased = Column(QoKindYear);
    EXPECT_EQ(aliased.GetKeyName(), QStringLiteral("F"));
    aliased.alias = QStringLiteral("ND");
    EXPECT_EQ(aliased.GetKeyName(), QStringLiteral("ND"));
}

TEST(CQoDbColKinds, ANewArrayElementIsTheUnitColumn)
{
    // Both resize and insert fill new places with default-constructed declarations, so the default
    // constructor alone must yield the complete unit column.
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
    // Each column gets a default of a different type, so an element that is moved wrongly or
    // shares its default with a neighbour shows up. After the insertion at 1, the old elements 1
    // and 2 must stand at 2 and 3 with their own types.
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
    // One lookup covers three names of a column: caption, field and alias. The hits below use each
    // of them once, in changed case where there is any.
    EXPECT_EQ(FindColumn(QStringLiteral("代码"), columns), 1);
    EXPECT_EQ(FindColumn(QStringLiteral("kno"), columns), 1);
    EXPECT_EQ(FindColumn(QStringLiteral("AMOUNT"), columns), 2);
    EXPECT_EQ(FindColumn(QStringLiteral("hdo"), columns), 0);
    // An empty name must find nothing, although the first two columns have no alias set and an
    // empty text would equal it.
    EXPECT_EQ(FindColumn(QString(), columns), -1);
    EXPECT_EQ(FindColumn(QStringLiteral("NA"), columns), -1);
    EXPECT_EQ(FindColumnOfKind(QoKindUnit, columns), 0);
    EXPECT_EQ(FindColumnOfKind(QoKindCode, columns), -1);
}

TEST(CQoDbColSql, TypesAndLiterals)
{
    const CQoDbCol amount(QStringLiteral("MY"), QStringLiteral("金额"), QoTypeDouble, 18, 0, 2);
    // The type text carries the control characters \a and \b around some names. Code that compares
    // or cuts this text has to count them in, and the place of \b differs: after the size for
    // Numeric, before it for Char.
    EXPECT_EQ(GetColumnSqlType(amount), QStringLiteral("\aNumeric(18,2)\b"));
    EXPECT_EQ(GetColumnSqlType(CQoDbCol(QStringLiteral("S"), QString(), QoTypeWChar, 20)),
              QStringLiteral("\aChar\b(20)"));
    EXPECT_EQ(GetColumnSqlType(CQoDbCol(QStringLiteral("S"), QString(), QoTypeLongVarWChar, 500)),
              QStringLiteral("VarChar(500)"));
    EXPECT_EQ(GetColumnSqlType(CQoDbCol(QStringLiteral("N"), QString())), QStringLiteral("\aLong\b"));
    EXPECT_EQ(GetColumnSqlType(CQoDbCol(QStringLiteral("T"), QString(), QoTypeFileTime)), QStringLiteral("DateTime"));
    EXPECT_EQ(GetColumnSqlType(CQoDbCol(QStringLiteral("P"), QString(), QoTypeLongVarBinary)),
              QStringLiteral("\aImage\b"));
    // This type gives an empty text even though a width is declared, so a column definition cannot
    // be built from the result unchecked.
    EXPECT_EQ(GetColumnSqlType(CQoDbCol(QStringLiteral("V"), QString(), QoTypeVarWChar, 20)), QString());

    // The literal has six places whatever the column declares; the 2 decimals affect only the SQL
    // type.
    EXPECT_EQ(amount.GetEmptyLiteral(), QStringLiteral(".000000"));
    EXPECT_EQ(amount.GetDefaultLiteral(), QStringLiteral(".000000"));
    CQoDbCol rate = amount;
    // The default is held as text but comes out without quotes: the column's type decides the form
    // of the literal, not the type of the default.
    rate.defaultValue = CQov(QStringLiteral("1.5"));
    EXPECT_EQ(rate.GetDefaultLiteral(), QStringLiteral("1.5"));
    const CQoDbCol remark(QStringLiteral("REM"), QString(), QoTypeWChar, 20, 0, 0, CQov(QStringLiteral("O'Neil")));
    // The quote inside the text is doubled, which keeps it from ending the SQL literal early.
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
    // The computed CLS column is left out, so five declarations give four entries. The light list
    // keeps key columns by name and puts empty literals in place of the others, so position 2
    // stands for the amount in both forms: ".000000" here and "MY" in the full list.
    EXPECT_EQ(GetSelectColumnList(columns, list, true), 4);
    EXPECT_EQ(list, QStringList({"HDO", "KNO", ".000000", "''"}));
    GetSelectColumnList(columns, list, false);
    EXPECT_EQ(list, QStringList({"HDO", "KNO", "MY", "REM"}));
    // Here the computed column does appear, as its empty literal under its own name, so the five
    // results line up with the five declarations.
    EXPECT_EQ(BuildSelectAsList(QStringLiteral("A"), columns), QStringLiteral("A.HDO,0 As CLS,A.KNO,A.MY,A.REM"));
    EXPECT_EQ(BuildSelectAsList(QString(), columns), QStringLiteral("HDO,0 As CLS,KNO,MY,REM"));
    // Each tag becomes the column's own index, and the result is the number of columns.
    EXPECT_EQ(RenumberColumns(columns), 5);
    EXPECT_EQ(columns.at(4).tag, 4);
}

TEST(CQoDbColHelpers, IndexesFontsAndSubstringFunctions)
{
    // Empty parts between or after commas are dropped, so a trailing comma adds no nameless
    // column.
    EXPECT_EQ(CQoDbIndex(QStringLiteral("X_1"), QStringLiteral("A,,B,")).columns, QStringList({"A", "B"}));

    // Function names are matched without case. The name "substr" gives 0 and the number 7 gives
    // "LEFT", so neither result tells the caller of a failure.
    EXPECT_EQ(GetSubstrFuncIndex(QStringLiteral("mid")), 2);
    EXPECT_EQ(GetSubstrFuncIndex(QStringLiteral("Right")), 1);
    EXPECT_EQ(GetSubstrFuncIndex(QStringLiteral("substr")), 0);
    EXPECT_EQ(GetSubstrFuncName(2), QStringLiteral("MID"));
    EXPECT_EQ(GetSubstrFuncName(7), QStringLiteral("LEFT"));

    // The array starts with one unit column. The result 15 is the new length, 1 + 14 font columns,
    // not the number added, and the font columns therefore begin at index 1.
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

    // A display column has no field behind it; the character passed in is kept as its code in the
    // tag.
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

namespace {
// Every field of two declarations, as one text, so that a difference names the field.
QString Fields(const CQoDbCol& c)
{
    // Each arg call fills the lowest-numbered marker left, and a call with two texts fills two, so
    // the order of the calls must follow the numbers. A value that itself contains a marker such
    // as %5 would be filled by a later call. The default goes in as type and text, because the
    // text "14" alone would not tell an integer from a string.
    return QStringLiteral("field=%1 caption=%2 type=%3 width=%4 extra=%5 decimals=%6 default=%7/%8 key=%9 "
                          "computed=%10 kind=%11 list=%12 align=%13 optional=%14 empty=%15 alias=%16 expr=%17 "
                          "tag=%18 pos=%19")
        .arg(c.field, c.caption)
        .arg(c.type)
        .arg(c.width)
        .arg(c.extra)
        .arg(c.decimals)
        .arg(c.defaultValue.GetType())
        .arg(c.defaultValue.ToText())
        .arg(c.key)
        .arg(c.computed)
        .arg(c.kind)
        .arg(c.listWidth)
        .arg(c.alignment)
        .arg(c.optional)
        .arg(c.mayBeEmpty)
        .arg(c.alias, c.expression)
        .arg(c.tag)
        .arg(c.namedPos);
}

CQov IntValue(int v)
{
    // The type is fixed first and the number written through the reference, because a value built
    // from a text would have a text type and differ in Fields.
    CQov value = CQov::OfType(QoTypeInteger);
    value.IntRef() = v;
    return value;
}

CQov DoubleValue(double v)
{
    CQov value = CQov::OfType(QoTypeDouble);
    value.DoubleRef() = v;
    return value;
}
} // namespace

// The named form is the constructor's declaration: the kind still adjusts last, so a list
// width given after the kind of a parent column is overruled as the constructor overrules it.
TEST(CQoDbColNamed, TheNamedFormDeclaresWhatTheConstructorDoes)
{
    // The chained form becomes a finished CQoDbCol when it initialises the member, so both members
    // have been through the adjustment by kind before they are compared.
    const struct {
        const char* what;
        CQoDbCol named;
        CQoDbCol written;
    } cases[] = {
        {"code", Col::Text("OPNO", "代码", 3).Kind(QoKindCode).ListWidth(60),
         CQoDbCol("OPNO", "代码", QoTypeWChar, 3, 0, 0, CQov(), false, false, QoKindCode, 60)},
        {"parent", Col::Text("FNO", "父码", 20).Kind(QoKindParent).ListWidth(80).Key(),
         CQoDbCol("FNO", "父码", QoTypeWChar, 20, 0, 0, CQov(), true, false, QoKindParent, 80)},
        {"operator", Col::Text("sOp", "", 20).Kind(QoKindOperator).Computed(),
         CQoDbCol("sOp", "", QoTypeWChar, 20, 0, 0, CQov(), false, true, QoKindOperator)},
        {"unit", Col::Int("DW", "单位").Kind(QoKindUnit), CQoDbCol("DW", "单位", QoTypeInteger, 0, 0, 0, CQov(), false,
                                                                  false, QoKindUnit)},
        {"amount", Col::Number("MY", "金额", 18, 2).Default(1.5).Align(2).Optional(false),
         CQoDbCol("MY", "金额", QoTypeDouble, 18, 0, 2, DoubleValue(1.5), false, false, QoKindNormal, -1, 2,
                  false)},
        {"integer default", Col::Int("lfHeight", "字高").Default(14).ListWidth(80),
         CQoDbCol("lfHeight", "字高", QoTypeInteger, 0, 0, 0, IntValue(14), false, false, QoKindNormal, 80)},
        {"text default", Col::Text("lfFaceName", "字体名", 60).Default("宋体").Extra(7),
         CQoDbCol("lfFaceName", "字体名", QoTypeWChar, 60, 7, 0, CQov(QStringLiteral("宋体")))},
        {"other types", Col::Money("CY", "货币"), CQoDbCol("CY", "货币", QoTypeCurrency)},
        {"", Col::Bool("F", "是否"), CQoDbCol("F", "是否", QoTypeBoolean)},
        {"", Col::Date("T", "时间").Key(), CQoDbCol("T", "时间", QoTypeFileTime, 0, 0, 0, CQov(), true)},
        {"", Col::Bytes("P", "图片"), CQoDbCol("P", "图片", QoTypeLongVarBinary)},
        {"", Col::LongText("L", "长文字", 2000), CQoDbCol("L", "长文字", QoTypeLongVarWChar, 2000)},
        {"", Col::Of(QoTypeVarWChar, "V", "变长", 20).Caption("另名"), CQoDbCol("V", "另名", QoTypeVarWChar, 20)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Fields(c.named), Fields(c.written)) << c.what;
}

TEST(CQoDbColNamed, FlagsTheConstructorDoesNotTakeAreSetAfterIt)
{
    // The alias given in the chain also becomes the key name, as it does when it is assigned
    // later.
    const CQoDbCol master = Col::Text("T1", "法定代表人", 40).NotEmpty().Alias("Master").Pos(1);
    EXPECT_FALSE(master.mayBeEmpty);
    EXPECT_EQ(master.alias, QStringLiteral("Master"));
    EXPECT_EQ(master.GetKeyName(), QStringLiteral("Master"));
    EXPECT_EQ(master.namedPos, 1);
    // The code kind clears may-be-empty whatever the declaration says; nothing sets it back.
    EXPECT_FALSE(CQoDbCol(Col::Text("KNO", "代码", 10).Kind(QoKindCode)).mayBeEmpty);
    const CQoDbCol formula = Col::Text("YE", "余额", 20).Computed().Expression("JF-DF");
    EXPECT_EQ(formula.expression, QStringLiteral("JF-DF"));
    EXPECT_TRUE(formula.computed);
    // -1 stands for no position given; 0 would be a real index.
    EXPECT_EQ(CQoDbCol().namedPos, -1);
}

#include "BudgetRecordFixture.h"

#include "accounts/CwDataType.h"
#include "budget/KhBookDoc.h"
#include "budget/ZbBookInstall.h"
#include "budget/ZbMxbDoc.h"
#include "documents/DocTemplate.h"
#include "documents/FormHeadNote.h"
#include "documents/FormTopWord.h"

namespace {

std::unique_ptr<CKhBookDoc> unitLedger(const QStringList& conditions)
{
    auto doc = std::make_unique<CKhBookDoc>();
    doc->Request().number = 334;
    doc->SetDocKey(334);
    doc->Conditions() = conditions;
    doc->InitDefaults();
    return doc;
}

} // namespace

TEST(KhBookDocConditions, ShortListKeepsItsEntries)
{
    // Five entries: they stay; 去空栏 and the budget unit take their defaults.
    auto doc = unitLedger({"202306", "4", "5", "2", "1"});
    EXPECT_EQ(doc->Conditions().size(), CKhBookDoc::KhCondCount);
    EXPECT_EQ(doc->sPeriod, "202306");
    EXPECT_EQ(doc->nGroup, 4);
    EXPECT_EQ(doc->nColumnGroup, 5);
    EXPECT_EQ(doc->nLevel, 2);
    EXPECT_EQ(doc->bTotal, 1);
    EXPECT_EQ(doc->bDropEmpty, 1);
    EXPECT_EQ(doc->sBudgetUnit, "");
    EXPECT_EQ(doc->nBookKind, CZbBookDoc::KindUnit);
    EXPECT_EQ(doc->GetFormNumber(), 5) << "the layout is kept under the column group";

    // Text that is no number reads 0; a longer list is cut; what is saved reads back.
    auto other = unitLedger({"202306", "abc", " 6\n", "", "0", "0", "001", "extra"});
    EXPECT_EQ(other->nGroup, 0);
    EXPECT_EQ(other->nColumnGroup, 6);
    EXPECT_EQ(other->nLevel, 0);
    EXPECT_EQ(other->bDropEmpty, 0);
    EXPECT_EQ(other->sBudgetUnit, "001");
    other->nGroup = 4;
    other->nLevel = -1;
    other->SaveConditions();
    EXPECT_EQ(other->Conditions(), (QStringList{"202306", "4", "6", "-1", "0", "0", "001"}));
    auto again = unitLedger(other->Conditions());
    EXPECT_EQ(again->nLevel, -1);
    EXPECT_EQ(again->sBudgetUnit, "001");

    // The stored columns and header blocks are never used, the header and footer fields are.
    EXPECT_EQ(doc->UsesSavedTemplatePart(1), 0);
    EXPECT_EQ(doc->UsesSavedTemplatePart(2), 0);
    EXPECT_EQ(doc->UsesSavedTemplatePart(3), 1);
}

// The unit ledger and the detail table open from the budget module's tree, and only there.
TEST(KhBookDocConditions, TemplatesOfTheBudgetModule)
{
    InstallIndicatorLedgers();
    for (int key : {334, 335}) {
        std::unique_ptr<CQoDocTemplate> other(MakeAccountingTemplate(key, QoModuleAccounting));
        EXPECT_EQ(other, nullptr) << key;
        std::unique_ptr<CQoDocTemplate> made(MakeAccountingTemplate(key, QoModuleBudget));
        ASSERT_NE(made, nullptr) << key;
        EXPECT_EQ(made->Key(), key);
        std::unique_ptr<CVrlDoc> doc(made->CreateDocument());
        if (key == 334)
            EXPECT_NE(dynamic_cast<CKhBookDoc*>(doc.get()), nullptr);
        else
            EXPECT_NE(dynamic_cast<CZbMxbDoc*>(doc.get()), nullptr);
    }
}

// The distributions of unit 01 to the budget unit 001: items of group 4 (E) as rows, the
// economic classes of group 5 (F) as amount columns.
class KhBookDocTest : public BudgetRecordTest {
protected:
    void SetUp() override
    {
        BudgetRecordTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        groupSubject(4, "01", "", "一般公共服务");
        groupSubject(4, "0101", "01", "人大事务");
        groupSubject(5, "01", "", "工资福利");
        groupSubject(5, "0101", "01", "基本工资");
        groupSubject(5, "0102", "01", "津贴补贴");
        groupSubject(5, "02", "", "商品服务");
        groupSubject(5, "03", "", "其他支出");
        groupSubject(2, "001", "", "财政局");
        groupSubject(2, "002", "", "教育局");
    }
    void put(const QString& number, const QString& month, const QString& column, double amount,
             const QString& budgetUnit = QStringLiteral("001"), const QString& kind = QStringLiteral("3101"))
    {
        CYsZb r = zb(QStringLiteral("01"), month, number, kind, amount);
        aux(r, 4, QStringLiteral("0101"));
        aux(r, 5, column);
        aux(r, 2, budgetUnit);
        r.GetStr(CCwBill::ColSummary) = QStringLiteral("摘要") + number;
        store(r);
    }
    std::unique_ptr<CKhBookDoc> load(const QStringList& conditions)
    {
        auto doc = unitLedger(conditions);
        openOnUnit01(*doc);
        return doc;
    }
    static QString columnNames(const CKhBookDoc& doc)
    {
        QStringList names;
        for (const CQoFormFormula& c : doc.Template().columns)
            names << c.GetName();
        return names.join(u' ');
    }
    // "words@col1-col2/row1-row2" of the blocks over the amount columns (from column 8 on).
    static QString amountBlocks(const CKhBookDoc& doc)
    {
        QStringList out;
        for (const CQoFormTopWord& b : doc.Template().topWords)
            if (b.Col1() >= 8)
                out << QStringLiteral("%1@%2-%3/%4-%5").arg(b.Words()).arg(b.Col1()).arg(b.Col2()).arg(b.Row1()).arg(
                    b.Row2());
        return out.join(u' ');
    }
    static QString body(const CKhBookDoc& doc)
    {
        QStringList out;
        for (const QStringList& row : doc.Rows()) {
            QStringList cells = row;
            while (!cells.isEmpty() && cells.last().isEmpty())
                cells.removeLast();
            out << cells.join(u'|');
        }
        return out.join(u'\n');
    }
};

TEST_P(KhBookDocTest, ColumnsBlocksAndRowsFollowTheData)
{
    put("B0001", "202302", "0101", 10);
    put("B0001", "202302", "0102", 4); // the same 单号 and item: one line
    put("B0002", "202303", "02", 6);
    put("B0003", "202303", "02", 99, "002"); // another budget unit
    put("B0004", "202303", "02", 99, "001", "2201"); // no distribution

    // With totals, all columns: a total of everything, the parent 工资福利 over its total and
    // children, and the unused 其他支出.
    auto doc = load({"202306", "4", "5", "", "1", "0", "001"});
    EXPECT_EQ(columnNames(*doc).toStdString(), "代码 名称 月 日 单号 文号 摘要 合计 合计 基本工资 津贴补贴 商品服务 其他支出");
    EXPECT_EQ(doc->Template().TopNum(), 2);
    EXPECT_EQ(amountBlocks(*doc).toStdString(),
              "合计@8-8/1-2 合计@9-9/2-2 基本工资@10-10/2-2 津贴补贴@11-11/2-2 工资福利@9-11/1-1 商品服务@12-12/1-2 "
              "其他支出@13-13/1-2");
    QString message;
    EXPECT_EQ(CheckTopWords(doc->ShownCount(), doc->Template().TopNum(), doc->Template().topWords, &message), 1)
        << message.toStdString();
    EXPECT_EQ(body(*doc).toStdString(), QStringList({
                                            "01|一般公共服务||||||20|14|10|4|6",
                                            " 0101|  人大事务||||||20|14|10|4|6",
                                            "||02|15|B0001||摘要B0001|14|14|10|4",
                                            "||03|15|B0002||摘要B0002|6||||6",
                                            "||||||    本年合计|20|14|10|4|6",
                                        })
                                            .join(u'\n')
                                            .toStdString());
    EXPECT_EQ(doc->ExpandVariables(QStringLiteral("#zb_kh")), "001 财政局");
    EXPECT_EQ(doc->Template().GetName(), "单位指标账");
    EXPECT_EQ(doc->ExpandVariables(QStringLiteral("#zb_time")), "2023年06月");

    // Without totals and empty columns, first level only: one column per first-level class used.
    doc = load({"202306", "4", "5", "1", "0", "1", "001"});
    EXPECT_EQ(columnNames(*doc).toStdString(), "代码 名称 月 日 单号 文号 摘要 工资福利 商品服务");
    EXPECT_EQ(body(*doc).split(u'\n').value(2).toStdString(), "||02|15|B0001||摘要B0001|14");

    // The columns of another group are built anew: the row items as columns.
    doc = load({"202306", "5", "4", "", "0", "1", "001"});
    EXPECT_EQ(columnNames(*doc).toStdString(), "代码 名称 月 日 单号 文号 摘要 人大事务");
    EXPECT_EQ(amountBlocks(*doc).toStdString(), "人大事务@8-8/2-2 一般公共服务@8-8/1-1");
}

// 去空栏 judges a column by the ledger's own rows: a class distributed only after the closing
// month, or in another year, gets no column.
TEST_P(KhBookDocTest, EmptyColumnsAreThoseOfTheLedgersPeriod)
{
    put("B0001", "202302", "0101", 10);
    put("B0002", "202307", "02", 6);
    put("B0003", "202203", "03", 7);
    put("B0004", "202306", "03", 8);
    const struct {
        const char* period;
        const char* columns;
    } cases[] = {{"202306", "工资福利 其他支出"}, {"202305", "工资福利"}, {"202312", "工资福利 商品服务 其他支出"},
                 {"202212", "其他支出"}};
    for (const auto& c : cases) {
        auto doc = load({QString::fromLatin1(c.period), "4", "5", "1", "0", "1", "001"});
        EXPECT_EQ(columnNames(*doc), QStringLiteral("代码 名称 月 日 单号 文号 摘要 ") + QString::fromUtf8(c.columns))
            << c.period;
    }
}

TEST_P(KhBookDocTest, LongCaptionsWrapIntoAnotherHeaderRow)
{
    groupSubject(5, "0103", "01", "对个人和家庭的补助支出");
    put("B0001", "202302", "0103", 10);
    auto doc = load({"202306", "4", "5", "", "0", "1", "001"});
    EXPECT_EQ(columnNames(*doc).toStdString(), "代码 名称 月 日 单号 文号 摘要 对个人和家庭的补助支出");
    EXPECT_EQ(doc->Template().TopNum(), 3);
    EXPECT_EQ(amountBlocks(*doc).toStdString(), "对个人和家\\庭的补助支出@8-8/2-3 工资福利@8-8/1-1");
    QString message;
    EXPECT_EQ(CheckTopWords(doc->ShownCount(), doc->Template().TopNum(), doc->Template().topWords, &message), 1)
        << message.toStdString();
    EXPECT_EQ(body(*doc).split(u'\n').value(2).toStdString(), "||02|15|B0001||摘要B0001|10");
}

TEST_P(KhBookDocTest, NoColumnsStillListsTheRows)
{
    put("B0001", "202302", "0101", 10);
    // A budget unit without distributions of its own has no used column.
    auto doc = load({"202306", "4", "5", "", "0", "1", "002"});
    EXPECT_EQ(columnNames(*doc).toStdString(), "代码 名称 月 日 单号 文号 摘要");
    EXPECT_TRUE(body(*doc).isEmpty());

    // Every column dropped by hand: the lines keep their headings and the year total.
    doc = load({"202306", "4", "5", "", "0", "1", "001"});
    QList<int> positions(8, -1);
    positions[3] = 0; // 单号
    positions[7] = 1; // 摘要
    CZbLedgerLines lines;
    ASSERT_GT(QueryUnitLedger(&db, "01", "202306", 4, 5, "001", {}, {}, lines), 0);
    doc->nDataColumns = 7;
    doc->FillRows(positions, lines);
    EXPECT_EQ(body(*doc).split(u'\n').last().toStdString(), "|    本年合计");
}

TEST_P(KhBookDocTest, HeaderFieldsAreKeptPerColumnGroup)
{
    put("B0001", "202302", "0101", 10);
    // The fields kept for the template, and those of column group 5, each naming the unit otherwise.
    const auto storeFields = [this](int number, const QString& unitWords) {
        CQoFormList stored(&db, 334, 334);
        unitLedger({})->DefineHeadNotes(stored);
        for (CQoFormHeadNote& n : stored.headNotes)
            if (n.Note() == QStringLiteral("预算单位"))
                n.GetStr(CQoFormHeadNote::ColWords) = unitWords;
        ASSERT_TRUE(stored.SaveHeadNotes(number)) << error().toStdString();
    };
    const auto words = [](const CKhBookDoc& doc) {
        QStringList out;
        for (const CQoFormHeadNote& n : doc.Template().headNotes)
            if (n.Note() == QStringLiteral("预算单位"))
                out << n.Words();
        return out.join(u'|').toStdString();
    };
    EXPECT_EQ(words(*load({"202306", "4", "5", "", "0", "1", "001"})), "预算单位：#zb_kh") << "the defaults";
    storeFields(5, QStringLiteral("收款单位：#zb_kh"));
    EXPECT_EQ(words(*load({"202306", "4", "5", "", "0", "1", "001"})), "收款单位：#zb_kh");
    EXPECT_EQ(words(*load({"202306", "4", "6", "", "0", "1", "001"})), "预算单位：#zb_kh");
    storeFields(334, QStringLiteral("用款单位：#zb_kh"));
    EXPECT_EQ(words(*load({"202306", "4", "6", "", "0", "1", "001"})), "用款单位：#zb_kh")
        << "a group without fields of its own takes the template's";
    EXPECT_EQ(words(*load({"202306", "4", "5", "", "0", "1", "001"})), "收款单位：#zb_kh");
}

TEST_P(KhBookDocTest, FailedQueryIsToldAndLeavesTheBodyEmpty)
{
    put("B0001", "202302", "0101", 10);
    for (bool shows : {true, false}) {
        told.clear();
        db.SetShowErrors(shows);
        CQodbs::SetStatementFault([](const QString& sql) {
            return sql.contains(QLatin1String("CWBOOK4")) && sql.contains(QLatin1String("Order By K4"));
        });
        auto doc = load({"202306", "4", "5", "", "0", "0", "001"});
        CQodbs::SetStatementFault(nullptr);
        EXPECT_EQ(body(*doc).remove(u'|').remove(u'\n').toStdString(), "");
        EXPECT_EQ(told.size(), 1) << shows;
    }
}

QOLT_ENGINE_SUITE(KhBookDocTest);

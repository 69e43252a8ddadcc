/*
 * Checks the readers that pull sections, values, columns and fields out of accounting interface
 * descriptors and the text tables they name. Each test that opens a table writes it into a fresh
 * temporary folder, opens it through a descriptor held in a string, then compares column
 * positions, rows and messages with literal expectations. The fixture swaps the process's message
 * handler for one that collects texts in a list, so a refusal can be checked by its exact wording
 * and a success by an empty list.
 */
#include "exchange/InterfaceReaders.h"

#include "foundation/util/MessageSink.h"
#include "foundation/util/QoStdioFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Records the messages the readers show.
class InterfaceReadersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // Only the text is kept and the kind is dropped. The lambda holds this, so it must not
        // stay installed once the fixture is gone; TearDown puts the earlier handler back for that
        // reason.
        previous = SetQoMessageHandler([this](QoMsgKind, const QString& text) { shown << text; });
    }
    void TearDown() override { SetQoMessageHandler(previous); }

    // The name is taken relative to the temporary folder and may include a subfolder, which the
    // caller creates first. A failed ASSERT_TRUE returns from this helper only, so the calling
    // test is marked failed but runs on.
    void writeFile(const QString& name, const QString& text, bool unicode)
    {
        ASSERT_TRUE(CQoStdioFile::WriteTextFile(QDir(dir.path()).filePath(name), text, unicode));
    }
    // Reads from wherever the file stands, so after a successful open it also shows that the first
    // data row has not been consumed.
    QStringList readAll(CQoStdioFile& file)
    {
        QStringList lines;
        QString line;
        while (file.ReadString(line))
            lines << line;
        return lines;
    }

    QTemporaryDir dir;
    QStringList shown;
    QoMessageHandler previous;
};

} // namespace

TEST_F(InterfaceReadersTest, SectionsAndValuesIgnoreBlanksAndEndAtTheNextBracket)
{
    // The second header has blanks inside its brackets and the first value has one inside its
    // text; both must vanish, giving 科目 and 某单位. The [ after 单位 closes the first section early,
    // which leaves 帐套号 outside it.
    const QString text = QStringLiteral("[帐套]\n单位名称 = 某 单位[甲]\n帐套号=0001\n[ 科 目 ]\n文件名 = 会计科目.txt\n"
                                        "字段=科目代码,0,2\n字段=科目名称,2,2\n");
    const QString chart = GetIniSection(text, QStringLiteral("科目"));
    EXPECT_EQ(GetIniValue(chart, QStringLiteral("文件名")), QStringLiteral("会计科目.txt"));
    // The last argument picks among repeated keys, counted from zero: 1 is the second 字段 line, and
    // 2 runs past the last one and gives an empty string.
    EXPECT_EQ(GetIniValue(chart, QStringLiteral("字段"), 1), QStringLiteral("科目名称,2,2"));
    EXPECT_EQ(GetIniValue(chart, QStringLiteral("字段"), 2), QString());
    const QString ledger = GetIniSection(text, QStringLiteral(" 帐套 "));
    EXPECT_EQ(GetIniValue(ledger, QStringLiteral("单位名称")), QStringLiteral("某单位"));
    EXPECT_EQ(GetIniValue(ledger, QStringLiteral("帐套号")), QString()) << "the [ in a value ends the section";
    EXPECT_EQ(GetIniSection(text, QStringLiteral("凭证")), QString());
}

TEST_F(InterfaceReadersTest, FormatIniColumnsMapAlikeHoweverTheyAreNumbered)
{
    // The name on disk is upper case while the descriptor says kmdm.txt, so the lookup has to
    // ignore case. The six tabs make seven fields, the last two empty.
    writeFile(QStringLiteral("KMDM.TXT"), QStringLiteral("1001\t1\t现金\t资产\t借\t\t\r\n"), false);
    const QStringList wanted {QStringLiteral("科目代码"), QStringLiteral("科目名称"), QStringLiteral("币别")};
    const QString names[7] = {"科目代码", "科目级次", "科目名称", "科目类别", "科目方向", "科目单位", "币别"};
    // Builds the same seven columns in different spellings. With base 1, numbered keys and one
    // blank, the first column line reads "字段1 = 科目代码 , 1,2".
    const auto descriptor = [&](int base, bool numberedKeys, const QString& blanks) {
        QString text = QStringLiteral("[科目]\n文件名=kmdm.txt\n字段数%1=%1 7\n").arg(blanks);
        for (int j = 0; j < 7; ++j) {
            const QString key = numberedKeys ? QStringLiteral("字段%1").arg(j + 1) : QStringLiteral("字段");
            text += QStringLiteral("%1%2=%2%3%2,%2%4,2\n").arg(key, blanks, names[j]).arg(j + base);
        }
        return text;
    };
    struct Case {
        int base;
        bool numberedKeys;
        const char* blanks;
    };
    for (const Case& c : {Case {0, false, ""}, Case {1, false, ""}, Case {0, true, ""}, Case {1, true, " "},
                          Case {0, false, "  "}}) {
        SCOPED_TRACE(testing::Message() << c.base << c.numberedKeys << "'" << c.blanks << "'");
        int count = 0;
        QList<int> positions;
        CQoStdioFile file;
        ASSERT_TRUE(OpenFormatIniTable(count, descriptor(c.base, c.numberedKeys, QString::fromLatin1(c.blanks)),
                                       QStringLiteral("科目"), wanted, {true, true, false}, positions, dir.path(), file))
            << shown.join(u'\n').toStdString();
        EXPECT_EQ(count, 7);
        // Positions follow the order of the wanted names and count from zero even when the
        // descriptor counts from one: 币别 is written as 6 or 7 but must come out as 6.
        EXPECT_EQ(positions, QList<int>({0, 2, 6}));
        EXPECT_EQ(readAll(file), QStringList {QStringLiteral("1001\t1\t现金\t资产\t借\t\t")});
    }
    EXPECT_TRUE(shown.isEmpty());
}

TEST_F(InterfaceReadersTest, RefusalsNameTheTableAndColumnAndStayInTheFolder)
{
    QDir(dir.path()).mkdir(QStringLiteral("in"));
    writeFile(QStringLiteral("x.txt"), QStringLiteral("a\r\n"), false);
    writeFile(QStringLiteral("in/y.txt"), QStringLiteral("a\r\n"), false);
    const QString folder = QDir(dir.path()).filePath(QStringLiteral("in"));
    const auto descriptor = [](const QString& file) {
        return QStringLiteral("[凭证]\n文件名=%1\n字段数=2\n字段=期间,0\n字段=摘要,1\n").arg(file);
    };
    struct Case {
        QString descriptor;
        QStringList wanted;
        QString message;
    };
    const QStringList ok {QStringLiteral("期间"), QStringLiteral("摘要")};
    for (const Case& c : {
             Case {QStringLiteral("[科目]\n文件名=y.txt\n"), ok, QStringLiteral("找不到凭证表的格式定义！")},
             Case {descriptor(QStringLiteral("y.txt")), {QStringLiteral("期间"), QStringLiteral("凭证号")},
                   QStringLiteral("凭证表中无“凭证号”字段！")},
             Case {descriptor(QStringLiteral("../x.txt")), ok, QStringLiteral("凭证表文件“../x.txt”找不到！")},
             Case {descriptor(QStringLiteral("..")), ok, QStringLiteral("凭证表文件“..”找不到！")},
             Case {descriptor(QStringLiteral("z.txt")), ok, QStringLiteral("凭证表文件“z.txt”找不到！")},
         }) {
        SCOPED_TRACE(c.message.toStdString());
        // Messages pile up in the fixture, so each case starts from an empty list to be compared
        // with exactly one text.
        shown.clear();
        int count = 0;
        QList<int> positions;
        CQoStdioFile file;
        EXPECT_FALSE(OpenFormatIniTable(count, c.descriptor, QStringLiteral("凭证"), c.wanted, {true, true}, positions,
                                        folder, file));
        EXPECT_EQ(shown, QStringList {c.message});
        EXPECT_FALSE(file.IsOpen());
    }
    // An optional column that is missing only stays at -1.
    int count = 0;
    QList<int> positions;
    CQoStdioFile file;
    EXPECT_TRUE(OpenFormatIniTable(count, descriptor(QStringLiteral("Y.TXT")), QStringLiteral("凭证"),
                                   {QStringLiteral("凭证号"), QStringLiteral("摘要")}, {false, true}, positions, folder,
                                   file));
    EXPECT_EQ(positions, QList<int>({-1, 1}));
}

TEST_F(InterfaceReadersTest, NationalTablesReadAlikeInUtf16AndGb18030)
{
    // Here a section's first line names the file and each later line is a column, placed by its
    // order. The empty line takes no place, so 科目级次 is at 2, not 3.
    const QString descriptor = QStringLiteral("[会计科目]\nKJKM.txt\n科目编号,C..30\n\n科目名称,C..60\n科目级次,I..2\n"
                                              "[记账凭证]\nJZPZ.txt\n");
    // The full-width ＇ is data and must survive in both encodings, while the plain double quotes
    // around the field are removed.
    const QString content = QStringLiteral("\"1001\"\t\"现金＇\"\t1\r\n\"100201\"\t\"银行\"\t2\r\n");
    for (const bool unicode : {true, false}) {
        SCOPED_TRACE(unicode);
        writeFile(QStringLiteral("KJKM.txt"), content, unicode);
        int count = 0;
        QList<int> positions;
        CQoStdioFile file;
        ASSERT_TRUE(OpenGssmTable(count, descriptor, QStringLiteral("会计科目"),
                                  {QStringLiteral("科目级次"), QStringLiteral("科目编号"), QStringLiteral("币种")},
                                  {true, true, false}, positions, dir.path(), file))
            << shown.join(u'\n').toStdString();
        EXPECT_EQ(count, 3);
        EXPECT_EQ(positions, QList<int>({2, 0, -1}));
        const QStringList lines = readAll(file);
        ASSERT_EQ(lines.size(), 2);
        EXPECT_EQ(GetStdField(lines.at(0), 1), QStringLiteral("现金＇"));
        EXPECT_EQ(GetStdField(lines.at(1), 0), QStringLiteral("100201"));
    }
    int count = 0;
    QList<int> positions;
    CQoStdioFile file;
    // This section holds a file name and no column lines.
    EXPECT_FALSE(OpenGssmTable(count, descriptor, QStringLiteral("记账凭证"), {QStringLiteral("凭证日期")}, {true},
                               positions, dir.path(), file));
    EXPECT_TRUE(shown.isEmpty()) << "a section without columns is refused without a message";
}

// A national table's field is what GetStdField makes of it, whatever quotes it has and wherever
// they stand: the table takes the usual field quoted at its ends a shorter way.
TEST_F(InterfaceReadersTest, ATablesFieldIsWhatGetStdFieldGives)
{
    const QStringList fields {QStringLiteral("\"001\""), QStringLiteral(" \" a b \" "), QStringLiteral("\"a\"b\""),
                              QStringLiteral("a\"b"), QStringLiteral("\""), QStringLiteral("\"\""),
                              QStringLiteral("\"\"\""), QStringLiteral("\"abc"), QStringLiteral("abc\""),
                              QStringLiteral("  plain  "), QString(), QStringLiteral("\"现金＇\"")};
    // Every row starts with x, so the field under test is always at index 1 and an empty one still
    // makes a row.
    QString text;
    for (const QString& field : fields)
        text += QStringLiteral("x\t") + field + QStringLiteral("\r\n");
    writeFile(QStringLiteral("ZY.txt"), text, true);
    CQoInterfaceTable table;
    ASSERT_TRUE(table.Open(CQoInterfaceTable::Gssm, QStringLiteral("[摘要表]\nZY.txt\n键,C..10\n摘要,C..100\n"), dir.path(),
                           QStringLiteral("摘要表"), {QStringLiteral("摘要")}, {true}));
    for (const QString& field : fields) {
        ASSERT_TRUE(table.Next()) << field.toStdString();
        // Field counts among the wanted columns, so 0 here means 摘要, which is column 1 in the file
        // and hence 1 for GetStdField.
        EXPECT_EQ(table.Field(0), GetStdField(QStringLiteral("x\t") + field, 1)) << field.toStdString();
    }
    EXPECT_FALSE(table.Next());
}

TEST_F(InterfaceReadersTest, FieldsLoseQuotesAndDatesTheirSeparators)
{
    // Four fields, at positions 0 to 3. Positions 4 and -1 lie outside the line and must give an
    // empty string.
    const QString line = QStringLiteral("\"001\"\t a\"b \t\t\"\"");
    struct Case {
        int position;
        const char* field;
    };
    for (const Case& c : {Case {0, "001"}, Case {1, "ab"}, Case {2, ""}, Case {3, ""}, Case {4, ""}, Case {-1, ""}})
        EXPECT_EQ(GetStdField(line, c.position), QString::fromUtf8(c.field)) << c.position;
    struct DateCase {
        const char* in;
        const char* out;
    };
    // Separators and outer blanks are dropped but nothing is padded, so 2023/1/5 becomes the six
    // digits 202315 and the result is not always eight long.
    for (const DateCase& c : {DateCase {"2023-01-05", "20230105"}, DateCase {"2023/1/5", "202315"},
                              DateCase {" 2023.01.05 ", "20230105"}, DateCase {"20230105", "20230105"}})
        EXPECT_EQ(NormalizeDateText(QString::fromLatin1(c.in)), QString::fromLatin1(c.out)) << c.in;
}

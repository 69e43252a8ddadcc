/*
 * Tests how outside records are brought in through CQoDrvData from dBASE tables, Excel sheets, an
 * SQLite file, ODBC sources and plug-ins, and how source names and queries are checked. A typical
 * test fills a DrvReaderCase with a source name, a path or database and a query text, calls
 * FetchData, then looks at m_rows and m_columns. FetchData gives the number of rows, 0 when Excel
 * or XBase has no file named, and -1 on failure with the reason left in the case's db. The
 * password asker, the remembered passwords, ODBCINI and the plug-in folder belong to the whole
 * process, so tests that change them put them back or clear them at the end.
 */
#include "exchange/DbfReader.h"
#include "exchange/QoDrv.h"
#include "exchange/QoDrvPlugin.h"
#include "codetables/CQodw.h"

#include "foundation/database/Qodbs.h"
#include "foundation/util/tests/PrintQString.h"
#include "tests/support/PgTestServer.h"

#include <gtest/gtest.h>

#include <xlsxwriter.h>

#include <QDate>
#include <tuple>
#include <QFile>
#include <QSqlDatabase>
#include <QStringEncoder>
#include <QTemporaryDir>

namespace {

// The reader of one interface with a connection that only keeps the messages.
struct DrvReaderCase {
    // Declared before the reader, which keeps a pointer to it: members are destroyed in reverse
    // order, so the reader goes first. A copied case would still report into the db of the
    // original.
    CQodbs db;
    CQoDrvData reader;
    // The meaning of the texts depends on the source: dba is a file path for XBase, Excel and
    // Access, and sen is a Select for the database kinds but a tab-separated list of field names
    // for Excel.
    DrvReaderCase(const QString& drv, const QString& dba, const QString& sen)
    {
        reader.m_db = &db;
        // January 2026 is the period unless a test sets another; it replaces #BeginDate and
        // #EndDate in the query.
        reader.m_beginDate = QStringLiteral("20260101");
        reader.m_endDate = QStringLiteral("20260131");
        reader.m_drv.SetCode(QStringLiteral("0001"));
        reader.m_drv.GetStr(CQoDrv::ColDrv) = drv;
        reader.m_drv.GetStr(CQoDrv::ColDba) = dba;
        reader.m_drv.SetQueryText(sen);
    }
    // The texts of one fetched row in column order. r must be below the row count, so tests assert
    // the result of FetchData first.
    QStringList row(int r) const
    {
        QStringList out;
        const CQords& record = reader.m_rows.at(r);
        for (int c = 0; c < record.GetValueCount(); ++c)
            out << record.GetValue(c).ToText();
        return out;
    }
    QStringList fields() const
    {
        QStringList out;
        for (const CQoDbCol& c : reader.m_columns)
            out << c.field;
        return out;
    }
};

// A new encoder for each call, so no state is carried from one text to the next.
QByteArray drvGb18030(const QString& text)
{
    QStringEncoder encode("GB18030");
    return encode(text);
}

// A dBASE III table: fields (name, type, length, decimals), rows of raw field texts; a row whose
// first text is "*" is written deleted.
QByteArray drvMakeDbf(const QList<std::tuple<QString, char, int, int>>& fields, const QList<QStringList>& rows)
{
    // The first byte of each record is its deletion flag, hence the start at 1. Fields of 20, 10,
    // 8, 1 and 10 bytes give a record of 50.
    int recordLength = 1;
    for (const auto& f : fields)
        recordLength += std::get<2>(f);
    // 32 bytes of table header, 32 for each field and one for the closing carriage return: five
    // fields give 193, the offset of the first record.
    const int headerLength = 32 + 32 * int(fields.size()) + 1;
    QByteArray out(32, '\0');
    out[0] = 0x03;
    // Writes v with its lowest byte first, as the format wants whatever the machine: 193 in two
    // bytes becomes C1 00.
    const auto le = [&](int at, quint32 v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            out[at + i] = char((v >> (8 * i)) & 0xff);
    };
    // The record count includes rows written as deleted, so a table of three rows with one deleted
    // says 3 while a reader gives 2.
    le(4, quint32(rows.size()), 4);
    le(8, quint32(headerLength), 2);
    le(10, quint32(recordLength), 2);
    for (const auto& f : fields) {
        QByteArray d(32, '\0');
        // The name has 11 bytes in the descriptor; cutting it at 10 leaves a closing zero. The cut
        // counts bytes, and a Chinese character here takes two of them.
        const QByteArray name = drvGb18030(std::get<0>(f)).left(10);
        // Replaces as many bytes as it puts in, so the descriptor keeps its 32 bytes and the
        // offsets below stay right.
        d.replace(0, name.size(), name);
        d[11] = std::get<1>(f);
        // The length has a single byte here, so a field can be at most 255 long.
        d[16] = char(std::get<2>(f));
        d[17] = char(std::get<3>(f));
        out += d;
    }
    out += '\r';
    for (const QStringList& r : rows) {
        // The "*" stands before the field texts and is no field itself, so a deleted row has one
        // text more than there are fields and its texts are taken from i + 1.
        const bool deleted = r.first() == QLatin1String("*");
        QByteArray rec(1, deleted ? '*' : ' ');
        for (int i = 0; i < fields.size(); ++i) {
            const int len = std::get<2>(fields.at(i));
            // Cut to the field length before padding, so the number of spaces added below cannot
            // be negative. Numbers are set to the right, other types to the left: "-8" in a field
            // of 10 gets eight spaces in front.
            QByteArray v = drvGb18030(r.at(deleted ? i + 1 : i)).left(len);
            if (std::get<1>(fields.at(i)) == 'N')
                v = QByteArray(len - v.size(), ' ') + v;
            else
                v += QByteArray(len - v.size(), ' ');
            rec += v;
        }
        out += rec;
    }
    // The end-of-file mark comes after the last record and is counted in neither length of the
    // header.
    out += '\x1a';
    return out;
}

// Writes the rows to the first sheet of a new workbook, starting at the top left cell, and gives
// the path back so that the call can stand where a path is needed.
QString drvWriteSheet(const QString& path, const QList<QStringList>& rows)
{
    lxw_workbook* book = workbook_new(QFile::encodeName(path).constData());
    lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
    for (int r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < rows.at(r).size(); ++c) {
            const QString& v = rows.at(r).at(c);
            // A text that reads wholly as a number becomes a number cell, so "12.5" is stored as a
            // number while "2026年1月收入明细" stays text. An empty text leaves its cell unwritten.
            bool number = false;
            const double d = v.toDouble(&number);
            if (number)
                worksheet_write_number(sheet, lxw_row_t(r), lxw_col_t(c), d, nullptr);
            else if (!v.isEmpty())
                worksheet_write_string(sheet, lxw_row_t(r), lxw_col_t(c), v.toUtf8().constData(), nullptr);
        }
    }
    // libxlsxwriter writes the file only when the workbook is closed, and frees book and sheet
    // with it; neither may be used afterwards.
    workbook_close(book);
    return path;
}

} // namespace

TEST(QoDrvQuery, TheQueryIsCheckedAsTypedAndTheUnitCodeStaysALiteral)
{
    // Lower-case "select" followed by a space passes, while SELECT followed by a line break does
    // not count as a beginning. The forbidden words are found inside longer ones too, so the
    // column UpdateTime is refused for "Update". Into and a second Select share one message.
    struct Case {
        const char* query;
        const char* message; // "" when it may run
    } const cases[] = {
        {"select * From t Where d>='#BeginDate'", ""},
        {"   Select a From t   ", ""},
        {"SELECT\n* From t", "查询语句应该以“Select”开头"},
        {"Exec p", "查询语句应该以“Select”开头"},
        {"Select UpdateTime From t", "查询语句中为能出现“Update”"},
        {"Select a From t; Drop Table t", "查询语句中为能出现“Drop”"},
        {"Select 1; Select 2", "查询语句只能是一条Select语句"},
        {"Select a Into b From t", "查询语句只能是一条Select语句"},
    };
    for (const Case& c : cases) {
        // The check gets the query after expansion, as FetchData's source would see it, so spaces
        // around the Select are already gone.
        const QString query = ExpandDrvQuery(QString::fromUtf8(c.query), QStringLiteral("20260101"),
                                             QStringLiteral("20260131"), QString());
        EXPECT_EQ(CheckDrvQuery(query), QString::fromUtf8(c.message)) << c.query;
    }
    // The quote in a'b is doubled, which keeps the unit code inside its literal; without that the
    // rest of the code would be read as SQL. The spaces at both ends are trimmed.
    EXPECT_EQ(ExpandDrvQuery(QStringLiteral(" Select * From t Where u='#UnitID' And d Between '#BeginDate' And '#EndDate' "),
                             QStringLiteral("20260105"), QStringLiteral("20260105"), QStringLiteral("a'b")),
              QStringLiteral("Select * From t Where u='a''b' And d Between '20260105' And '20260105'"));
}

TEST(QoDrvQuery, SourceNamesKindsAndTheConnectionTextsEachUses)
{
    QStringList names;
    ListDataSourceNames(names);
    EXPECT_EQ(names, (QStringList{"Excel", "XBase", "Access", "SQLServer", "SyBase", "MySQL", "Oracle"}));
    // "excel" is a source name but has no kind: the name test ignores letter case and the kind
    // test does not. Excel and XBase answer false for ColDba although the reader takes their file
    // path from that column.
    struct Case {
        const char* name;
        int kind;
        bool source, dsn, uid, dba;
    } const cases[] = {
        {"Excel", QoDbExcel, true, false, false, false},   {"excel", -1, true, false, false, false},
        {"XBase", QoDbXBase, true, false, false, false},   {"Access", QoDbLocal, true, false, false, true},
        {"SQLServer", QoDbServer, true, true, true, true}, {"SyBase", QoDbSybase, true, true, true, true},
        {"MySQL", QoDbMySql, true, true, true, true},      {"Oracle", QoDbOracle, true, true, true, false},
        {"QoBill_Test", -1, false, false, false, false},
    };
    for (const Case& c : cases) {
        const QString n = QString::fromLatin1(c.name);
        EXPECT_EQ(GetDataSourceKind(n), c.kind) << c.name;
        EXPECT_EQ(IsDataSourceName(n), c.source) << c.name;
        // The fields are asked about only for names that have a kind, so the false values of
        // "excel" and QoBill_Test are not compared.
        if (GetDataSourceKind(n) < 0)
            continue;
        EXPECT_EQ(DataSourceUsesField(n, CQoDrv::ColDsn), c.dsn) << c.name;
        EXPECT_EQ(DataSourceUsesField(n, CQoDrv::ColUid), c.uid) << c.name;
        EXPECT_EQ(DataSourceUsesField(n, CQoDrv::ColDba), c.dba) << c.name;
        EXPECT_TRUE(DataSourceUsesField(n, CQoDrv::ColPwd)) << c.name;
    }

    // A name that passes as a source but has no kind must end in a message, not in an empty result
    // that looks like a period without records.
    DrvReaderCase lower(QStringLiteral("excel"), QString(), QStringLiteral("Select 1"));
    EXPECT_EQ(lower.reader.FetchData(), -1);
    EXPECT_EQ(lower.db.GetLastError(), QStringLiteral("没有此接口的数据库连接"));
}

TEST(QoDrvQuery, FieldNamesTravelTabSeparatedAndTrimmed)
{
    CQoDrv drv;
    // Cut at the tabs, this gives four parts, one of them empty. The empty part is dropped and
    // spaces and line ends are trimmed, which leaves three names.
    drv.SetQueryText(QStringLiteral(" 日期 \t\t金额\r\n\t摘要 "));
    CQoDbColArray columns;
    EXPECT_EQ(drv.GetFieldColumns(columns), 3);
    EXPECT_EQ(columns.at(1).field, QStringLiteral("金额"));
    EXPECT_EQ(columns.at(1).type, int(QoTypeWChar));
    // A column whose name is only spaces must not be written: it would leave an empty place
    // between two tabs.
    columns.insert(1, CQoDbCol(QStringLiteral("  "), QString(), QoTypeWChar, 0));
    drv.SetFieldNames(columns);
    EXPECT_EQ(drv.GetQueryText(), QStringLiteral("日期\t金额\t摘要"));
}

TEST(QoDrvFile, ADbfTableReadsTextNumbersDatesAndFlagsAndSkipsDeletedRows)
{
    // Three records are written and two come back, as the one marked "*" is deleted. The memo
    // field BZ is written but gives no column, so four of the five fields are left.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("凭证.dbf"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(drvMakeDbf({{QStringLiteral("摘要"), 'C', 20, 0},
                     {QStringLiteral("JE"), 'N', 10, 2},
                     {QStringLiteral("RQ"), 'D', 8, 0},
                     {QStringLiteral("OK"), 'L', 1, 0},
                     {QStringLiteral("BZ"), 'M', 10, 0}},
                    {{QStringLiteral("购买办公用品"), QStringLiteral("123.45"), QStringLiteral("20260103"),
                      QStringLiteral("T"), QStringLiteral("1")},
                     {QStringLiteral("*"), QStringLiteral("作废"), QStringLiteral("1.00"), QStringLiteral("20260104"),
                      QStringLiteral("F"), QStringLiteral("2")},
                     {QStringLiteral("差旅费"), QStringLiteral("-8"), QStringLiteral(""), QStringLiteral("F"),
                      QStringLiteral("")}}));
    // Closed before the fetch, since bytes still in the buffer would be missing for the reader,
    // which opens the file by its path.
    f.close();

    DrvReaderCase c(QStringLiteral("XBase"), path, QString());
    ASSERT_EQ(c.reader.FetchData(), 2) << c.db.GetLastError().toStdString();
    EXPECT_EQ(c.fields(), (QStringList{"摘要", "JE", "RQ", "OK"}));
    EXPECT_EQ(c.reader.m_rows.at(0).GetStr(0), QStringLiteral("购买办公用品"));
    EXPECT_DOUBLE_EQ(c.reader.m_rows.at(0).GetDouble(1), 123.45);
    EXPECT_EQ(c.reader.m_rows.at(0).GetDate(2).ToDateTime().date(), QDate(2026, 1, 3));
    // A logical field arrives as a number: T gives 1 and F gives 0.
    EXPECT_EQ(c.reader.m_rows.at(0).GetInt(3), 1);
    EXPECT_DOUBLE_EQ(c.reader.m_rows.at(1).GetDouble(1), -8);
    EXPECT_EQ(c.reader.m_rows.at(1).GetInt(3), 0);
    // The width follows the texts read, not the 20 bytes declared: the longest, 购买办公用品, has 6
    // characters, and the list width is two for each.
    EXPECT_EQ(c.reader.m_columns.at(0).width, 6);
    EXPECT_EQ(c.reader.m_columns.at(0).listWidth, 12);

    // A file that is no table fails with a message; no file named reads nothing.
    QFile bad(dir.filePath(QStringLiteral("bad.dbf")));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("not a table");
    bad.close();
    DrvReaderCase broken(QStringLiteral("XBase"), bad.fileName(), QString());
    EXPECT_EQ(broken.reader.FetchData(), -1);
    EXPECT_FALSE(broken.db.GetLastError().isEmpty());
    // An interface without a path is not an error: 0 rows, unlike the -1 of a file that cannot be
    // read.
    DrvReaderCase none(QStringLiteral("XBase"), QString(), QString());
    EXPECT_EQ(none.reader.FetchData(), 0);
}

// A table made to exhaust memory or smuggle numbers in: fields of no length and more cells
// than a table may bring are refused with the reason; a row whose number is none is left out
// and counted.
TEST(QoDrvFile, AHostileDbfTableIsRefusedOrLosesItsBadRows)
{
    QTemporaryDir dir;
    // The file is closed when f goes out of scope, after its name has been copied for the return,
    // so the caller gets the path of a complete file.
    const auto make = [&](const QString& name, const QByteArray& bytes) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    };
    // Two fields of length 0 beside a text field, a few records.
    const QString empty = make(QStringLiteral("empty.dbf"), drvMakeDbf({{QStringLiteral("A"), 'C', 0, 0},
                                                                         {QStringLiteral("B"), 'N', 0, 0},
                                                                         {QStringLiteral("C"), 'C', 1, 0}},
                                                                        {{"", "", "x"}, {"", "", "y"}}));
    // A header that claims more records of a thousand one-byte fields than may be held; the
    // records are a hole in a sparse file.
    QList<std::tuple<QString, char, int, int>> many;
    for (int i = 0; i < 1000; ++i)
        many << std::tuple(QStringLiteral("F%1").arg(i), 'C', 1, 0);
    QByteArray head = drvMakeDbf(many, {});
    // Takes off the end-of-file mark, so that the records added by the resize begin right after
    // the header, where the header length says they do.
    head.chop(1);
    // Rounding down and adding one puts the cells just above the limit whatever it is: a limit of
    // 2500 would give 3 records of 1000 fields, 3000 cells.
    const quint32 records = quint32(kQoDbfMaxCells / 1000 + 1);
    // Overwrites the record count, bytes 4 to 7 with the lowest first, which drvMakeDbf set to 0
    // for a table without rows.
    for (int i = 0; i < 4; ++i)
        head[4 + i] = char((records >> (8 * i)) & 0xff);
    const QString huge = make(QStringLiteral("huge.dbf"), head);
    {
        QFile f(huge);
        // Each record takes 1001 bytes, the deletion flag and a thousand fields of one. The file
        // is as long as its header claims, so the refusal has to come from the cell limit and not
        // from a short file.
        ASSERT_TRUE(f.resize(head.size() + qint64(records) * 1001));
    }
    struct Case {
        QString path;
        const char* error;
    };
    const Case cases[] = {
        {empty, "字段“A”的长度为0"},
        {huge, "超过了能读取的"},
    };
    for (const Case& c : cases) {
        QList<CQords> rows;
        CQoDbColArray columns;
        QString error;
        EXPECT_FALSE(ReadDbfTable(c.path, rows, columns, &error)) << c.error;
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.error))) << error.toStdString();
        // A refused table must hand over no rows, not even those read before the reason was found.
        EXPECT_TRUE(rows.isEmpty());
    }
    // Besides nan and inf, 1e309 is beyond the range of a double and "5O.00" has the letter O for
    // a zero. These four of the six rows are refused; 12.50 and -3 remain, in their order.
    const QString numbers = make(QStringLiteral("numbers.dbf"),
                                 drvMakeDbf({{QStringLiteral("JE"), 'N', 12, 2}},
                                            {{QStringLiteral("12.50")}, {QStringLiteral("nan")}, {QStringLiteral("inf")},
                                             {QStringLiteral("1e309")}, {QStringLiteral("5O.00")}, {QStringLiteral("-3")}}));
    QList<CQords> rows;
    CQoDbColArray columns;
    QString error;
    int refused = 0;
    ASSERT_TRUE(ReadDbfTable(numbers, rows, columns, &error, &refused)) << error.toStdString();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_DOUBLE_EQ(rows.at(0).GetDouble(0), 12.5);
    EXPECT_DOUBLE_EQ(rows.at(1).GetDouble(0), -3);
    EXPECT_EQ(refused, 4);
}

TEST(QoDrvFile, AnExcelSheetIsReadBelowTheRowThatHoldsEveryFieldName)
{
    QTemporaryDir dir;
    // The title and the unit line stand above the names, so the header is the third row and the
    // two rows below it are the data.
    const QString book = drvWriteSheet(dir.filePath(QStringLiteral("a.xlsx")),
                                    {{QStringLiteral("2026年1月收入明细")},
                                     {QStringLiteral("单位：元")},
                                     {QStringLiteral("序号"), QStringLiteral("ＡＭＯＵＮＴ"), QStringLiteral("摘要")},
                                     {QStringLiteral("1"), QStringLiteral("12.5"), QStringLiteral("房租")},
                                     {QStringLiteral("2"), QStringLiteral("7")}});
    // Names as the interface holds them: half-width, other letter case, another order.
    DrvReaderCase c(QStringLiteral("Excel"), book, QStringLiteral("摘要\tamount"));
    ASSERT_EQ(c.reader.FetchData(), 2) << c.db.GetLastError().toStdString();
    // The columns take the order and spelling of the interface, not those of the sheet, and 序号,
    // which the interface does not name, is left out.
    EXPECT_EQ(c.fields(), (QStringList{"摘要", "amount"}));
    EXPECT_EQ(c.row(0), (QStringList{"房租", "12.5"}));
    // The last row has no cell under 摘要; it is kept, with an empty text in that place.
    EXPECT_EQ(c.row(1), (QStringList{"", "7"}));

    // Here the names are found, but in the last row, with nothing below them to read.
    const QString headerLast = drvWriteSheet(dir.filePath(QStringLiteral("b.xlsx")),
                                          {{QStringLiteral("标题")}, {QStringLiteral("摘要"), QStringLiteral("amount")}});
    // A missing name, a header without data and a file that does not exist all end in the same
    // message, so the message alone does not tell which it was.
    struct Case {
        QString book;
        const char* names;
    } const failing[] = {{book, "摘要\t金额"}, {headerLast, "摘要\tamount"},
                         {dir.filePath(QStringLiteral("none.xlsx")), "摘要"}};
    for (const Case& f : failing) {
        DrvReaderCase bad(QStringLiteral("Excel"), f.book, QString::fromUtf8(f.names));
        EXPECT_EQ(bad.reader.FetchData(), -1) << f.names;
        EXPECT_EQ(bad.db.GetLastError(), QStringLiteral("栏名和接口中设定的字段名不匹配")) << f.names;
        EXPECT_TRUE(bad.reader.m_rows.isEmpty());
    }
    // With no book named the fetch gives 0 and leaves no message, while a book that is named but
    // missing gives -1.
    DrvReaderCase empty(QStringLiteral("Excel"), QString(), QStringLiteral("摘要"));
    EXPECT_EQ(empty.reader.FetchData(), 0);
    EXPECT_TRUE(empty.db.GetLastError().isEmpty());
}

TEST(QoDrvFile, AnAccessInterfaceOnAnSqliteFileReadsAndNeverWrites)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("src.db"));
    {
        // The source is filled and closed in a block of its own, so this connection is gone before
        // the reader opens the file.
        CQodbs src(QoDbLocal);
        CQoConnInfo info(QoDbLocal);
        ASSERT_TRUE(src.CreateDatabase(path, info)) << src.GetLastError().toStdString();
        ASSERT_TRUE(src.Open(path, info)) << src.GetLastError().toStdString();
        ASSERT_TRUE(src.Execute(QStringLiteral("Create Table t (u varchar(10), d varchar(8), je float)")));
        ASSERT_TRUE(src.Execute(QStringLiteral("Insert Into t Values ('a''b', '20260105', 1.5)")));
        ASSERT_TRUE(src.Execute(QStringLiteral("Insert Into t Values ('x', '20260105', 2)")));
        src.Close();
    }
    // #UnitID takes the identification code and not the unit's code: with "01" no row would match.
    // The code holds a quote to show that the expanded literal still finds the value a'b.
    CQodw unit;
    unit.GetStr(CQodw::ColCode) = QStringLiteral("01");
    unit.GetStr(CQodw::ColIdentCode) = QStringLiteral("a'b");
    DrvReaderCase c(QStringLiteral("Access"), path,
                    QStringLiteral("Select u, je From t Where u='#UnitID' And d Between '#BeginDate' And '#EndDate'"));
    // The reader holds only a pointer, so the unit has to live at least until the fetch is done.
    c.reader.m_unit = &unit;
    // Both rows lie on this one day, so it is the unit condition that leaves out the row of 'x'.
    c.reader.m_beginDate = c.reader.m_endDate = QStringLiteral("20260105");
    ASSERT_EQ(c.reader.FetchData(), 1) << c.db.GetLastError().toStdString();
    EXPECT_EQ(c.row(0).first(), QStringLiteral("a'b"));
}

namespace {

// Used twice: to find out whether the tests can run, and as the driver named in odbc.ini.
const char* const kDrvPsqlOdbc = "/usr/lib/x86_64-linux-gnu/odbc/psqlodbcw.so";

// A server interface read through the PostgreSQL ODBC driver; the data source is named in an
// odbc.ini of the test's own.
class QoDrvOdbc : public ::testing::Test {
protected:
    // The skips come before anything of the process is changed, which lets TearDown return at once
    // for a skipped test.
    void SetUp() override
    {
        if (!QFile::exists(QString::fromUtf8(kDrvPsqlOdbc)) || !QSqlDatabase::isDriverAvailable(QStringLiteral("QODBC"))) {
            GTEST_SKIP() << "the PostgreSQL ODBC driver or Qt's ODBC driver is not installed";
        }
        PgTestServer& pg = PgTestServer::shared();
        if (!pg.isRunning()) {
            GTEST_SKIP() << pg.skipReason().toStdString();
        }
        ASSERT_TRUE(dir.isValid());
        database = pg.createDatabase();
        ASSERT_FALSE(database.isEmpty());
        QString error;
        // One bill lies inside the January period of DrvReaderCase and one after it. addbill
        // writes a row while being called from a plain Select, so the text of the query does not
        // show that it writes.
        for (const char* sql :
             {"CREATE TABLE bills (unit varchar(20), na varchar(60), je numeric(19,2), rq date)",
              "INSERT INTO bills VALUES ('U1', '办公用品', 12.34, '2026-01-05')",
              "INSERT INTO bills VALUES ('U1', '差旅', 100, '2026-02-01')",
              "CREATE FUNCTION addbill() RETURNS integer AS $$ INSERT INTO bills VALUES ('X', 'x', 1, '2026-01-05') "
              "RETURNING 1 $$ LANGUAGE sql"}) {
            ASSERT_TRUE(pg.exec(database, QString::fromUtf8(sql), &error)) << error.toStdString();
        }
        const QString ini = dir.filePath(QStringLiteral("odbc.ini"));
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("[qodrv_source]\nDriver=%1\nServername=%2\nPort=%3\n")
                    .arg(QString::fromUtf8(kDrvPsqlOdbc), pg.host())
                    .arg(pg.port())
                    .toUtf8());
        f.close();
        // Null when the variable was not set; TearDown uses this to choose between setting it back
        // and removing it.
        oldIni = qgetenv("ODBCINI");
        qputenv("ODBCINI", QFile::encodeName(ini));
        // Passwords remembered by an earlier test would keep the asker from being called and make
        // the counts of asked wrong.
        ForgetDrvPasswords();
        // The asker holds this fixture's address, so it must be replaced before the fixture is
        // destroyed. It returns true with an empty password, which counts as an answer and not as
        // a cancelled question.
        oldAsker = SetDrvPasswordAsker([this](const CQoDrv&, QString& password) {
            ++asked;
            password.clear();
            return true;
        });
    }
    void TearDown() override
    {
        if (IsSkipped())
            return;
        SetDrvPasswordAsker(oldAsker);
        ForgetDrvPasswords();
        if (!oldIni.isNull())
            qputenv("ODBCINI", oldIni);
        else
            qunsetenv("ODBCINI");
    }
    // Points a case at the test's database. It overwrites ColDsn, ColUid and ColDba, so a test
    // that wants another value sets it after this call.
    void setUp(DrvReaderCase& c)
    {
        c.reader.m_drv.GetStr(CQoDrv::ColDsn) = QStringLiteral("qodrv_source");
        c.reader.m_drv.GetStr(CQoDrv::ColUid) = PgTestServer::shared().user();
        c.reader.m_drv.GetStr(CQoDrv::ColDba) = database;
    }
    // Counts over a connection of its own, apart from the reader's, so it sees only what was
    // committed. -1 means that the database could not be opened and matches no expected count.
    int countBills()
    {
        CQodbs check(QoDbServer);
        CQoConnInfo info(QoDbServer);
        info.server = PgTestServer::shared().host() + u',' + QString::number(PgTestServer::shared().port());
        info.user = PgTestServer::shared().user();
        if (!check.Open(database, info))
            return -1;
        return check.GetInt(QStringLiteral("Count(*) From bills"));
    }

    QTemporaryDir dir;
    QString database;
    QByteArray oldIni;
    DrvPasswordAsker oldAsker;
    // The number of times the asker was called in this test; each test has a new fixture and
    // starts at 0.
    int asked = 0;
};

} // namespace

TEST_F(QoDrvOdbc, EveryServerKindReadsChineseNumbersAndDatesForThePeriod)
{
    for (const char* kind : {"SQLServer", "SyBase", "MySQL"}) {
        DrvReaderCase c(QString::fromLatin1(kind), QString(),
                        QStringLiteral("Select na, je, rq From bills Where rq Between to_date('#BeginDate','YYYYMMDD') "
                                       "And to_date('#EndDate','YYYYMMDD')"));
        // The rounds differ only in kind; source, user and database stay the same, so the password
        // remembered in the first serves the other two.
        setUp(c);
        ASSERT_EQ(c.reader.FetchData(), 1) << kind << c.db.GetLastError().toStdString();
        const CQords& row = c.reader.m_rows.at(0);
        EXPECT_EQ(row.GetValue(0).ToText(), QStringLiteral("办公用品")) << kind;
        EXPECT_DOUBLE_EQ(row.GetValue(1).GetDouble(), 12.34) << kind;
        // Only the first ten characters are compared, the date itself, so a time following it does
        // not matter.
        EXPECT_EQ(row.GetValue(2).ToTextForm().left(10), QStringLiteral("2026-01-05")) << kind;
        EXPECT_EQ(c.reader.m_columns.size(), 3);
    }
    // The password is asked once while the program runs, whatever the number of fetches.
    EXPECT_EQ(asked, 1);
}

TEST_F(QoDrvOdbc, AWritingFunctionCalledByTheQueryLeavesTheSourceUnchanged)
{
    DrvReaderCase c(QStringLiteral("SQLServer"), QString(), QStringLiteral("Select addbill() As n"));
    setUp(c);
    // The result is left unchecked on purpose: whether the fetch fails or gives a row, what counts
    // is that the table still has its two bills and not three.
    c.reader.FetchData();
    EXPECT_EQ(countBills(), 2);

    // A second statement never reaches the source.
    DrvReaderCase two(QStringLiteral("SQLServer"), QString(), QStringLiteral("Select 1; Select addbill()"));
    setUp(two);
    EXPECT_EQ(two.reader.FetchData(), -1);
    EXPECT_EQ(countBills(), 2);
}

TEST_F(QoDrvOdbc, AnUnknownSourceFailsAndAsksForThePasswordAgain)
{
    DrvReaderCase c(QStringLiteral("SQLServer"), QString(), QStringLiteral("Select 1"));
    setUp(c);
    // Has to follow setUp, which writes the working source name into the same column.
    c.reader.m_drv.GetStr(CQoDrv::ColDsn) = QStringLiteral("no_such_source");
    EXPECT_EQ(c.reader.FetchData(), -1);
    EXPECT_FALSE(c.db.GetLastError().isEmpty());
    // A password is not kept after a failed connection, so the second fetch asks again and asked
    // reaches 2; otherwise a mistyped password could not be corrected.
    EXPECT_EQ(c.reader.FetchData(), -1);
    EXPECT_EQ(asked, 2);
}

TEST(QoDrvPlugin, TheTestPluginIsListedFetchesAndEditsAndAPathNeverLoads)
{
    // The folder holds for the whole process, so it is cleared again at the end of the test.
    SetBillPluginFolder(QStringLiteral(QOLT_BILL_PLUGIN_DIR));
    QStringList names;
    EXPECT_EQ(ListBillPlugins(names), 1);
    EXPECT_EQ(names, QStringList{QStringLiteral("QoBill_Test")});

    CQodw unit;
    unit.GetStr(CQodw::ColCode) = QStringLiteral("01");
    unit.GetStr(CQodw::ColIdentCode) = QStringLiteral("U-7");
    DrvReaderCase c(QStringLiteral("QoBill_Test"), QString(), QString());
    c.reader.m_unit = &unit;
    ASSERT_EQ(c.reader.FetchData(), 2);
    EXPECT_EQ(c.fields(), (QStringList{"rq", "na", "je"}));
    EXPECT_EQ(c.reader.m_columns.at(1).caption, QStringLiteral("摘要"));
    EXPECT_EQ(c.reader.m_rows.at(0).GetDate(0).ToDateTime().date(), QDate(2026, 1, 1));
    // The plug-in is given the unit through the reader: its identification code comes back as the
    // text of the first row.
    EXPECT_EQ(c.row(0).at(1), QStringLiteral("U-7"));
    EXPECT_DOUBLE_EQ(c.reader.m_rows.at(1).GetDouble(2), -2);

    // A failing request shows the plug-in's own message.
    c.reader.m_beginDate.clear();
    EXPECT_EQ(c.reader.FetchData(), -1);
    EXPECT_EQ(c.db.GetLastError(), QStringLiteral("没有日期"));

    // Editing works on the reader's own interface record: the name set by the plug-in is read from
    // m_drv afterwards. The empty begin date of the failed fetch does not hinder it.
    EXPECT_EQ(EditWithBillPlugin(c.reader, 1, nullptr), 1);
    EXPECT_EQ(c.reader.m_drv.GetName(), QStringLiteral("新插件接口"));

    // Only a plain name of the plug-in folder loads: a path, even to the same file, never does.
    const QString folder = QStringLiteral(QOLT_BILL_PLUGIN_DIR);
    // The first two lead by path to the plug-in that loaded above, so only the form of the name
    // can refuse them. The others are plain names with no plug-in listed for them.
    for (const QString& drv : {folder + QStringLiteral("/QoBill_Test"), QStringLiteral("../billplugins/QoBill_Test"),
                               QStringLiteral("QoBill_None"), QStringLiteral("Other")}) {
        DrvReaderCase p(drv, QString(), QString());
        // With a begin date set, the -1 cannot be the plug-in's own failure for a missing date.
        p.reader.m_beginDate = QStringLiteral("20260101");
        EXPECT_EQ(p.reader.FetchData(), -1) << drv.toStdString();
        EXPECT_EQ(EditWithBillPlugin(p.reader, 0, nullptr), 0) << drv.toStdString();
    }
    SetBillPluginFolder(QString());
}

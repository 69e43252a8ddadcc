/*
 * Feeds workbooks built by hand as zip members, and others written with libxlsxwriter, to
 * ReadExcelCells, and compares what comes back with rows written as short texts. A case's XML goes
 * through Book into Part lists, which the fixture's Write packs into a file in its temporary
 * folder. Books that could crash the reader or exhaust memory are read in a forked child, which
 * sends its result, rows and messages back through a pipe. The later tests use small files or
 * small limits and read in the test process itself, where a MessageRecorder collects what would be
 * shown.
 */
#include "controls/export/ExcelWorkbook.h"
#include "foundation/util/tests/PrintQString.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/ZipMember.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <xlsxwriter.h>
#include <zip.h>

#include <functional>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Writes the text of a zip member piece by piece, so that large members are never held whole.
using PartWriter = std::function<void(const std::function<void(const QByteArray&)>& put)>;

// One zip member to be written. The name is a bare pointer, so it must outlive the Part; the
// constants below do.
struct Part {
    const char* name;
    PartWriter write;
};

PartWriter Text(const QByteArray& text)
{
    // The text is captured by value, because the writer runs only later, in WriteZip, when the
    // caller's temporary is gone.
    return [text](const auto& put) { put(text); };
}

const char* const kSheetName = "xl/worksheets/sheet1.xml";
const char* const kSharedName = "xl/sharedStrings.xml";

// With empty rows the result ends directly in the two closing tags, so a case that streams its
// rows can chop those tags off, put its rows and close the sheet itself.
QByteArray SheetXml(const QByteArray& rows)
{
    return R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
           R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)" +
           rows + "</sheetData></worksheet>";
}

QByteArray SharedXml(const QByteArray& items)
{
    return R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
           R"(<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)" +
           items + "</sst>";
}

// A sheet, and a shared string table when items are given (an empty list writes none).
QList<Part> Book(const QByteArray& rows, const QByteArray& sharedItems = QByteArray())
{
    QList<Part> parts{{kSheetName, Text(SheetXml(rows))}};
    // Sheets without a shared table are a case of their own, so no empty member is written in its
    // place. A case that needs an unusual table builds its Part list by hand.
    if (!sharedItems.isEmpty())
        parts.append({kSharedName, Text(SharedXml(sharedItems))});
    return parts;
}

// Packs the parts in order. After the first failure ok stays false and the remaining library calls
// are skipped by short-circuit, though each part's writer still runs to its end with its pieces
// dropped.
bool WriteZip(const QString& path, const QList<Part>& parts)
{
    zipFile zip = zipOpen64(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
    if (!zip)
        return false;
    bool ok = true;
    for (const Part& part : parts) {
        zip_fileinfo info{};
        // Deflate shrinks the repetitive giant members to small files, and the fastest level keeps
        // packing hundreds of megabytes bearable. The last 1 turns on Zip64 sizes for the member.
        ok = ok && zipOpenNewFileInZip64(zip, part.name, &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                         Z_BEST_SPEED, 1) == ZIP_OK;
        part.write([&](const QByteArray& piece) {
            ok = ok && zipWriteInFileInZip(zip, piece.constData(), unsigned(piece.size())) == ZIP_OK;
        });
        ok = ok && zipCloseFileInZip(zip) == ZIP_OK;
    }
    // zipClose stands on the left of && so that it runs, and releases the handle, even when an
    // earlier step failed.
    return zipClose(zip, nullptr) == ZIP_OK && ok;
}

// A row as "n:12.5|s:现金|b:true|-" (number, text, boolean, empty), so a table can say it.
QString DescribeRow(const QVariantList& row)
{
    QStringList cells;
    for (const QVariant& cell : row) {
        // The type is part of the text, so a number read as a string fails the comparison: "n:1"
        // against "s:1".
        switch (cell.typeId()) {
        // QString::number keeps six significant digits, so expected numbers should be short ones
        // such as 12.5 or 101.
        case QMetaType::Double: cells << QStringLiteral("n:") + QString::number(cell.toDouble()); break;
        case QMetaType::QString: cells << QStringLiteral("s:") + cell.toString(); break;
        case QMetaType::Bool: cells << (cell.toBool() ? QStringLiteral("b:true") : QStringLiteral("b:false")); break;
        // An empty string cell reads "s:", which differs from the "-" of a null one. A non-null
        // value of another type gets "?", which no expected row contains.
        default: cells << (cell.isNull() ? QStringLiteral("-") : QStringLiteral("?") + cell.toString()); break;
        }
    }
    // A row without cells becomes an empty text, while a row holding one null cell becomes "-".
    return cells.join(QLatin1Char('|'));
}

QStringList DescribeRows(const QList<QVariantList>& rows)
{
    QStringList described;
    for (const QVariantList& row : rows)
        described << DescribeRow(row);
    return described;
}

// What the child reported. Unless finished is true the other fields keep their defaults and say
// nothing about the book.
struct Outcome {
    bool finished = false; // false when the reader died (stack overflow, memory exhausted)
    bool ok = false;
    QStringList rows;
    QStringList messages;
};

// The first field of statm is the process's total virtual size in pages, which times the page size
// gives bytes, the unit RLIMIT_AS counts in.
qint64 AddressSpaceInUse()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    return statm.readAll().split(' ').value(0).toLongLong() * sysconf(_SC_PAGESIZE);
}

// Reads the workbook in a child process whose address space may grow by `budget` bytes at
// most: a reader that crashes or would exhaust memory dies there, and the case fails here.
Outcome ReadBounded(const QString& path, qint64 budget)
{
    Outcome outcome;
    int fds[2];
    // A missing pipe leaves finished false, so the case fails instead of passing unread.
    if (pipe(fds) != 0)
        return outcome;
    // When fork fails, pid is -1 and the parent's path below runs: with its own write end closed,
    // the read ends at once, and the check of pid > 0 keeps finished false.
    const pid_t pid = fork();
    if (pid == 0) {
        // The child never returns into the test program, whatever happens.
        try {
            close(fds[0]);
            // The child inherits all mappings of the test program, so the budget is added to what
            // is already in use. A flat limit could lie below that and make the first allocation
            // fail.
            const rlim_t room = rlim_t(AddressSpaceInUse() + budget);
            const rlimit limit{room, room};
            setrlimit(RLIMIT_AS, &limit);
            QStringList messages;
            // The handler is replaced in the child's copy of the program only; the parent's stays
            // as it was.
            SetQoMessageHandler([&](QoMsgKind, const QString& text) { messages << text; });
            QList<QVariantList> rows;
            const bool ok = ReadExcelCells(path, rows);
            // Three fields parted by the byte 0x1E: the flag, the rows and the messages, the last
            // two with one entry per line. Two rows come over as "1", then "n:1|s:a\n-|n:2", then
            // an empty field. Texts in the cases must therefore hold neither a line break nor
            // 0x1E.
            const QByteArray report = QByteArray(ok ? "1" : "0") + '\x1e' + DescribeRows(rows).join('\n').toUtf8() +
                                      '\x1e' + messages.join('\n').toUtf8();
            // A pipe may take only part of a long report, so writing goes on from where the last
            // call stopped.
            for (qsizetype written = 0; written < report.size();) {
                const ssize_t n = write(fds[1], report.constData() + written, size_t(report.size() - written));
                if (n <= 0)
                    _exit(2);
                written += n;
            }
        } catch (...) {
            // Memory refused under the limit arrives here as std::bad_alloc when nothing deeper
            // catches it, and the exit code 3 makes the parent report a dead reader.
            _exit(3);
        }
        // _exit skips exit handlers and the flushing of stdio buffers copied from the parent,
        // which would otherwise print the test program's pending output twice.
        _exit(0);
    }
    // The parent must give up its own write end, or the read loop would never see the end of the
    // pipe and would hang.
    close(fds[1]);
    QByteArray report;
    char buffer[65536];
    // The pipe is emptied before waitpid. The other way round, a report larger than the pipe holds
    // would leave the child blocked in write and the parent waiting for it.
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;)
        report.append(buffer, n);
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    const QList<QByteArray> fields = report.split('\x1e');
    // All must hold: a child was started, it ended by itself with code 0, and the report has its
    // three fields. A child killed by a signal fails WIFEXITED, and an empty report splits into
    // one field.
    outcome.finished = pid > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0 && fields.size() == 3;
    if (outcome.finished) {
        outcome.ok = fields[0] == "1";
        // Splitting an empty text gives a list of one empty string, so an empty field is left as
        // an empty list.
        if (!fields[1].isEmpty())
            outcome.rows = QString::fromUtf8(fields[1]).split(QLatin1Char('\n'));
        if (!fields[2].isEmpty())
            outcome.messages = QString::fromUtf8(fields[2]).split(QLatin1Char('\n'));
    }
    return outcome;
}

// Room for the largest sheet the reader keeps within its limits, far below what a file
// crafted to exhaust memory would take without them.
constexpr qint64 kChildBudget = qint64(512) << 20;

QByteArray Repeated(const QByteArray& piece, int times) { return piece.repeated(times); }

// Each test gets a fresh fixture, and its folder goes with it.
class ExcelRead : public ::testing::Test {
protected:
    // Cases share the default name, so a returned path is good until the next Write. The old file
    // is removed first, so that a failed write cannot leave the previous case's book to be read.
    QString Write(const QList<Part>& parts, const QString& name = QStringLiteral("book.xlsx"))
    {
        const QString path = m_dir.filePath(name);
        QFile::remove(path);
        EXPECT_TRUE(WriteZip(path, parts));
        return path;
    }
    QTemporaryDir m_dir;
};

// Every book is read in a child process with a bounded address space. Valid books read cell by
// cell type: inline strings (with rich-text runs and phonetic hints), no shared string table at
// all, formula string results, booleans, nesting far beyond any stack, and rows that hold only
// formatting. Files made to crash the reader or exhaust memory are refused, each with the limit
// it passed.
TEST_F(ExcelRead, BooksReadOrAreRefusedWithinBoundedMemory)
{
    // The default limits, the same ones ReadBounded reads with, so that the expected messages and
    // the sizes of the oversized members follow them.
    const CQoExcelReadLimits limits;
    // About 1.4 MB of XML around a single "7": a reader that called itself once per element would
    // run out of stack.
    const QByteArray nested = Repeated("<x>", 200000) + "7" + Repeated("</x>", 200000);
    struct Case {
        const char* what;
        QList<Part> parts;
        QStringList rows; // what a valid book reads
        QString message;  // empty: the book reads
    };
    // Expected rows keep the gaps before a value and drop what follows the last one. With values
    // in A1 and B3, row 2 reads "" and row 3 "-|n:2", while the styled XFD1 and row 1048576 leave
    // no trace.
    const QList<Case> cases = {
        {"inline strings without a shared string table",
         Book(R"(<row r="1"><c r="A1" t="inlineStr"><is><t>现金</t></is></c>)"
              R"(<c r="B1" t="inlineStr"><is><r><rPr><b/></rPr><t>银行</t></r><r><t xml:space="preserve">存款 </t></r>)"
              R"(<rPh sb="0" eb="2"><t>ギンコウ</t></rPh></is></c></row>)"),
         {"s:现金|s:银行存款 "}},
        {"formula strings, booleans, errors and numbers",
         Book(R"(<row r="1"><c r="A1" t="str"><f>"a"&amp;"b"</f><v>ab</v></c><c r="B1" t="b"><v>1</v></c>)"
              R"(<c r="C1" t="b"><v>0</v></c><c r="D1" t="e"><v>#DIV/0!</v></c><c r="E1"><v>12.5</v></c>)"
              R"(<c r="F1" t="n"><v>-3</v></c></row>)"),
         {"s:ab|b:true|b:false|s:#DIV/0!|n:12.5|n:-3"}},
        {"shared strings beside inline ones",
         Book(R"(<row r="1"><c r="A1" t="s"><v>1</v></c><c r="B1" t="inlineStr"><is><t>x</t></is></c>)"
              R"(<c r="C1" t="s"><v>0</v></c></row>)",
              R"(<si><t>科目</t></si><si><r><t>银</t></r><r><t>行</t></r><rPh sb="0" eb="1"><t>ギン</t></rPh></si>)"),
         {"s:银行|s:x|s:科目"}},
        {"styled empty cells and formatted rows after the data",
         Book(R"(<row r="1"><c r="A1"><v>1</v></c><c r="XFD1" s="2"/></row><row r="3"><c r="B3"><v>2</v></c></row>)"
              R"(<row r="1048576" s="1" customFormat="1"><c r="A1048576" s="1"/></row>)"),
         {"n:1", "", "-|n:2"}},
        {"cells and rows without references follow each other",
         Book(R"(<row><c><v>1</v></c><c t="inlineStr"><is><t>a</t></is></c></row>)"
              R"(<row><c r="C2"><v>3</v></c><c><v>4</v></c></row>)"),
         {"n:1|s:a", "-|-|n:3|n:4"}},
        {"a number nested 200,000 elements deep in its value",
         Book(R"(<row r="1"><c r="A1"><v>)" + nested + R"(</v></c><c r="B1" t="s"><v>0</v></c></row>)",
              "<si><t>a</t></si>"),
         {"n:7|s:a"}},
        {"inline and shared strings nested 200,000 elements deep",
         Book(R"(<row r="1"><c r="A1" t="inlineStr"><is><t>)" + nested +
                  R"(</t></is></c><c r="B1" t="s"><v>0</v></c></row>)",
              "<si><t>" + nested + "</t></si>"),
         {"s:7|s:7"}},
        {"40,000 one-cell rows in column XFD",
         {{kSheetName,
           [](const auto& put) {
               // The opening part of the sheet only: the length chopped off must be that of the
               // closing tags put back at the end.
               put(SheetXml(QByteArray()).chopped(int(qstrlen("</sheetData></worksheet>"))));
               // XFD is column 16384, so these 40,000 values would spread over 655,360,000 cells
               // if every row were filled up to its value.
               for (int r = 1; r <= 40000; ++r)
                   put(QStringLiteral(R"(<row r="%1"><c r="XFD%1"><v>1</v></c></row>)").arg(r).toUtf8());
               put("</sheetData></worksheet>");
           }},
          {kSharedName, Text(SharedXml("<si><t>a</t></si>"))}},
         {}, QStringLiteral("无法读取该Excel文件！工作表超过%1个单元格。").arg(limits.cells)},
        {"a shared string table larger than a member may be",
         {{kSheetName, Text(SheetXml(R"(<row r="1"><c r="A1" t="s"><v>0</v></c></row>)"))},
          {kSharedName,
           [&](const auto& put) {
               put(SharedXml(QByteArray()).chopped(int(qstrlen("</sst>"))));
               const QByteArray item = "<si><t>" + QByteArray(1000, 'x') + "</t></si>";
               // Each item is 1,016 bytes. With <= the loop stops only once the items alone exceed
               // the limit, whatever the header adds.
               for (qint64 written = 0; written <= limits.partBytes; written += item.size())
                   put(item);
               put("</sst>");
           }}},
         {}, QStringLiteral("无法读取该Excel文件！解压后的内容超过512MB。")},
        {"shared strings holding more text than may be kept",
         {{kSheetName, Text(SheetXml(R"(<row r="1"><c r="A1" t="s"><v>0</v></c></row>)"))},
          {kSharedName,
           [&](const auto& put) {
               put(SharedXml(QByteArray()).chopped(int(qstrlen("</sst>"))));
               const QByteArray item = "<si><t>" + QByteArray(1 << 20, 'x') + "</t></si>";
               // Counts only the characters inside the items, 1,048,576 in each, until they pass
               // the text limit.
               for (qint64 chars = 0; chars <= limits.textChars; chars += 1 << 20)
                   put(item);
               put("</sst>");
           }}},
         {}, QStringLiteral("无法读取该Excel文件！文字超过%1个字符。").arg(limits.textChars)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Outcome outcome = ReadBounded(Write(c.parts), kChildBudget);
        if (!outcome.finished) {
            // The remaining fields would be defaults, and comparing them would only add misleading
            // failures.
            ADD_FAILURE() << "the reader died";
            continue;
        }
        EXPECT_EQ(outcome.ok, c.message.isEmpty());
        // Refused books have no expected rows, so this also checks that nothing read before the
        // refusal is handed out.
        EXPECT_EQ(outcome.rows, c.rows);
        EXPECT_EQ(outcome.messages, c.message.isEmpty() ? QStringList() : QStringList{c.message});
    }
}

// Books the library we export with writes: numbers only (no shared string table), and a book
// written in its constant-memory mode, which keeps every text inline.
TEST_F(ExcelRead, BooksOfOurOwnWriterReadBack)
{
    const QString numbers = m_dir.filePath(QStringLiteral("numbers.xlsx"));
    {
        lxw_workbook* book = workbook_new(QFile::encodeName(numbers).constData());
        lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
        // Row and column count from 0: the values land in A1, C1 and B3, and row 2 stays out of
        // the file.
        worksheet_write_number(sheet, 0, 0, 101, nullptr);
        worksheet_write_number(sheet, 0, 2, 2.5, nullptr);
        worksheet_write_number(sheet, 2, 1, -7, nullptr);
        // workbook_close writes the file and frees the workbook with its sheets and formats, so
        // none of these pointers may be used afterwards.
        ASSERT_EQ(workbook_close(book), LXW_NO_ERROR);
    }
    const QString inlined = m_dir.filePath(QStringLiteral("inline.xlsx"));
    {
        lxw_workbook_options options{};
        // In this mode a row is written out once a later one begins, so the cells below must be
        // written row by row.
        options.constant_memory = LXW_TRUE;
        lxw_workbook* book = workbook_new_opt(QFile::encodeName(inlined).constData(), &options);
        lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
        lxw_format* bold = workbook_add_format(book);
        format_set_bold(bold);
        worksheet_write_string(sheet, 0, 0, "科目编码", nullptr);
        lxw_rich_string_tuple first{bold, const_cast<char*>("银行")};
        lxw_rich_string_tuple second{nullptr, const_cast<char*>("存款")};
        // The library finds the end of the runs by the null pointer.
        lxw_rich_string_tuple* runs[] = {&first, &second, nullptr};
        worksheet_write_rich_string(sheet, 0, 1, runs, nullptr);
        // The library stores the given "AB" beside the formula without computing it, and that
        // stored result is what the reader returns.
        worksheet_write_formula_str(sheet, 1, 0, "=\"A\"&\"B\"", nullptr, "AB");
        worksheet_write_boolean(sheet, 1, 1, 1, nullptr);
        worksheet_write_number(sheet, 1, 2, 3, nullptr);
        ASSERT_EQ(workbook_close(book), LXW_NO_ERROR);
    }
    // Makes sure the books really lack a shared table; with one, the test would pass without
    // touching the case it is for.
    ASSERT_FALSE(zipinspect::HasMember(numbers, kSharedName));
    ASSERT_FALSE(zipinspect::HasMember(inlined, kSharedName));

    MessageRecorder recorder;
    QList<QVariantList> rows;
    ASSERT_TRUE(ReadExcelCells(numbers, rows));
    EXPECT_EQ(DescribeRows(rows), (QStringList{"n:101|-|n:2.5", "", "-|n:-7"}));
    // The same list is used again: two rows afterwards, not five, show that a read replaces its
    // earlier content.
    ASSERT_TRUE(ReadExcelCells(inlined, rows));
    EXPECT_EQ(DescribeRows(rows), (QStringList{"s:科目编码|s:银行存款", "s:AB|b:true|n:3"}));
    EXPECT_TRUE(recorder.messages.isEmpty());
}

// Each limit holds at its value and refuses one past it; what the import never keeps (styled
// empty cells, formatted rows after the data) is not counted.
TEST_F(ExcelRead, LimitsHoldAtTheirValueAndRefuseOnePast)
{
    // Limits small enough to work out by hand; partBytes keeps its default unless a case sets it.
    CQoExcelReadLimits small;
    small.cells = 6;
    small.textChars = 10;
    small.sharedStrings = 3;
    const QByteArray sheet = SheetXml(R"(<row r="1"><c r="A1"><v>1</v></c></row>)");
    struct Case {
        const char* what;
        QList<Part> parts;
        qint64 partBytes; // 0: the default
        QString message;  // empty: the book reads
    };
    const QString cells = QStringLiteral("无法读取该Excel文件！工作表超过6个单元格。");
    const QString text = QStringLiteral("无法读取该Excel文件！文字超过10个字符。");
    // Cells count as last row with a value times widest column: 2 × 3 = 6 passes, 3 × 3 = 9 and 1
    // × 7 = 7 do not. Text adds up over its sources: 5 shared + 3 inline + 2 formula = 10 passes,
    // and the second use of the shared string in D1 adds nothing, while 5 + 3 + 3 = 11 is refused.
    // A number's digits count as text too.
    const QList<Case> cases = {
        {"2 rows × 3 columns",
         Book(R"(<row r="1"><c r="A1"><v>1</v></c><c r="XFD1" s="1"/></row><row r="2"><c r="C2"><v>1</v></c></row>)"
              R"(<row r="9" s="1" customFormat="1"><c r="A9" s="1"/></row>)"),
         0, QString()},
        {"3 rows × 3 columns",
         Book(R"(<row r="1"><c r="A1"><v>1</v></c></row><row r="2"><c r="C2"><v>1</v></c></row>)"
              R"(<row r="3"><c r="A3"><v>1</v></c></row>)"),
         0, cells},
        {"1 row × 7 columns", Book(R"(<row r="1"><c r="G1"><v>1</v></c></row>)"), 0, cells},
        {"10 characters in shared, inline and formula texts",
         Book(R"(<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="inlineStr"><is><t>abc</t></is></c>)"
              R"(<c r="C1" t="str"><v>de</v></c><c r="D1" t="s"><v>0</v></c></row>)",
              "<si><t>12345</t></si>"),
         0, QString()},
        {"11 characters in shared, inline and formula texts",
         Book(R"(<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="inlineStr"><is><t>abc</t></is></c>)"
              R"(<c r="C1" t="str"><v>def</v></c></row>)",
              "<si><t>12345</t></si>"),
         0, text},
        {"11 characters in one value", Book(R"(<row r="1"><c r="A1"><v>12345678901</v></c></row>)"), 0, text},
        {"3 shared strings", Book(R"(<row r="1"><c r="A1" t="s"><v>2</v></c></row>)", "<si/><si/><si><t>c</t></si>"), 0,
         QString()},
        {"4 shared strings", Book(R"(<row r="1"><c r="A1" t="s"><v>0</v></c></row>)", "<si/><si/><si/><si/>"), 0,
         QStringLiteral("无法读取该Excel文件！共享字符串超过3个。")},
        {"a member of exactly the size allowed", {{kSheetName, Text(sheet)}}, sheet.size(), QString()},
        {"a member one byte larger", {{kSheetName, Text(sheet)}}, sheet.size() - 1,
         QStringLiteral("无法读取该Excel文件！解压后的内容超过%1字节。").arg(sheet.size() - 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh copy for each case, so one case's partBytes does not carry over to the next.
        CQoExcelReadLimits limits = small;
        if (c.partBytes)
            limits.partBytes = c.partBytes;
        MessageRecorder recorder;
        QList<QVariantList> rows;
        EXPECT_EQ(ReadExcelCells(Write(c.parts), rows, limits), c.message.isEmpty());
        EXPECT_EQ(recorder.messages, c.message.isEmpty() ? QStringList() : QStringList{c.message});
        // Each accepted book holds at least one value, so empty rows must go with a refusal and
        // only with one.
        EXPECT_EQ(rows.isEmpty(), !c.message.isEmpty());
    }
}

// Malformed books are refused with the plain message, however far they got.
TEST_F(ExcelRead, MalformedBooksAreRefused)
{
    // Cut before its second row, this sheet still has a complete first one, which must not reach
    // the caller.
    const QByteArray whole = SheetXml(R"(<row r="1"><c r="A1"><v>1</v></c></row><row r="2"><c r="A2"><v>2</v></c></row>)");
    struct Case {
        const char* what;
        QList<Part> parts;
    };
    // Each book is just past what is valid: index 1 in a table of one string, column 16385, row
    // 1048577. The cut-off table comes with a sheet without rows, so it must be refused even
    // though no cell refers to it.
    const QList<Case> cases = {
        {"a sheet cut off in the middle", {{kSheetName, Text(whole.left(whole.indexOf("<row r=\"2\"")))}}},
        {"no sheet", {{kSharedName, Text(SharedXml("<si><t>a</t></si>"))}}},
        {"a shared string index past the table",
         Book(R"(<row r="1"><c r="A1" t="s"><v>1</v></c></row>)", "<si><t>a</t></si>")},
        {"a shared string without a table", Book(R"(<row r="1"><c r="A1" t="s"><v>0</v></c></row>)")},
        {"a shared string table cut off", {{kSheetName, Text(SheetXml(""))}, {kSharedName, Text("<sst><si><t>a")}}},
        {"a column past XFD", Book(R"(<row r="1"><c r="XFE1"><v>1</v></c></row>)")},
        {"a row past the last", Book(R"(<row r="1048577"><c r="A1048577"><v>1</v></c></row>)")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MessageRecorder recorder;
        QList<QVariantList> rows;
        EXPECT_FALSE(ReadExcelCells(Write(c.parts), rows));
        // Exactly one message, without the detail that the limit refusals add.
        EXPECT_EQ(recorder.messages, QStringList{QStringLiteral("无法读取该Excel文件！")});
        EXPECT_TRUE(rows.isEmpty());
    }
}

} // namespace

/*
 * Exports a ledger with known contents as interface files, imports them into a new data file and
 * compares the two databases by the same queries; other tests damage the exported files first and
 * check the refusal or the report. A test fills the open database with ledger(), writes a set with
 * exportSet(), may alter a copy made by copySet(), and runs convert(), which answers the import's
 * questions. Besides the new file the tests watch the open database, its log and the target
 * folder, which a refused import must leave as they were. The last two suites check folder naming
 * and folder recognition without a database.
 */
#include "exchange/tests/ExchangeFixture.h"

#include "exchange/ImportChecks.h"
#include "exchange/TextImport.h"
#include "foundation/util/QoQuestion.h"
#include "foundation/util/QoStdioFile.h"

#include "accounts/CWbt.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// A 2023 data file of unit "单位'甲" exported as interface files and imported again: departments
// 01 and 02 (group A) and staff 001 and 002 (group B); 1001 named with both quote characters,
// 1221 carrying both groups, 1401 kept in 吨 and USD; openings of 1001, 2001 and an item of
// 1221; two vouchers of January and March with items, a quantity and a foreign amount.
class InterfaceImportTest : public ExchangeTest {
protected:
    void SetUp() override
    {
        ExchangeTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        ASSERT_TRUE(work.isValid());
        ASSERT_TRUE(CQoPrj().InstallFixedGroups(&db, false)) << error().toStdString();
        app->SysTab().SetName(QStringLiteral("单位'甲"));
        // In SQL two single quotes stand for one, and the backslash belongs to the C++ literal, so
        // the stored name is 现金'"甲 with one quote of each sort.
        ASSERT_TRUE(db.Execute(QStringLiteral("Update CWPRG10 Set NA='现金''\"甲' Where KNO='1001'")));
        account(QStringLiteral("1221"), QString(), 1, 0, QStringLiteral("AB"));
        CQoPrj material(QStringLiteral("1401"), QString(), QStringLiteral("材料"), 1, 0, QString(), QString());
        material.SetAttribute(6, 1);
        material.SetAttribute(7, 1);
        material.GetStr(CQoPrj::ColQuantityUnit) = QStringLiteral("吨");
        material.GetStr(CQoPrj::ColCurrency) = QStringLiteral("USD");
        ASSERT_EQ(CQordsSql::Insert(material, &db, QoAccountLedger), 1) << error().toStdString();
        subject(0, QStringLiteral("01"));
        subject(0, QStringLiteral("02"));
        CWbt usd;
        usd.SetCode(QStringLiteral("USD"));
        usd.SetName(QStringLiteral("美元"));
        usd.GetStr(CWbt::ColUnit) = QStringLiteral("元");
        ASSERT_EQ(CQordsSql::Insert(usd, &db, 0), 1) << error().toStdString();
    }
    void opening(const QString& code, int f, double amount, const QString& dept = QString(),
                 const QString& staff = QString())
    {
        // Opening rows are those with the mark "0" in YE, which the tests' queries select by. f is
        // the side: 1 for debit and -1 for credit, so that F*MY is a signed amount.
        CCwBill row = line(QString(), "202301", QString(), code, f, amount, 0, QStringLiteral("0"));
        row.GetStr(CCwBill::ColAux0) = dept;
        // The item columns of the groups follow one another: ColAux0 holds group A, the next
        // column group B. The queries read them as K0 and K1.
        row.GetStr(CCwBill::ColAux0 + 1) = staff;
        row.GetStr(CCwBill::ColReviewer) = QStringLiteral("002");
        insert(row);
    }
    // Fills the books the tests compare. It asserts inside, which ends only this helper, so each
    // caller that depends on the books looks at HasFatalFailure() afterwards.
    void ledger()
    {
        opening(QStringLiteral("1001"), 1, 500);
        opening(QStringLiteral("2001"), -1, 300);
        opening(QStringLiteral("1221"), 1, 70, QStringLiteral("01"), QStringLiteral("002"));
        CCwBill items = entry(QStringLiteral("1221"), 1, 120.5);
        items.GetStr(CCwBill::ColAux0) = QStringLiteral("02");
        items.GetStr(CCwBill::ColAux0 + 1) = QStringLiteral("001");
        ASSERT_EQ(save(header(QStringLiteral("20230110"), QStringLiteral("J0001")),
                       {items, entry(QStringLiteral("2001"), -1, 120.5)}),
                  2)
            << error().toStdString();
        CCwBill goods = entry(QStringLiteral("1401"), 1, 700);
        // The line carries three figures, a quantity of 10 and a foreign amount of 100 beside the
        // amount of 700, so a column mixed up on the way shows in the comparison.
        goods.GetDouble(CCwBill::ColQuantity) = 10;
        goods.GetDouble(CCwBill::ColForeign) = 100;
        ASSERT_EQ(save(header(QStringLiteral("20230320"), QStringLiteral("J0002")),
                       {goods, entry(QStringLiteral("1001"), -1, 700)}),
                  2)
            << error().toStdString();
    }

    // The interface files of the kind (0 national, 1 audit) in a folder of their own.
    QString exportSet(int kind)
    {
        const QString folder = QDir(work.path()).filePath(kind == 0 ? QStringLiteral("gb") : QStringLiteral("audit"));
        QDir().mkpath(folder);
        QString descriptor;
        // The descriptor comes from step 3 for the national set and step 5 for the audit set. The
        // arguments travel as one tab-separated text, such as "0", "2023" and the folder.
        const int descriptorStep = kind == 0 ? 3 : 5;
        const QString args = QStringLiteral("%1\t2023\t%2").arg(kind).arg(folder);
        // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_EQ(RunInterfaceStep(&db, 1, descriptorStep, QString(), args, descriptor), 1) << error().toStdString();
        // The step only hands back the descriptor's text; it becomes a file here. The national set
        // is written as Unicode and the audit set is not, and tests that rewrite a file must keep
        // to the same choice.
        EXPECT_TRUE(CQoStdioFile::WriteTextFile(QDir(folder).filePath(GetStdFormatFileName(kind)), descriptor, kind == 0));
        QString unused;
        if (kind == 0) {
            EXPECT_EQ(RunInterfaceStep(&db, 1, 4, QString(), args, unused), 1) << error().toStdString();
        }
        return folder;
    }

    // Converts the folder into the target, answering every question with the answer.
    int convert(const QString& source, CQoInterfaceImportResult& result, int answer = QoAnswerYes,
                const QString& password = QStringLiteral("abc123"))
    {
        CQoQuestion question;
        // The password is given twice alike, so that this helper passes the confirmation; a
        // mismatch has to be tested by calling the import directly.
        const CQoInterfaceImport request {source, target(), password, password};
        int done = 0;
        // Each round runs the import from the beginning with the same question object, which
        // brings the earlier answer along. Three rounds are the limit, so a question that keeps
        // coming back cannot hang the test.
        for (int round = 0; round < 3; ++round) {
            done = ImportInterfaceData(request, result, &question);
            if (!question.IsPending())
                break;
            // Kept in the member, so that a test can tell which questions were asked and that none
            // was. The list grows over several conversions unless the test clears it.
            questions << question.GetText();
            if (!question.Answer(answer))
                break;
        }
        return done;
    }
    // Just the path: nothing creates the folder here, and some tests check that a refused import
    // has not created it either.
    QString target() const { return QDir(work.path()).filePath(QStringLiteral("目标")); }
    // Every file below the target folder, relative to it.
    QStringList targetFiles() const
    {
        QStringList files;
        // Hidden files are listed as well, so a leftover under a dotted name would show. Folders
        // are not, so an empty unit folder goes unnoticed.
        QDirIterator it(target(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << QDir(target()).relativeFilePath(it.next());
        files.sort();
        return files;
    }

    static QStringList rowsOf(CQodbs& on, const QString& sql, int columns) { return ExchangeRows(on, sql, columns); }
    int logRows() { return count(QStringLiteral("QoLog")); }

    // A copy of an exported set in a folder of its own, to be damaged.
    QString copySet(const QString& from, const QString& name)
    {
        const QString to = QDir(work.path()).filePath(name);
        QDir().mkpath(to);
        // QFile::copy does not write over an existing file, so the name has to be one the test has
        // not used yet.
        for (const QString& file : QDir(from).entryList(QDir::Files))
            EXPECT_TRUE(QFile::copy(QDir(from).filePath(file), QDir(to).filePath(file)));
        return to;
    }
    static QStringList linesOf(const QString& path)
    {
        // The break after the last line would give an empty part at the end; skipping empty parts
        // makes the size of the list the number of lines.
        return CQoStdioFile::ReadTextFile(path).split(u'\n', Qt::SkipEmptyParts);
    }
    static void writeLines(const QString& path, const QStringList& lines, bool unicode)
    {
        ASSERT_TRUE(CQoStdioFile::WriteTextFile(path, lines.join(u'\n') + u'\n', unicode));
    }
    // A file that cannot be opened gives the same empty array as an empty file, so a test for
    // absence has to ask QFileInfo::exists.
    static QByteArray bytesOf(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir work;
    QStringList questions;
};

TEST_P(InterfaceImportTest, ALedgerExportedInEitherLayoutImportsWithItsAccountsOpeningsAndLines)
{
    ledger();
    if (HasFatalFailure())
        return;
    // Sums the signed amounts per account and item, so the comparison does not depend on how many
    // rows make up an opening: 1001 gives 500, 2001 gives -300.
    const QString openings = QStringLiteral("Select KNO,K0,K1,sum(F*MY) From CWBOOK1 Where YE='0' Group By KNO,K0,K1 Order By KNO,K0,K1");
    const QString lines = QStringLiteral("Select TT,CER,KNO,K0,K1,F,MY,NU,WB From CWBOOK1 Where YE='1' Order By TT,CER,F,KNO");
    // Both layouts are taken from the same books, and each is then compared with as much as it can
    // carry.
    for (const int kind : {0, 1}) {
        SCOPED_TRACE(kind);
        const QString folder = exportSet(kind);
        CQoInterfaceImportResult result;
        ASSERT_EQ(convert(folder, result), 1) << result.refusal.toStdString();
        // Neither the interface files nor the data file made from them stay open once the
        // import has ended.
        QStringList stillOpen;
        // The links under /proc/self/fd show resolved paths, so the temporary folder's path must
        // be resolved too, or a link on the way to it would hide every match.
        const QString workPath = QFileInfo(work.path()).canonicalFilePath();
        // On Linux this folder holds one link per open descriptor of the process. QDir::System
        // also lets in links whose target is no existing file, such as those of sockets.
        for (const QFileInfo& fd : QDir(QStringLiteral("/proc/self/fd")).entryInfoList(QDir::System | QDir::Files)) {
            // The slash at the end keeps a neighbouring folder whose name merely begins alike from
            // matching.
            if (fd.symLinkTarget().startsWith(workPath + u'/'))
                stillOpen << fd.symLinkTarget();
        }
        EXPECT_EQ(stillOpen, QStringList());
        // The national set writes the unit with a full-width quote as well.
        const QString unit = kind == 0 ? QStringLiteral("单位＇甲") : QStringLiteral("单位'甲");
        EXPECT_EQ(QDir(target()).relativeFilePath(result.created), unit + QStringLiteral("/2023.vqd"));
        // The new file is read through a connection of its own, which leaves db free for the same
        // query on the other side.
        CQodbs imported(QoDbLocal);
        ASSERT_TRUE(imported.Open(result.created, CQoConnInfo(QoDbLocal))) << imported.GetLastError().toStdString();
        if (kind == 0) {
            // The national set writes names with full-width quotes and keeps the items.
            EXPECT_EQ(rowsOf(imported, QStringLiteral("Select NA From CWPRG10 Where KNO='1001'"), 1),
                      QStringList {QStringLiteral("现金＇＂甲")});
            for (const char* table : {"CWPRG_FZ0", "CWPRG_FZ1"}) {
                const QString sql = QStringLiteral("Select KNO,NA From %1 Order By KNO").arg(QLatin1String(table));
                EXPECT_EQ(rowsOf(imported, sql, 2), rowsOf(db, sql, 2)) << table;
            }
            EXPECT_EQ(rowsOf(imported, openings, 4), rowsOf(db, openings, 4));
            EXPECT_EQ(rowsOf(imported, lines, 9), rowsOf(db, lines, 9));
            EXPECT_EQ(rowsOf(imported, QStringLiteral("Select CK From CWPRG10 Where KNO='1221'"), 1),
                      rowsOf(db, QStringLiteral("Select CK From CWPRG10 Where KNO='1221'"), 1));
        } else {
            // The audit set keeps names as stored, and no items.
            EXPECT_EQ(rowsOf(imported, QStringLiteral("Select NA From CWPRG10 Where KNO='1001'"), 1),
                      QStringList {QStringLiteral("现金'\"甲")});
            // Without items the opening of 1221 can be compared per account only, so K0 and K1 are
            // left out of the grouping here and out of the lines below.
            const QString sums = QStringLiteral("Select KNO,sum(F*MY) From CWBOOK1 Where YE='0' Group By KNO Order By KNO");
            EXPECT_EQ(rowsOf(imported, sums, 2), rowsOf(db, sums, 2));
            const QString plain = QStringLiteral("Select TT,CER,KNO,F,MY,NU,WB From CWBOOK1 Where YE='1' Order By TT,CER,F,KNO");
            EXPECT_EQ(rowsOf(imported, plain, 7), rowsOf(db, plain, 7));
            EXPECT_EQ(rowsOf(imported, QStringLiteral("Select KNO,NA From WBT"), 2), (QStringList {"USD|美元"}));
        }
        // Only the audit set tells an account's currency.
        const QString chart = kind == 0 ? QStringLiteral("Select KNO,F,NU From CWPRG10 Order By KNO")
                                        : QStringLiteral("Select KNO,F,NU,WB From CWPRG10 Order By KNO");
        // The column count follows the query chosen above: 4 - 1 = 3 for the national set, 4 - 0 =
        // 4 for the audit set with its currency.
        EXPECT_EQ(rowsOf(imported, chart, 4 - (kind == 0)), rowsOf(db, chart, 4 - (kind == 0)));
        EXPECT_EQ(rowsOf(imported, QStringLiteral("Select TT,CER From CWDIR1 Order By TT"), 2),
                  (QStringList {"202301|J0001", "202303|J0002"}));
        EXPECT_EQ(rowsOf(imported, QStringLiteral("Select NA From SysTab"), 1), QStringList {unit});
        COpr reviewer;
        // The new file has operators of its own: 103 comes without a password, while the
        // administrator gets the one typed for the conversion.
        ASSERT_EQ(reviewer.SelectByCode(&imported, QStringLiteral("103")), 1);
        EXPECT_EQ(reviewer.GetName(), QStringLiteral("审核员"));
        EXPECT_FALSE(reviewer.HasPassword());
        COpr administrator;
        ASSERT_EQ(administrator.SelectByCode(&imported, kOprAdministrator), 1);
        EXPECT_EQ(administrator.VerifyPassword(&imported, QStringLiteral("abc123")), 1);
        // Closed before it is deleted, so that no open connection holds the file when it is
        // removed.
        imported.Close();
        ASSERT_TRUE(QFile::remove(result.created));
    }
}

TEST_P(InterfaceImportTest, AConversionKeepsTheOpenDataFileAndLogsThereOnlyWhenItSucceeds)
{
    ledger();
    if (HasFatalFailure())
        return;
    const QString folder = exportSet(0);
    const int logsBefore = logRows();
    // The year the open data file must still show after the import has worked on another one.
    app->SysTab().SetYear(2023);
    CQoInterfaceImportResult result;
    ASSERT_EQ(convert(folder, result), 1) << result.refusal.toStdString();
    EXPECT_EQ(app->SysTab().Year(), 2023);
    EXPECT_EQ(questions, QStringList {QStringLiteral("转换后的目标文件：“%1”，真的要转换吗？").arg(QDir::toNativeSeparators(result.created))});
    // The import works on a second database, so the application's pointer, its operator and the
    // open connection are checked to be the old ones afterwards.
    EXPECT_EQ(app->GetDb(), &db);
    EXPECT_TRUE(db.IsOpen());
    EXPECT_EQ(app->SysTab().operatorCode, QStringLiteral("101"));
    // Exactly one line more, written into the log of the open data file and not of the new one.
    EXPECT_EQ(logRows(), logsBefore + 1);
    EXPECT_EQ(scalar(QStringLiteral("Select sNote From QoLog Where nTaskID=45")),
              QStringLiteral("从标准接口数据文件中导入：%1").arg(QDir::toNativeSeparators(result.created)));
    // Reads the file at once through a lambda called on the spot, which lets the bytes be const.
    // They are the measure for the refused replacement below.
    const QByteArray firstFile = [&] {
        QFile f(result.created);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();

    // Converting again asks to replace it; No leaves it as it was.
    questions.clear();
    EXPECT_EQ(convert(folder, result, QoAnswerNo), 0);
    EXPECT_EQ(questions.size(), 1);
    // With the file in place the wording differs: the first conversion's question starts with
    // 转换后的目标文件, this one with 目标文件.
    EXPECT_TRUE(questions.value(0).startsWith(QStringLiteral("目标文件：“"))) << questions.value(0).toStdString();
    EXPECT_EQ(targetFiles(), QStringList {QStringLiteral("单位＇甲/2023.vqd")});
    QFile same(QDir(target()).filePath(QStringLiteral("单位＇甲/2023.vqd")));
    ASSERT_TRUE(same.open(QIODevice::ReadOnly));
    EXPECT_EQ(same.readAll(), firstFile);
    EXPECT_EQ(logRows(), logsBefore + 1);
}

TEST_P(InterfaceImportTest, AFailingConverterLeavesNoDataFileAndNoLogLine)
{
    ledger();
    if (HasFatalFailure())
        return;
    // One write to be broken on the way: the layout to import and a piece of text that picks the
    // statement.
    struct Case {
        int kind;
        const char* statement; // the first writing statement containing it fails (the bulk path names
                               // its writes "Copy <table>(…)")
    };
    // The bracket in "CWBOOK1(" confines the fault to statements that open a column list right
    // after the table's name; a text like "From CWBOOK1 Where" does not match.
    const Case cases[] {
        {0, "CWPRG_FZ_GRP"}, {0, "CWPRG_FZ1"}, {0, "CWPRG10"}, {0, "CERCLS"},
        {0, "CWBOOK1("}, {0, "CWDIR1"}, {1, "WBT"}, {1, "CWPRG10"},
        {1, "CWDIR1"}, {1, "CWBOOK1("}, {1, "CERCLS"},
    };
    // Exported once and before a fault is set, so the fault can hit nothing but the import. The
    // array is indexed by the kind.
    const QString folders[] {exportSet(0), exportSet(1)};
    const int logsBefore = logRows();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.statement) + " kind " + std::to_string(c.kind));
        bool failed = false;
        const QString statement = QString::fromLatin1(c.statement);
        CQodbs::SetStatementFault([&](const QString& sql) {
            // Reading statements pass, and so does everything after the first hit, so the import's
            // own cleaning up is not broken as well.
            if (failed || !sql.contains(statement, Qt::CaseInsensitive) || sql.startsWith(QLatin1String("select"), Qt::CaseInsensitive))
                return false;
            failed = true;
            return true;
        });
        CQoInterfaceImportResult result;
        EXPECT_EQ(convert(folders[c.kind], result), 0);
        // Taken out before the checks: they run statements themselves, and the handler refers to
        // locals of this round that end with it.
        CQodbs::SetStatementFault(nullptr);
        // Tells a table the import no longer writes from a failure it did not notice.
        EXPECT_TRUE(failed) << "the statement never ran";
        EXPECT_TRUE(result.created.isEmpty());
        EXPECT_EQ(targetFiles(), QStringList());
        EXPECT_EQ(app->GetDb(), &db);
        EXPECT_EQ(app->SysTab().operatorCode, QStringLiteral("101"));
        EXPECT_EQ(logRows(), logsBefore);
    }
}

// A set the import refused tells why on every attempt; mended, it converts on the next attempt
// as it would on a fresh start.
TEST_P(InterfaceImportTest, AFolderMendedAfterARefusalConvertsOnTheNextAttempt)
{
    ledger();
    if (HasFatalFailure())
        return;
    const QString folder = exportSet(1);
    const QString descriptor = QDir(folder).filePath(QStringLiteral("Format.ini"));
    // The raw bytes are kept beside the decoded text, so that mending restores the file exactly
    // instead of encoding the text anew.
    const QByteArray whole = bytesOf(descriptor);
    QString text = CQoStdioFile::ReadTextFile(descriptor);
    const qsizetype from = text.indexOf(QStringLiteral("[货币]"));
    ASSERT_GE(from, 0);
    // Removes from the section's heading up to the bracket of the next heading, which relies on
    // another section coming after this one.
    text.remove(from, text.indexOf(u'[', from + 1) - from);
    ASSERT_TRUE(CQoStdioFile::WriteTextFile(descriptor, text, false));
    // Each attempt on the damaged set says, in its one message, that the file was not made and
    // why, and leaves nothing behind.
    CQoInterfaceImportResult result;
    for (int attempt = 0; attempt < 2; ++attempt) {
        SCOPED_TRACE(attempt);
        // The recorder is emptied per attempt, so a message shown in the second one cannot hide
        // behind the first.
        rec.messages.clear();
        EXPECT_EQ(convert(folder, result), 0);
        EXPECT_EQ(rec.messages, QStringList());
        // section(u'\n', 1) gives all after the first line break: the first line names the data
        // file that was not made, the rest is the reason.
        EXPECT_EQ(result.refusal.section(u'\n', 1), QStringLiteral("找不到货币表的格式定义！")) << result.refusal.toStdString();
        EXPECT_TRUE(result.refusal.startsWith(QStringLiteral("创建目标数据文件："))) << result.refusal.toStdString();
        EXPECT_EQ(targetFiles(), QStringList());
    }

    QFile mended(descriptor);
    // Opening with WriteOnly cuts the file to nothing, so none of the damaged text stays behind
    // the restored bytes.
    ASSERT_TRUE(mended.open(QIODevice::WriteOnly));
    mended.write(whole);
    mended.close();
    ASSERT_EQ(convert(folder, result), 1) << result.refusal.toStdString();
    EXPECT_EQ(targetFiles(), QStringList {QStringLiteral("单位'甲/2023.vqd")});
}

// The unit is the name the ledger's file gives, at the identity row's whole width rather than
// the conversions' 40 characters; a file that names no unit gives the data file none.
TEST_P(InterfaceImportTest, TheUnitKeepsTheNameItsFileGivesAtTheRowsWholeWidth)
{
    ledger();
    if (HasFatalFailure())
        return;
    // Four characters and 110 more make 114. The folder takes all of them, the identity row the
    // first 100.
    const QString longName = QStringLiteral("单位'甲") + QString(110, u'x');
    const struct {
        const char* name;
        QString unitName;
        QString folder;
        QString written;
    } cases[] = {
        {"a name longer than the row", longName, longName, longName.left(100)},
        {"no name", QString(), QStringLiteral("未指定核算单位"), QString()},
    };
    // Exported once; each case alters a copy of its own.
    const QString exported = exportSet(1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = copySet(exported, QString::fromLatin1(c.name));
        const QString descriptor = QDir(folder).filePath(QStringLiteral("Format.ini"));
        QString text = CQoStdioFile::ReadTextFile(descriptor);
        // With MultilineOption the $ matches at the end of a line, so only a line whose value is
        // exactly this name is replaced.
        const QRegularExpression unitLine(QStringLiteral("单位名称=单位'甲$"), QRegularExpression::MultilineOption);
        // Without this check a changed export would leave the text as it was, and the cases would
        // run on the ordinary name.
        ASSERT_TRUE(text.contains(unitLine));
        text.replace(unitLine, QStringLiteral("单位名称=") + c.unitName);
        ASSERT_TRUE(CQoStdioFile::WriteTextFile(descriptor, text, false));
        CQoInterfaceImportResult result;
        ASSERT_EQ(convert(folder, result), 1) << result.refusal.toStdString();
        EXPECT_EQ(QDir(target()).relativeFilePath(result.created), c.folder + QStringLiteral("/2023.vqd"));
        CQodbs imported(QoDbLocal);
        ASSERT_TRUE(imported.Open(result.created, CQoConnInfo(QoDbLocal))) << imported.GetLastError().toStdString();
        EXPECT_EQ(rowsOf(imported, QStringLiteral("Select NA From SysTab"), 1), QStringList {c.written});
        // The unit's name is all the import writes of the unit: the ledger's rows come in as ever.
        EXPECT_EQ(rowsOf(imported, QStringLiteral("Select TT,CER From CWDIR1 Order By TT"), 2),
                  (QStringList {"202301|J0001", "202303|J0002"}));
    }
}

// Shows that wrong input is refused before the first question and before the target folder exists:
// first the year in the file, then the administrator's password.
TEST_P(InterfaceImportTest, AYearOutsideTheCalendarIsRefusedBeforeAnythingIsMade)
{
    // One year with more than four digits and one below the first.
    for (const char* year : {"12345", "0"}) {
        const QString folder = QDir(work.path()).filePath(QString::fromLatin1(year));
        QDir().mkpath(folder);
        ASSERT_TRUE(CQoStdioFile::WriteTextFile(QDir(folder).filePath(QStringLiteral("Format.ini")),
                                                QStringLiteral("[帐套]\r\n单位名称=甲\r\n会计年度=%1\r\n").arg(QLatin1String(year)),
                                                false));
        CQoInterfaceImportResult result;
        EXPECT_EQ(convert(folder, result), 0);
        EXPECT_EQ(result.refusal, QStringLiteral("会计年度“%1”不合适！").arg(QLatin1String(year)));
        // Even the confirmation of the target is not reached, as the year is part of the target's
        // file name.
        EXPECT_TRUE(questions.isEmpty());
        EXPECT_FALSE(QFileInfo::exists(target()));
    }
    // The administrator of the new file gets a password typed twice.
    ledger();
    CQoInterfaceImportResult result;
    // Both entries are empty and therefore equal, so this must be refused as an empty password and
    // not as a mismatch.
    EXPECT_EQ(convert(exportSet(1), result, QoAnswerYes, QString()), 0);
    EXPECT_EQ(result.refusal, QStringLiteral("管理员密码不能为空！"));
    CQoQuestion question;
    // Called without convert(), which would give the same password twice.
    EXPECT_EQ(ImportInterfaceData({exportSet(1), target(), QStringLiteral("a1"), QStringLiteral("a2")}, result, &question), 0);
    EXPECT_EQ(result.refusal, QStringLiteral("两次输入不一致！请重新确认。"));
    EXPECT_FALSE(QFileInfo::exists(target()));
}


// A data file whose groups carry no archive names exports an empty archive section; the import
// then keeps the new data file's groups, and an account without archives must not fall into
// one of them (its empty name is no group's name), or its openings would be passed over. The
// same holds for a descriptor without the section at all.
TEST_P(InterfaceImportTest, AccountsWithoutArchivesKeepTheirOpeningsAndNoGroup)
{
    ledger();
    if (HasFatalFailure())
        return;
    // Only accounts without groups carry the books here.
    ASSERT_TRUE(db.Execute(QStringLiteral("Delete From CWBOOK1 Where KNO='1221' Or CER='J0001'")));
    // The voucher's header goes with its lines, and the account 1221 with its rows, so that what
    // is left is consistent for the export.
    ASSERT_TRUE(db.Execute(QStringLiteral("Delete From CWDIR1 Where CER='J0001'")));
    ASSERT_TRUE(db.Execute(QStringLiteral("Delete From CWPRG10 Where KNO='1221'")));
    // Clears both name columns of every group; the groups themselves stay.
    ASSERT_TRUE(db.Execute(QStringLiteral("Update CWPRG_FZ_GRP Set NA='',NT=''")));
    const QString folder = exportSet(0);
    const QString gssm = QDir(folder).filePath(QStringLiteral("GSSM.TXT"));
    ASSERT_TRUE(CQoStdioFile::ReadTextFile(gssm).contains(QStringLiteral("[辅助核算项档案]")));
    const QString without = copySet(folder, QStringLiteral("无档案"));
    QString text = CQoStdioFile::ReadTextFile(gssm);
    // The pattern takes the heading and everything up to the next opening bracket, which starts
    // the following section.
    text.remove(QRegularExpression(QStringLiteral("\\[辅助核算项档案\\][^\\[]*")));
    ASSERT_TRUE(CQoStdioFile::WriteTextFile(QDir(without).filePath(QStringLiteral("GSSM.TXT")), text, true));

    const QString openings = QStringLiteral("Select KNO,F,MY From CWBOOK1 Where YE='0' Order By KNO");
    // The first source holds the section without names, the second lacks it. The second is the one
    // where no account at all may carry a group.
    for (const QString& source : {folder, without}) {
        SCOPED_TRACE(source.toStdString());
        CQoInterfaceImportResult result;
        ASSERT_EQ(convert(source, result), 1) << result.refusal.toStdString();
        CQodbs imported(QoDbLocal);
        ASSERT_TRUE(imported.Open(result.created, CQoConnInfo(QoDbLocal))) << imported.GetLastError().toStdString();
        EXPECT_EQ(rowsOf(imported, openings, 3), rowsOf(db, openings, 3));
        // 1122 and 1123 carry staff under the export's stand-in name; every other account
        // carries no group.
        EXPECT_EQ(rowsOf(imported,
                         QStringLiteral("Select KNO From CWPRG10 Where CK Like '%1%' Or NT<>'' Order By KNO"), 1),
                  source == folder ? QStringList({"1122", "1123"}) : QStringList())
            << rowsOf(imported, QStringLiteral("Select KNO,CK,NT From CWPRG10"), 3).join(u' ').toStdString();
        // Both sources name the same unit and year, so without the removal the second round would
        // find the first one's file in its place.
        imported.Close();
        ASSERT_TRUE(QFile::remove(result.created));
    }
}

// Lines that cannot be read, amounts that are no amounts and dates that are no days of the year
// are left out and counted; a voucher that lost a line on the way is not imported at all, even
// where its other lines balance, and the operator is told which. The intact voucher comes in.
TEST_P(InterfaceImportTest, DamagedLinesAreCountedAndTheirVouchersRefused)
{
    ledger();
    if (HasFatalFailure())
        return;
    const QString national = copySet(exportSet(0), QStringLiteral("坏国标"));
    const QString jzpz = QDir(national).filePath(QStringLiteral("JZPZ.txt"));
    QStringList lines = linesOf(jzpz);
    // Two vouchers of two lines each. The indexes used below depend on this: 0 and 1 are J0001, 2
    // and 3 are J0002.
    ASSERT_EQ(lines.size(), 4);
    // J0001 loses its credit line to garbage; J0002's debit is written with letters.
    lines[1] = QStringLiteral("乱码");
    // The columns are separated by tabs; column 6 is the debit amount and column 7 the credit
    // amount.
    QStringList debit = lines[2].split(u'\t');
    debit[6] = QStringLiteral("7OO.OO");
    lines[2] = debit.join(u'\t');
    // A balanced voucher on a day no calendar has, one of another year, one with amounts that
    // are no numbers, and an intact one.
    const auto voucher = [&](const QString& date, const QString& number, const QString& amount) {
        // Starts from the one line that stays undamaged and sets the date, number, account and the
        // two amounts. The debit goes to 1001 and the same text as credit to 2001, so the pair
        // balances by its making and only a bad date or amount can keep it out.
        QStringList d = lines[3].split(u'\t');
        d[0] = u'"' + date + u'"';
        d[2] = u'"' + number + u'"';
        d[5] = QStringLiteral("\"1001\"");
        d[6] = amount;
        d[7] = QStringLiteral("0");
        QStringList c = d;
        c[5] = QStringLiteral("\"2001\"");
        c[6] = QStringLiteral("0");
        c[7] = amount;
        lines << d.join(u'\t') << c.join(u'\t');
    };
    voucher(QStringLiteral("20230230"), QStringLiteral("0003"), QStringLiteral("5.00"));
    voucher(QStringLiteral("20220601"), QStringLiteral("0004"), QStringLiteral("5.00"));
    voucher(QStringLiteral("20230601"), QStringLiteral("0005"), QStringLiteral("nan"));
    voucher(QStringLiteral("20230602"), QStringLiteral("0006"), QStringLiteral("1e309"));
    // Four hundred digits pass as text, but are beyond both the column and the range of a double;
    // the next voucher has thirty digits, which a double can hold and the column cannot.
    voucher(QStringLiteral("20230603"), QStringLiteral("0007"), QString(400, u'9'));
    voucher(QStringLiteral("20230604"), QStringLiteral("0008"), QStringLiteral("123456789012345678901234567890"));
    voucher(QStringLiteral("20230605"), QStringLiteral("0009"), QStringLiteral("5.00"));
    // A voucher whose readable lines balance beside a pair that cannot be read.
    voucher(QStringLiteral("20230606"), QStringLiteral("0010"), QStringLiteral("5.00"));
    // The same number a second time makes a voucher of four lines. The first pair balances by
    // itself, so taking only the readable lines would let a partial voucher in.
    voucher(QStringLiteral("20230606"), QStringLiteral("0010"), QStringLiteral("5.OO"));
    writeLines(jzpz, lines, true);
    // An opening no column holds.
    const QString kmye = QDir(national).filePath(QStringLiteral("KMYE.txt"));
    QStringList openings = linesOf(kmye);
    for (QString& line : openings) {
        // The closing quote is part of the comparison, so an account whose code merely begins with
        // 1001 is left alone.
        if (line.startsWith(QStringLiteral("\"1001\""))) {
            QStringList f = line.split(u'\t');
            f[3] = QStringLiteral("inf");
            line = f.join(u'\t');
        }
    }
    writeLines(kmye, openings, true);

    CQoInterfaceImportResult result;
    // Lines left out do not make the import fail: it returns 1, and what is missing is told in the
    // report.
    ASSERT_EQ(convert(national, result), 1) << result.refusal.toStdString();
    // The eleven amounts are one line of J0002, two each of 0005 to 0008 and the second pair of
    // 0010: 1 + 8 + 2. The seven vouchers are J0001, J0002, 0005 to 0008 and 0010; 0003 and 0004
    // appear in the line counts for their dates.
    for (const char* told : {"记账凭证：无法读取1行，日期不在本年度内2行，日期不是有效日期2行，金额不是有效数字或超出范围11行", "科目余额及发生额：金额不是有效数字或超出范围1行",
                             "下列7张凭证未导入", "2023年01月 J0001（借贷不平衡）", "2023年03月 J0002（第1行：金额不是有效数字或超出范围）",
                             "2023年06月 J0008（第1行：金额不是有效数字或超出范围）", "2023年06月 J0010（第3行：金额不是有效数字或超出范围）"})
        EXPECT_TRUE(result.report.contains(QString::fromUtf8(told))) << told << "\n" << result.report.toStdString();
    CQodbs imported(QoDbLocal);
    ASSERT_TRUE(imported.Open(result.created, CQoConnInfo(QoDbLocal))) << imported.GetLastError().toStdString();
    // Of all the vouchers just one came in. Sorting by F downwards puts the debit line, with 1,
    // before the credit line, with -1.
    EXPECT_EQ(rowsOf(imported, QStringLiteral("Select T,CER,KNO,F,MY From CWBOOK1 Where YE='1' Order By F Desc"), 5),
              (QStringList {"20230605|J0009|1001|1|5", "20230605|J0009|2001|-1|5"}));
    EXPECT_EQ(rowsOf(imported, QStringLiteral("Select TT,CER From CWDIR1"), 2), QStringList {"202306|J0009"});
    EXPECT_EQ(rowsOf(imported, QStringLiteral("Select KNO From CWBOOK1 Where YE='0' Order By KNO"), 1),
              (QStringList {"1221", "2001"}));
    imported.Close();

    // The audit set alike: its voucher with an amount beyond every column is refused whole.
    const QString audit = copySet(exportSet(1), QStringLiteral("坏协标"));
    const QString pz = QDir(audit).filePath(QStringLiteral("凭证.txt"));
    QStringList auditLines = linesOf(pz);
    ASSERT_EQ(auditLines.size(), 4);
    QStringList f = auditLines[0].split(u'\t');
    // The damaged amount goes into one of the two amount columns and zero into the other, so the
    // line has a single thing wrong with it.
    f[9] = QStringLiteral("1e309");
    f[10] = QStringLiteral("0");
    auditLines[0] = f.join(u'\t');
    writeLines(pz, auditLines, false);
    CQoInterfaceImportResult auditResult;
    ASSERT_EQ(convert(audit, auditResult), 1) << auditResult.refusal.toStdString();
    EXPECT_TRUE(auditResult.report.contains(QStringLiteral("凭证：金额不是有效数字或超出范围1行"))) << auditResult.report.toStdString();
    CQodbs auditImported(QoDbLocal);
    ASSERT_TRUE(auditImported.Open(auditResult.created, CQoConnInfo(QoDbLocal)));
    // One header is left of two: the voucher was refused together with its intact line.
    EXPECT_EQ(rowsOf(auditImported, QStringLiteral("Select Count(*) From CWDIR1"), 1), QStringList {"1"});
    // Looks in both directions for an amount that slipped through as a huge number, which the
    // count of headers alone would not show.
    EXPECT_EQ(rowsOf(auditImported, QStringLiteral("Select Count(*) From CWBOOK1 Where YE='1' And (MY>1e15 Or MY<-1e15)"), 1),
              QStringList {"0"});
}

// What an import leaves out is listed in the unit folder's conversion list, as the conversions
// list theirs: an earlier list goes to the trash where the operator agreed to replace the year's
// data file, and is written over where something is listed for a new one; an import that lists
// nothing or fails leaves it as it was.
TEST_P(InterfaceImportTest, WhatTheImportLeavesOutIsListedWhereTheConversionsListTheirs)
{
    ledger();
    if (HasFatalFailure())
        return;
    const QString intact = exportSet(0);
    const QString damaged = copySet(intact, QStringLiteral("坏行"));
    QStringList lines = linesOf(QDir(damaged).filePath(QStringLiteral("JZPZ.txt")));
    // J0001 loses its second line and no longer balances, which gives the one line and the one
    // voucher of the expected list.
    lines[1] = QStringLiteral("乱码");
    writeLines(QDir(damaged).filePath(QStringLiteral("JZPZ.txt")), lines, true);
    const QString broken = copySet(intact, QStringLiteral("无科目"));
    // Without its chart of accounts the set cannot be imported at all; this is the case that
    // fails.
    ASSERT_TRUE(QFile::remove(QDir(broken).filePath(QStringLiteral("KJKM.txt"))));

    const QString unit = QDir(target()).filePath(QStringLiteral("单位＇甲"));
    const QString listFile = unit + QStringLiteral("/转换清单.txt");
    const QByteArray earlier("2022年度：\n    an earlier run's line\n");
    // The list opens with the year and repeats the report below it, each line set in by four
    // spaces.
    const QString listed = QStringLiteral("2023年度：\n    有1行数据不能使用，未导入：\n    记账凭证：无法读取1行\n"
                                          "    下列1张凭证未导入：\n    2023年01月 J0001（借贷不平衡）\n");
    // A row gives the state before the import and what must be found after it. The sources are
    // pointers to the three folders above, which outlive the table.
    const struct {
        const char* what;
        bool replacing;        // a data file of the year is there already
        const QString* source;
        bool converts;
        const char* list;      // the list afterwards: "earlier", "new" or "" for none
        bool earlierTrashed;
    } cases[] {
        {"a new file, nothing left out", false, &intact, true, "earlier", false},
        {"a new file, a voucher left out", false, &damaged, true, "new", false},
        {"a replaced file, nothing left out", true, &intact, true, "", true},
        {"a replaced file, a voucher left out", true, &damaged, true, "new", true},
        {"a failed import", true, &broken, false, "earlier", false},
    };
    const QByteArray dataHome = qgetenv("XDG_DATA_HOME");
    // The trash is looked up through this variable, and other tests in the process read it too.
    // The guard puts the value back even when an ASSERT leaves the test early.
    const auto restoreDataHome = qScopeGuard([&dataHome] { qputenv("XDG_DATA_HOME", dataHome); });
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new trash folder per case: a second file of the same name in one trash would be given
        // another name, and an earlier case's file could pass for this one's.
        const QString trash = QDir(work.path()).filePath(QStringLiteral("trash%1").arg(++n));
        ASSERT_TRUE(QDir().mkpath(trash));
        qputenv("XDG_DATA_HOME", QFile::encodeName(trash));
        // Every case starts from an empty target, to which just the earlier list and, where
        // wanted, an earlier data file are added.
        ASSERT_TRUE(QDir(target()).removeRecursively());
        ASSERT_TRUE(QDir().mkpath(unit));
        QFile old(listFile);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write(earlier);
        old.close();
        if (c.replacing) {
            // The file closes at the end of this block, before the import has to replace it. Its
            // content does not matter, as the import puts a new file in its place.
            QFile books(unit + QStringLiteral("/2023.vqd"));
            ASSERT_TRUE(books.open(QIODevice::WriteOnly));
            books.write("an earlier conversion");
        }
        CQoInterfaceImportResult result;
        EXPECT_EQ(convert(*c.source, result), c.converts ? 1 : 0) << result.refusal.toStdString();
        const QString list = QString::fromLatin1(c.list);
        // The result names the list only when this import wrote one, not when an earlier list is
        // still lying there.
        EXPECT_EQ(result.listFile, list == QLatin1String("new") ? listFile : QString());
        EXPECT_EQ(QFileInfo::exists(listFile), !list.isEmpty());
        if (list == QLatin1String("earlier"))
            EXPECT_EQ(bytesOf(listFile), earlier);
        else if (list == QLatin1String("new")) {
            EXPECT_EQ(QString::fromUtf8(bytesOf(listFile)), listed);
        }
        // Under the data home the desktop trash keeps the files themselves in Trash/files.
        const QString trashed = trash + QStringLiteral("/Trash/files/转换清单.txt");
        EXPECT_EQ(QFileInfo::exists(trashed), c.earlierTrashed);
        if (c.earlierTrashed) {
            EXPECT_EQ(bytesOf(trashed), earlier);
        }
    }
}

// A folder made to break the import: each is refused with its reason, the data file the import
// would replace stays byte for byte as it was, and the open data file is not touched.
TEST_P(InterfaceImportTest, HostileFoldersAreRefusedWithTheirReasonAndChangeNothing)
{
    ledger();
    if (HasFatalFailure())
        return;
    const QString exported = exportSet(0);
    // A good copy of the chart, so that the linked case is refused for being a link out of the
    // folder and not for what the file holds.
    const QString outside = QDir(work.path()).filePath(QStringLiteral("外部.txt"));
    ASSERT_TRUE(QFile::copy(QDir(exported).filePath(QStringLiteral("KJKM.txt")), outside));
    const auto xml = [](const QString& path, const QByteArray& body) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + body);
    };
    // Unit and year lead to the very data file prepared below, so an import that went on by
    // mistake would be seen to change it.
    const QByteArray ledgerHead = QStringLiteral("<电子账簿><电子账簿名称>单位＇甲</电子账簿名称><年度>2023</年度></电子账簿>").toUtf8();
    // The folder is made by a function, so each damaged set is built when its turn comes and
    // inside the trace that names it.
    struct Case {
        const char* what;
        std::function<QString()> folder; // the damaged folder
        QString told;                    // in the refusal or a message shown
    };
    // Counted beforehand because the message must name the line: one long line appended to n lines
    // is line n + 1.
    const qsizetype chartLines = linesOf(QDir(exported).filePath(QStringLiteral("KJKM.txt"))).size();
    const QList<Case> cases {
        {"an XML ledger nested 100000 deep",
         [&] {
             const QString folder = QDir(work.path()).filePath(QStringLiteral("深"));
             QDir().mkpath(folder);
             QByteArray deep;
             // All elements are closed again, so the text is complete and its depth is the one
             // thing wrong with it; the bound named in the message is 256.
             for (int i = 0; i < 100000; ++i)
                 deep += "<会计科目>";
             for (int i = 0; i < 100000; ++i)
                 deep += "</会计科目>";
             xml(QDir(folder).filePath(QStringLiteral("账簿.xml")), "<账簿>" + ledgerHead + deep + "</账簿>");
             return folder;
         },
         QStringLiteral("嵌套超过256层")},
        {"an XML ledger cut short",
         [&] {
             const QString folder = QDir(work.path()).filePath(QStringLiteral("断"));
             QDir().mkpath(folder);
             // Ends in the middle of a value, with three elements still open.
             xml(QDir(folder).filePath(QStringLiteral("账簿.xml")), "<账簿>" + ledgerHead + "<会计科目><科目编号>10");
             return folder;
         },
         QStringLiteral("处不完整")},
        {"a voucher file of 1 GiB and more",
         [&] {
             const QString folder = copySet(exported, QStringLiteral("大"));
             QFile big(QDir(folder).filePath(QStringLiteral("JZPZ.txt")));
             // One byte above the bound. Resizing extends the file without the test writing that
             // much data.
             EXPECT_TRUE(big.resize(kQoImportFileMaxBytes + 1));
             return folder;
         },
         QStringLiteral("超过了导入文件的上限")},
        {"a descriptor of 2 GiB",
         [&] {
             const QString folder = copySet(exported, QStringLiteral("大格式"));
             QFile big(QDir(folder).filePath(QStringLiteral("GSSM.TXT")));
             // The shift is done in 64 bits, because 2 << 30 is 2147483648, one more than a 32-bit
             // int holds.
             EXPECT_TRUE(big.resize(qint64(2) << 30));
             return folder;
         },
         QStringLiteral("超过了导入文件的上限")},
        {"a chart with a line beyond the bound",
         [&] {
             const QString folder = copySet(exported, QStringLiteral("长行"));
             const QString chart = QDir(folder).filePath(QStringLiteral("KJKM.txt"));
             QStringList lines = linesOf(chart);
             lines << QString(int(CQoStdioFile::MaxLineBytes), u'x');
             writeLines(chart, lines, true);
             return folder;
         },
         QStringLiteral("会计科目表文件第%1行超过").arg(chartLines + 1)},
        {"a chart that is a link to a file outside",
         [&] {
             const QString folder = copySet(exported, QStringLiteral("链接"));
             const QString chart = QDir(folder).filePath(QStringLiteral("KJKM.txt"));
             // QFile::link does not replace an existing file, so the copied chart has to go first.
             QFile::remove(chart);
             EXPECT_TRUE(QFile::link(outside, chart));
             return folder;
         },
         QStringLiteral("会计科目表文件“KJKM.txt”找不到！")},
        {"a 2010 ledger account without its code",
         [&] {
             const QString folder = QDir(work.path()).filePath(QStringLiteral("无编号"));
             QDir().mkpath(folder);
             // This first file is in order and gives unit and year, so the refusal has to come
             // from the ledger file, whose account has a name but no code.
             xml(QDir(folder).filePath(QStringLiteral("公共档案.xml")),
                 QStringLiteral("<公共档案><电子账簿><会计核算单位>单位＇甲</会计核算单位><单位类型>行政</单位类型>"
                                "<会计年度>2023</会计年度></电子账簿></公共档案>")
                     .toUtf8());
             xml(QDir(folder).filePath(QStringLiteral("总账.xml")),
                 QStringLiteral("<总账><会计科目><科目名称>现金</科目名称></会计科目></总账>").toUtf8());
             return folder;
         },
         QStringLiteral("总账文件中第1个会计科目没有科目编号")},
    };
    const QString replaced = QDir(target()).filePath(QStringLiteral("单位＇甲/2023.vqd"));
    QDir().mkpath(QFileInfo(replaced).path());
    QFile old(replaced);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("an earlier conversion");
    old.close();
    const int logsBefore = logRows();
    const QString books = QStringLiteral("Select TT,CER,KNO,F,MY From CWBOOK1 Order By TT,CER,KNO,F");
    const QStringList booksBefore = rowsOf(db, books, 5);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        rec.messages.clear();
        CQoInterfaceImportResult result;
        // The damaged set is built by the call in the argument, just before it is converted.
        EXPECT_EQ(convert(c.folder(), result), 0);
        // The reason may stand in the refusal or in a message shown, so both are searched; that
        // the refusal is not empty is checked by itself.
        const QString told = result.refusal + u'\n' + rec.messages.join(u'\n');
        EXPECT_TRUE(told.contains(c.told)) << told.toStdString();
        EXPECT_FALSE(result.refusal.isEmpty());
        EXPECT_EQ(bytesOf(replaced), QByteArray("an earlier conversion"));
        EXPECT_EQ(targetFiles(), QStringList {QStringLiteral("单位＇甲/2023.vqd")});
        EXPECT_EQ(logRows(), logsBefore);
        // The rows are compared in full, as an unchanged log alone would not show a line written
        // into the open books.
        EXPECT_EQ(rowsOf(db, books, 5), booksBefore);
    }
}

QOLT_ENGINE_SUITE(InterfaceImportTest);

TEST(InterfaceUnitFolderTest, TheUnitNamesAFolderBelowTheTargetOnly)
{
    // Characters with a meaning in paths become their full-width forms, so "../x" turns into one
    // plain name, and blanks at the ends go. An empty name, "." and ".." would mean the target
    // itself or its parent, so they give way to a fixed name.
    const QList<std::pair<QString, QString>> cases {
        {QStringLiteral("某单位"), QStringLiteral("某单位")},
        {QStringLiteral(" a/b "), QStringLiteral("a／b")},
        {QStringLiteral("../x"), QStringLiteral("..／x")},
        {QStringLiteral("c:\\d*?\"<>|"), QStringLiteral("c：＼d＊？＂＜＞｜")},
        {QString(), QStringLiteral("未指定核算单位")},
        {QStringLiteral("."), QStringLiteral("未指定核算单位")},
        {QStringLiteral(".."), QStringLiteral("未指定核算单位")},
    };
    for (const auto& [name, folder] : cases)
        EXPECT_EQ(InterfaceUnitFolderName(name), folder) << name.toStdString();
}

namespace {

// Works on a bare temporary folder without a database. Messages are caught by a handler for the
// length of a test, so that probing a bad folder does not open a box.
class InterfaceProbeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The handler refers to this object, so TearDown must put the previous one back before the
        // object is gone.
        previous = SetQoMessageHandler([this](QoMsgKind, const QString& text) { shown << text; });
    }
    void TearDown() override { SetQoMessageHandler(previous); }
    void write(const QString& name, const QString& text, bool unicode = false)
    {
        ASSERT_TRUE(CQoStdioFile::WriteTextFile(QDir(dir.path()).filePath(name), text, unicode));
    }
    QTemporaryDir dir;
    QStringList shown;
    QoMessageHandler previous;
};

} // namespace

TEST_F(InterfaceProbeTest, TheFolderTellsItsStandardUnitAndYear)
{
    // A kind of -1 means nothing is recognised. An empty message then stands for a complaint about
    // the descriptor, of which only the beginning is compared.
    struct Case {
        const char* what;
        std::function<void()> files;
        int kind;
        const char* unit;
        int year;
        const char* message;
    };
    // File names are found in any mixture of case, and the space inside "某 单位" is dropped from the
    // unit's name.
    const QList<Case> cases {
        {"empty folder", [] {}, -1, "", 0, "没有标准接口数据文件"},
        {"a descriptor in lower case with 账套",
         [&] { write(QStringLiteral("format.INI"), QStringLiteral("[账套]\r\n单位名称=某 单位\r\n会计年度=2004\r\n软件名称=甲\r\n")); },
         1, "某单位", 2004, ""},
        {"a descriptor without ledger",
         [&] { write(QStringLiteral("Format.ini"), QStringLiteral("[科目]\r\n文件名=a.txt\r\n")); }, -1, "", 0, ""},
        {"the national descriptor and its ledger line",
         [&] {
             // The descriptor names the ledger file and then its columns in order, by which the
             // quoted values are read: the first is the unit, the third the year 2005.
             write(QStringLiteral("GSSM.TXT"),
                   QStringLiteral("[电子账簿]\r\nDZZB.txt\r\n会计核算单位,C..60\r\n开发单位,C..60\r\n年度,C4\r\n"), true);
             write(QStringLiteral("dzzb.TXT"), QStringLiteral("\"乙单位\"\t\"某公司\"\t\"2005\"\r\n"), true);
         },
         0, "乙单位", 2005, ""},
        {"an XML file of the 2010 standard for enterprises",
         [&] {
             QFile xml(QDir(dir.path()).filePath(QStringLiteral("a.xml")));
             ASSERT_TRUE(xml.open(QIODevice::WriteOnly));
             // The element for the unit is empty, so the name comes from the ledger's own, 账簿; 企业
             // makes it the kind for enterprises, 2.
             xml.write(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><公共档案><电子账簿><电子账簿名称>账簿</电子账簿名称>"
                                      "<会计核算单位></会计核算单位><单位性质>企业</单位性质><会计年度>2011</会计年度>"
                                      "</电子账簿></公共档案>")
                           .toUtf8());
         },
         2, "账簿", 2011, ""},
        {"an XML file of another structure",
         [&] { write(QStringLiteral("b.xml"), QStringLiteral("<?xml version=\"1.0\"?><root><x/></root>")); }, -1, "", 0,
         "没有标准接口数据文件"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // All cases share one folder, so the files of the case before must go, or its descriptor
        // would be recognised again.
        for (const QString& name : QDir(dir.path()).entryList(QDir::Files))
            QFile::remove(QDir(dir.path()).filePath(name));
        c.files();
        CQoInterfaceProbe probe;
        const bool found = ProbeInterfaceFolder(dir.path(), probe);
        EXPECT_EQ(found, c.kind >= 0);
        EXPECT_EQ(probe.kind, c.kind);
        if (found) {
            EXPECT_EQ(probe.unitName, QString::fromUtf8(c.unit));
            EXPECT_EQ(probe.year, c.year);
            // Just the first two labels are fixed here; the second belongs to the standard's name,
            // checked in the value at index 1.
            EXPECT_EQ(probe.names.mid(0, 2), (QStringList {QStringLiteral("数据文件"), QStringLiteral("接口标准")}));
            EXPECT_EQ(probe.values.value(1), GetStdInterfaceName(c.kind));
        } else if (*c.message) {
            EXPECT_EQ(probe.message, QString::fromUtf8(c.message));
        } else {
            EXPECT_TRUE(probe.message.startsWith(QStringLiteral("格式文件“"))) << probe.message.toStdString();
        }
    }
}

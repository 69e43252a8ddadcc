/*
 * Checks what leaves a list: printing, page setup, and export to a workbook, a database file and a
 * PDF. A list with a fixed identity and a repeating pattern of three rows supplies the data, and
 * process-wide hooks are replaced so that no dialog or printer is involved. The written files are
 * then opened by independent means, such as SQLite, a zip reader and the PDF command-line tools.
 * Each replaced hook is put back at the end, because later tests in the same process would
 * otherwise still call it. The remaining tests cover the icon and list styles, the operator combo
 * and the split date edits.
 */
#include "controls/lists/ListExport.h"
#include "controls/lists/ListPrint.h"
#include "controls/lists/QoListCtrl.h"

#include "controls/app/CommandIds.h"
#include "controls/app/UiPrompts.h"
#include "controls/dialogs/CQoEdit.h"
#include "controls/lists/OperatorCombo.h"
#include "controls/lists/PeriodCombos.h"
#include "controls/lists/tests/FakeDataFile.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/TestEnv.h"
#include "tests/support/ZipMember.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QItemSelectionModel>
#include <QListView>
#include <QPrinter>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// A list with an identity: codes, names, a right-aligned balance and a right-aligned number
// that keeps its leading zeros.
class LedgerList : public CQoListCtrl {
public:
    // The row count is set in the initialiser list because FillItems, called from the body,
    // already reads it.
    explicit LedgerList(int rows = 3)
        : m_rows(rows)
    {
        SetDb(fake.own());
        SetColumns({80, 160, 100, 60},
                   {QStringLiteral("代码"), QStringLiteral("名称"), QStringLiteral("余额"), QStringLiteral("编号")});
        FillItems();
    }
    // Columns 2 and 3, the balance and the number, are right-aligned (1), and the two text columns
    // are not (0).
    int GetColumnFormat(int column) override { return column >= 2 ? 1 : 0; }
    // Returning 1 says that the list has an identity. The id and title given here reach the print
    // hooks and appear as the heading in the exported files.
    int GetRegName(int& id, QString& title) override
    {
        id = 77;
        title = QStringLiteral("科目余额表");
        return 1;
    }
    void FillItems() override
    {
        clear();
        // Values repeat every three rows. The balances include a thousands separator and an empty
        // cell, and the numbers include one with leading zeros, which are the cases where a
        // column's type has to be decided.
        static const char* const balances[] = {"1,234.50", "", "12"};
        static const char* const numbers[] = {"001", "12", "7"};
        for (int i = 0; i < m_rows; ++i) {
            // The second row carries an apostrophe, which XML and SQL output both have to cope
            // with.
            const QString name = i == 1 ? QStringLiteral("O'Brien 备用金") : QStringLiteral("名称%1").arg(i + 1);
            // The code is padded to two digits, K01 to K34, so that sorting by text keeps the row
            // order.
            AddRow({QStringLiteral("K%1").arg(i + 1, 2, 10, QLatin1Char('0')), name,
                    QString::fromLatin1(balances[i % 3]), QString::fromLatin1(numbers[i % 3])});
        }
    }
    FakeDataFile fake;
    int m_rows;
};

// The text of a PDF (a page of it when page > 0).
QString pdfText(const QString& path, int page = 0)
{
    QProcess p;
    QStringList args{QStringLiteral("-layout")};
    if (page > 0)
        args << "-f" << QString::number(page) << "-l" << QString::number(page);
    p.start(QStringLiteral("pdftotext"), args << path << "-");
    p.waitForFinished(-1);
    // Compatibility forms: the full-width letters of CID fonts, the radicals some fonts map to.
    return QString::fromUtf8(p.readAllStandardOutput()).normalized(QString::NormalizationForm_KC);
}

// Reads the number behind "Pages:" in the output of pdfinfo, and returns -1 when there is no such
// line.
int pdfPages(const QString& path)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {path});
    p.waitForFinished(-1);
    for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split('\n'))
        if (line.startsWith(QStringLiteral("Pages:")))
            return line.mid(6).trimmed().toInt();
    return -1;
}

// Installs page settings for the tests and puts the previous hooks back.
struct PageSettingsStore {
    // The hooks hold a pointer to this object, so it has to stay in place until its destructor
    // restores the old ones. The callback is copied into its hook because the parameter ends with
    // the constructor.
    explicit PageSettingsStore(std::function<void(QoListPageSettings&)> apply)
    {
        QoListPrintHooks h;
        h.loadPageSettings = [apply](CQodbs*, QoListPageSettings& set) {
            apply(set);
            return true;
        };
        h.showPageSetup = [this](int id, const QString& title, CQodbs*, QWidget*) {
            setups << QStringLiteral("%1 %2").arg(id).arg(title);
        };
        h.print = [this](const QoPrintTable& table, int id, const QString& title, CQodbs*, int command, QWidget*) {
            // One print job becomes one string: id, title, command, captions, row count and the
            // cell at row 1, column 1. That cell means the table needs at least two rows.
            printed << QStringLiteral("%1 %2 %3 %4 %5 %6")
                           .arg(id)
                           .arg(title)
                           .arg(command)
                           .arg(table.captions.join(u','))
                           .arg(table.rowCount())
                           .arg(table.text(1, 1));
            // Copied, because the test looks at the alignments after the print call has returned.
            alignments = table.alignments;
            return 1;
        };
        m_old = SetQoListPrintHooks(h);
    }
    ~PageSettingsStore() { SetQoListPrintHooks(m_old); }
    QStringList setups;
    QStringList printed;
    QList<int> alignments;
    QoListPrintHooks m_old;
};

// Collects from top to bottom, so the result is in row order whatever the order of selection was.
QStringList selectedCodes(QTreeWidget& l)
{
    QStringList out;
    for (int i = 0; i < l.topLevelItemCount(); ++i)
        if (l.topLevelItem(i)->isSelected())
            out << l.topLevelItem(i)->text(0);
    return out;
}

} // namespace

TEST(ListPrint, PrintHandsTheColumnsAndRowsToThePrinter)
{
    PageSettingsStore store([](QoListPageSettings&) {});
    LedgerList l(3);
    l.RunCommand(QoCmd::Print);
    ASSERT_EQ(store.printed.size(), 1);
    // The expected text stops after the row count, leaving the trailing cell text out of the
    // comparison.
    EXPECT_TRUE(store.printed.first().startsWith(QStringLiteral("77 科目余额表 57607 代码,名称,余额,编号 3 ")))
        << store.printed.first().toStdString();
    EXPECT_EQ(store.alignments.value(2), 1) << "the amounts are right-aligned";
}

TEST(ListPrint, PageSetupNeedsTheListsIdentity)
{
    PageSettingsStore store([](QoListPageSettings&) {});
    LedgerList l;
    l.RunCommand(QoCmd::PageSetup);
    EXPECT_EQ(store.setups, QStringList{QStringLiteral("77 科目余额表")});
    // Closing the data file takes the identity away. The command is then run in spite of being
    // disabled, to show that running it does not reach the page setup hook either.
    l.fake.open = false;
    EXPECT_EQ(l.IsCmdEnabled(QoCmd::PageSetup), 0);
    l.RunCommand(QoCmd::PageSetup);
    EXPECT_EQ(store.setups.size(), 1) << "no data file, no identity, no page setup";
}

// Each test starts with an empty export folder, so the folder listing can be compared exactly and
// shows leftovers as well as missing files.
class ListExportFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        QDir(dir()).removeRecursively();
        QDir().mkpath(dir());
        // The chooser reads the member when it is called, so a test sets its path just before
        // running SaveAs. The ending of that path selects the file format.
        m_old = SetQoSaveFileChooser([this](QWidget*, const QString&, const QStringList&, int&, const QString&) {
            return chosen;
        });
    }
    void TearDown() override { SetQoSaveFileChooser(m_old); }
    static QString dir() { return TestEnv::tempRoot() + "/export"; }
    // Hidden files are listed as well, so that a temporary file with a dot name does not go
    // unnoticed.
    QStringList filesInDir() const { return QDir(dir()).entryList(QDir::Files | QDir::Hidden, QDir::Name); }

    MessageRecorder rec;
    QString chosen;
    QoSaveFileChooser m_old;
};

TEST_F(ListExportFiles, WorkbookHoldsTitleHeadingsTextsAndNumbers)
{
    LedgerList l;
    chosen = dir() + "/ledger.xlsx";
    l.RunCommand(QoCmd::SaveAs);
    EXPECT_TRUE(rec.messages.isEmpty()) << rec.messages.join('|').toStdString();
    EXPECT_EQ(filesInDir(), QStringList{"ledger.xlsx"}) << "no unfinished file is left beside it";
    const QString strings = QString::fromUtf8(zipinspect::Member(chosen, "xl/sharedStrings.xml"));
    // An XML writer may store the apostrophe as it is or as an entity, and either form passes.
    // "001" must be among the strings: the leading zeros keep its column as text although it is
    // right-aligned.
    for (const QString& s : {QStringLiteral("科目余额表"), QStringLiteral("代码"), QStringLiteral("余额"),
                             QStringLiteral("K02"), QStringLiteral("O&apos;Brien"), QStringLiteral("001")})
        EXPECT_TRUE(strings.contains(s) || strings.contains(QString(s).replace("&apos;", "'"))) << s.toStdString();
    const QString sheet = QString::fromUtf8(zipinspect::Member(chosen, "xl/worksheets/sheet1.xml"));
    // "1,234.50" is written without its separator and trailing zero. The empty balance in the
    // second row does not turn the column into text.
    EXPECT_TRUE(sheet.contains("<v>1234.5</v>")) << "a right-aligned column of plain numbers holds numbers";
    EXPECT_TRUE(sheet.contains("<v>12</v>"));
    // A to D are the list's four columns.
    EXPECT_TRUE(sheet.contains("<mergeCell ref=\"A1:D1\"/>")) << "the title spans the columns";
    EXPECT_TRUE(QString::fromUtf8(zipinspect::Member(chosen, "xl/styles.xml")).contains("#,##0.0"))
        << "one decimal: trailing zeros do not count";
}

TEST_F(ListExportFiles, DatabaseFileHoldsOneTableNamedAfterTheFile)
{
    LedgerList l;
    // The blank, the quote and the full-width parentheses test how a table name is made from a
    // file name: the blank and the ending are dropped, the quote stays.
    chosen = dir() + QStringLiteral("/余额 表\"（2023）.db");
    l.RunCommand(QoCmd::SaveAs);
    EXPECT_TRUE(rec.messages.isEmpty()) << rec.messages.join('|').toStdString();
    ASSERT_EQ(filesInDir(), QStringList{QStringLiteral("余额 表\"（2023）.db")});
    {
        // A named connection leaves the default one alone. The block ends before removeDatabase
        // because Qt requires the database and query objects to be gone by then.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("exported"));
        db.setDatabaseName(chosen);
        ASSERT_TRUE(db.open());
        EXPECT_EQ(db.tables(), QStringList{QStringLiteral("余额表\"(2023)")})
            << "the name keeps its quote, which never reaches the statement unquoted; its parentheses "
               "become ASCII";
        QSqlQuery q(db);
        // Inside a quoted SQL name a quote is written twice. The typeof columns show how the
        // values are stored, which their text alone would not tell.
        ASSERT_TRUE(q.exec(QStringLiteral("select 代码, 名称, 余额, 编号, typeof(余额), typeof(编号) "
                                          "from \"余额表\"\"(2023)\" order by 代码")));
        QStringList rows;
        while (q.next())
            rows << QStringList{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                                q.value(3).toString(), q.value(4).toString(), q.value(5).toString()}
                        .join('|');
        // The empty balance of K02 is stored as the number 0 because its column is numeric. The
        // third column is stored as real, the fourth as text, so "001" keeps its zeros.
        EXPECT_EQ(rows, (QStringList{"K01|名称1|1234.5|001|real|text", "K02|O'Brien 备用金|0|12|real|text",
                                     "K03|名称3|12|7|real|text"}));
        q.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("exported"));
}

TEST_F(ListExportFiles, PdfPagesHoldThirtyThreeRowsUnderTheHeadings)
{
    // 34 rows are one more than a page holds, so K34 alone moves to the second page.
    LedgerList l(34);
    chosen = dir() + "/ledger.pdf";
    l.RunCommand(QoCmd::SaveAs);
    EXPECT_TRUE(rec.messages.isEmpty()) << rec.messages.join('|').toStdString();
    EXPECT_EQ(filesInDir(), QStringList{"ledger.pdf"});
    ASSERT_EQ(pdfPages(chosen), 2);
    const QString first = pdfText(chosen, 1);
    // The amount "1,234.50" is printed without its separator but, unlike in the workbook, with
    // both decimals.
    for (const QString& s : {QStringLiteral("科目余额表"), QStringLiteral("代码"), QStringLiteral("名称"),
                             QStringLiteral("K01"), QStringLiteral("1234.50"), QStringLiteral("K33"),
                             QStringLiteral("第1页")})
        EXPECT_TRUE(first.contains(s)) << s.toStdString() << "\n" << first.toStdString();
    EXPECT_FALSE(first.contains(QStringLiteral("K34")));
    const QString second = pdfText(chosen, 2);
    EXPECT_TRUE(second.contains(QStringLiteral("K34")));
    EXPECT_TRUE(second.contains(QStringLiteral("第2页")));
}

TEST_F(ListExportFiles, AFailedExportLeavesTheOldFileAndNothingElse)
{
    // A paper height of 400 is refused as too small, which makes the export fail after the target
    // has been chosen.
    PageSettingsStore store([](QoListPageSettings& set) { set.paperHeight = 400; });
    chosen = dir() + "/ledger.pdf";
    {
        // The block closes the file before the export starts, so that its content is on disk by
        // then.
        QFile old(chosen);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    LedgerList l;
    l.RunCommand(QoCmd::SaveAs);
    EXPECT_EQ(rec.messages, QStringList{QStringLiteral("纸张长度太小！")});
    EXPECT_EQ(filesInDir(), QStringList{"ledger.pdf"});
    QFile old(chosen);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    // The old content can survive only if the export does not empty the target before it knows
    // that it can finish.
    EXPECT_EQ(old.readAll(), "old");
}

TEST_F(ListExportFiles, AnEmptyListWritesNothing)
{
    // With no rows the message is the sole result: the chosen path is not created.
    LedgerList l(0);
    chosen = dir() + "/ledger.xlsx";
    l.RunCommand(QoCmd::SaveAs);
    EXPECT_EQ(rec.messages, QStringList{QStringLiteral("空文档！")});
    EXPECT_TRUE(filesInDir().isEmpty());
}

TEST(ListViewStyles, IconAndListStylesShareTheRowsAndTheSelection)
{
    LedgerList l(6);
    l.resize(400, 300);
    // A child widget counts as visible only when its window is shown, and the checks below rely on
    // that.
    l.show();
    l.topLevelItem(1)->setSelected(true);
    l.topLevelItem(3)->setSelected(true);
    const QStringList before = selectedCodes(l);
    struct Style {
        int id;
        QListView::ViewMode mode;
        QListView::Flow flow;
    };
    const Style styles[] = {{43008, QListView::IconMode, QListView::LeftToRight},
                            {43009, QListView::ListMode, QListView::LeftToRight},
                            {43010, QListView::ListMode, QListView::TopToBottom}};
    for (const Style& s : styles) {
        l.RunCommand(s.id);
        EXPECT_EQ(l.ViewStyle(), s.id);
        ASSERT_TRUE(l.IconView());
        EXPECT_TRUE(l.IconView()->isVisible()) << s.id;
        EXPECT_EQ(l.IconView()->viewMode(), s.mode) << s.id;
        EXPECT_EQ(l.IconView()->flow(), s.flow) << s.id;
        // The icon view must show the same two selected rows, K02 and K04, after each change of
        // style.
        EXPECT_EQ(l.IconView()->selectionModel()->selectedRows().size(), 2) << s.id;
        EXPECT_EQ(selectedCodes(l), before) << s.id;
    }
    // A choice made in the icon view is the list's selection.
    l.IconView()->selectionModel()->select(l.IconView()->model()->index(5, 0), QItemSelectionModel::Select);
    // Index 5 is the sixth row, K06. It is added to the two rows that were already selected.
    EXPECT_EQ(selectedCodes(l), (QStringList{"K02", "K04", "K06"}));
    QTest::keyClick(l.IconView(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(selectedCodes(l).size(), 6) << "the list's keys work in the icon view";
    // This style returns to the ordinary rows. The icon view still exists but is hidden, and the
    // selection made in it stays.
    l.RunCommand(43011);
    EXPECT_FALSE(l.IconView()->isVisible());
    EXPECT_TRUE(l.viewport()->isVisible());
    EXPECT_EQ(selectedCodes(l).size(), 6);
}

TEST(OperatorCombo, EntriesAreNumberAndNameAndTheTextPicksOne)
{
    // Two fixed operators take the place of those read from a data file, which is why a null
    // database can be passed below.
    auto old = SetQoOperatorReader([](CQodbs*) {
        return QList<QPair<QString, QString>>{{"001", QStringLiteral("张三")}, {"002", QStringLiteral("李四")}};
    });
    QComboBox combo;
    // The last argument adds an empty entry in front, so the two operators give three entries.
    FillOperatorCombo(&combo, nullptr, "002", true);
    ASSERT_EQ(combo.count(), 3);
    EXPECT_EQ(combo.itemText(0), QString());
    EXPECT_EQ(combo.currentText(), QStringLiteral("002李四"));
    QString number;
    // The number is taken from the first three characters of the chosen text: "002李四" gives "002".
    GetComboSelPrefix3(&combo, number);
    EXPECT_EQ(number, "002");
    FillOperatorCombo(&combo, nullptr, "009", false);
    EXPECT_EQ(combo.count(), 2) << "refilled, not added to";
    EXPECT_EQ(combo.currentText(), QStringLiteral("001张三")) << "no match selects the first";
    SetQoOperatorReader(old);
}

TEST(DateEdits, SetDateEditFormatSplitsTheDate)
{
    CQoEdit year, month, day;
    // The eight digits are split four, two and two. The day edit comes first in the call, before
    // the date.
    SetDateEditFormat(&day, "20230415", &year, &month);
    EXPECT_EQ(year.text() + "|" + month.text() + "|" + day.text(), "2023|04|15");
    for (CQoEdit* e : {&year, &month, &day})
        EXPECT_EQ(e->InputFormat(), "STRING DIGIT");
    EXPECT_EQ(year.FirstLimit(), 4);
    EXPECT_EQ(day.FirstLimit(), 2);
}

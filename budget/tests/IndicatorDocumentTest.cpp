/*
 * Exercises the budget document class against a real database: reading, numbering, saving,
 * auditing, cancelling and deleting documents whose rows lie in CWBOOK4 and whose notice texts lie
 * in YsZbText. A test puts rows in with store() or SaveDocument, runs one operation and compares
 * its return value, the error text and the book; several compare the log as well. A document is
 * identified by unit, year and number, so many tests keep a twin of the same number in unit 0101
 * to show that it is left alone. The last two tests set a second connection against an uncommitted
 * transaction and need PostgreSQL.
 */
#include "BudgetCoreFixture.h"

#include <QThread>

#include <functional>

#include <thread>

namespace {

// A header as the document saves it: its first row with the notice texts.
CYsZb headerOf(const CYsZb& row, const QString& text = QString(), const QString& note = QString())
{
    // The copy keeps the row's unit, month and number, so header and rows agree on the document
    // they name; just the two texts are replaced, with empty ones by default.
    CYsZb h(row);
    h.GetStr(CYsZb::ColText) = text;
    h.GetStr(CYsZb::ColNote) = note;
    return h;
}

} // namespace

class IndicatorDocumentTest : public BudgetCoreTest {
protected:
    // Saves a document that has no predecessor: the flag marks it as new and the old key is an
    // empty CYsZb. Header and rows are copied because SaveDocument works on modifiable objects, so
    // the caller's values can be reused afterwards. Returns SaveDocument's result, the number of
    // rows written or -1 on a refusal.
    int saveNew(const CYsZb& header, QList<CQords> rows)
    {
        CYsZb h(header);
        return h.SaveDocument(&db, rows, true, CYsZb());
    }
    // Sorting makes the comparison independent of the order in which the log lines are read back;
    // the expected lists must therefore be written in QString order, not in order of events.
    QStringList sortedLogNotes()
    {
        QStringList notes = logNotes();
        notes.sort();
        return notes;
    }
};

// Covers how a document is named and found. The parts build on each other's rows: the neighbour
// steps at the end run on the documents stored for the summaries, so a row added above can change
// their outcome.
TEST_P(IndicatorDocumentTest, KeysIdentitiesSummariesAndNeighbours)
{
    // Keys and identities.
    const CYsZb bare(QStringLiteral("001"), QStringLiteral("202304"), QStringLiteral("A0003"));
    EXPECT_EQ(bare.GetUnit(), "001");
    EXPECT_EQ(bare.GetStr(CCwBill::ColDocument), "A0003");
    // A number of the form number_unit carries its own unit, which wins over the unit argument:
    // A0003_002 given with unit 001 yields unit 002 and number A0003.
    const CYsZb keyed(QStringLiteral("001"), QStringLiteral("202304"), QStringLiteral("A0003_002"));
    EXPECT_EQ(keyed.GetUnit(), "002");
    EXPECT_EQ(keyed.GetStr(CCwBill::ColDocument), "A0003");
    // The identity shows the year alone, 202305 becoming 2023, and leaves out the unit part when
    // the unit is empty.
    EXPECT_EQ(CYsZb("001", "202305", "A0001").GetIdentityText(), "№(单位001,2023)A0001");
    EXPECT_EQ(CYsZb("", "202305", "A0001").GetIdentityText(), "№(2023)A0001");

    // A kind-23 document of unit 01, two kind-33 documents of 01 distributing it (one with an
    // adjustment pair), one of another year and one of unit 0101.
    store(zb("01", "202302", "A0001", "2301", 100));
    // The second row of the same number makes one document of two items, to be summed up as 100 +
    // 50 = 150.
    store(zb("01", "202302", "A0001", "2302", 50));
    // Both distributions name A0001 as their source, so 30 + 20 = 50 is expected as the
    // distributed quantity in A0001's summary.
    for (const auto& [number, amount] : {std::pair{"A0002", 30.0}, std::pair{"A0003", 20.0}}) {
        CYsZb d = zb("01", "202303", number, "3301", amount);
        d.GetStr(CYsZb::ColSourceDocument) = QStringLiteral("A0001");
        store(d);
    }
    // The adjustment rows marked 9 cancel each other out, 7 - 7 = 0, and A0003 must still be
    // summed up as 20.
    store(zb("01", "202303", "A0003", "2301", 7, "9"));
    store(zb("01", "202303", "A0003", "2301", -7, "9"));
    // Names a source A0001 too, but in 2022. It may neither appear among the four summaries of
    // 2023 nor raise the distributed 50.
    CYsZb otherYear = zb("01", "202203", "A0009", "3301", 5);
    otherYear.GetStr(CYsZb::ColSourceDocument) = QStringLiteral("A0001");
    store(otherYear);
    // The summaries of unit 01 take in its sub-unit 0101, whose A0001 is listed separately instead
    // of being added to unit 01's.
    store(zb("0101", "202305", "A0001", "2201", 1000));

    CYsZb summary;
    QList<CQords> all;
    ASSERT_EQ(summary.LoadDocumentSummaries(&db, all, "01", "2023", QString()), 4) << error().toStdString();
    QStringList seen;
    for (const CQords& s : std::as_const(all))
        seen << QStringLiteral("%1 %2 %3 %4")
                    .arg(s.GetUnit(), s.GetStr(CCwBill::ColDocument))
                    .arg(s.GetDouble(CCwBill::ColAmount))
                    .arg(s.GetDouble(CCwBill::ColQuantity));
    // Each entry reads unit, number, amount, distributed amount.
    EXPECT_EQ(seen, (QStringList{"01 A0001 150 50", "01 A0002 30 0", "01 A0003 20 0", "0101 A0001 1000 0"}));
    // Item 2302 occurs only in unit 01's A0001, so the header ends up describing the first
    // document of the list, not the last one, whose item is 2201.
    EXPECT_EQ(summary.GetStr(CCwBill::ColAccount), "2302");

    // A document whose rows are all adjustment rows loads them and keeps the header.
    store(zb("01", "202303", "A0004", "2301", 3, "9"));
    CYsZb header = zb("01", "202301", "X0000", "11", 0);
    QList<CQords> rows;
    EXPECT_EQ(header.LoadDocument(&db, rows, "01", "2023", "A0004"), 1);
    EXPECT_EQ(header.GetStr(CCwBill::ColDocument), "X0000");

    // Previous and next in the unit and year.
    const struct {
        const char* number;
        int direction;
        int result;
        const char* found;
        const char* message;
    } steps[] = {
        {"A0002", 0, 1, "A0001", ""},
        {"A0002", 1, 1, "A0003", ""},
        {"A0001", 0, 0, "A0001", "已经是最前一张了！"},
        {"A0003", 1, 0, "A0003", "已经是最后一张了！"},
        {"A001", 1, 0, "A001", "没有录入有效的单号"},
        {"A00012", 0, 0, "A00012", "没有录入有效的单号"},
    };
    // Numbers of four or six characters are refused as invalid before any neighbour is sought, and
    // a failed step leaves the current number unchanged. A0003 counts as the last document
    // although A0004 is stored by now: A0004 consists of an adjustment row only and is not stepped
    // to. The error text is cleared first so that a successful step can be checked for leaving
    // none.
    for (const auto& s : steps) {
        CYsZb current(QStringLiteral("01"), QStringLiteral("202303"), QString::fromLatin1(s.number));
        db.SetErrorText(QString());
        EXPECT_EQ(current.FindAdjacentDocument(&db, s.direction), s.result) << s.number;
        EXPECT_EQ(current.GetStr(CCwBill::ColDocument), s.found) << s.number;
        EXPECT_EQ(error(), QString::fromUtf8(s.message)) << s.number;
    }
}

// A number is a series character and four digits. The next one is one above the highest of that
// series in the same unit and year; word numbers are likewise counted per word.
TEST_P(IndicatorDocumentTest, NumbersFollowTheHighestOfTheirSeries)
{
    EXPECT_EQ(CYsZb::NextDocumentNumber(&db, "01", "202304", QString()), "00001");
    // In an empty book a letter takes the first place and leaves four digits, while no letter
    // gives five digits.
    EXPECT_EQ(CYsZb::NextDocumentNumber(&db, "01", "202304", "B"), "B0001");
    store(zb("01", "202302", "B0007", "22", 1));
    store(zb("01", "202302", "A0012", "22", 1));
    store(zb("01", "202202", "B0040", "22", 1));
    store(zb("02", "202302", "B0050", "22", 1));
    // Only B0007 counts here: A0012 is of another series, B0040 of another year and B0050 of
    // another unit. Hence 7 + 1 gives B0008.
    EXPECT_EQ(CYsZb::NextDocumentNumber(&db, "01", "202304", "B"), "B0008");
    // Only the first character of the given text selects the series, so Bx numbers like B.
    EXPECT_EQ(CYsZb::NextDocumentNumber(&db, "01", "202304", "Bx"), "B0008");
    // An empty text stands for the numbers without a letter, of which none is stored yet; the A
    // and B numbers do not count towards them.
    EXPECT_EQ(CYsZb::NextDocumentNumber(&db, "01", "202304", QString()), "00001");
    store(zb("01", "202302", "00041", "22", 1));
    // A digit selects the same letterless series as an empty text, so 9 continues from 00041 and
    // does not start numbers beginning with 9.
    EXPECT_EQ(CYsZb::NextDocumentNumber(&db, "01", "202304", "9"), "00042");
    store(zb("01", "202302", "B9999", "22", 1));
    // After 9999 the four digits run over to 0000 and the letter stays, so the number keeps its
    // five characters.
    EXPECT_EQ(CYsZb::NextDocumentNumber(&db, "01", "202304", "B"), "B0000");

    CYsZb worded = zb("01", "202302", "C0001", "22", 1);
    // The quote belongs to the word and must reach the query as data: with it the highest number
    // is 12, and the same word without the quote is a different word with no number yet.
    worded.GetStr(CYsZb::ColWord) = QStringLiteral("财预'");
    worded.GetLong(CYsZb::ColWordNumber) = 12;
    store(worded);
    EXPECT_EQ(CYsZb::GetMaxWordNumber(&db, "01", "202301", QStringLiteral("财预'")), 12);
    EXPECT_EQ(CYsZb::GetMaxWordNumber(&db, "01", "202301", QStringLiteral("财预")), 0);
    // A document without a word numbers the documents without one, its word read as NULL too.
    CYsZb unworded = zb("01", "202302", "C0002", "22", 1);
    unworded.GetLong(CYsZb::ColWordNumber) = 5;
    store(unworded);
    ASSERT_TRUE(db.Execute(QStringLiteral("Update CWBOOK4 Set WNZ=NULL Where DH='C0002'"))) << error().toStdString();
    EXPECT_EQ(CYsZb::GetMaxWordNumber(&db, "01", "202301", QString()), 5);
}

// Follows one document through a first save, refused saves under its number and a second save,
// checking rows, text record and log. The expected log at the end depends on all saves made on the
// way.
TEST_P(IndicatorDocumentTest, SaveWritesTheDocumentItsTextAndItsLogLine)
{
    CYsZb first = zb("01", "202304", "A0001", "2301", 100);
    CYsZb second = zb("01", "202304", "A0001", "2302", 50);
    // The text mixes Chinese, a quote and a euro sign, which must all come back unchanged from the
    // text record. The result 2 is the number of rows written.
    ASSERT_EQ(saveNew(headerOf(first, QStringLiteral("正文：张'三€")), {first, second}), 2) << error().toStdString();
    EXPECT_EQ(book(), (QStringList{"01 A0001 2301 100 ", "01 A0001 2302 50 "}));
    CYsZb loaded;
    QList<CQords> rows;
    ASSERT_EQ(loaded.LoadDocument(&db, rows, "01", "202304", "A0001"), 2);
    EXPECT_EQ(loaded.GetStr(CYsZb::ColText), "正文：张'三€");
    EXPECT_EQ(loaded.GetStr(CYsZb::ColNote), "");

    // A new document under a number of the unit and year is refused and changes nothing.
    const QStringList before = book();
    // The month differs from the stored document's, 202308 against 202304, but a number is unique
    // within the whole year.
    CYsZb taken = zb("01", "202308", "A0001", "2201", 9);
    EXPECT_EQ(saveNew(headerOf(taken), {taken}), -1);
    EXPECT_EQ(error(), "单号重复");
    EXPECT_EQ(book(), before);
    EXPECT_EQ(count("YsZbText"), 1);
    // So is a stored document moved onto it; the same number in unit 0101 is another document.
    CYsZb other = zb("02", "202304", "A0001", "2201", 9);
    ASSERT_EQ(saveNew(headerOf(other), {other}), 1);
    CYsZb moved = zb("01", "202304", "A0001", "2201", 9);
    QList<CQords> movedRows{moved};
    // The old key is unit 02's A0001 and the new one unit 01's, so this is a move onto a taken
    // number, not a save in place.
    EXPECT_EQ(moved.SaveDocument(&db, movedRows, false, other), -1);
    EXPECT_EQ(error(), "单号重复");
    CYsZb sub = zb("0101", "202304", "A0001", "2201", 7);
    // Spaces, tabs and line ends alone count as no text, so the record of unit 01's A0001 remains
    // the only one.
    ASSERT_EQ(saveNew(headerOf(sub, QStringLiteral("  \r\n\t")), {sub}), 1) << error().toStdString();
    EXPECT_EQ(count("YsZbText"), 1) << "blank texts store no text record";

    // Saved again with a changed row: the rows and the text are replaced.
    first.GetDouble(CCwBill::ColAmount) = 120;
    // The list now holds one row where two are stored. The save replaces the document as a whole,
    // so the 2302 row has to disappear, and the empty text overwrites the earlier one while the
    // note is kept.
    QList<CQords> changed{first};
    CYsZb again = headerOf(first, QString(), QStringLiteral("附注"));
    ASSERT_EQ(again.SaveDocument(&db, changed, false, headerOf(first)), 1) << error().toStdString();
    EXPECT_EQ(book("Where HDO='01'"), QStringList{"01 A0001 2301 120 "});
    // Unit 0101's A0001 is another document: unit 01's is read without it, and its own text
    // record stays apart.
    ASSERT_EQ(loaded.LoadDocument(&db, rows, "01", "202304", "A0001"), 1);
    EXPECT_EQ(loaded.GetUnit(), "01");
    EXPECT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.value(0).GetUnit(), "01");
    EXPECT_EQ(loaded.GetStr(CYsZb::ColText), "");
    EXPECT_EQ(loaded.GetStr(CYsZb::ColNote), "附注");
    EXPECT_EQ(book("Where HDO='0101'"), QStringList{"0101 A0001 2201 7 "});
    CYsZb summary;
    ASSERT_EQ(summary.LoadDocumentSummary(&db, "01", "202304", "A0001"), 1);
    EXPECT_EQ(summary.GetDouble(CCwBill::ColAmount), 120);

    // Four saves succeeded and left one line each; the two refused ones left none. A changed
    // document is logged with its old and its new identity, even when both are equal.
    EXPECT_EQ(sortedLogNotes(), (QStringList{"修改：№(单位01,2023)A0001->№(单位01,2023)A0001", "新增：№(单位01,2023)A0001",
                                             "新增：№(单位0101,2023)A0001", "新增：№(单位02,2023)A0001"}));
    EXPECT_EQ(column("Select nTaskID From QoLog Where nType=4 Group By nTaskID"), QStringList{"51"});
}

// A document is read and saved as its own unit's rows only: saving unit 01's A0001 after
// reading it neither copies unit 0101's A0001 into 01 nor touches it.
TEST_P(IndicatorDocumentTest, ASubUnitsDocumentOfTheSameNumberStaysApart)
{
    store(zb("01", "202304", "A0001", "2301", 100));
    store(zb("0101", "202304", "A0001", "2301", 70));
    store(zb("0101", "202304", "A0001", "2302", 5));
    CYsZb header;
    QList<CQords> rows;
    // A result of 1, not 3, shows that the two rows of 0101 were not read along; had they been,
    // the save below would write them into unit 01.
    ASSERT_EQ(header.LoadDocument(&db, rows, "01", "202304", "A0001"), 1) << error().toStdString();
    ASSERT_EQ(header.SaveDocument(&db, rows, false, header), 1) << error().toStdString();
    EXPECT_EQ(book(), (QStringList{"01 A0001 2301 100 ", "0101 A0001 2301 70 ", "0101 A0001 2302 5 "}));
    // The neighbours of a unit's document are its own unit's.
    store(zb("0101", "202304", "A0002", "2301", 9));
    CYsZb current("01", "202304", "A0001");
    // Unit 0101's A0002 would be the next number, but unit 01 itself has nothing after A0001.
    EXPECT_EQ(current.FindAdjacentDocument(&db, 1), 0);
    EXPECT_EQ(error(), "已经是最后一张了！");
}

// A document audited after its window was opened is not saved over: the save refuses it and
// every row keeps its auditor. Only the audit taken back lets the maker save again.
TEST_P(IndicatorDocumentTest, AnAuditedDocumentIsNotSavedOver)
{
    // Holds the document as it was before the audit, as a window opened earlier would. It also
    // serves as the old key in the saves below.
    const CYsZb stored = zb("01", "202304", "A0001", "2301", 100);
    store(stored);
    store(zb("01", "202304", "A0001", "2302", 50));
    ASSERT_EQ(CYsZb::AuditDocument(&db, "01", "202304", "A0001"), 1) << error().toStdString();
    const QStringList audited = book();
    const int logs = count("QoLog");
    const struct {
        const char* name;
        const char* number;
    } cases[] = {{"saved again", "A0001"}, {"renumbered", "A0005"}};
    // The renumbered case shows that the audit is looked for under the old key: the message names
    // A0001 although the document now carries A0005.
    for (const auto& c : cases) {
        CYsZb changed(stored);
        changed.GetStr(CCwBill::ColDocument) = QString::fromLatin1(c.number);
        changed.GetDouble(CCwBill::ColAmount) = 999;
        QList<CQords> rows{changed};
        CQoTransaction trans(&db);
        EXPECT_EQ(changed.SaveDocument(&db, rows, false, stored), -1) << c.name;
        EXPECT_EQ(error(), "№(单位01,2023)A0001：已经被审核") << c.name;
        // The refusal is followed by a rollback, as a caller does after -1, and the book and log
        // are compared after it.
        trans.Rollback();
        EXPECT_EQ(book(), audited) << c.name;
        EXPECT_EQ(count("QoLog"), logs) << c.name;
    }
    ASSERT_EQ(CYsZb::CancelAuditDocument(&db, "01", "202304", "A0001"), 1) << error().toStdString();
    CYsZb changed(stored);
    changed.GetDouble(CCwBill::ColAmount) = 120;
    QList<CQords> rows{changed};
    // One row is saved over a document of two, so the 2302 row goes and only the amount of 120
    // remains.
    EXPECT_EQ(changed.SaveDocument(&db, rows, false, stored), 1) << error().toStdString();
    EXPECT_EQ(book(), QStringList{"01 A0001 2301 120 "});
}

// Each write of a document keeps all its statements or none: a failure at any one leaves the
// rows, the notice texts and the log as they were.
TEST_P(IndicatorDocumentTest, EachWriteOfADocumentIsAllOrNothing)
{
    CYsZb source = zb("01", "202304", "A0001", "2301", 100);
    ASSERT_EQ(saveNew(headerOf(source, QStringLiteral("正文")), {source, zb("01", "202304", "A0001", "2302", 5)}), 2)
        << error().toStdString();
    // Naming A0001 as its source makes the renumbering below touch this document too, so one more
    // write has to be undone on a failure.
    CYsZb distribution = zb("01", "202305", "A0002", "3301", 10);
    distribution.GetStr(CYsZb::ColSourceDocument) = QStringLiteral("A0001");
    store(distribution);
    // A document with a text but no distribution, because a distributed one cannot be deleted.
    CYsZb spare = zb("01", "202306", "A0003", "3101", 7);
    ASSERT_EQ(saveNew(headerOf(spare, QStringLiteral("附件")), {spare}), 1) << error().toStdString();
    const auto state = [this] {
        // Everything a write may touch, joined into one list: the rows, the length of each text
        // and the log lines. The two texts used for A0001 differ in length, so an exchanged text
        // shows.
        return book() + column(QStringLiteral("Select DH||'/'||length(TXT) From YsZbText Order By DH")) + logNotes();
    };
    // Makes sure that both text records exist; otherwise a lost text could not show up in the
    // compared state.
    ASSERT_EQ(column(QStringLiteral("Select DH||'/'||length(TXT) From YsZbText Order By DH")).size(), 2);
    // Renumbered with a new text: the rows, the texts, its distribution and the log line.
    failEachStatement([&] {
        // Header and rows are built anew inside the action, so a repeated run does not start from
        // objects that an earlier SaveDocument changed.
        CYsZb renumbered = headerOf(source, QStringLiteral("新正文"), QStringLiteral("附注"));
        renumbered.GetStr(CCwBill::ColDocument) = QStringLiteral("A0005");
        QList<CQords> rows{renumbered};
        return renumbered.SaveDocument(&db, rows, false, source) == 1;
    }, state);
    // A0003 must still be there after this, since it is audited further down.
    failEachStatement([&] { return CYsZb::DeleteDocument(&db, "01", "202306", "A0003") == 1; }, state);
    failEachStatement([&] { return CYsZb::AuditDocument(&db, "01", "202304", "A0001") == 1; }, state);
    // A cancel needs an audited document, so this audit is made for good before the cancel is put
    // to the test.
    ASSERT_EQ(CYsZb::AuditDocument(&db, "01", "202306", "A0003"), 1) << error().toStdString();
    failEachStatement([&] { return CYsZb::CancelAuditDocument(&db, "01", "202306", "A0003") == 1; }, state);
}

// An upper-level document renumbered takes the distributions of its unit along; those of unit
// 0101 name 0101's own A0001 and stay.
TEST_P(IndicatorDocumentTest, ARenumberedSourceTakesItsDistributionsAlong)
{
    const CYsZb source = zb("01", "202304", "A0001", "2301", 100);
    store(source);
    // Both distributions name a source A0001, and only the unit tells which document is meant.
    for (const char* unit : {"01", "0101"}) {
        CYsZb d = zb(QString::fromLatin1(unit), "202305", "A0002", "3301", 10);
        d.GetStr(CYsZb::ColSourceDocument) = QStringLiteral("A0001");
        store(d);
    }
    CYsZb renumbered(source);
    renumbered.GetStr(CCwBill::ColDocument) = QStringLiteral("A0005");
    QList<CQords> rows{renumbered};
    ASSERT_EQ(renumbered.SaveDocument(&db, rows, false, source), 1) << error().toStdString();
    EXPECT_EQ(column("Select HDO From CWBOOK4 Where DM='A0005'"), QStringList{"01"});
    EXPECT_EQ(column("Select HDO From CWBOOK4 Where DM='A0001'"), QStringList{"0101"});
    EXPECT_EQ(column("Select DH From CWBOOK4 Where KNO='2301'"), QStringList{"A0005"});
    // The source item of a distribution is its kind-2x counterpart.
    CYsZb d = zb("01", "202305", "A0006", "3301", 10);
    // The item 3301 leads to the source item 2301: the leading 3 becomes a 2 and the rest stays.
    ASSERT_EQ(saveNew(d, {d}), 1);
    EXPECT_EQ(column("Select DNO From CWBOOK4 Where DH='A0006'"), QStringList{"2301"});
}

// Delete, audit and cancel act on exactly the document's unit, each refusal leaving every row
// as it was.
TEST_P(IndicatorDocumentTest, DeleteAuditAndCancelRefuseWithTheirReasons)
{
    enum Op { Delete, Audit, Cancel };
    struct Case {
        const char* name;
        // Runs after the two A0001 documents are stored and before the state is recorded, so what
        // it changes belongs to the starting point.
        std::function<void()> setup;
        Op op;
        const char* number;
        int result;
        QString message;
    };
    const QString id = QStringLiteral("№(单位01,2023)");
    // A refused delete returns -1 and a refused audit or cancel 0, except that a closed month
    // gives -1 for the cancel too. The closed month's message names the month and not the
    // document.
    const Case cases[] = {
        {"missing document", [] {}, Delete, "A0009", -1, id + "A0009不存在"},
        {"another operator's", [this] { signInAs("002"); }, Delete, "A0001", -1, id + "A0001：不是您制作的业务"},
        {"audited", [this] { db.Execute("Update CWBOOK4 Set OPR1='002' Where HDO='01'"); }, Delete, "A0001", -1,
         id + "A0001：已经被审核"},
        {"distributed", [this] {
             // A distribution in a later month of the same year is enough to block the deletion of
             // its source.
             CYsZb d = zb("01", "202305", "A0002", "3301", 10);
             d.GetStr(CYsZb::ColSourceDocument) = QStringLiteral("A0001");
             store(d);
         }, Delete, "A0001", -1, id + "A0001的指标已被分配"},
        {"closed month", [this] { rights->closed = QStringLiteral("202304"); }, Delete, "A0001", -1,
         QStringLiteral("2023年04月已经月结！")},
        {"audited already", [this] { db.Execute("Update CWBOOK4 Set OPR1='002' Where HDO='01'"); }, Audit, "A0001", 0,
         id + "A0001：已被审核"},
        {"audit of a missing one", [] {}, Audit, "A0007", 0, id + "A0007不存在"},
        {"cancel of an unaudited one", [] {}, Cancel, "A0001", 0, id + "A0001：未被审核"},
        {"cancel of another's audit", [this] { db.Execute("Update CWBOOK4 Set OPR1='002' Where HDO='01'"); }, Cancel,
         "A0001", 0, id + "A0001：不是您审核的业务"},
        {"cancel in a closed month",
         [this] {
             // The auditor is set to the signed-in operator 001; otherwise the cancel would be
             // refused as another's audit and the closed month would not be reached.
             db.Execute("Update CWBOOK4 Set OPR1='001' Where HDO='01'");
             rights->closed = QStringLiteral("202304");
         },
         Cancel, "A0001", -1, QStringLiteral("2023年04月已经月结！")},
    };
    const auto run = [this](Op op, const QString& number) {
        switch (op) {
        case Delete: return CYsZb::DeleteDocument(&db, "01", "202304", number);
        case Audit: return CYsZb::SetDocumentAudit(&db, true, "01", "202304", number);
        default: return CYsZb::SetDocumentAudit(&db, false, "01", "202304", number);
        }
    };
    for (const Case& c : cases) {
        // Undoes the rows of a case so that the next one starts from an empty book. The signed-in
        // operator and the closed month are not in the database and are set back by hand after the
        // rollback.
        CQoTransaction scratch(&db);
        store(zb("01", "202304", "A0001", "2301", 100));
        store(zb("0101", "202304", "A0001", "2301", 70));
        c.setup();
        const QStringList before = book();
        const int logs = count("QoLog");
        EXPECT_EQ(run(c.op, QString::fromLatin1(c.number)), c.result) << c.name;
        EXPECT_EQ(error(), c.message) << c.name;
        EXPECT_EQ(book(), before) << c.name;
        EXPECT_EQ(count("QoLog"), logs) << c.name;
        scratch.Rollback();
        signInAs("001");
        rights->closed = QStringLiteral("202212");
    }

    // The way through: audit, cancel, delete of unit 01's A0001 leave 0101's alone.
    store(zb("01", "202304", "A0001", "2301", 100));
    store(zb("0101", "202304", "A0001", "2301", 70));
    // A text record under the document's key, inserted directly; deleting the document has to
    // remove it as well, which the count of 0 below checks.
    CYsZbText t(zb("01", "202304", "A0001", "2301", 100));
    t.GetBinary(CYsZbText::ColText) = QStringLiteral("正文");
    ASSERT_EQ(CQordsSql::Insert(t, &db, 0), 1) << error().toStdString();
    EXPECT_EQ(CYsZb::SetDocumentAudit(&db, true, "01", "202304", "A0001"), 1) << error().toStdString();
    EXPECT_EQ(book(), (QStringList{"01 A0001 2301 100 001", "0101 A0001 2301 70 "}));
    // The repeated audit is refused with 0 and leaves no log line, hence just three lines at the
    // end.
    EXPECT_EQ(CYsZb::SetDocumentAudit(&db, true, "01", "202304", "A0001"), 0);
    EXPECT_EQ(CYsZb::SetDocumentAudit(&db, false, "01", "202304", "A0001"), 1) << error().toStdString();
    EXPECT_EQ(CYsZb::DeleteDocument(&db, "01", "202304", "A0001"), 1) << error().toStdString();
    EXPECT_EQ(book(), QStringList{"0101 A0001 2301 70 "});
    EXPECT_EQ(count("YsZbText"), 0);
    EXPECT_EQ(sortedLogNotes(), (QStringList{"删除：№(单位01,2023)A0001", "取消审核：№(单位01,2023)A0001",
                                             "审核：№(单位01,2023)A0001"}));
}

// Two operators save a new document of one number, the second while the first has not
// committed yet: the second waits for the first, then finds its rows and writes nothing.
TEST_P(IndicatorDocumentTest, TwoConnectionsSaveOneNumber)
{
    if (!isPg()) {
        GTEST_SKIP() << "an SQLite data file has one writer at a time";
    }
    CQoShowErrors quiet(&db, false);
    // Stays open across the first save, so its rows are not yet visible to the other connection
    // while the second save begins.
    CQoTransaction first(&db);
    ASSERT_EQ(saveNew(zb("01", "202304", "A0001", "2301", 100), {zb("01", "202304", "A0001", "2301", 100)}), 1)
        << error().toStdString();
    int second = 0;
    QString secondError;
    std::thread worker([&] {
        // The thread needs a connection of its own, since a second save within the first one's
        // transaction would not have to wait. If it cannot be opened, second stays 0 and the check
        // for -1 fails.
        CQodbs conn;
        if (!openOther(conn))
            return;
        CQoShowErrors quietToo(&conn, false);
        // Another month of the same year, so both saves compete for the same number.
        CYsZb h = zb("01", "202305", "A0001", "2201", 50);
        QList<CQords> rows{h};
        second = h.SaveDocument(&conn, rows, true, CYsZb());
        secondError = conn.GetLastError();
    });
    bool waiting = false;
    // Waits up to about ten seconds, 2000 times 5 ms, until PostgreSQL lists an advisory lock that
    // is not granted. Committing earlier could let the second save start after the first had
    // ended, and the test would no longer show any waiting.
    for (int i = 0; i < 2000 && !waiting; ++i) {
        waiting = scalar("Select Count(*) From pg_locks Where locktype='advisory' And Not granted") == "1";
        if (!waiting)
            QThread::msleep(5);
    }
    EXPECT_TRUE(waiting);
    ASSERT_TRUE(first.Commit());
    // The results written by the thread may be read only after the join.
    worker.join();
    EXPECT_EQ(second, -1);
    EXPECT_EQ(secondError, "单号重复");
    EXPECT_EQ(book(), QStringList{"01 A0001 2301 100 "});
}

// While one operator's audit is not committed yet, another audits or deletes the document:
// the second waits for the rows, then finds them audited and changes nothing.
TEST_P(IndicatorDocumentTest, AnAuditWinsOverASecondAuditOrADeleteAtOnce)
{
    if (!isPg()) {
        GTEST_SKIP() << "an SQLite data file has one writer at a time";
    }
    const struct {
        const char* name;
        // The competing operation gets the thread's own connection as its argument and returns its
        // result code.
        std::function<int(CQodbs*)> second;
        int result;
        const char* message;
    } cases[] = {
        {"audit", [](CQodbs* on) { return CYsZb::AuditDocument(on, "01", "202304", "A0001"); }, 0,
         "№(单位01,2023)A0001：已被审核"},
        {"delete", [](CQodbs* on) { return CYsZb::DeleteDocument(on, "01", "202304", "A0001"); }, -1,
         "№(单位01,2023)A0001：已经被审核"},
        {"save",
         [](CQodbs* on) {
             // The old key is the document before the audit, and the amount of 1 would show in the
             // book if the save went through.
             const CYsZb old = zb("01", "202304", "A0001", "2301", 100);
             CYsZb h(old);
             h.GetDouble(CCwBill::ColAmount) = 1;
             QList<CQords> rows{h};
             return h.SaveDocument(on, rows, false, old);
         },
         -1, "№(单位01,2023)A0001：已经被审核"},
    };
    for (const auto& c : cases) {
        // The previous case committed its rows, so they are removed here. The new ones are stored
        // before the transaction opens, which lets the other connection see them unaudited.
        db.Execute(QStringLiteral("Delete From CWBOOK4"));
        store(zb("01", "202304", "A0001", "2301", 100));
        store(zb("01", "202304", "A0001", "2302", 50));
        CQoShowErrors quiet(&db, false);
        CQoTransaction first(&db);
        ASSERT_EQ(CYsZb::AuditDocument(&db, "01", "202304", "A0001"), 1) << error().toStdString();
        int second = 0;
        QString secondError;
        std::thread worker([&] {
            CQodbs conn;
            if (!openOther(conn))
                return;
            CQoShowErrors quietToo(&conn, false);
            second = c.second(&conn);
            secondError = conn.GetLastError();
        });
        bool waiting = false;
        for (int i = 0; i < 2000 && !waiting; ++i) {
            // Any lock not granted counts here, not just advisory ones, because the second
            // operation may be held up by the rows that the audit has changed.
            waiting = scalar("Select Count(*) From pg_locks Where Not granted") != "0";
            if (!waiting)
                QThread::msleep(5);
        }
        EXPECT_TRUE(waiting) << c.name;
        ASSERT_TRUE(first.Commit());
        worker.join();
        EXPECT_EQ(second, c.result) << c.name;
        EXPECT_EQ(secondError, QString::fromUtf8(c.message)) << c.name << ": " << secondError.toStdString();
        // Both rows carry auditor 001 and their old amounts: the first audit stands whichever
        // operation came second.
        EXPECT_EQ(book(), (QStringList{"01 A0001 2301 100 001", "01 A0001 2302 50 001"})) << c.name;
    }
}

// Supplies the database engines as test parameters; without it the TEST_P bodies above would not
// be run.
QOLT_ENGINE_SUITE(IndicatorDocumentTest);

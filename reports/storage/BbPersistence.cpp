/*
 * Translates a report held in a CQobb to and from the rows of eight tables, numbered 0 to 7, and
 * loads, saves and merges reports through them. The Make functions build rows in memory and the
 * Apply functions read them back, so each pair must agree on flags, positions and defaults. The
 * header goes first on loading because its row and column counts size the lists the later steps
 * fill. Cell texts are shared by two tables: the text rows give the first three parts and the
 * sub-table rows the rest. A save builds and checks its rows before it opens a transaction, then
 * replaces them table by table.
 */
#include "reports/storage/BbPersistence.h"


#include "calculator/QoVar.h"
#include "calculator/ReportServices.h"
#include "codetables/CQoset.h"
#include "foundation/database/QoCurrentDb.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/RecordSql.h"
#include "foundation/util/CellNames.h"
#include "foundation/util/FileHelpers.h"
#include "foundation/util/NumberText.h"
#include "foundation/util/TextPieces.h"
#include "reports/model/CQobb.h"
#include "reports/model/CQobbPsdCheck.h"
#include "reports/storage/BbPeriods.h"
#include "reports/storage/CellLists.h"
#include "reports/storage/BbTables.h"

#include <QFileInfo>

#include <algorithm>

namespace {

// The same character has two uses: it closes a script piece in the format rows and stands for an
// apostrophe in the text rows. They do not mix, as ApplyFormatRecords and ApplyTextRecords each
// undo only their own.
constexpr QChar kScriptEnd(0x000F);
constexpr QChar kApostropheStored(0x000F);
// A consolidation script piece, its blank and U+000F fill the 30 characters of a format value.
constexpr int kScriptPiece = 28;

QString pairText(qint32 a, qint32 b)
{
    return QStringLiteral("%1 %2").arg(a).arg(b);
}

// Reads the form pairText writes, so the order and the single blank between the numbers must stay
// the same in both.
QoBbPair pairOf(const QString& text)
{
    return {StrToInt(GetDelimitedField(text, 0, u' ')), StrToInt(GetDelimitedField(text, 1, u' '))};
}

QoBbRect rectOf(const QString& text)
{
    return {StrToInt(GetDelimitedField(text, 0, u' ')), StrToInt(GetDelimitedField(text, 1, u' ')),
            StrToInt(GetDelimitedField(text, 2, u' ')), StrToInt(GetDelimitedField(text, 3, u' '))};
}

QString rectText(const QoBbRect& r)
{
    return QStringLiteral("%1 %2 %3 %4").arg(r.left).arg(r.top).arg(r.right).arg(r.bottom);
}

// Part k of a combined cell text; with rest, everything after the k-th separator.
QString cellPart(const QString& text, int part, bool rest = false)
{
    // With "|" for the separator, "a|b|c|d|e" gives "b" for part 1, "d" for part 3 and "d|e" for
    // part 3 with rest.
    qsizetype from = 0;
    for (int k = 0; k < part; ++k) {
        const qsizetype at = text.indexOf(kBbPartSeparator, from);
        // A text with too few separators has no such part; the empty result lets callers leave out
        // the record.
        if (at < 0)
            return QString();
        from = at + 1;
    }
    if (rest)
        return text.mid(from);
    const qsizetype end = text.indexOf(kBbPartSeparator, from);
    return end < 0 ? text.mid(from) : text.mid(from, end - from);
}

// Sub-table numbers are kept with "\" between their levels; "/" is taken for it.
QString storedSubNo(const QString& sSubNo)
{
    return QString(sSubNo).replace(u'/', u'\\');
}

template <class Record>
Record rowOf(int nNo)
{
    Record record;
    record.SetReportNo(nNo);
    return record;
}

// Inserts the records that hold more than their default, each turned into its stored form: 1,
// or the record layer's failure.
int insertRecords(const CBbBase& prototype, QList<CQords>& records, CQodbs* db)
{
    const CBbBaseTable& table = prototype.BbTable();
    // The default test looks at the records as they are in memory, so it comes before ToStored
    // changes them. The caller's own list is altered by both steps and must not be compared with
    // another report's rows afterwards.
    records.removeIf([&table](const CQords& record) { return table.IsDefaultRecord(record); });
    for (CQords& record : records)
        table.ToStored(record);
    return InsertReportRows(prototype, db, records);
}

// The first text too wide for the value column, named for the operator; "" when all fit.
QString findTooWide(const QList<CQords>& records, int flagColumn, int xColumn, int yColumn, int valueColumn)
{
    for (const CQords& record : records) {
        const QString& value = record.GetStr(valueColumn);
        // A text of exactly the column's width still fits.
        if (value.size() <= kBbValueWidth)
            continue;
        const int x = record.GetLong(xColumn);
        const int y = record.GetLong(yColumn);
        QString what;
        // Tables without a flag column pass -1. The flag is tested before x, because an audit row
        // has x 1 or 2 and would otherwise be named as a cell.
        if (flagColumn >= 0 && StrToInt(record.GetStr(flagColumn)) == 3)
            what = QStringLiteral("第%1个审核公式").arg(y);
        else if (x < 0)
            what = QStringLiteral("第%1个子表附注").arg(y + 1);
        else
            what = QStringLiteral("单元格%1%2").arg(ColumnLetters(x - 1)).arg(y);
        return QStringLiteral("%1的文本有%2个字符，超过了%3个字符，不能保存！")
            .arg(what)
            .arg(value.size())
            .arg(kBbValueWidth);
    }
    return QString();
}

// The records of one report table as a save writes them.
struct TableRecords {
    // Set for the tables that hold exactly one row per build, which sameRecords may then compare
    // directly through first().
    bool single = false;
    QList<CQords> records;
};

TableRecords buildTable(int table, const CQobb& bb, const QString& unit, const QString& host, int nNo,
                        const QString& sSubNo)
{
    TableRecords out;
    switch (table) {
    case 0: {
        CBbInfo r;
        MakeHeaderRecord(bb, nNo, r);
        out.single = true;
        out.records << r;
        break;
    }
    case 1: {
        CBbInfo1 r;
        MakePageSetupRecord(bb, nNo, r);
        out.single = true;
        out.records << r;
        break;
    }
    case 2:
        MakePageBreakRecords(bb, nNo, out.records);
        break;
    case 3:
        MakeSizeRecords(bb, nNo, out.records);
        break;
    case 4:
        MakeFormatRecords(bb, nNo, out.records);
        break;
    case 5:
        MakeTextRecords(bb, nNo, out.records);
        break;
    case 6:
        // Passing false for wholeTexts writes only what follows the third separator; the first
        // three parts belong to table 5.
        MakeSubTableRecords(bb, unit, host, nNo, sSubNo, false, out.records);
        break;
    default: {
        CBbInfo7 r;
        MakeDirectoryRecord(bb, nNo, sSubNo, r);
        out.single = true;
        out.records << r;
        break;
    }
    }
    return out;
}

bool sameRecords(const TableRecords& a, const TableRecords& b)
{
    // Different counts settle it before the costlier match; for single tables both sides hold one
    // record, so first() is valid on each.
    if (a.records.size() != b.records.size())
        return false;
    if (a.single)
        return a.records.first().IsEqual(b.records.first());
    return MatchRecordSets(a.records, b.records);
}

// The result is a CBbBase by value, so only what the base class holds survives the return. A table
// class that gained fields of its own would lose them here.
CBbBase prototypeOf(int table)
{
    switch (table) {
    case 0:
        return CBbInfo();
    case 1:
        return CBbInfo1();
    case 2:
        return CBbInfo2();
    case 3:
        return CBbInfo3();
    case 4:
        return CBbInfo4();
    case 5:
        return CBbInfo5();
    case 6:
        return CBbInfo6();
    default:
        return CBbInfo7();
    }
}

} // namespace

int InsertReportRows(const CQords& prototype, CQodbs* db, QList<CQords>& records)
{
    // An SQLite file takes the rows of one prepared command straight; a server is spared a
    // round trip per row. The caller's transaction keeps the statements together.
    return db->IsLocalDataFile() ? CQordsSql::InsertRecords(prototype, db, 0, records)
                                 : CQordsSql::InsertRecordsTogether(prototype, db, 0, records);
}

// ---- Header, page set-up, breaks, sizes ----

void MakeHeaderRecord(const CQobb& bb, int nNo, CQords& out)
{
    CBbInfo r = rowOf<CBbInfo>(nNo);
    r.GetStr(CBbInfo::ColKinds) = bb.sNa;
    r.GetStr(CBbInfo::ColCopyRight) = bb.sCopyRight;
    r.GetStr(CBbInfo::ColWritePsd) = bb.sWritePsd;
    r.GetStr(CBbInfo::ColReadPsd) = bb.sReadPsd;
    r.GetLong(CBbInfo::ColRowNum) = bb.nRowNum;
    r.GetLong(CBbInfo::ColColNum) = bb.nColNum;
    r.GetStr(CBbInfo::ColDepTab) = bb.DEPTAB;
    out = r;
}

void ApplyHeaderRecord(CQobb& bb, const CQords& record)
{
    // A negative stored count is taken by its size. These two numbers fix the length of the lists
    // built by the other Apply functions, so this has to run before them.
    bb.nRowNum = std::abs(record.GetLong(CBbInfo::ColRowNum));
    bb.nColNum = std::abs(record.GetLong(CBbInfo::ColColNum));
    bb.sNa = record.GetStr(CBbInfo::ColKinds);
    bb.DEPTAB = record.GetStr(CBbInfo::ColDepTab);
    bb.sCopyRight = record.GetStr(CBbInfo::ColCopyRight);
    bb.sWritePsd = record.GetStr(CBbInfo::ColWritePsd);
    bb.sReadPsd = record.GetStr(CBbInfo::ColReadPsd);
}

void MakePageSetupRecord(const CQobb& bb, int nNo, CQords& out)
{
    CBbInfo1 r = rowOf<CBbInfo1>(nNo);
    r.GetStr(CBbInfo1::ColBound) = rectText(bb.rectBound);
    r.GetStr(CBbInfo1::ColStatic) = rectText(bb.rectStatic);
    // Storage keeps the paper in portrait order; a landscape table holds it turned.
    const bool landscape = bb.bIsRowFirst / 2 != 0;
    // Values 2 and 3 of bIsRowFirst mean landscape, 0 and 1 portrait. A landscape paper of width
    // 297 and length 210 is therefore stored as "210 297".
    r.GetStr(CBbInfo1::ColPaper) = landscape ? pairText(bb.sizePaper.length, bb.sizePaper.width)
                                             : pairText(bb.sizePaper.width, bb.sizePaper.length);
    r.GetLong(CBbInfo1::ColRowFirst) = bb.bIsRowFirst;
    r.GetLong(CBbInfo1::ColScrFact) = bb.nScrFact;
    r.GetLong(CBbInfo1::ColLpFact) = bb.nLpFact;
    out = r;
}

void ApplyPageSetupRecord(CQobb& bb, const CQords& record)
{
    bb.bIsRowFirst = record.GetLong(CBbInfo1::ColRowFirst);
    bb.nScrFact = record.GetLong(CBbInfo1::ColScrFact);
    bb.nLpFact = record.GetLong(CBbInfo1::ColLpFact);
    bb.rectBound = rectOf(record.GetStr(CBbInfo1::ColBound));
    bb.rectStatic = rectOf(record.GetStr(CBbInfo1::ColStatic));
    const QoBbPair paper = pairOf(record.GetStr(CBbInfo1::ColPaper));
    bb.sizePaper = {paper.first, paper.second};
    // The edit state starts afresh with the page set-up, except for the extra blocks, which are
    // carried over the reset.
    const QList<QoBbRect> blocks = bb.edit.moreBlocks;
    bb.edit = QoBbEditState();
    bb.edit.moreBlocks = blocks;
    // Turns the stored portrait pair back for a landscape table; bIsRowFirst must already have
    // been read from the record above.
    if (bb.bIsRowFirst / 2 != 0)
        std::swap(bb.sizePaper.width, bb.sizePaper.length);
}

// Flag "0" marks a column break and "1" a row break, one record for each break.
void MakePageBreakRecords(const CQobb& bb, int nNo, QList<CQords>& out)
{
    out.clear();
    const auto add = [&](const QList<quint32>& breaks, const char* flag) {
        for (const quint32 at : breaks) {
            CBbInfo2 r = rowOf<CBbInfo2>(nNo);
            r.GetStr(CBbInfo2::ColFlag) = QLatin1String(flag);
            r.GetStr(CBbInfo2::ColValue) = QString::number(at);
            out << r;
        }
    };
    add(bb.colBreaks, "0");
    add(bb.rowBreaks, "1");
}

void ApplyPageBreakRecords(CQobb& bb, const QList<CQords>& records)
{
    bb.colBreaks.clear();
    bb.rowBreaks.clear();
    // The extra blocks that ApplyPageSetupRecord kept end here, since loading a report's breaks
    // starts them anew.
    bb.edit.moreBlocks.clear();
    for (const CQords& r : records) {
        const quint32 at = quint32(StrToInt(r.GetStr(CBbInfo2::ColValue)));
        (StrToInt(r.GetStr(CBbInfo2::ColFlag)) == 0 ? bb.colBreaks : bb.rowBreaks) << at;
    }
}

void MakeSizeRecords(const CQobb& bb, int nNo, QList<CQords>& out)
{
    out.clear();
    const auto add = [&](const QList<quint32>& sizes, int count, const char* flag) {
        // A size list shorter than the grid writes only the entries it has, and entries beyond the
        // grid are left out. Positions count from 1.
        for (int i = 0; i < std::min<int>(count, int(sizes.size())); ++i) {
            CBbInfo3 r = rowOf<CBbInfo3>(nNo);
            r.GetStr(CBbInfo3::ColFlag) = QLatin1String(flag);
            r.GetLong(CBbInfo3::ColXY) = i + 1;
            r.GetLong(CBbInfo3::ColValue) = qint32(sizes.at(i));
            out << r;
        }
    };
    add(bb.rowHeights, bb.nRowNum, "1");
    add(bb.colWidths, bb.nColNum, "0");
}

void ApplySizeRecords(CQobb& bb, const QList<CQords>& records)
{
    // Both lists are rebuilt at full length from the header's counts, so a row or column without a
    // record has size 0.
    bb.rowHeights = QList<quint32>(bb.nRowNum, 0);
    bb.colWidths = QList<quint32>(bb.nColNum, 0);
    for (const CQords& r : records) {
        const int at = r.GetLong(CBbInfo3::ColXY);
        // Positions below 1 or beyond the grid are dropped, which keeps the writes below within
        // the lists.
        if (at < 1)
            continue;
        const quint32 value = quint32(r.GetLong(CBbInfo3::ColValue));
        if (StrToInt(r.GetStr(CBbInfo3::ColFlag)) == 1) {
            if (at <= bb.nRowNum)
                bb.rowHeights[at - 1] = value;
        } else if (at <= bb.nColNum) {
            bb.colWidths[at - 1] = value;
        }
    }
}

// ---- Formats ----

void MakeFormatRecords(const CQobb& bb, int nNo, QList<CQords>& out)
{
    out.clear();
    // Most attributes hold their default: they are compared before a record is made.
    const CBbInfo4 prototype = rowOf<CBbInfo4>(nNo);
    const auto add = [&](int flag, int x, int y, const QString& value) {
        CQords r = prototype;
        r.GetStr(CBbInfo4::ColFlag) = QString::number(flag);
        r.GetLong(CBbInfo4::ColX) = x;
        r.GetLong(CBbInfo4::ColY) = y;
        r.GetStr(CBbInfo4::ColValue) = value;
        out << r;
    };
    // An attribute equal to its fallback makes no record. The fallbacks used here must match the
    // values ApplyFormatRecords fills in before reading, or an attribute left out would come back
    // changed.
    const auto addPair = [&](int flag, int x, int y, QoBbPair pair, QoBbPair fallback) {
        if (pair != fallback)
            add(flag, x, y, pairText(pair.first, pair.second));
    };
    const auto pairAt = [](const QList<QoBbPair>& list, int i, QoBbPair fallback) {
        return i < list.size() ? list.at(i) : fallback;
    };
    // Lines belong to the corner points of the grid, one more each way than the cells: 3 rows and
    // 2 columns have 12 points and 6 cells. Hence the loops run up to and including the counts.
    for (int pr = 0; pr <= bb.nRowNum; ++pr) {
        for (int pc = 0; pc <= bb.nColNum; ++pc) {
            const int p = bb.PointIndex(pc, pr);
            addPair(0, pc + 1, pr + 1, pairAt(bb.lineStyles, p, {1, 1}), {1, 1});
            const QoBbColorPair colour = p < bb.lineColors.size() ? bb.lineColors.at(p) : QoBbColorPair();
            // Colours are written as signed numbers and cast back on loading, so a value with its
            // top bit set is stored as a negative number.
            addPair(1, pc + 1, pr + 1, {qint32(colour.first), qint32(colour.second)}, {0, 0});
            // The last row and the last column of points have no cell, so only their lines are
            // recorded.
            if (pr == bb.nRowNum || pc == bb.nColNum)
                continue;
            const int i = bb.CellIndex(pc, pr);
            // White is the background default, also for a cell the list does not reach.
            const quint32 background = i < bb.bkColors.size() ? bb.bkColors.at(i) : 0xFFFFFFu;
            if (background != 0xFFFFFFu)
                add(2, pc + 1, pr + 1, QString::number(qint32(background)));
            addPair(3, pc + 1, pr + 1, pairAt(bb.aligns, i, {}), {});
            addPair(4, pc + 1, pr + 1, pairAt(bb.blockStarts, i, {}), {});
            addPair(5, pc + 1, pr + 1, pairAt(bb.blockEnds, i, {}), {});
            addPair(6, pc + 1, pr + 1, pairAt(bb.numFormats, i, {2, 2}), {2, 2});
        }
    }
    // A script of 60 characters gives pieces of 28, 28 and 4, numbered 0, 1 and 2 in y. The mark
    // behind each one also means that a piece ending in blanks does not end the stored value with
    // them.
    for (int k = 0; k * kScriptPiece < bb.sScript.size(); ++k)
        add(7, 0, k, bb.sScript.mid(k * kScriptPiece, kScriptPiece) + u' ' + kScriptEnd);
}

void ApplyFormatRecords(CQobb& bb, const QList<CQords>& records)
{
    const int points = (bb.nRowNum + 1) * (bb.nColNum + 1);
    const int cells = bb.CellCount();
    // These starting values are the defaults MakeFormatRecords leaves out, so a missing record
    // means its default. Points and cells get lists of different length.
    bb.lineStyles = QList<QoBbPair>(points, QoBbPair{1, 1});
    bb.lineColors = QList<QoBbColorPair>(points, QoBbColorPair{0, 0});
    bb.bkColors = QList<quint32>(cells, 0xFFFFFFu);
    bb.aligns = QList<QoBbPair>(cells);
    bb.blockStarts = QList<QoBbPair>(cells);
    bb.blockEnds = QList<QoBbPair>(cells);
    bb.numFormats = QList<QoBbPair>(cells, QoBbPair{2, 2});
    bb.sScript.clear();
    const QString scriptMark = QString(u' ') + kScriptEnd;
    for (const CQords& r : records) {
        const QString flag = r.GetStr(CBbInfo4::ColFlag);
        if (flag.isEmpty())
            continue;
        const QString value = r.GetStr(CBbInfo4::ColValue);
        // Script rows come before the position test because they have x 0 and would be skipped by
        // it. The pieces are joined as they arrive, so the rows must be in the order of y.
        if (flag.at(0) == u'7') {
            bb.sScript += QString(value).remove(scriptMark);
            continue;
        }
        const int x = r.GetLong(CBbInfo4::ColX);
        const int y = r.GetLong(CBbInfo4::ColY);
        // Point and cell numbers differ for the same x and y: with 3 columns, x 2 and y 3 give
        // point 9 in rows of four and cell 7 in rows of three.
        const int p = (y - 1) * (bb.nColNum + 1) + x - 1;
        const int i = (y - 1) * bb.nColNum + x - 1;
        // Only the lower bound is common to both numbers; each case tests the upper bound of the
        // list it writes.
        if (p < 0 || i < 0)
            continue;
        const QoBbPair pair = pairOf(value);
        switch (flag.at(0).unicode()) {
        case u'0':
            if (p < points)
                bb.lineStyles[p] = pair;
            break;
        case u'1':
            if (p < points)
                bb.lineColors[p] = {quint32(pair.first), quint32(pair.second)};
            break;
        case u'2':
            if (i < cells)
                bb.bkColors[i] = quint32(StrToInt(value));
            break;
        case u'3':
        case u'4':
        case u'5':
        case u'6': {
            if (i >= cells)
                break;
            // The order of the lists follows flags 3 to 6, so flag 5 takes the third, blockEnds. A
            // new flag among them needs its list in the same place.
            QList<QoBbPair>* lists[] = {&bb.aligns, &bb.blockStarts, &bb.blockEnds, &bb.numFormats};
            (*lists[flag.at(0).unicode() - u'3'])[i] = pair;
            break;
        }
        default:
            break;
        }
    }
}

// ---- Texts ----

void MakeTextRecords(const CQobb& bb, int nNo, QList<CQords>& out)
{
    out.clear();
    const CBbInfo5 prototype = rowOf<CBbInfo5>(nNo);
    const auto add = [&](int flag, int x, int y, const QString& value) {
        if (value.isEmpty())
            return;
        CQords r = prototype;
        r.GetStr(CBbInfo5::ColFlag) = QString::number(flag);
        r.GetLong(CBbInfo5::ColX) = x;
        r.GetLong(CBbInfo5::ColY) = y;
        r.GetStr(CBbInfo5::ColValue) = value;
        out << r;
    };
    for (int row = 0; row < bb.nRowNum; ++row) {
        for (int col = 0; col < bb.nColNum; ++col) {
            const int i = bb.CellIndex(col, row);
            // A text list shorter than the grid is accepted; the cells it lacks simply have no
            // records.
            if (i >= bb.cellTexts.size())
                continue;
            // The part number serves as the flag. Whatever follows the third separator is a
            // sub-table value and is written by MakeSubTableRecords.
            for (int part = 0; part < 3; ++part)
                add(part, col + 1, row + 1, cellPart(bb.cellTexts.at(i), part));
        }
    }
    // Only complete pairs count, so a name without a formula at the end of the longer list is not
    // written.
    const int audits = int(std::min(bb.auditNames.size(), bb.auditFormulas.size()));
    for (int k = 0; k < audits; ++k) {
        // A pair with an empty half is passed over but keeps its number: if the second of three is
        // blank, the rows carry y 1 and 3.
        if (bb.auditNames.at(k).isEmpty() || bb.auditFormulas.at(k).isEmpty())
            continue;
        add(3, 1, k + 1, bb.auditNames.at(k));
        add(3, 2, k + 1, bb.auditFormulas.at(k));
    }
}

void ApplyTextRecords(CQobb& bb, const QList<CQords>& records)
{
    const int cells = bb.CellCount();
    QStringList parts[3];
    // Each part gets an entry for every cell, so that the texts can be joined below even where no
    // record exists.
    for (QStringList& p : parts)
        p = QStringList(cells);
    bb.auditNames.clear();
    bb.auditFormulas.clear();
    for (const CQords& r : records) {
        const int flag = StrToInt(r.GetStr(CBbInfo5::ColFlag));
        const int x = r.GetLong(CBbInfo5::ColX);
        const int y = r.GetLong(CBbInfo5::ColY);
        const QString text = QString(r.GetStr(CBbInfo5::ColValue)).replace(kApostropheStored, u'\'');
        if (flag >= 0 && flag <= 2) {
            const int i = (y - 1) * bb.nColNum + x - 1;
            if (i >= 0 && i < cells)
                parts[flag][i] = text;
        } else if (flag == 3) {
            // A name row opens a new pair and a formula row fills the last one opened, so a
            // formula must follow its own name. y is not used here: numbers 1 and 3 load as the
            // first and second pair.
            if (x == 1) {
                bb.auditNames << text;
                bb.auditFormulas << QString();
            } else if (!bb.auditFormulas.isEmpty()) {
                bb.auditFormulas.last() = text;
            }
        }
    }
    // Every cell gets exactly two separators, even when it is empty. ApplySubTableRecords relies
    // on this when it adds the third before the value.
    bb.cellTexts = QStringList(cells);
    for (int i = 0; i < cells; ++i)
        bb.cellTexts[i] = parts[0].at(i) + kBbPartSeparator + parts[1].at(i) + kBbPartSeparator + parts[2].at(i);
}

void MakeSubTableRecords(const CQobb& bb, const QString& unit, const QString& host, int nNo, const QString& sSubNo,
                         bool wholeTexts, QList<CQords>& out)
{
    out.clear();
    const QString subNo = storedSubNo(sSubNo);
    // The key columns are the same in all rows and are set once; each record starts as a copy of
    // this one.
    CBbInfo6 prototype = rowOf<CBbInfo6>(nNo);
    prototype.GetStr(CBbInfo6::ColUnit) = unit;
    prototype.GetStr(CBbInfo6::ColSubNo) = subNo;
    prototype.GetStr(CBbInfo6::ColDep) = host;
    const auto add = [&](int x, int y, const QString& value) {
        CQords r = prototype;
        r.GetLong(CBbInfo6::ColX) = x;
        r.GetLong(CBbInfo6::ColY) = y;
        r.GetStr(CBbInfo6::ColValue) = value;
        out << r;
    };
    for (int row = 0; row < bb.nRowNum; ++row) {
        for (int col = 0; col < bb.nColNum; ++col) {
            const int i = bb.CellIndex(col, row);
            if (i >= bb.cellTexts.size())
                continue;
            // With whole texts the cell's entire text is the value, which suits a report loaded
            // with valuesOnly, whose cells hold no other parts.
            const QString value = wholeTexts ? bb.cellTexts.at(i) : cellPart(bb.cellTexts.at(i), 3, true);
            if (!value.isEmpty())
                add(col + 1, row + 1, value);
        }
    }
    // Notes share the table with the cells and are told apart by x -1, with y as their number from
    // 0 to 2. A note is written only when both halves are filled.
    for (int j = 0; j < 3; ++j) {
        if (!bb.subNotes1.at(j).isEmpty() && !bb.subNotes2.at(j).isEmpty())
            add(-1, j, bb.subNotes2.at(j) + u'\n' + bb.subNotes1.at(j));
    }
}

// With valuesOnly the cells end up holding the values alone. Otherwise the value becomes the
// fourth part: "a|b|c" turns into "a|b|c|" and then takes the value. This second way expects fresh
// texts from ApplyTextRecords, since each further call would add one more separator.
void ApplySubTableRecords(CQobb& bb, bool valuesOnly, const QList<CQords>& records)
{
    const int cells = bb.CellCount();
    bb.cellTexts.resize(cells);
    for (QString& text : bb.cellTexts) {
        if (valuesOnly)
            text.clear();
        else
            text += kBbPartSeparator;
    }
    for (const CQords& r : records) {
        const int x = r.GetLong(CBbInfo6::ColX);
        const int y = r.GetLong(CBbInfo6::ColY);
        const QString& value = r.GetStr(CBbInfo6::ColValue);
        if (x > 0 && y > 0) {
            const int i = (y - 1) * bb.nColNum + x - 1;
            // x and y are at least 1 here, so the number cannot be negative and only the upper
            // bound needs a test.
            if (i < cells)
                bb.cellTexts[i] += value;
        } else if (x == -1 && y >= 0 && y <= 2) {
            // The halves are read in the order MakeSubTableRecords joins them, subNotes2 before
            // the line break and subNotes1 after it.
            bb.subNotes2[y] = GetDelimitedField(value, 0, u'\n');
            bb.subNotes1[y] = GetDelimitedField(value, 1, u'\n');
        }
    }
}

void MakeDirectoryRecord(const CQobb& bb, int nNo, const QString& sSubNo, CQords& out)
{
    CBbInfo7 r = rowOf<CBbInfo7>(nNo);
    r.SetSubNo(sSubNo);
    // An empty sub-table number means the report itself, which has its name in sMasterName;
    // ApplyDirectoryRecord makes the same choice from the stored number.
    r.GetStr(CBbInfo7::ColName) = sSubNo.isEmpty() ? bb.sMasterName : bb.sSubName;
    r.GetStr(CBbInfo7::ColReportNo) = bb.srptNo;
    out = r;
}

void ApplyDirectoryRecord(CQobb& bb, const CQords& record)
{
    (record.GetStr(CBbInfo7::ColSubNo).isEmpty() ? bb.sMasterName : bb.sSubName) = record.GetStr(CBbInfo7::ColName);
    bb.srptNo = record.GetStr(CBbInfo7::ColReportNo);
}

// ---- Loading and saving ----

int LoadReport(CQobb& bb, const QString& unit, const QString& host, int nNo, const QString& subNo,
               bool valuesOnly, CQodbs* db)
{
    const QString sSubNo = storedSubNo(subNo);
    // A report without a DEPTAB has no secondary hosts, so its values are looked up under the
    // empty host whatever the caller passed.
    QString secondaryHost = host;
    {
        CBbInfo header;
        const int read = header.SelectReportRows(db, nNo, QString(), QString(), QString());
        // The header, the page set-up and the directory row must exist: 0 ends the load just as a
        // failure does, and the caller can tell them apart by the sign.
        if (read < 1)
            return read;
        ApplyHeaderRecord(bb, header);
        if (bb.DEPTAB.isEmpty())
            secondaryHost.clear();
    }
    if (!valuesOnly) {
        CBbInfo1 page;
        const int read = page.SelectReportRows(db, nNo, QString(), QString(), QString());
        if (read < 1)
            return read;
        ApplyPageSetupRecord(bb, page);
    }
    // The ascending order matters: table 5 builds the cell texts that table 6 then extends or
    // replaces.
    for (int table = 2; table <= 6; ++table) {
        // Without a sub-table number there are no values to read. The cells then keep the three
        // parts from table 5, even when valuesOnly is set.
        if (table == 6 && sSubNo.isEmpty())
            continue;
        CBbBase prototype = prototypeOf(table);
        QList<CQords> rows;
        // Unit, host and sub-table number narrow only the values; the other tables describe the
        // report for all units and periods.
        const int read = table == 6 ? prototype.SelectReportRowsOrdered(db, &rows, nNo, sSubNo, unit, secondaryHost)
                                    : prototype.SelectReportRowsOrdered(db, &rows, nNo, QString(), QString(), QString());
        // No rows is normal here, for instance in a report without page breaks, so only a negative
        // result stops the load.
        if (read < 0)
            return read;
        switch (table) {
        case 2:
            ApplyPageBreakRecords(bb, rows);
            break;
        case 3:
            ApplySizeRecords(bb, rows);
            break;
        case 4:
            ApplyFormatRecords(bb, rows);
            break;
        case 5:
            ApplyTextRecords(bb, rows);
            break;
        default:
            ApplySubTableRecords(bb, valuesOnly, rows);
            break;
        }
    }
    {
        CBbInfo7 entry;
        const int read = entry.SelectReportRows(db, nNo, QString(), QString(), QString());
        if (read < 1)
            return read;
        ApplyDirectoryRecord(bb, entry);
    }
    // The variables, like the page set-up, are left out of a load that is only after values.
    if (!valuesOnly) {
        const int read = CQoVar::LoadVars(db, kBbTypeNo, nNo, bb.vars);
        if (read < 0)
            return read;
    }
    return 1;
}

int SaveReportMaster(CQobb& bb, const QString& unit, const QString& host, const CQobb* saved, bool incremental,
                     int nNo, const QString& subNo, CQodbs* db)
{
    const QString sSubNo = storedSubNo(subNo);
    // A password typed in this run or read from an older data file reaches the file only as
    // its hash.
    if (!SealReportPassword(bb.sWritePsd) || !SealReportPassword(bb.sReadPsd)) {
        db->SetErrorText(QStringLiteral("报表密码无法加密保存！"));
        return 0;
    }
    // Indexed by table number. Entry 6 stays empty when there is no sub-table number, and the
    // width check then finds nothing in it.
    TableRecords tables[8];
    for (int t = 0; t < 8; ++t) {
        if (t == 6 && sSubNo.isEmpty())
            continue;
        tables[t] = buildTable(t, bb, unit, host, nNo, sSubNo);
    }
    // A text too wide for its column refuses the whole save: a cut text would be a lost one.
    QString tooWide = findTooWide(tables[5].records, CBbInfo5::ColFlag, CBbInfo5::ColX, CBbInfo5::ColY,
                                  CBbInfo5::ColValue);
    // Table 6 has no flag column, so its rows are told apart by x alone. Both checks come before
    // the transaction, so a refused save leaves the stored rows untouched.
    if (tooWide.isEmpty())
        tooWide = findTooWide(tables[6].records, -1, CBbInfo6::ColX, CBbInfo6::ColY, CBbInfo6::ColValue);
    if (!tooWide.isEmpty()) {
        db->SetErrorText(tooWide);
        return 0;
    }

    CQoTransaction trans(db, CQoTransaction::Atomic);
    if (!trans)
        return 0;
    for (int t = 0; t < 8; ++t) {
        if (t == 6 && sSubNo.isEmpty())
            continue;
        // An unchanged table keeps its rows. The comparison has to come before insertRecords,
        // which drops and converts the records it is given; the earlier state is built by the same
        // buildTable, so both sides have the same form.
        if (incremental && saved && sameRecords(tables[t], buildTable(t, *saved, unit, host, nNo, sSubNo)))
            continue;
        CBbBase prototype = prototypeOf(t);
        // The old rows go first and the new ones follow within the transaction; finding none to
        // delete is not a failure.
        if (prototype.DeleteReportRows(db, nNo, sSubNo, unit, host) < 0)
            return 0;
        if (insertRecords(prototype, tables[t].records, db) != 1)
            return 0;
    }
    // Saving the report itself also renews the entries of its periods, for the default years. This
    // follows the loop because table 7 there has only the single row of the report.
    if (sSubNo.isEmpty() && !WriteDirectoryRows(bb, db, nNo, -1, -1))
        return 0;
    // The variables follow the rule of the tables: they are written again unless an incremental
    // save finds them equal in number and content.
    if (!(incremental && saved && bb.vars.size() == saved->vars.size() && MatchRecordSets(bb.vars, saved->vars))
        && !CQoVar::SaveVars(db, kBbTypeNo, nNo, bb.vars))
        return 0;
    // The work stands only from this point on; each return above leaves without a commit.
    return trans.Commit() ? 1 : 0;
}

int LoadReportHeader(CQobb& bb, int nNo, CQodbs* db)
{
    CBbInfo header;
    const int read = header.SelectReportRows(db, nNo, QString(), QString(), QString());
    if (read < 1)
        return read;
    ApplyHeaderRecord(bb, header);
    // The result is that of the directory row, so 1 or more means that both the header and that
    // row were found.
    return LoadReportDirectoryNames(bb, nNo, QString(), db);
}

int LoadReportDirectoryNames(CQobb& bb, int nNo, const QString& sSubNo, CQodbs* db)
{
    CBbInfo7 entry;
    const int read = entry.SelectReportRows(db, nNo, sSubNo, QString(), QString());
    // When nothing is read, bb keeps the names it had.
    if (read >= 1)
        ApplyDirectoryRecord(bb, entry);
    return read;
}

// Needs a bb whose row and column counts are already loaded and, without valuesOnly, texts fresh
// from ApplyTextRecords. The host is used as given, with no look at DEPTAB.
int LoadReportSubTable(CQobb& bb, const QString& unit, const QString& host, int nNo, const QString& sSubNo,
                       bool valuesOnly, CQodbs* db)
{
    CBbInfo6 prototype;
    QList<CQords> rows;
    const int read = prototype.SelectReportRowsOrdered(db, &rows, nNo, storedSubNo(sSubNo), unit, host);
    if (read < 0)
        return -1;
    // Runs for zero rows too, so that the cells are still cleared or given their separator when
    // the period has no values.
    ApplySubTableRecords(bb, valuesOnly, rows);
    return read;
}

int SaveReportSubTable(const CQobb& bb, const QString& unit, const QString& host, int nNo, const QString& sSubNo,
                       bool wholeTexts, CQodbs* db)
{
    QList<CQords> rows;
    MakeSubTableRecords(bb, unit, host, nNo, sSubNo, wholeTexts, rows);
    // The check works on the rows before insertRecords converts them, and before anything is
    // deleted.
    const QString tooWide = findTooWide(rows, -1, CBbInfo6::ColX, CBbInfo6::ColY, CBbInfo6::ColValue);
    if (!tooWide.isEmpty()) {
        db->SetErrorText(tooWide);
        return 0;
    }
    // The old values go only together with the new ones.
    CQoTransaction trans(db, CQoTransaction::Atomic);
    if (!trans)
        return 0;
    CBbInfo6 prototype;
    if (prototype.DeleteReportRows(db, nNo, storedSubNo(sSubNo), unit, host) < 0)
        return 0;
    // A failure code of the insert is handed on as it is, and the commit is then not reached.
    const int result = insertRecords(prototype, rows, db);
    if (result != 1)
        return result;
    return trans.Commit() ? 1 : 0;
}

int WriteReportDirectoryRow(const CQobb& bb, int nNo, const QString& sSubNo, CQodbs* db)
{
    CBbInfo7 entry;
    MakeDirectoryRecord(bb, nNo, storedSubNo(sSubNo), entry);
    CQoTransaction trans(db, CQoTransaction::Atomic);
    // The row is deleted by the number taken from the finished entry, so the delete and the insert
    // below use the same key.
    if (!trans || entry.DeleteReportRows(db, nNo, entry.GetSubNo(), QString(), QString()) < 0)
        return 0;
    if (entry.Insert(db) != 1)
        return 0;
    return trans.Commit() ? 1 : 0;
}

// Copies the reports the target lacks. A report present in both is left as it is in the target,
// but its row and column counts must agree, or the merge stops with 0.
int MergeReportDefinitions(CQodbs* target, CQodbs* source)
{
    CBbInfo header;
    QList<CQords> targetHeaders;
    QList<CQords> sourceHeaders;
    if (header.SelectReportRowsOrdered(target, &targetHeaders, -1, QString(), QString(), QString()) < 0)
        return 0;
    // Callers look for the error on the target, so a failure on the source is carried over to it.
    // The 0 returned lets a failing step report and leave in one statement.
    const auto passSourceError = [&] {
        target->SetErrorText(source->GetLastError());
        target->SetErrorField(source->GetErrorField());
        return 0;
    };
    if (header.SelectReportRowsOrdered(source, &sourceHeaders, -1, QString(), QString(), QString()) < 0)
        return passSourceError();
    for (const CQords& theirs : std::as_const(sourceHeaders)) {
        const int nNo = theirs.GetLong(CBbInfo::ColNo);
        CBbInfo ours;
        if (ours.FindReportRecord(targetHeaders, nNo, QString()) >= 0) {
            const struct {
                int column;
                const char* message;
            } counts[] = {{CBbInfo::ColRowNum, "报表(%1)行数：源报表%2行，目标报表%3行，两者不一致"},
                          {CBbInfo::ColColNum, "报表(%1)栏数：源报表%2栏，目标报表%3栏，两者不一致"}};
            for (const auto& c : counts) {
                // Counts are compared by size, as ApplyHeaderRecord reads them: 20 and -20 agree.
                const int sourceCount = std::abs(theirs.GetLong(c.column));
                const int targetCount = ours.GetLong(c.column);
                if (sourceCount != std::abs(targetCount)) {
                    target->SetErrorText(
                        QString::fromUtf8(c.message).arg(nNo).arg(sourceCount).arg(targetCount));
                    return 0;
                }
            }
            continue;
        }
        CQobb bb;
        if (LoadReport(bb, QString(), QString(), nNo, QString(), false, source) < 0)
            return passSourceError();
        // The loop runs in no transaction of its own, so a mismatch met later does not by itself
        // undo the reports saved before it.
        if (!SaveReport(bb, QString(), QString(), nNo, QString(), target))
            return 0;
    }
    return 1;
}

int ListSecondaryHosts(const CQobb& bb, CQodbs* db, const QString& unit, const QString& code,
                       const QList<CQoTable>& tables, QStringList& out)
{
    // The list starts with an empty entry, which stands for no secondary host, and it has that
    // entry on every return. The result counts only the codes added after it.
    out = QStringList(QString());
    CQoTable entry;
    // Besides a known DEPTAB, the entry's table class must be a CQosetClass, because the query
    // below builds a CQoset from its record to learn the code column.
    if (bb.DEPTAB.isEmpty() || !FindTableEntryByName(entry, bb.DEPTAB, tables)
        || dynamic_cast<const CQosetClass*>(&entry.record.TableClass()) == nullptr)
        return 0;
    const CQoset set(entry.record);
    const QString codeField = set.GetFieldNameByKind(QoKindCode);
    const QString sql = QStringLiteral("Select %1 From %2 %3 Order By %1")
                            .arg(codeField, set.GetTableName(entry.nTab), set.GetCodeWhere(entry.nTab, unit, &code, 1));
    QStringList codes;
    const int read = db->QueryColumns(sql, &codes, 1);
    if (read < 0)
        return -1;
    out << codes;
    return read;
}

// ---- Reports of other data files ----

namespace {

// Whether root names the data file open on db: the same file for a local data file, the same
// database name on a server.
bool isOpenDataFile(CQodbs* db, const QString& root)
{
    const QString open = db->GetDataFileName(true);
    if (db->IsLocalDataFile()) {
        const QFileInfo a(root);
        const QFileInfo b(open);
        // Canonical paths see through links and different spellings but are empty for a file that
        // does not exist. Two missing files would then look equal, so absolute paths are compared
        // unless both exist.
        return a.exists() && b.exists() ? a.canonicalFilePath() == b.canonicalFilePath()
                                        : a.absoluteFilePath() == b.absoluteFilePath();
    }
    // On a server the root is a database name and is compared without regard to case.
    return root.compare(open, Qt::CaseInsensitive) == 0;
}

} // namespace

int LoadReportFromDataFile(CQobb& bb, const QString& unit, const QString& host, const QString& reference,
                           CQodbs* db)
{
    QString root;
    QString rest;
    int nNo = 0;
    // The reference is split into the data file, the report number and the sub-table number; an
    // empty root means the file already open.
    if (SplitNumberedPath(reference, root, nNo, rest) < 0)
        return -1;
    if (!db || !db->IsOpen())
        return -1;
    // Qt paths use "/", so a local path is changed before it is compared or opened.
    if (db->IsLocalDataFile())
        root.replace(u'\\', u'/');
    // A reference to the open file goes through its own connection, and no second one is made.
    // Both ways load with valuesOnly.
    if (root.isEmpty() || isOpenDataFile(db, root))
        return LoadReport(bb, unit, host, nNo, rest, true, db);

    // Another data file is only read: it must exist and be one of ours, it is never made,
    // and the connection refuses every change.
    CQodbs other(db->GetKind());
    // The mode is set before Open, so that it holds from the first access.
    other.SetReadOnly(true);
    other.SetShowErrors(false);
    // The file is looked for first, because opening a missing SQLite file for writing would create
    // it. The messages go to db, as the caller does not see the second connection.
    if (db->IsLocalDataFile() && !QFileInfo(root).isFile()) {
        db->SetErrorText(QStringLiteral("数据文件“%1”不存在！").arg(root));
        return -1;
    }
    if (!other.Open(root, db->GetConnInfo())) {
        db->SetErrorText(other.GetLastError());
        return -1;
    }
    // Tested before any report is read, so that an unrelated file gets its own message and not a
    // failed query's.
    if (other.TableOrColumnExists(QStringLiteral("SysTab;BbInfo")) != 3) {
        other.Close();
        db->SetErrorText(QStringLiteral("“%1”不是澜启星数据文件").arg(root));
        return -1;
    }
    const int result = LoadReport(bb, unit, host, nNo, rest, true, &other);
    // The error text is taken over before the connection is closed; a result of 0, with nothing
    // found, passes it on as well.
    if (result < 1)
        db->SetErrorText(other.GetLastError());
    other.Close();
    return result;
}

namespace {

// Lets the calculator reach report storage through the CQoReportServices interface. The methods
// forward to free functions of the same name; the leading "::" is needed, as a plain call would
// find the member itself.
class CBbReportServices : public CQoReportServices {
public:
    int LoadReportFromDataFile(QoReportTable& table, const QString& unit, const QString& host,
                               const QString& name) override
    {
        CQobb bb;
        const int result = ::LoadReportFromDataFile(bb, unit, host, name, GetQoDb());
        // The table is emptied before the result is looked at, so a failed load does not leave an
        // earlier report in it.
        table = QoReportTable();
        if (result < 1)
            return result < 0 ? result : -1;
        table.title = bb.sMasterName;
        table.rows = bb.nRowNum;
        table.columns = bb.nColNum;
        // The load ran with valuesOnly, so with a sub-table number in the reference these texts
        // are the bare values.
        table.cells = bb.cellTexts;
        return result;
    }
    int ListCellAcrossUnits(CQodbs* db, int report, const QString& period, const QString& unit,
                            const QStringList& fields, QList<QStringList>& rows) override
    {
        return ::ListCellAcrossUnits(db, report, period, unit, fields, rows);
    }
    int ListCellAcrossPeriods(CQodbs* db, int report, const QString& period, const QString& unit,
                              const QStringList& fields, QList<QStringList>& rows) override
    {
        return ::ListCellAcrossPeriods(db, report, period, unit, fields, rows);
    }
    int FindSavedCellList(int byPeriod, CQodbs* db, int report, const QString& key) override
    {
        // The interface passes the choice as a number and in another order than the free function,
        // which takes a bool after the connection.
        return ::FindSavedCellList(db, byPeriod != 0, report, key);
    }
    int SaveCellListConditions(int byPeriod, CQodbs* db, int report, const QString& key, int flag, int form) override
    {
        return ::SaveCellListConditions(db, byPeriod != 0, report, key, flag, form);
    }
};

} // namespace

void InstallReportStorageServices()
{
    // Static because only its address is handed over and it must outlive this call. A second call
    // installs the same object again.
    static CBbReportServices services;
    InstallReportServices(&services);
}

/*
 * Turns a small block program into source lines of the form data file\number\sub-table and adds
 * the number cells of such sources into a target report. RunConsolidationProgram scans the text
 * and hands each closed block to ListConsolidationSources, which fills in defaults, checks ranges,
 * walks folders or server databases and queries BbInfo7. A failed check or query comes back as
 * false with the reason in run.error, while a data file that does not open only leaves a note.
 * Loading and adding a line are separate calls, with ClearConsolidationTarget before the first
 * addition when old figures must go. ConsolidateByUnit needs no program and sums one report over
 * leaf units.
 */
#include "reports/calc/Consolidation.h"

#include "codetables/CQodw.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/database/SqlConditions.h"
#include "foundation/util/CharClass.h"
#include "foundation/util/CodeNumbers.h"
#include "foundation/util/FileHelpers.h"
#include "foundation/util/NumberText.h"
#include "foundation/util/ReplaceTrim.h"
#include "shell/AppSession.h"
#include "shell/DataFileNames.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QSet>

#include <algorithm>

namespace {

// Parts the settings digits from the program in a stored script; Parse reads the digits only when
// this mark stands at index 3.
constexpr QChar kSumScriptMark(0x1B);
// A range that steps further than this is taken for a mistake rather than run for hours.
constexpr int kSumMaxSteps = 100000;

// The keywords of a block, in the order they are tried.
const QString& sumKeyword(int i)
{
    static const QString words[5] = {QStringLiteral("文件"), QStringLiteral("账套"), QStringLiteral("年度"),
                                     QStringLiteral("母表号"), QStringLiteral("子表号")};
    return words[i];
}
// These values index the keyword table above as well as the values and lines lists of a block, so
// the three must keep the same order and the same length of five.
enum SumKeyword { SumFile = 0, SumSet, SumYear, SumNumber, SumSubNo };

// Both ends are inclusive, and a single value is held as a range whose ends are equal, so the
// callers need no separate case for it.
struct SumRange {
    QString first;
    QString last;
};

// Items separated by ";", each a range "a:b" or a single value; empty items are passed over.
QList<SumRange> sumRanges(const QString& value)
{
    QList<SumRange> out;
    for (const QString& item : value.split(u';')) {
        if (item.isEmpty())
            continue;
        // The first colon is the separator: "2021:2023" gives the ends "2021" and "2023". Nothing
        // is checked or trimmed here; ListConsolidationSources rejects ends that are not plain
        // digits.
        const qsizetype colon = item.indexOf(u':');
        if (colon < 0)
            out << SumRange{item, item};
        else
            out << SumRange{item.left(colon), item.mid(colon + 1)};
    }
    return out;
}

bool isFourDigits(const QString& text)
{
    return text.size() == 4 && std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

bool isAllDigits(const QString& text)
{
    // The empty text is refused explicitly because all_of is true for an empty range, and an item
    // such as "5:" would otherwise pass with a missing end.
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// The codes of a range from its first to its last, stepping the trailing digits.
QStringList sumRangeCodes(const SumRange& range)
{
    QStringList out;
    QString code = range.first;
    for (int i = 0; i < kSumMaxSteps; ++i) {
        out << code;
        // Equality is tested before the step, so the last code is included; the step then changes
        // code in place and the text comparison stops a range that jumped past its end.
        // "0008:0010" gives 0008, 0009 and 0010. The text comparison agrees with the numeric one
        // because the callers pass ends of four digits, checked beforehand.
        if (code == range.last || !StepCodeNumber(code, true) || code > range.last)
            break;
    }
    return out;
}

// Takes the line counted from 0 and shows it counted from 1. It returns false so that a caller can
// leave with the message set in a single statement.
bool failAtLine(QoBbSumProgramRun& run, int line, const QString& what)
{
    run.error = QStringLiteral("第%1行错误：\n\n%2").arg(line + 1).arg(what);
    return false;
}

QString dataFileExt()
{
    CQoSession* session = GetQoSession();
    return session && !session->GetDataFileExt().isEmpty() ? session->GetDataFileExt() : QStringLiteral("vqd");
}

// A line's key for duplicates: the data file as written, the report part in upper case.
QString sourceKey(const QString& line)
{
    QString root;
    QString rest;
    int number = 0;
    // A line that cannot be split into data file, number and rest is compared as a whole, with its
    // case kept.
    if (SplitNumberedPath(line, root, number, rest) < 0)
        return line;
    // The number is filled into its own short piece and the root is joined by "+", so a "%1"
    // inside a path is not taken for a placeholder. Lines ending in \5\1a and \5\1A under the same
    // root get the same key.
    return root + QStringLiteral("\\%1\\").arg(number) + rest.toUpper();
}

// Whether the path names the data file open on db.
bool isOpenLocalFile(CQodbs* db, const QString& path)
{
    const QFileInfo a(path);
    const QFileInfo b(db->GetDataFileName(true));
    // Both files must exist before the comparison, since canonicalFilePath gives an empty text for
    // a missing file and two missing files would then look equal. Comparing canonical paths
    // recognises the open file under another spelling, such as a path with "..".
    return a.exists() && b.exists() && a.canonicalFilePath() == b.canonicalFilePath();
}

void addSumFolders(const QString& folder, QStringList& out, QSet<QString>& seen)
{
    // The canonical path is empty for a folder that does not exist. Such a folder is still put
    // into the list but cannot be remembered in seen.
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    if (!canonical.isEmpty()) {
        if (seen.contains(canonical))
            return;
        seen.insert(canonical);
    }
    out << folder;
    // Links are left out altogether: a link to a folder above would never end.
    QDirIterator it(folder, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::NoSymLinks);
    QStringList below;
    while (it.hasNext())
        below << it.next();
    // QDirIterator promises no order, so the names are sorted to make the order of the source list
    // repeatable. They are collected first, which also ends the listing of this folder before the
    // recursion starts.
    below.sort();
    for (const QString& sub : std::as_const(below))
        addSumFolders(sub, out, seen);
}

// Lists the sub-tables of the report numbers that match the sub-table items in one data
// file, as source lines under root.
bool listSourcesIn(QoBbSumProgramRun& run, CQodbs* source, const QString& root, const QStringList& numbers,
                   const QString& subItems, QStringList& list)
{
    const QString target = run.sSubNo;
    // Without a backslash lastIndexOf gives -1 and mid(0) keeps the whole text, so "01\02" gives
    // "02" and "01" gives "01".
    const QString lastPart = target.mid(target.lastIndexOf(u'\\') + 1);
    for (const QString& number : numbers) {
        for (const QString& raw : subItems.split(u';')) {
            QString item = TrimChars(raw, kQoWhiteSpace);
            // A dot stands for the whole target sub-table and #XH for its last level. With the
            // target "01\02", the item ".\%" becomes "01\02\%" and matches the sub-tables below
            // the target, while "03\#XH" becomes "03\02".
            item.replace(u'.', target);
            item.replace(QStringLiteral("#XH"), lastPart);
            if (item.isEmpty())
                continue;
            // The item is a Like pattern: "%" and "_" keep their meaning, a quote is only a
            // quote and "\" (the separator of sub-table levels) matches itself on both engines.
            QString pattern = item;
            pattern.replace(u'\\', QStringLiteral("\\\\"));
            // The three texts go through one arg call, which fills all places in a single pass.
            // Chained calls would search the inserted pattern again, and a Like pattern such as
            // "%1" would be taken for a placeholder.
            const QString sql = QStringLiteral("Select sSubNo From BbInfo7 Where nNo=%1 And Rtrim(sSubNo) Like '%2'%3 "
                                               "Order By nNo,sSubNo")
                                    .arg(number, EscapeLiteral(pattern), QString::fromLatin1(kLikeEscape));
            QStringList found;
            CQoShowErrors quiet(source, false);
            if (source->QueryColumns(sql, &found, 1) < 0) {
                // The connection's own error text is kept as the reason, and the false return ends
                // the whole run, unlike a data file that merely fails to open.
                run.error = source->GetLastError();
                return false;
            }
            for (const QString& sSubNo : std::as_const(found))
                list << QStringLiteral("%1\\%2\\%3").arg(root, number, TrimChars(sSubNo, kQoWhiteSpace));
        }
    }
    return true;
}

} // namespace

QString GetConsolidationTemplate()
{
    const QString ext = dataFileExt();
    // The file item comes filled with the current extension, so the template's text depends on the
    // session. Stored builds it again with the same function when it looks for an untouched
    // template.
    return QStringLiteral("开始\r\n") + QStringLiteral("  文件 ") + ext + QStringLiteral(" //在此输入要汇总的文件类型标识\r\n")
        + QStringLiteral("  账套  //请在此处输入要汇总的账套位置\r\n")
        + QStringLiteral("  年度    //请在此处输入要汇总的年份\r\n")
        + QStringLiteral("  母表号  //请在此处输入要汇总的母表号\r\n")
        + QStringLiteral("  子表号  //请在此处输入要汇总的子表号\r\n") + QStringLiteral("结束\r\n");
}

void RemoveDuplicateTexts(QStringList& list)
{
    QSet<QString> seen;
    QStringList kept;
    for (const QString& text : std::as_const(list)) {
        if (seen.contains(text))
            continue;
        seen.insert(text);
        kept << text;
    }
    list = kept;
}

void RemoveDuplicateSources(QStringList& list)
{
    QSet<QString> seen;
    QStringList kept;
    for (const QString& line : std::as_const(list)) {
        // Only the key is normalised; the line that is kept stays exactly as it was written, and
        // the first spelling wins.
        const QString key = sourceKey(line);
        if (seen.contains(key))
            continue;
        seen.insert(key);
        kept << line;
    }
    list = kept;
}

void SplitSourceLines(const QString& text, QStringList& out)
{
    out.clear();
    QString rest = text;
    rest.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    rest.replace(u'\r', u'\n');
    rest.replace(u'\t', u' ');
    for (;;) {
        // Trimming the whole remainder also strips leading line ends, which is how empty lines
        // disappear. After it the first character is visible, so the piece cut off below is not
        // empty.
        rest = TrimChars(rest, kQoWhiteSpace);
        if (rest.isEmpty())
            break;
        const qsizetype end = rest.indexOf(u'\n');
        if (end < 0) {
            out << rest;
            break;
        }
        out << TrimChars(rest.left(end), kQoWhiteSpace);
        rest = rest.mid(end + 1);
    }
    RemoveDuplicateSources(out);
}

// ---- The generation program ----

bool RunConsolidationProgram(QoBbSumProgramRun& run, const QString& program, QStringList& list)
{
    // Line ends are unified first because the scanner counts lines by "\n" alone, and tabs become
    // blanks so that one test covers both.
    QString text = program;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    text.replace(u'\t', u' ');
    bool blockComment = false;
    bool lineComment = false;
    bool inBlock = false;
    // The block's state: the text gathered for each keyword, the line where the keyword stood (-1
    // while not seen) and the keyword now being filled (-1 for none).
    QStringList values(5);
    QList<int> lines(5, -1);
    int current = -1;
    int lineCount = 0;
    const auto at = [&text](qsizetype i, const QString& word) { return QStringView(text).mid(i).startsWith(word); };
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar ch = text.at(i);
        // Comments are handled before anything else, so keywords inside them have no effect. Line
        // ends are still counted here, otherwise the line numbers in later error messages would be
        // too small.
        if (blockComment) {
            if (at(i, QStringLiteral("*/"))) {
                blockComment = false;
                i += 2;
            } else {
                if (ch == u'\n')
                    ++lineCount;
                ++i;
            }
            continue;
        }
        if (lineComment) {
            if (ch == u'\n') {
                lineComment = false;
                ++lineCount;
            }
            ++i;
            continue;
        }
        if (at(i, QStringLiteral("/*"))) {
            blockComment = true;
            i += 2;
            continue;
        }
        if (at(i, QStringLiteral("//"))) {
            lineComment = true;
            i += 2;
            continue;
        }
        if (at(i, QStringLiteral("开始"))) {
            if (inBlock)
                return failAtLine(run, lineCount, QStringLiteral("“开始”无“”配对！"));
            inBlock = true;
            // Each block starts from empty values, so an item given in one block is not carried
            // into the next; an item left out takes its default in ListConsolidationSources.
            values = QStringList(5);
            lines = QList<int>(5, -1);
            current = -1;
            i += 2;
            continue;
        }
        if (at(i, QStringLiteral("结束"))) {
            if (!inBlock)
                return failAtLine(run, lineCount, QStringLiteral("“结束”无“开始”配对！"));
            const bool files = !run.db || run.db->IsLocalDataFile();
            // A block is carried out as soon as it closes, and its sources are appended to the
            // list. When a later block fails, the sources of the earlier ones are therefore
            // already in the list although the run returns false.
            if (!ListConsolidationSources(run, files, values, lines, list))
                return false;
            inBlock = false;
            i += 2;
            continue;
        }
        bool keyword = false;
        for (int k = 0; k < 5; ++k) {
            // A keyword counts only once in a block. After that the same characters are ordinary
            // text, so a folder whose name contains 账套 can be written after the keyword 账套 itself.
            if (lines[k] < 0 && at(i, sumKeyword(k))) {
                current = k;
                lines[k] = lineCount;
                i += sumKeyword(k).size();
                keyword = true;
                break;
            }
        }
        if (keyword)
            continue;
        // Blanks and line ends are dropped from values, so a list may run over several lines:
        // "2022;" followed by "2023" on the next line is read as "2022;2023".
        if (ch == u' ' || ch == u'\n') {
            if (ch == u'\n')
                ++lineCount;
            ++i;
            continue;
        }
        if (current < 0)
            return failAtLine(run, lineCount, QStringLiteral("无先导词！"));
        values[current] += ch;
        ++i;
    }
    // Overlapping items or blocks can list the same sub-table more than once, and its figures
    // would then be added more than once. Texts are compared exactly here, without the normalising
    // of RemoveDuplicateSources.
    RemoveDuplicateTexts(list);
    return true;
}

bool ListConsolidationSources(QoBbSumProgramRun& run, bool files, const QStringList& given, const QList<int>& lines,
                              QStringList& list)
{
    CQodbs* db = run.db;
    if (!db || !db->IsOpen())
        return false;
    // Works on a copy padded to five entries, so the fixed indexes below stay in range even when
    // the caller passes a shorter list.
    QStringList v = given;
    while (v.size() < 5)
        v << QString();
    const QString ext = dataFileExt();
    const QString openName = db->GetDataFileName(true);
    if (v[SumFile].isEmpty())
        v[SumFile] = ext;
    if (v[SumNumber].isEmpty())
        v[SumNumber] = QString::number(run.nNo);
    if (v[SumSubNo].isEmpty())
        v[SumSubNo] = run.sSubNo;
    if (files) {
        if (v[SumSet].isEmpty())
            v[SumSet] = DataFileFolder(openName);
        // A data file's base name is taken to begin with its four-digit year, so "2024.vqd" gives
        // 2024.
        if (v[SumYear].isEmpty())
            v[SumYear] = QFileInfo(openName).completeBaseName().left(4);
    } else {
        // A server database name is read as the extension, four characters of set and four of
        // year. With the extension "vqd", the name "vqd00012024" gives set 0001 and year 2024.
        if (v[SumSet].isEmpty())
            v[SumSet] = openName.mid(ext.size(), 4);
        if (v[SumYear].isEmpty())
            v[SumYear] = openName.mid(ext.size() + 4, 4);
    }
    const auto lineOf = [&lines](int k) { return lines.value(k, -1); };

    // Every range is checked before any data file is opened; the numbers reach SQL only as
    // digits.
    const QList<SumRange> years = sumRanges(v[SumYear]);
    for (const SumRange& r : years) {
        // The lengths are tested first: once both ends are four digits, comparing them as texts
        // gives the same order as comparing the numbers.
        if (!isFourDigits(r.first) || !isFourDigits(r.last) || r.first > r.last)
            return failAtLine(run, lineOf(SumYear), QStringLiteral("年度错误！"));
    }
    QList<SumRange> sets;
    if (!files) {
        sets = sumRanges(v[SumSet]);
        for (const SumRange& r : sets) {
            if (!isFourDigits(r.first) || !isFourDigits(r.last) || r.first > r.last)
                return failAtLine(run, lineOf(SumSet), QStringLiteral("账套号错误！"));
        }
    }
    QStringList numbers;
    for (const SumRange& r : sumRanges(v[SumNumber])) {
        // Report numbers may differ in length, so the ends are compared as integers: as texts "9"
        // would come after "10" and the range 9:10 would be refused.
        if (!isAllDigits(r.first) || !isAllDigits(r.last) || StrToInt(r.first) > StrToInt(r.last))
            return failAtLine(run, lineOf(SumNumber), QStringLiteral("母表号错误！"));
        const int first = StrToInt(r.first);
        const int last = StrToInt(r.last);
        // The first number keeps its spelling and the following ones are written from the integer,
        // so "007:009" gives 007, 8 and 9. The step limit also bounds the list for a mistyped end.
        for (int n = first; n <= last && n - first < kSumMaxSteps; ++n)
            numbers << (n == first ? r.first : QString::number(n));
    }

    // Each candidate data file: read on the open connection when it is the open one, else
    // opened read-only, only when it exists and is one of ours.
    const auto visit = [&](const QString& name, bool exists, bool isOpen) {
        // The three outcomes differ: a missing database is passed over silently, one that does not
        // open or fails the table check leaves a note, and only a failing query returns false and
        // stops the walk.
        if (isOpen)
            return listSourcesIn(run, db, name, numbers, v[SumSubNo], list);
        if (!exists)
            return true;
        CQodbs other(db->GetKind());
        other.SetReadOnly(true);
        other.SetShowErrors(false);
        if (!other.Open(name, db->GetConnInfo()) || other.TableOrColumnExists(QStringLiteral("SysTab;BbInfo")) != 3) {
            other.Close();
            run.notes << QStringLiteral("打开数据库%1失败！").arg(name);
            return true;
        }
        const bool ok = listSourcesIn(run, &other, name, numbers, v[SumSubNo], list);
        other.Close();
        return ok;
    };

    if (files) {
        QStringList folders;
        // In file mode the set item is a list of folders, searched with all their subfolders, so
        // it is not put through the four-digit check that server sets get.
        ExpandConsolidationFolders(db, v[SumSet], folders);
        for (const QString& folder : std::as_const(folders)) {
            for (const SumRange& r : years) {
                for (const QString& year : sumRangeCodes(r)) {
                    QString path;
                    BuildDataFileName(path, 0, folder, year, v[SumFile]);
                    // A folder can carry the name of a data file, so being there is not enough and
                    // folders are excluded.
                    const QFileInfo info(path);
                    if (!visit(path, info.exists() && !info.isDir(), isOpenLocalFile(db, path)))
                        return false;
                }
            }
        }
        return true;
    }
    for (const SumRange& s : sets) {
        for (const QString& set : sumRangeCodes(s)) {
            for (const SumRange& r : years) {
                for (const QString& year : sumRangeCodes(r)) {
                    QString name;
                    BuildDataFileName(name, 1, set, year, v[SumFile]);
                    // The open database is recognised by name without regard to case. The server
                    // is asked whether a database exists only for the other names.
                    const bool isOpen = name.compare(openName, Qt::CaseInsensitive) == 0;
                    if (!visit(name, !isOpen && db->DatabaseExists(name), isOpen))
                        return false;
                }
            }
        }
    }
    return true;
}

void ExpandConsolidationFolders(CQodbs* db, const QString& text, QStringList& out)
{
    // Stays empty unless a local data file is open; relative items are then passed on as written.
    const QString base = db && db->IsOpen() && db->IsLocalDataFile() ? DataFileFolder(db->GetDataFileName(true)) : QString();
    for (const QString& raw : text.split(u';')) {
        QString item = TrimChars(raw, kQoWhiteSpace);
        if (item.isEmpty())
            continue;
        item.replace(u'\\', u'/');
        // The length test keeps a lone "/" whole, since chopping it would turn the root folder
        // into an empty path.
        if (item.size() > 1 && item.endsWith(u'/'))
            item.chop(1);
        // A relative folder is taken from the data file's folder; the process's own current
        // folder plays no part.
        if (QDir::isRelativePath(item) && !base.isEmpty())
            item = QDir::cleanPath(QDir(base).filePath(item));
        AddFolderTree(item, out);
    }
}

void AddFolderTree(const QString& folder, QStringList& out)
{
    // The set lives for one call only, so two items of a folder list that overlap both list their
    // common folders. RunConsolidationProgram drops the source lines that repeat because of it.
    QSet<QString> seen;
    addSumFolders(folder, out, seen);
}

// ---- The stored program ----

QoBbSumScript QoBbSumScript::Parse(const QString& stored)
{
    QoBbSumScript script;
    script.program = stored;
    const qsizetype mark = stored.indexOf(kSumScriptMark);
    if (mark >= 0) {
        script.program = stored.mid(mark + 1);
        // Three characters before the mark are the header: "321", the mark and a program give
        // scale 3, two decimals and clearing on. A mark at another place still ends the header,
        // but the settings keep their defaults. Digits above 6 and other characters are clamped
        // into the allowed range.
        if (mark == 3) {
            script.scale = std::clamp(stored.at(0).unicode() - int(u'0'), 0, kMaxScale);
            script.decimals = std::clamp(stored.at(1).unicode() - int(u'0'), 0, kMaxDecimals);
            script.clearTarget = stored.at(2) == u'0' ? 0 : 1;
        }
    }
    return script;
}

QString QoBbSumScript::Text() const
{
    QString text;
    // Scale and decimals must stay between 0 and 6, so that each takes one digit and the mark
    // lands at index 3, where Parse expects it. With all three settings at their defaults the
    // program stands alone.
    if (scale != kDefaultScale || decimals != kDefaultDecimals || clearTarget != kDefaultClear)
        text = QStringLiteral("%1%2%3").arg(scale).arg(decimals).arg(clearTarget) + kSumScriptMark;
    return text + program;
}

QString QoBbSumScript::Stored(const QString& text)
{
    const QString trimmed = TrimChars(text, kQoWhiteSpace);
    // Both sides are trimmed and case is ignored, so outer blanks do not count as a change. A text
    // with a settings header starts with a digit and differs from the template, so changed
    // settings are kept even with an untouched program.
    const bool isTemplate = trimmed.compare(TrimChars(GetConsolidationTemplate(), kQoWhiteSpace), Qt::CaseInsensitive) == 0;
    return isTemplate ? QString() : trimmed;
}

QString QoBbSumScript::ScaleText(int index)
{
    static const QString texts[kMaxScale + 1] = {QStringLiteral("不缩小"), QStringLiteral("十  倍"),
                                                 QStringLiteral("一百倍"), QStringLiteral("一千倍"),
                                                 QStringLiteral("一万倍"), QStringLiteral("十万倍"),
                                                 QStringLiteral("百万倍")};
    // The index is the power of ten, so 3 gives the caption for a thousand; an index out of range
    // gives an empty text.
    return index >= 0 && index <= kMaxScale ? texts[index] : QString();
}

// ---- Adding the sources ----

void ClearConsolidationTarget(CCaculateChildData& target, const QList<QoBbPair>& numFormats)
{
    if (target.rows <= 0)
        return;
    for (int i = 0; i < target.cells.size(); ++i) {
        // Cells without a number format stay as they are, and so do number cells holding other
        // text, such as a heading. The size test covers a format list shorter than the cells.
        if (i < numFormats.size() && numFormats.at(i).first >= 0 && IsNumberText(target.cells.at(i), -1, -1))
            target.cells[i].clear();
    }
}

bool LoadConsolidationSource(CQodbs* db, const QString& given, const QString& unit, const QString& host,
                             CCaculateChildData& source)
{
    QString line = given;
    // A relative data file is taken from the open data file's folder, like the folders of the
    // program.
    QString root;
    QString rest;
    int number = 0;
    // Only a line with a report number and a relative, non-empty data file is rewritten, and only
    // while a local data file is open. Other lines go to Load unchanged.
    if (db && db->IsOpen() && db->IsLocalDataFile() && SplitNumberedPath(line, root, number, rest) > 0
        && !root.isEmpty() && QDir::isRelativePath(QString(root).replace(u'\\', u'/'))) {
        const QString base = DataFileFolder(db->GetDataFileName(true));
        // With the open data file in /data, "2023.vqd\5\01" becomes "/data/2023.vqd\5\01". The
        // slashes are changed in a copy, and the report part is cut from the line by the root's
        // length, so it keeps its spelling.
        line = QDir::cleanPath(QDir(base).filePath(QString(root).replace(u'\\', u'/'))) + line.mid(root.size());
    }
    return source.Load(unit, host, line);
}

QString ConsolidationSizeQuestion(const QString& line, const CCaculateChildData& source, const QString& targetLabel,
                                  const CCaculateChildData& target)
{
    return QStringLiteral("源 报 表：") + line + QStringLiteral("\n\t%1行\t%2栏\n").arg(source.rows).arg(source.columns)
           + QStringLiteral("目标报表：") + targetLabel
           + QStringLiteral("\n\t%1行\t%2栏\n").arg(target.rows).arg(target.columns)
           + QStringLiteral("本报表和目标报表的行、栏不相等，\n") + QStringLiteral("\t本报表参与汇总吗？");
}

void AddConsolidationSource(CCaculateChildData& target, const QList<QoBbPair>& numFormats,
                            const CCaculateChildData& source, int scale, int decimals)
{
    // The target's number formats decide which cells take part; laid out as the source's
    // cells, since the sizes may differ.
    QList<QPair<int, int>> mask(qMax(0, source.rows * source.columns), qMakePair(-1, -1));
    for (int r = 0; r < qMin(source.rows, target.rows); ++r) {
        for (int c = 0; c < qMin(source.columns, target.columns); ++c) {
            // The same cell has a different index in each layout: with 3 target columns and 5
            // source columns, row 1 column 2 is 5 in the target and 7 in the source. Cells outside
            // the common rectangle keep -1 and add nothing.
            const int at = r * target.columns + c;
            if (at < numFormats.size())
                mask[r * source.columns + c] = qMakePair(numFormats.at(at).first, numFormats.at(at).second);
        }
    }
    target.AddCells(source, mask, scale, decimals);
}

// ---- Consolidation by unit ----

bool ConsolidateByUnit(CQodbs* db, const CQobb& table, const QString& unit, const QString& host, int nNo,
                       const QString& sSubNo, int valuePart, QoBbUnitSum& out)
{
    // The result is emptied first and its cells are filled only at the end, so after a false
    // return it holds nothing from an earlier call.
    out = QoBbUnitSum();
    const auto withName = [](const CQords& record) { return record.ExpandKeyTemplate(QStringLiteral("KNO(NA)")); };
    QStringList texts;
    table.GetCellPartArray(texts, valuePart);
    const QString key = db->GetDataFileName(true) + QStringLiteral("\\%1\\%2").arg(nNo).arg(sSubNo);
    CCaculateChildData sums;
    sums.Set(unit, table.DEPTAB, host, key, table.nRowNum, table.nColNum, texts);
    QList<QPair<int, int>> numberCells;
    for (int i = 0; i < sums.cells.size(); ++i) {
        // A cell beyond the format list gets -1 and takes no part. Number cells are emptied here
        // because the sums must come from the leaf units alone, not on top of the figures already
        // in the table.
        const QoBbPair format = table.numFormats.value(i, QoBbPair{-1, -1});
        numberCells << qMakePair(int(format.first), int(format.second));
        if (format.first >= 0 && IsNumberText(sums.cells.at(i), -1, -1))
            sums.cells[i].clear();
    }

    CQodw unitRecord;
    QList<CQords> leaves;
    if (unitRecord.FindByCode(db, unit, 4, &leaves) < 0)
        return false;
    // Each leaf unit is added once, for the document's own secondary host: a leaf taken once
    // per host code of its own would add the same figures several times over.
    for (const CQords& leaf : std::as_const(leaves)) {
        CCaculateChildData source;
        // The key and the host stay the same for all leaves and only the unit code changes. A
        // report that cannot be loaded is noted and the rest are still added.
        if (!source.Load(leaf.GetCode(), host, key)) {
            out.leftOut << QStringLiteral("无法打开%1的报表！").arg(withName(leaf));
            continue;
        }
        // The size must match exactly here, because numberCells follows the table's own layout and
        // is handed to AddCells without being laid out again as in AddConsolidationSource.
        if (source.rows != table.nRowNum || source.columns != table.nColNum) {
            out.leftOut << QStringLiteral("子 报 表：") + withName(leaf)
                               + QStringLiteral("\n\t%1行\t%2栏\n").arg(source.rows).arg(source.columns)
                               + QStringLiteral("当前报表：") + key
                               + QStringLiteral("\n\t%1行\t%2栏\n").arg(table.nRowNum).arg(table.nColNum)
                               + QStringLiteral("本报表和目标报表的行、栏不相等！");
            continue;
        }
        // Scale 0 leaves the figures undivided, and the sums are kept to six decimals whatever the
        // cells' own formats say.
        sums.AddCells(source, numberCells, 0, 6);
        ++out.added;
    }
    out.cells = sums.cells;
    return true;
}

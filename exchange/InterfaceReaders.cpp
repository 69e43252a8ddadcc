/*
 * Reads the rows of an interface data set's text tables, guided by the descriptor text that names
 * each table's file and columns. A table's Open picks the descriptor layout, turns the wanted
 * column names into positions in a line and opens the file through openTableFile. Next then moves
 * to the following usable line and notes where its fields begin; Field and the number readers cut
 * their text from that line, so they answer for the row of the last successful Next. Faults in the
 * descriptor or the file mostly reach the operator as messages, while unusable rows go to the
 * tally and reading continues.
 */
#include "exchange/InterfaceReaders.h"

#include "exchange/ImportChecks.h"

#include "foundation/util/MessageSink.h"
#include "foundation/util/QoStdioFile.h"

#include <QDir>
#include <QFileInfo>

#include <cmath>

namespace {

// Lets section names match however they are spaced, so "[帐 套]" is found as "帐套".
QString withoutWhiteSpace(const QString& text)
{
    QString out;
    for (const QChar c : text) {
        if (!c.isSpace())
            out += c;
    }
    return out;
}

// The number the first three characters of the text begin with (blanks before it skipped).
int leadingNumber(const QString& text)
{
    // The cut to three characters comes before the trim, so "12,x" gives 12, "1234" gives 123 and
    // the result never exceeds 999. Text that does not begin with a digit gives 0.
    const QString head = text.left(3).trimmed();
    int end = 0;
    while (end < head.size() && head.at(end).isDigit())
        ++end;
    return head.left(end).toInt();
}

// Returns false so that a caller can show the message and fail in one statement.
bool refuse(const QString& message)
{
    QoShowMessage(message, QoMsgKind::Error);
    return false;
}

// The wanted columns still missing that are required stop the table; then its file is looked
// up in the folder alone, in any case of its name, and opened.
bool openTableFile(const QString& table, const QStringList& wanted, const QList<bool>& required,
                   const QList<int>& positions, const QString& folder, const QString& fileName, CQoStdioFile& file)
{
    // A column beyond the end of required counts as optional. This check comes first, so a
    // descriptor without a needed column is reported before its file is looked for.
    for (int i = 0; i < wanted.size(); ++i) {
        if (i < required.size() && required.at(i) && positions.at(i) < 0)
            return refuse(QStringLiteral("%1表中无“%2”字段！").arg(table, wanted.at(i)));
    }
    const QString name = fileName.trimmed();
    const QString notFound = QStringLiteral("%1表文件“%2”找不到！").arg(table, name);
    // A descriptor names a file of the interface folder, never a path to somewhere else.
    if (name.isEmpty() || name.contains(u'/') || name.contains(u'\\') || name == QLatin1String(".")
        || name == QLatin1String(".."))
        return refuse(notFound);
    const QDir dir(folder);
    QString found;
    // Only the folder's own regular files: a link could lead anywhere on the disk.
    for (const QString& entry : dir.entryList(QDir::Files | QDir::Hidden | QDir::NoSymLinks)) {
        // Where names differ only in case, the exact spelling wins; otherwise the first match
        // listed is kept.
        if (entry.compare(name, Qt::CaseInsensitive) == 0 && (found.isEmpty() || entry == name))
            found = entry;
    }
    if (found.isEmpty() || !QFileInfo(dir.filePath(found)).isFile() || QFileInfo(dir.filePath(found)).isSymLink())
        return refuse(notFound);
    QString tooLarge;
    if (!CheckImportFileSize(dir.filePath(found), &tooLarge))
        return refuse(tooLarge);
    if (!file.Open(dir.filePath(found), CQoStdioFile::modeRead))
        return refuse(QStringLiteral("打开%1表文件：“%2”失败！").arg(table, QDir::toNativeSeparators(dir.filePath(found))));
    return true;
}

} // namespace

// Gives the text between the section's heading and the next "[", trimmed. A section that is
// missing, one with an empty body and a heading without its "]" all give an empty string, which
// callers treat as not found.
QString GetIniSection(const QString& text, const QString& name)
{
    const QString wanted = withoutWhiteSpace(name);
    qsizetype from = 0;
    while (true) {
        const qsizetype open = text.indexOf(u'[', from);
        if (open < 0)
            return QString();
        const qsizetype close = text.indexOf(u']', open + 1);
        if (close < 0)
            return QString();
        from = close + 1;
        if (withoutWhiteSpace(text.mid(open + 1, close - open - 1)) != wanted)
            continue;
        // Any "[" ends the section, even within a value, so a value cannot hold one.
        const qsizetype next = text.indexOf(u'[', from);
        return text.mid(from, next < 0 ? -1 : next - from).trimmed();
    }
}

// Gives the rest of the line after the occurrence numbered n of "key=", counting from 0. That is
// how repeated lines with the same key are read one by one. Spaces are removed from the whole
// section first, so "字段数 = 5" gives "5" and a value comes back without its spaces.
QString GetIniValue(const QString& section, const QString& key, int n)
{
    QString text = section;
    text.remove(u' ');
    const QString find = key + u'=';
    qsizetype at = 0;
    for (int i = 0; i <= n; ++i) {
        at = text.indexOf(find, at);
        if (at < 0)
            return QString();
        at += find.size();
    }
    const qsizetype end = text.indexOf(u'\n', at);
    return text.mid(at, end < 0 ? -1 : end - at);
}

bool OpenFormatIniTable(int& columnCount, const QString& descriptor, const QString& table, const QStringList& wanted,
                        const QList<bool>& required, QList<int>& positions, const QString& folder,
                        CQoStdioFile& file)
{
    const QString section = GetIniSection(descriptor, table);
    if (section.isEmpty())
        return refuse(QStringLiteral("找不到%1表的格式定义！").arg(table));
    columnCount = leadingNumber(GetIniValue(section, QStringLiteral("字段数")));
    // -1 marks a wanted column that the descriptor does not name. The list must be as long as
    // wanted, because openTableFile looks up both by the same index.
    positions = QList<int>(wanted.size(), -1);
    int base = 0;
    for (int j = 0; j < columnCount; ++j) {
        // The columns may be listed as repeated "字段=" lines or as numbered "字段1=", "字段2=" ones;
        // the numbered key is tried when the repeated one gives nothing.
        QString entry = GetIniValue(section, QStringLiteral("字段"), j);
        if (entry.trimmed().isEmpty())
            entry = GetIniValue(section, QStringLiteral("字段%1").arg(j + 1));
        const QStringList fields = entry.split(u',');
        const int number = fields.size() > 1 ? leadingNumber(fields.at(1)) : 0;
        // Columns are numbered from 0 or from 1; the first column tells which.
        if (j == 0)
            base = number == 1 ? 1 : 0;
        // With a first column numbered 1, a column numbered 3 lands at position 2. Numbers outside
        // the column count are ignored, so a position always falls within a line that Next
        // accepts.
        const int wantedAt = int(wanted.indexOf(fields.first().trimmed()));
        if (wantedAt >= 0 && number - base >= 0 && number - base < columnCount)
            positions[wantedAt] = number - base;
    }
    return openTableFile(table, wanted, required, positions, folder, GetIniValue(section, QStringLiteral("文件名")),
                         file);
}

// Here the section's first line is the file name and each further line describes one column, its
// name before the first comma. The order of the lines gives the position, with no numbers to read.
bool OpenGssmTable(int& columnCount, const QString& descriptor, const QString& table, const QStringList& wanted,
                   const QList<bool>& required, QList<int>& positions, const QString& folder, CQoStdioFile& file)
{
    const QString section = GetIniSection(descriptor, table);
    if (section.isEmpty())
        return refuse(QStringLiteral("找不到%1表的格式定义！").arg(table));
    QStringList lines;
    // Blank lines must go before counting, since each would pass for a column and shift those
    // after it.
    for (const QString& line : section.split(u'\n')) {
        if (!line.trimmed().isEmpty())
            lines << line.trimmed();
    }
    if (lines.size() < 2)
        return false;
    columnCount = int(lines.size()) - 1;
    positions = QList<int>(wanted.size(), -1);
    for (int j = 0; j < columnCount; ++j) {
        const int wantedAt = int(wanted.indexOf(lines.at(j + 1).section(u',', 0, 0)));
        if (wantedAt >= 0)
            positions[wantedAt] = j;
    }
    return openTableFile(table, wanted, required, positions, folder, lines.first(), file);
}

// Trims before removing the quotes, so blanks inside the quotes stay. A negative position or one
// past the last field gives an empty string.
QString GetStdField(const QString& line, int position)
{
    if (position < 0)
        return QString();
    const QStringList fields = line.split(u'\t');
    if (position >= fields.size())
        return QString();
    return fields.at(position).trimmed().remove(u'"');
}

// Only separators and white space go, with no padding: "2004-01-31" becomes "20040131".
QString NormalizeDateText(const QString& text)
{
    QString out;
    for (const QChar c : text) {
        if (!c.isSpace() && c != u'-' && c != u'/' && c != u'.')
            out += c;
    }
    return out;
}

bool CQoInterfaceTable::Open(Layout layout, const QString& descriptor, const QString& folder, const QString& table,
                             const QStringList& wanted, const QList<bool>& required, CQoImportTally* tally)
{
    m_layout = layout;
    m_table = table;
    m_tally = tally;
    m_failed = false;
    m_file = std::make_unique<CQoStdioFile>();
    m_columnCount = 0;
    // Both openers take the same parameters, so the layout only chooses which one is called.
    const auto opener = layout == FormatIni ? OpenFormatIniTable : OpenGssmTable;
    return opener(m_columnCount, descriptor, table, wanted, required, m_positions, folder, *m_file);
}

bool CQoInterfaceTable::Next()
{
    while (m_file && m_file->ReadString(m_line)) {
        qsizetype start = 0;
        while (start < m_line.size() && m_line.at(start).isSpace())
            ++start;
        m_line.remove(0, start);
        if (m_line.isEmpty())
            continue;
        // Where each tab-separated field begins, and one past the end: the line is taken apart
        // once, and only the fields asked for become texts.
        m_starts.clear();
        m_starts << 0;
        for (qsizetype i = 0; i < m_line.size(); ++i) {
            if (m_line.at(i) == u'\t')
                m_starts << i + 1;
        }
        // For "a", a tab and "bc" the starts are 0, 2 and 5. A field's length is the next start
        // less one less its own, here 5 - 1 - 2 = 2, and the extra entry lets the last field
        // follow the same rule.
        m_starts << m_line.size() + 1;
        // Additional fields are tolerated; a line with too few is tallied and the loop goes on to
        // the next.
        if (m_starts.size() - 1 >= m_columnCount)
            return true;
        Refuse(ImportUnreadableLineReason());
    }
    // Reading also stops at a line over the byte limit, which is told apart from the end of the
    // file here. m_failed keeps the message to one for each Open.
    if (m_file && m_file->LineTooLong() && !m_failed) {
        m_failed = true;
        QoShowMessage(QStringLiteral("%1表文件第%2行超过%3字节，不能读取！")
                          .arg(m_table)
                          .arg(m_file->LineNumber())
                          .arg(CQoStdioFile::MaxLineBytes),
                      QoMsgKind::Error);
    }
    return false;
}

QString CQoInterfaceTable::Field(int i) const
{
    if (!Has(i))
        return QString();
    const int at = m_positions.at(i);
    // Also covers a call before any line has been read, when there are no starts yet.
    if (at >= m_starts.size() - 1)
        return QString();
    const QStringView field = QStringView(m_line).mid(m_starts.at(at), m_starts.at(at + 1) - 1 - m_starts.at(at));
    // A national-set field is what GetStdField gives: trimmed, without its quotes. Most are quoted
    // at their ends only, and are taken from between them without a second pass.
    if (m_layout == Gssm) {
        const QStringView trimmed = field.trimmed();
        const bool quoted = trimmed.size() >= 2 && trimmed.front() == u'"' && trimmed.back() == u'"';
        const QStringView inner = quoted ? trimmed.mid(1, trimmed.size() - 2) : trimmed;
        // A quote left inside, as in "a"b", sends the whole field through the slower removal,
        // giving ab.
        return inner.contains(u'"') ? trimmed.toString().remove(u'"') : inner.toString();
    }
    return field.toString();
}

bool CQoInterfaceTable::readNumber(int i, double& value, CQoNumericColumn column) const
{
    // A field without quotes is read where it stands in the line; one with quotes as Field
    // gives it, without them.
    const qsizetype at = Has(i) ? m_positions.at(i) : -1;
    const QStringView field = at >= 0 && at < m_starts.size() - 1
                                  ? QStringView(m_line).mid(m_starts.at(at), m_starts.at(at + 1) - 1 - m_starts.at(at))
                                  : QStringView();
    if (!field.contains(u'"'))
        return ReadImportAmount(field, value, column);
    return ReadImportAmount(Field(i).trimmed().remove(u'"'), value, column);
}

// An unreadable field gives 0, the same as a real zero; Amount and Quantity report the difference.
double CQoInterfaceTable::Number(int i) const
{
    double value = 0;
    // Counts and flags have no column of their own to fit: any finite plain number serves.
    return readNumber(i, value, {300, 0}) ? value : 0;
}

int CQoInterfaceTable::Int(int i) const
{
    const double value = Number(i);
    // The range is tested first because converting a double that does not fit an int is undefined.
    // Fractions are cut off, so 3.9 gives 3.
    return std::fabs(value) < 2147483647.0 ? int(value) : 0;
}

// False means the field could not be read as a number for the amount column, leaving the caller to
// decide about the row.
bool CQoInterfaceTable::Amount(int i, double& value) const
{
    return readNumber(i, value, kQoAmountColumn);
}

bool CQoInterfaceTable::Quantity(int i, double& value) const
{
    return readNumber(i, value, kQoQuantityColumn);
}

// Records a row left out under this table's name; without a tally nothing is recorded.
void CQoInterfaceTable::Refuse(const QString& why)
{
    if (m_tally)
        m_tally->Skip(m_table, why);
}

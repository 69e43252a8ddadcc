/*
 * Reads rows of a source database and turns them into checked parts of the book model.
 * ReadSourceRows is the base the other row readers call; the chart and voucher helpers then decide
 * whether a part joins the book or is listed in passedOver. Most helpers report by a bool and
 * leave the caller to go on with the next row. The small text checks at the end work on values
 * alone and touch no connection.
 */
#include "importers/SourceReaders.h"

#include "importers/CwGrp.h"

#include "exchange/ImportChecks.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/database/Qodbs.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include <cmath>

CQoYearReading::CQoYearReading(const CCwGrp& set, CQodbs* source, CQodbs* target, int year)
    : CQoYearReading(source, target, year)
{
    book.unitName = set.UnitName;
    // A set that knows the year names that year's file; otherwise its code stands in.
    book.sourceFile = set.Years.contains(year) ? set.FileOfYear(year) : set.SetCode;
}

CQoYearReading::CQoYearReading(CQodbs* source, CQodbs* target, int year)
{
    book.year = year;
    // Only the source must be open already; the target need only exist.
    m_ready = source != nullptr && target != nullptr && source->IsOpen();
    if (!m_ready)
        return;
    m_quietSource = std::make_unique<CQoShowErrors>(source, false);
    m_quietTarget = std::make_unique<CQoShowErrors>(target, false);
}

// Defined here and not in the header, where CQoShowErrors is only declared and unique_ptr could
// not delete it.
CQoYearReading::~CQoYearReading() = default;

void AddSourceYears(CCwGrp& set, const QString& file, int first, int last)
{
    // Bounds that are no years would still reach the years from 1900 on.
    if (first < 1900 || last > 9999 || first > last)
        return;
    for (const int year : SourceYearRange(first, last, first))
        set.AddYear(file, year);
}

bool CQoSourceChart::Add(const CQoBookAccount& account, QStringList* passedOver)
{
    // Left out without a note even when passedOver is given, as there is no code to list it by.
    if (account.code.isEmpty())
        return false;
    if (m_codes.contains(account.code)) {
        if (passedOver)
            *passedOver << QStringLiteral("科目%1重复，未转换").arg(account.code);
        return false;
    }
    m_codes.insert(account.code);
    m_book.chart << account;
    return true;
}

bool CQoSourceChart::AddOpening(const CQoBookOpening& opening, const QString& shown, QStringList& passedOver)
{
    // Knows only the accounts that came in through Add, so the chart must be filled first, and not
    // by writing to the book directly.
    if (!m_codes.contains(opening.account)) {
        NoteOpeningOffChart(shown, passedOver);
        return false;
    }
    m_book.openings << opening;
    return true;
}

void NoteOpeningOffChart(const QString& shown, QStringList& passedOver)
{
    passedOver << QStringLiteral("年初余额：科目%1不存在，未转换").arg(shown);
}

namespace {

void noteVoucherWithoutLines(const QString& month, const QString& shown, QStringList& passedOver)
{
    passedOver << QStringLiteral("凭证 %1 %2：没有分录，未转换").arg(month, shown);
}

} // namespace

bool ReadVoucherLineRows(CQodbs* source, const QString& sql, const QVariantList& bound, const QString& month,
                         const QString& shown, QList<QVariantList>& rows, QStringList& passedOver)
{
    // A failed statement leaves rows empty as well, so it also ends in false, with its own note
    // ahead of the one below.
    ReadSourceRows(source, sql, bound, rows, &passedOver);
    if (!rows.isEmpty())
        return true;
    noteVoucherWithoutLines(month, shown, passedOver);
    return false;
}

bool AddSourceVoucher(CQoConvertedBook& book, const CQoBookVoucher& voucher, const QString& month, const QString& shown,
                      QStringList& passedOver)
{
    if (voucher.lines.isEmpty()) {
        noteVoucherWithoutLines(month, shown, passedOver);
        return false;
    }
    book.vouchers << voucher;
    return true;
}

int ReadSourceRows(CQodbs* source, const QString& sql, const QVariantList& bound, QList<QVariantList>& rows,
                   QStringList* passedOver)
{
    // Cleared before anything can fail, so a list used again never shows the rows of an earlier
    // statement. A caller still walking its rows must read a nested statement into another list.
    rows.clear();
    QSqlQuery command;
    bool ok = source->PrepareCommand(command, sql);
    if (ok) {
        // Values go to the "?" marks by position, so their order must be that of the marks in the
        // text.
        for (const QVariant& value : bound)
            command.addBindValue(value);
        ok = source->RunCommand(command);
    }
    if (!ok) {
        if (passedOver)
            *passedOver << QStringLiteral("读取失败：%1（%2）").arg(sql.simplified(), source->GetLastError());
        return -1;
    }
    while (command.next()) {
        const int n = command.record().count();
        QVariantList row;
        row.reserve(n);
        for (int i = 0; i < n; ++i)
            row << command.value(i);
        rows << row;
    }
    return int(rows.size());
}

QStringList ReadSourceOperators(CQodbs* source, const QString& sql, QStringList& passedOver)
{
    QList<QVariantList> rows;
    ReadSourceRows(source, sql, {}, rows, &passedOver);
    QStringList names;
    for (const QVariantList& row : std::as_const(rows))
        names << row.value(0).toString().trimmed();
    // An empty text equals a null QString in Qt, so this drops every name that was blank before
    // trimming. Repeated names stay.
    names.removeAll(QString());
    if (names.isEmpty())
        names << QStringLiteral("管理员");
    return names;
}

bool OpenAccessSource(CQodbs& source, const QString& path, CQodbs* settingsFrom)
{
    source.SetEngine(QoSqlEngine::Access);
    source.SetShowErrors(false);
    return source.Open(path, settingsFrom ? settingsFrom->GetConnInfo() : CQoConnInfo());
}

bool IsPlainSqlName(const QString& name)
{
    if (name.isEmpty() || name.size() > 128 || name.at(0).isDigit())
        return false;
    for (const QChar c : name) {
        // isLetterOrNumber also accepts letters of other scripts, such as Chinese; this test keeps
        // them out.
        const bool ascii = c.unicode() < 128;
        if (!ascii || !(c.isLetterOrNumber() || c == u'_'))
            return false;
    }
    return true;
}

void NoteFailedStatement(CQodbs* target, const QString& what, QStringList& passedOver)
{
    passedOver << QStringLiteral("%1未能写入：%2").arg(what, target->GetLastError());
}

bool IsVoucherDateInYear(const QString& date, int year, const QString& month, const QString& number,
                         QStringList& passedOver)
{
    // Compares the start of the text, so the date must begin with its year: "20190305" passes for
    // 2019, "05.03.2019" does not.
    if (date.startsWith(QString::number(year)))
        return true;
    passedOver << QStringLiteral("凭证 %1 %2：日期%3不在%4年度，未转换").arg(month, number, date).arg(year);
    return false;
}

bool IsLeafCode(const QString& code, const QStringList& codes)
{
    for (const QString& other : codes) {
        // A code equal to this one is no child, so a list holding the code itself, even twice,
        // still leaves it a leaf. With "100101" in the list, "1001" is none.
        if (other != code && other.startsWith(code))
            return false;
    }
    return true;
}

double SourceNumber(const QVariant& value)
{
    if (value.isNull())
        return 0;
    bool ok = false;
    // Takes the plain form only: "1,234" fails and counts as 0, and so does a bool, whose text is
    // "true". Infinity and NaN become 0 below, so they cannot spread into sums.
    const double number = value.toString().trimmed().toDouble(&ok);
    return ok && std::isfinite(number) ? number : 0;
}

int YearOfFolderName(const QString& name)
{
    if (name.size() != 4)
        return 0;
    for (const QChar c : name) {
        // Compared by range because isDigit would also take digits of other scripts.
        if (c < u'0' || c > u'9')
            return 0;
    }
    const int year = name.toInt();
    return year >= 1900 && year <= 9999 ? year : 0;
}

/*
 * Holds the limits that imported data must meet and the tally of what was turned away. The amount,
 * date and year checks work on plain values and keep no state; ReadImportAmount parses text and
 * then applies CheckImportAmount, and SourceYearRange filters through CheckSourceYear.
 * CQoImportTally collects refusals as a reader reports them, and Report turns them into one text
 * for the operator.
 */
#include "exchange/ImportChecks.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QVarLengthArray>

#include <charconv>
#include <cmath>
#include <iterator>

bool CheckImportFileSize(const QString& path, QString* error, qint64 limit)
{
    // QFileInfo gives size 0 for a file that does not exist, so such a path passes here and the
    // failure shows when the caller opens it.
    const QFileInfo info(path);
    if (info.size() <= limit)
        return true;
    if (error)
        *error = QStringLiteral("文件“%1”有%2，超过了导入文件的上限%3，不能导入！")
                     .arg(QDir::toNativeSeparators(path), QLocale::c().formattedDataSize(info.size()),
                          QLocale::c().formattedDataSize(limit));
    return false;
}

namespace {

// 10 to the power n: the powers every column's precision and scale need are exact doubles, read
// from a table rather than computed for each amount of a file.
double powerOfTen(int n)
{
    // 10^22 is the greatest power of ten a double holds exactly, so the table ends there; a
    // negative or greater n goes to std::pow.
    static constexpr double exact[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                       1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    return n >= 0 && n < int(std::size(exact)) ? exact[n] : std::pow(10.0, n);
}

} // namespace

bool CheckImportAmount(double value, CQoNumericColumn column)
{
    if (!std::isfinite(value))
        return false;
    const double bound = powerOfTen(column.precision - column.scale);
    const double scale = powerOfTen(column.scale);
    // Rounding comes before the comparison, because it can add a digit. With {5, 2} the bound is
    // 1000: 999.994 becomes 999.99 and passes, 999.996 becomes 1000 and is refused. A product that
    // overflows to infinity also fails the comparison.
    return std::fabs(std::round(value * scale) / scale) < bound;
}

bool ReadImportAmount(QStringView text, double& value, CQoNumericColumn column)
{
    // The value stays 0 on every refusal; the number read is stored only after all checks have
    // passed, and it is stored as read, not rounded to the scale.
    value = 0;
    const QStringView t = text.trimmed();
    if (t.isEmpty())
        return true;
    qsizetype i = 0;
    if (t.at(0) == u'+' || t.at(0) == u'-')
        ++i;
    int digits = 0;
    int points = 0;
    for (; i < t.size(); ++i) {
        const QChar c = t.at(i);
        if (c >= u'0' && c <= u'9')
            ++digits;
        else if (c == u'.' && ++points == 1)
            continue;
        else
            return false;
    }
    // Refuses a lone sign or point, such as "-" or "+.", while ".5" and "5." go on.
    if (digits == 0)
        return false;
    // Only digits, a point and a sign are left: the C library reads them as Qt would, to the
    // nearest double, without the locale-aware path that cost most of the reading of a line.
    QVarLengthArray<char, 64> ascii;
    // std::from_chars takes a leading minus but no plus, so the plus is left out.
    for (qsizetype j = t.at(0) == u'+' ? 1 : 0; j < t.size(); ++j)
        ascii.append(char(t.at(j).unicode()));
    double read = 0;
    const auto [end, error] = std::from_chars(ascii.data(), ascii.data() + ascii.size(), read);
    if (error != std::errc() || end != ascii.data() + ascii.size() || !CheckImportAmount(read, column))
        return false;
    value = read;
    return true;
}

QString CheckImportDate(const QString& text, int year, QString* day)
{
    const QString t = text.trimmed();
    int y = 0;
    int m = 0;
    int d = 0;
    bool ok = false;
    QChar separator;
    for (const QChar c : {u'-', u'/', u'.'}) {
        if (t.contains(c))
            separator = c;
    }
    // Separators are looked for before the length, since "2023-1-5" also has eight characters.
    // Mixed ones fail: "2023-1/5" is split at "/" into two parts.
    if (!separator.isNull()) {
        // 2023-1-5, 2023/01/05: three numbers, each of its own size.
        const QStringList parts = t.split(separator);
        bool oy = false;
        bool om = false;
        bool od = false;
        if (parts.size() == 3 && parts.at(0).size() == 4 && parts.at(1).size() <= 2 && parts.at(2).size() <= 2) {
            y = parts.at(0).toInt(&oy);
            m = parts.at(1).toInt(&om);
            d = parts.at(2).toInt(&od);
            ok = oy && om && od;
        }
    } else if (t.size() == 8) {
        ok = std::all_of(t.cbegin(), t.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
        const auto number = [&t](int from, int size) {
            int value = 0;
            for (int i = from; i < from + size; ++i)
                value = value * 10 + (t.at(i).unicode() - u'0');
            return value;
        };
        if (ok) {
            y = number(0, 4);
            m = number(4, 2);
            d = number(6, 2);
        }
    }
    // The calendar decides before the year is compared: for 2023, "20230229" is no valid date,
    // while "20240229" is a real day outside the year.
    if (!ok || !QDate(y, m, d).isValid())
        return ImportBadDateReason();
    if (y != year)
        return ImportOutsideYearReason();
    // The day as "yyyyMMdd" writes it, without parsing that format for every line of a file.
    if (day && y >= 1 && y <= 9999) {
        QString digits(8, Qt::Uninitialized);
        // 2023, 1 and 5 give 20230105; the digits are filled in from the right, so a year below
        // 1000 gets leading zeros.
        int value = (y * 100 + m) * 100 + d;
        for (qsizetype i = 7; i >= 0; --i, value /= 10)
            digits[i] = QChar(u'0' + value % 10);
        *day = digits;
    } else if (day) {
        *day = QDate(y, m, d).toString(QStringLiteral("yyyyMMdd"));
    }
    return QString();
}

bool CheckSourceYear(qint64 year, int setupYear)
{
    // The calendar bounds are tested first, so the subtraction only meets a year of four digits.
    // For a set-up year of 2000 the years 1950 to 2050 pass.
    return year >= 1900 && year <= 9999 && std::llabs(year - setupYear) <= kQoSourceYearSpan;
}

QList<int> SourceYearRange(int first, int last, int setupYear)
{
    QList<int> years;
    // Both ends are narrowed before the loop, so a wild first or last costs at most 101 turns, and
    // qint64 keeps the sums from overflowing. For 1 to 9999 and set-up year 2020 the result is
    // 1970 to 2070.
    for (qint64 y = qMax<qint64>(first, qint64(setupYear) - kQoSourceYearSpan);
         y <= qMin<qint64>(last, qint64(setupYear) + kQoSourceYearSpan); ++y) {
        if (CheckSourceYear(y, setupYear))
            years << int(y);
    }
    return years;
}

qint64 LastSourcePeriod(int setupYear, int periodsPerYear)
{
    const qint64 lastYear = qMin<qint64>(qint64(setupYear) + kQoSourceYearSpan, 9999);
    // Set-up year 2020 gives 51 years, 612 periods of a month; 9990 stops at 9999 and gives 120. A
    // set-up year after 9999 has no period: 0.
    return lastYear < setupYear ? 0 : qint64(periodsPerYear) * (lastYear - setupYear + 1);
}

void CQoImportTally::Skip(const QString& table, const QString& why)
{
    // A table or reason met for the first time starts at 0.
    ++m_skipped[table][why];
}

void CQoImportTally::RefuseVoucher(const QString& month, const QString& number, const QString& why)
{
    // The month is expected as "yyyymm". The same voucher with the same reason is listed once; a
    // different reason makes a second line, which Report counts too.
    const QString shown = QStringLiteral("%1年%2月 %3（%4）").arg(month.left(4), month.mid(4, 2), number, why);
    if (!m_vouchers.contains(shown))
        m_vouchers << shown;
}

void CQoImportTally::Refuse(const QString& what)
{
    m_refused << what;
}

int CQoImportTally::SkippedLines() const
{
    int lines = 0;
    for (const auto& reasons : m_skipped) {
        for (const int n : reasons)
            lines += n;
    }
    return lines;
}

QString CQoImportTally::Report() const
{
    QStringList parts;
    if (!m_skipped.isEmpty()) {
        QStringList tables;
        for (auto table = m_skipped.cbegin(); table != m_skipped.cend(); ++table) {
            QStringList reasons;
            for (auto reason = table->cbegin(); reason != table->cend(); ++reason)
                reasons << QStringLiteral("%1%2行").arg(reason.key()).arg(reason.value());
            tables << QStringLiteral("%1：%2").arg(table.key(), reasons.join(QStringLiteral("，")));
        }
        // The table lines are appended after arg has run, so a "%1" in a table's name is not taken
        // for a placeholder here.
        parts << QStringLiteral("有%1行数据不能使用，未导入：\n").arg(SkippedLines()) + tables.join(u'\n');
    }
    if (!m_refused.isEmpty())
        parts << QStringLiteral("下列内容未导入：\n") + m_refused.join(u'\n');
    if (!m_vouchers.isEmpty())
        parts << QStringLiteral("下列%1张凭证未导入：\n").arg(m_vouchers.size()) + m_vouchers.join(u'\n');
    return parts.join(QStringLiteral("\n"));
}

// The amount checks answer only true or false, so the caller supplies this text; CheckImportDate
// returns its own reasons.
QString ImportBadAmountReason()
{
    return QStringLiteral("金额不是有效数字或超出范围");
}

QString ImportBadDateReason()
{
    return QStringLiteral("日期不是有效日期");
}

QString ImportOutsideYearReason()
{
    return QStringLiteral("日期不在本年度内");
}

QString ImportUnreadableLineReason()
{
    return QStringLiteral("无法读取");
}

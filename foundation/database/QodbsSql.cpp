/*
 * Runs statements on the open connection and supplies the server's time. QueryColumns and the row
 * readers behind stepRows work alike: they check the thread and the connection, translate the SQL
 * to the engine's dialect, offer it to the driver, and go through a Qt query when the driver gives
 * no answer; -1 means failure. GetServerTime reads its clock through QueryColumns and keeps the
 * text with the transaction's serial, so calls within one transaction see one time.
 */
#include "foundation/database/Qodbs.h"

#include "foundation/database/QoDbDriver.h"
#include "foundation/database/SqlConditions.h"
#include "foundation/util/FormatNow.h"
#include "foundation/util/NumberText.h"

#include <QDateTime>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>
#include <ctime>
#include <vector>

namespace {

// The server's clock formatted with the C library's date-time codes, as the local clock is.
QString formatStamp(const QDateTime& stamp, const QString& format)
{
    std::tm t {};
    t.tm_year = stamp.date().year() - 1900;
    t.tm_mon = stamp.date().month() - 1;
    t.tm_mday = stamp.date().day();
    t.tm_hour = stamp.time().hour();
    t.tm_min = stamp.time().minute();
    t.tm_sec = stamp.time().second();
    // Qt numbers Monday 1 to Sunday 7, the C library Sunday 0 to Saturday 6: Sunday's 7 % 7 gives
    // 0, and the other days keep their number.
    t.tm_wday = stamp.date().dayOfWeek() % 7;
    t.tm_yday = stamp.date().dayOfYear() - 1;
    t.tm_isdst = -1;
    const QByteArray codes = format.toLocal8Bit();
    // strftime returns 0 when the result does not fit, which would make the whole text empty, so
    // the buffer grows with the format.
    std::vector<char> buffer(256 + size_t(codes.size()) * 8);
    const std::size_t n = std::strftime(buffer.data(), buffer.size(), codes.constData(), &t);
    return QString::fromLocal8Bit(buffer.data(), qsizetype(n));
}

// A row of the common reader: each value asked for is converted by the Qt driver once.
class CQoQueryRowView : public CQoRowView {
public:
    explicit CQoQueryRowView(const QSqlQuery& query) : m_query(query) {}
    QByteArrayView Text(int column) const override
    {
        const QVariant value = m_query.value(column);
        if (value.isNull())
            return {};
        // The list only grows, and it owns the bytes behind the returned view. Asking for the same
        // column again replaces them, so a view is good only until then.
        m_texts.resize(std::max<qsizetype>(m_texts.size(), column + 1));
        m_texts[column] = value.toString().toUtf8();
        return m_texts.at(column);
    }
    double Number(int column) const override { return m_query.value(column).toDouble(); }
    int Columns() const override { return m_query.record().count(); }

private:
    const QSqlQuery& m_query;
    mutable QList<QByteArray> m_texts;
};

} // namespace

QString CQodbs::SqlQuote(const QString& text, int maxLength) const
{
    // The length limit is applied to the raw text, so characters added by the escaping do not
    // count against it.
    return EscapeLiteral(FitSqlText(text, maxLength, m_engine));
}

QString CQodbs::FormatInstr(const QString& find, const QString& within) const
{
    return FormatInstrCall(find, within, m_engine);
}

void CQodbs::keepClock(const QString& clock)
{
    if (clock.isEmpty())
        return;
    m_clockSerial = m_transSerial;
    // Without colons every part has a fixed place: "2024030514:07:09" becomes "20240305140709",
    // with the hour at 8, the minute at 10 and the second at 12.
    m_clockText = QString(clock).remove(u':');
}

void CQodbs::KeepServerTime(const QString& clock)
{
    // Serial 0 means no transaction, and a clock kept then would never be used by GetServerTime.
    if (GetTransactionSerial() != 0)
        keepClock(clock);
}

QString CQodbs::GetServerTime(const QString& format)
{
    // An engine without a clock of its own goes by the computer's.
    const QString clock = m_driver ? m_driver->ServerTimeSql() : QString();
    if (clock.isEmpty() || !IsOpen())
        return FormatNow(format);
    const quint64 serial = GetTransactionSerial();
    // Outside a transaction the server is asked at each call; inside one, only when the kept clock
    // belongs to another serial.
    if (serial == 0 || serial != m_clockSerial) {
        QStringList column;
        if (QueryColumns(clock, &column, 1) < 1)
            return FormatNow(format);
        m_clockSerial = serial;
        m_clockText = column.first().remove(u':');
    }
    const QString& t = m_clockText;
    const QDateTime stamp(QDate(StrToInt(t.left(4)), StrToInt(t.mid(4, 2)), StrToInt(t.mid(6, 2))),
                          QTime(StrToInt(t.mid(8, 2)), StrToInt(t.mid(10, 2)), StrToInt(t.mid(12, 2))));
    return formatStamp(stamp, format);
}

bool CQodbs::ReadsRowsInProcess() const
{
    return m_driver && m_driver->ReadsRowsInProcess();
}

int CQodbs::ForEachRow(const QString& sql, const std::function<void(const CQoRowView&)>& visit)
{
    return stepRows(sql, nullptr, visit);
}

int CQodbs::ForEachKeptRow(const QString& sql, const QVariantList& values,
                           const std::function<void(const CQoRowView&)>& visit)
{
    return stepRows(sql, &values, visit);
}

int CQodbs::stepRows(const QString& sql, const QVariantList* values, const std::function<void(const CQoRowView&)>& visit)
{
    if (!CheckThread() || !IsOpen())
        return -1;
    const QString translated = TranslateSqlDialect(sql, m_engine);
    // As QueryColumns: a statement a test makes fail takes the common path.
    if (m_driver && !statementFault()) {
        // An empty optional means the driver leaves the statement to the Qt query below. A number
        // is final, even a negative one.
        if (const std::optional<int> rows =
                m_driver->StepRows(*this, translated, values ? *values : QVariantList(), values != nullptr, visit))
            return *rows;
    }
    QSqlQuery query(m_db);
    if (!ExecTranslated(query, translated, QStringLiteral("\n执行下列SQL语句时出错：\n") + translated, false, true,
                        values))
        return -1;
    int rows = 0;
    // One view serves all rows, since it reads whatever row the query stands on. The visitor must
    // take what it needs before it returns.
    const CQoQueryRowView row(query);
    while (query.next()) {
        visit(row);
        ++rows;
    }
    return rows;
}

int CQodbs::QueryColumns(const QString& sql, QStringList* arrays, int n)
{
    for (int i = 0; i < n; ++i)
        arrays[i].clear();
    if (!CheckThread() || !IsOpen())
        return -1;
    const QString translated = TranslateSqlDialect(sql, m_engine);
    // An engine may read the texts by its own means; a statement a test makes fail takes the
    // common path, which fails it as the engine would.
    if (m_driver && !statementFault()) {
        // A failure is passed on as it is. With no arrays to fill, the driver's row count is the
        // answer; otherwise the length of the first array is.
        if (const std::optional<int> rows = m_driver->ReadTexts(*this, translated, arrays, n))
            return *rows < 0 || n <= 0 ? *rows : int(arrays[0].size());
    }
    QSqlQuery query(m_db);
    if (!ExecTranslated(query, translated, QStringLiteral("\n执行下列SQL语句时出错：\n") + translated, false))
        return -1;
    int rows = 0;
    while (query.next()) {
        // A null value is added as an empty text, so the arrays stay equally long and one index
        // means one row in all of them.
        for (int i = 0; i < n; ++i)
            arrays[i] << query.value(i).toString();
        ++rows;
    }
    return n > 0 ? int(arrays[0].size()) : rows;
}

#include "foundation/database/Qodbs.h"

#include "foundation/database/SqlConditions.h"
#include "foundation/util/CharClass.h"
#include "foundation/util/FormatNow.h"
#include "foundation/util/NumberText.h"

#include <QDateTime>
#include <QSqlQuery>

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
    t.tm_wday = stamp.date().dayOfWeek() % 7;
    t.tm_yday = stamp.date().dayOfYear() - 1;
    t.tm_isdst = -1;
    const QByteArray codes = format.toLocal8Bit();
    std::vector<char> buffer(256 + size_t(codes.size()) * 8);
    const std::size_t n = std::strftime(buffer.data(), buffer.size(), codes.constData(), &t);
    return QString::fromLocal8Bit(buffer.data(), qsizetype(n));
}

} // namespace

QString CQodbs::SqlQuote(const QString& text, int maxLength) const
{
    QString t = text;
    if (m_engine == QoSqlEngine::Access)
        t.replace(u'|', QStringLiteral("｜"));
    if (maxLength >= 0) {
        // Our engines measure text columns in characters; the other servers in bytes of the
        // double-byte code page.
        if (m_engine == QoSqlEngine::Access || m_engine == QoSqlEngine::Sqlite || m_engine == QoSqlEngine::Postgres) {
            t.truncate(maxLength);
        } else {
            while (!t.isEmpty() && GetTextByteWidth(t) > maxLength)
                t.chop(1);
        }
    }
    return EscapeLiteral(t);
}

QString CQodbs::FormatInstr(const QString& find, const QString& within) const
{
    switch (m_engine) {
    case QoSqlEngine::Access:
    case QoSqlEngine::Sqlite:
    case QoSqlEngine::Postgres:
        return QStringLiteral("Instr(%1,%2)").arg(within, find);
    default:
        return QStringLiteral("CharIndex(%1,%2)").arg(find, within);
    }
}

QString CQodbs::GetServerTime(const QString& format)
{
    if (m_engine != QoSqlEngine::Postgres || !IsOpen())
        return FormatNow(format);
    QStringList column;
    if (QueryColumns(QStringLiteral("Select to_char(localtimestamp, 'YYYYMMDDHH24:MI:SS')"), &column, 1) < 1)
        return FormatNow(format);
    const QString t = column.first().remove(u':');
    const QDateTime stamp(QDate(StrToInt(t.left(4)), StrToInt(t.mid(4, 2)), StrToInt(t.mid(6, 2))),
                          QTime(StrToInt(t.mid(8, 2)), StrToInt(t.mid(10, 2)), StrToInt(t.mid(12, 2))));
    return formatStamp(stamp, format);
}

int CQodbs::QueryColumns(const QString& sql, QStringList* arrays, int n)
{
    for (int i = 0; i < n; ++i)
        arrays[i].clear();
    if (!CheckThread() || !IsOpen())
        return -1;
    const QString translated = TranslateSqlDialect(sql, m_engine);
    QSqlQuery query(m_db);
    if (!ExecTranslated(query, translated, QStringLiteral("\n执行下列SQL语句时出错：\n") + translated, false))
        return -1;
    int rows = 0;
    while (query.next()) {
        for (int i = 0; i < n; ++i)
            arrays[i] << query.value(i).toString();
        ++rows;
    }
    return n > 0 ? int(arrays[0].size()) : rows;
}

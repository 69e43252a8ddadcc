#include "foundation/database/Qodbs.h"

#include <QDateTime>
#include <QSqlQuery>

namespace {

// Stand-in for the width helper: characters above 127 count twice.
int textByteWidth(const QString& text)
{
    int n = 0;
    for (QChar c : text)
        n += c.unicode() > 127 ? 2 : 1;
    return n;
}

// Stand-in for the lenient integer reader: 0 for an empty or non-numeric text.
int strToInt(const QString& text)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok ? v : 0;
}

// strftime-style codes over a date and time; other characters pass unchanged.
QString formatDateTime(const QDateTime& t, const QString& format)
{
    QString out;
    for (qsizetype i = 0; i < format.size(); ++i) {
        if (format[i] != u'%' || i + 1 >= format.size()) {
            out += format[i];
            continue;
        }
        const QChar c = format[++i];
        const QDate d = t.date();
        const QTime tm = t.time();
        auto two = [](int v) { return QString::number(v).rightJustified(2, u'0'); };
        switch (c.unicode()) {
        case 'Y': out += QString::number(d.year()).rightJustified(4, u'0'); break;
        case 'y': out += two(d.year() % 100); break;
        case 'm': out += two(d.month()); break;
        case 'd': out += two(d.day()); break;
        case 'H': out += two(tm.hour()); break;
        case 'I': out += two(tm.hour() % 12 == 0 ? 12 : tm.hour() % 12); break;
        case 'M': out += two(tm.minute()); break;
        case 'S': out += two(tm.second()); break;
        case 'p': out += tm.hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM"); break;
        case 'j': out += QString::number(d.dayOfYear()).rightJustified(3, u'0'); break;
        case '%': out += u'%'; break;
        default: out += u'%'; out += c; break;
        }
    }
    return out;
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
            while (!t.isEmpty() && textByteWidth(t) > maxLength)
                t.chop(1);
        }
    }
    t.replace(u'\'', QStringLiteral("''"));
    return t;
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
        return formatDateTime(QDateTime::currentDateTime(), format);
    QStringList column;
    if (QueryColumns(QStringLiteral("Select to_char(localtimestamp, 'YYYYMMDDHH24:MI:SS')"), &column, 1) < 1)
        return formatDateTime(QDateTime::currentDateTime(), format);
    const QString t = column.first().remove(u':');
    const QDateTime stamp(QDate(strToInt(t.left(4)), strToInt(t.mid(4, 2)), strToInt(t.mid(6, 2))),
                          QTime(strToInt(t.mid(8, 2)), strToInt(t.mid(10, 2)), strToInt(t.mid(12, 2))));
    return formatDateTime(stamp, format);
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

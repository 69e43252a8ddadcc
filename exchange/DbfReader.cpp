#include "exchange/DbfReader.h"

#include <QDate>
#include <QFile>
#include <QStringDecoder>

namespace {

struct DbfField {
    QString name;
    char type = 'C';
    int offset = 0; // in the record, after the deletion flag
    int length = 0;
    int decimals = 0;
};

quint32 dbfLe32(const QByteArray& b, int at)
{
    return quint32(quint8(b[at])) | quint32(quint8(b[at + 1])) << 8 | quint32(quint8(b[at + 2])) << 16 |
           quint32(quint8(b[at + 3])) << 24;
}

quint16 dbfLe16(const QByteArray& b, int at)
{
    return quint16(quint8(b[at]) | quint8(b[at + 1]) << 8);
}

} // namespace

bool ReadDbfTable(const QString& path, QList<CQords>& rows, CQoDbColArray& columns, QString* error)
{
    rows.clear();
    columns.clear();
    const auto fail = [&](const QString& text) {
        if (error)
            *error = text;
        rows.clear();
        columns.clear();
        return false;
    };
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("不能打开文件“%1”！").arg(path));
    const QByteArray data = file.readAll();
    const QString broken = QStringLiteral("文件“%1”不是有效的DBF数据库文件！").arg(path);
    if (data.size() < 33)
        return fail(broken);
    const quint32 count = dbfLe32(data, 4);
    const int headerLength = dbfLe16(data, 8);
    const int recordLength = dbfLe16(data, 10);
    if (headerLength < 33 || headerLength > data.size() || recordLength < 1)
        return fail(broken);

    QStringDecoder decode("GB18030");
    QList<DbfField> fields;
    int offset = 0;
    for (int at = 32; at + 32 <= headerLength && data[at] != '\r'; at += 32) {
        DbfField f;
        QByteArray name = data.mid(at, 11);
        const int zero = name.indexOf('\0');
        if (zero >= 0)
            name.truncate(zero);
        f.name = QString(decode(name)).trimmed();
        f.type = char(QChar::fromLatin1(data[at + 11]).toUpper().toLatin1());
        f.length = quint8(data[at + 16]);
        f.decimals = quint8(data[at + 17]);
        f.offset = offset;
        offset += f.length;
        fields << f;
    }
    if (fields.isEmpty() || offset + 1 > recordLength)
        return fail(broken);

    QList<int> kept;
    for (int i = 0; i < fields.size(); ++i) {
        const DbfField& f = fields.at(i);
        int type = -1;
        switch (f.type) {
        case 'C': type = QoTypeWChar; break;
        case 'N':
        case 'F': type = QoTypeDouble; break;
        case 'D': type = QoTypeFileTime; break;
        case 'L': type = QoTypeInteger; break;
        default: continue;
        }
        CQoDbCol column(f.name, f.name, type, f.length);
        column.decimals = f.decimals;
        column.tag = int(columns.size());
        columns << column;
        kept << i;
    }

    for (quint32 r = 0; r < count; ++r) {
        const qsizetype at = qsizetype(headerLength) + qsizetype(r) * recordLength;
        if (at + recordLength > data.size())
            break; // a file cut short keeps the rows it has
        if (data[at] == '*')
            continue;
        CQords row(columns);
        for (int c = 0; c < kept.size(); ++c) {
            const DbfField& f = fields.at(kept.at(c));
            const QByteArray raw = data.mid(at + 1 + f.offset, f.length);
            CQov& value = row.GetValue(c);
            switch (f.type) {
            case 'C': {
                QByteArray text = raw;
                while (!text.isEmpty() && (text.endsWith(' ') || text.endsWith('\0')))
                    text.chop(1);
                value = CQov(QString(decode(text)));
                break;
            }
            case 'N':
            case 'F':
                value.AssignDouble(raw.trimmed().toDouble());
                break;
            case 'D': {
                const QDate date = QDate::fromString(QString::fromLatin1(raw.trimmed()), QStringLiteral("yyyyMMdd"));
                value = CQov::OfType(QoTypeFileTime);
                value.DateRef() = date.isValid() ? QoDateValue::FromDate(date) : QoDateValue::Null();
                break;
            }
            case 'L': {
                const char flag = raw.isEmpty() ? ' ' : raw.at(0);
                value = CQov::OfType(QoTypeInteger);
                value.IntRef() = (flag == 'T' || flag == 't' || flag == 'Y' || flag == 'y') ? 1 : 0;
                break;
            }
            default:
                break;
            }
        }
        rows << row;
    }
    return true;
}

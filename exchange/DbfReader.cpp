/*
 * Loads a DBF table from disk into rows and column descriptions. The fixed header gives the record
 * count and the header and record lengths, the field descriptors after it give each field's place
 * in a record, and fields of supported types become columns. Records are then read one at a time
 * and cut at those places into typed cells, numbers going through ReadImportAmount. The lengths
 * and offsets are checked before any record is read, because the cutting relies on them.
 */
#include "exchange/DbfReader.h"

#include "exchange/ImportChecks.h"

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

// Least significant byte first: 10 27 00 00 (hex) gives 10000. The cast to quint8 keeps a byte
// above 7F from being sign-extended over the others. The caller makes sure four bytes exist from
// at.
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

bool ReadDbfTable(const QString& path, QList<CQords>& rows, CQoDbColArray& columns, QString* error, int* refusedRows)
{
    rows.clear();
    columns.clear();
    if (refusedRows)
        *refusedRows = 0;
    // Every refusal leaves through here, so a caller never sees columns or rows of a table that
    // was refused.
    const auto fail = [&](const QString& text) {
        if (error)
            *error = text;
        rows.clear();
        columns.clear();
        return false;
    };
    QString tooLarge;
    if (!CheckImportFileSize(path, &tooLarge))
        return fail(tooLarge);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("不能打开文件“%1”！").arg(path));
    const QString broken = QStringLiteral("文件“%1”不是有效的DBF数据库文件！").arg(path);
    const QByteArray head = file.read(32);
    if (head.size() < 32)
        return fail(broken);
    const quint32 count = dbfLe32(head, 4);
    const int headerLength = dbfLe16(head, 8);
    const int recordLength = dbfLe16(head, 10);
    // 33 is the 32-byte header plus the byte that ends the field list. A record needs at least its
    // deletion flag, and recordLength is a divisor further down.
    if (headerLength < 33 || headerLength > file.size() || recordLength < 1)
        return fail(broken);
    // The first 32 bytes are put back in front, so that positions in data equal positions in the
    // file.
    const QByteArray data = head + file.read(headerLength - 32);
    if (data.size() < headerLength)
        return fail(broken);

    QStringDecoder decode("GB18030");
    QList<DbfField> fields;
    int offset = 0;
    // Requiring a whole descriptor before headerLength keeps the reads at at + 16 and at + 17
    // inside data, even when the ending carriage return is absent.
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
        // A field of no length holds nothing and would only multiply the rows' cells.
        if (f.length == 0)
            return fail(broken + QStringLiteral("\n字段“%1”的长度为0。").arg(f.name));
        // Offsets add up over all fields, including those of types dropped later; otherwise the
        // fields after a dropped one would be cut from the wrong place.
        f.offset = offset;
        offset += f.length;
        fields << f;
    }
    // The extra 1 is the deletion flag. Two fields of 8 and 10 bytes need a record of at least 19.
    if (fields.isEmpty() || offset + 1 > recordLength)
        return fail(broken);

    // Maps a column's position to its field's index: with fields C, M, N it holds 0 and 2.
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

    // The rows the file holds, whatever its header claims; a file cut short keeps the rows it has.
    const qint64 present = qMin<qint64>(count, (file.size() - headerLength) / recordLength);
    // Deleted rows count here too, since they are not known yet. The qMax makes a table with no
    // usable field count one cell a row, so its rows are bounded as well.
    if (present * qMax<qint64>(1, kept.size()) > kQoDbfMaxCells)
        return fail(QStringLiteral("文件“%1”有%2行、%3列数据，超过了能读取的%4个数据项！")
                        .arg(path)
                        .arg(present)
                        .arg(kept.size())
                        .arg(kQoDbfMaxCells));
    if (!file.seek(headerLength))
        return fail(broken);
    for (qint64 r = 0; r < present; ++r) {
        const QByteArray record = file.read(recordLength);
        if (record.size() < recordLength)
            break;
        if (record[0] == '*')
            continue;
        CQords row(columns);
        bool usable = true;
        for (int c = 0; c < kept.size() && usable; ++c) {
            const DbfField& f = fields.at(kept.at(c));
            const QByteArray raw = record.mid(1 + f.offset, f.length);
            CQov& value = row.GetValue(c);
            switch (f.type) {
            case 'C': {
                QByteArray text = raw;
                // Only the padding at the end goes; leading blanks belong to the text.
                while (!text.isEmpty() && (text.endsWith(' ') || text.endsWith('\0')))
                    text.chop(1);
                value = CQov(QString(decode(text)));
                break;
            }
            case 'N':
            case 'F': {
                // The field's own width bounds it: a number that is none, or too large, is refused.
                double number = 0;
                // The precision is kept above the scale, so at least one integer digit is allowed.
                // Length 10 with 2 decimals gives {10, 2}, values below 10^8; length 2 with 5
                // decimals gives {6, 2}. A blank field reads as 0 and is accepted.
                usable = ReadImportAmount(QString::fromLatin1(raw), number,
                                          {qMax(f.length, f.decimals + 1), qMin(f.decimals, f.length)});
                value.AssignDouble(number);
                break;
            }
            case 'D': {
                const QDate date = QDate::fromString(QString::fromLatin1(raw.trimmed()), QStringLiteral("yyyyMMdd"));
                value = CQov::OfType(QoTypeFileTime);
                // A blank or impossible date becomes a null date and the row stays, unlike a bad
                // number, which drops the row.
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
        if (!usable) {
            if (refusedRows)
                ++*refusedRows;
            continue;
        }
        rows << row;
    }
    return true;
}

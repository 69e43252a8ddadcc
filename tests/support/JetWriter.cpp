/*
 * Builds a complete Access database in memory, page by page, and writes it out in one go. Rows are
 * first encoded to bytes and packed into data pages, which settles every page number. Only then
 * can the usage maps and the table definitions, which refer to pages by number, be made. The file
 * is the pages joined in number order, so a page's number is its position: header 0, usage maps 1,
 * definitions from 2, data after them. The helpers share a Format, which carries the differences
 * between the two layouts.
 */
#include "tests/support/JetWriter.h"

#include <QDate>
#include <QDateTime>
#include <QFile>

#include <iconv.h>

#include <cmath>
#include <cstring>

namespace {

// The jet4 flag also picks the field positions and widths that have no member of their own here.
struct Format {
    bool jet4;
    int pageSize;
    int rowCountAt;  // number of rows on a data page
    int colEntrySize;
};

// Low byte first, overwriting two bytes that must already exist; append16 is the one that grows
// the array.
void put16(QByteArray& b, int at, int v)
{
    b[at] = char(v & 0xFF);
    b[at + 1] = char((v >> 8) & 0xFF);
}

void put32(QByteArray& b, int at, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = char((v >> (8 * i)) & 0xFF);
}

void append16(QByteArray& b, int v)
{
    b.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF));
}

QByteArray gb18030(const QString& text)
{
    const QByteArray in = text.toUtf8();
    iconv_t cd = iconv_open("GB18030", "UTF-8");
    // Four output bytes for each UTF-8 byte is more than GB18030 can need, so the output cannot
    // run out of room; the unused tail is cut off below.
    QByteArray out(in.size() * 4 + 4, '\0');
    char* src = const_cast<char*>(in.constData());
    size_t srcLeft = size_t(in.size());
    char* dst = out.data();
    size_t dstLeft = size_t(out.size());
    iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    iconv_close(cd);
    out.truncate(out.size() - int(dstLeft));
    return out;
}

// The result counts bytes, not characters: in JET4 each UTF-16 unit takes two, so "Id" gives 4.
QByteArray textBytes(const Format& f, const QString& text)
{
    if (!f.jet4)
        return gb18030(text);
    QByteArray b;
    for (const QChar c : text)
        append16(b, c.unicode());
    return b;
}

// Ask this only for types that isFixed accepts, since Text and Memo would fall into the 8 of the
// default. Bool takes no bytes because its value lives in the row's mask.
int fixedSize(JetType t)
{
    switch (t) {
    case JetType::Bool:
        return 0;
    case JetType::Int:
        return 2;
    case JetType::Long:
        return 4;
    default:
        return 8;
    }
}

bool isFixed(JetType t)
{
    return t != JetType::Text && t != JetType::Memo;
}

// A null still gives its full width in zeros, so the fixed columns after it stay at the offsets
// tableDefinition announces.
QByteArray fixedBytes(JetType t, const QVariant& v)
{
    QByteArray b(fixedSize(t), '\0');
    if (!v.isValid() || v.isNull())
        return b;
    switch (t) {
    case JetType::Int: {
        const qint16 x = qint16(v.toInt());
        std::memcpy(b.data(), &x, 2);
        break;
    }
    case JetType::Long: {
        const qint32 x = v.toInt();
        std::memcpy(b.data(), &x, 4);
        break;
    }
    case JetType::Money: {
        // Money is a whole number of ten-thousandths: 12.5 is stored as 125000. Rounding keeps a
        // product that lands just under a whole number from losing a unit.
        const qint64 x = std::llround(v.toDouble() * 10000.0);
        std::memcpy(b.data(), &x, 8);
        break;
    }
    case JetType::Double: {
        const double x = v.toDouble();
        std::memcpy(b.data(), &x, 8);
        break;
    }
    case JetType::Date: {
        const QDateTime dt = v.typeId() == QMetaType::QDate ? QDateTime(v.toDate(), QTime(0, 0)) : v.toDateTime();
        // Days since 30 December 1899 with the time as a fraction of a day: noon on 1 January 1900
        // is 2.5.
        const double x = double(QDate(1899, 12, 30).daysTo(dt.date())) + dt.time().msecsSinceStartOfDay() / 86400000.0;
        std::memcpy(b.data(), &x, 8);
        break;
    }
    default:
        break;
    }
    return b;
}

// One row in the layout of the format; empty when a JET3 row grows past what one byte offsets.
QByteArray encodeRow(const Format& f, const QList<JetColumn>& cols, const QVariantList& values)
{
    const int n = int(cols.size());
    QByteArray row;
    if (f.jet4)
        append16(row, n);
    else
        row.append(char(n));
    // One bit per column, rounded up to whole bytes: 9 columns take 2.
    QByteArray mask((n + 7) / 8, '\0');
    QList<int> varStarts;
    for (int i = 0; i < n; ++i) {
        const QVariant v = values.value(i);
        const bool present = v.isValid() && !v.isNull();
        if (cols[i].type == JetType::Bool) {
            // For a Bool the bit is the value itself, so null and false are stored alike; for the
            // other types it means "not null".
            if (present && v.toBool())
                mask[i / 8] = char(mask[i / 8] | (1 << (i % 8)));
            continue;
        }
        if (present)
            mask[i / 8] = char(mask[i / 8] | (1 << (i % 8)));
        if (isFixed(cols[i].type))
            row.append(fixedBytes(cols[i].type, v));
    }
    int varCount = 0;
    for (int i = 0; i < n; ++i) {
        if (isFixed(cols[i].type))
            continue;
        ++varCount;
        // The start is noted before the null check, so a null keeps its place in the table of
        // starts with a length of zero.
        varStarts << int(row.size());
        const QVariant v = values.value(i);
        if (!v.isValid() || v.isNull())
            continue;
        const QByteArray text = textBytes(f, v.toString());
        if (cols[i].type == JetType::Memo) {
            QByteArray head(12, '\0');
            // The top bit goes with text stored right here in the row; the rest is its length in
            // bytes.
            put32(head, 0, quint32(text.size()) | 0x80000000u);
            row.append(head);
        }
        row.append(text);
    }
    // The trailer is read from the back, hence the reversed starts. A JET4 row of a Long and the
    // Text "ab" has its text at 6 and its end at 10, so 10, 6 and 1 follow, then the mask 0x03: 17
    // bytes in all.
    if (varCount > 0) {
        const int eod = int(row.size());
        if (f.jet4) {
            append16(row, eod);
            for (int i = varCount - 1; i >= 0; --i)
                append16(row, varStarts[i]);
            append16(row, varCount);
        } else {
            row.append(char(eod));
            for (int i = varCount - 1; i >= 0; --i)
                row.append(char(varStarts[i]));
            row.append(char(varCount));
        }
    }
    row.append(mask);
    // Every offset above is smaller than the row, so a row under 256 bytes has offsets that fit
    // one byte. Empty can serve as the failure sign because a real row holds at least its column
    // count.
    if (!f.jet4 && row.size() >= 256)
        return QByteArray();
    return row;
}

QByteArray emptyPage(const Format& f, char type)
{
    QByteArray p(f.pageSize, '\0');
    p[0] = type;
    p[1] = 1;
    return p;
}

// Data pages of the rows, each row placed from the end of its page down.
QList<QByteArray> dataPages(const Format& f, int tdefPage, const QList<QByteArray>& rows)
{
    QList<QByteArray> pages;
    const int offsetsAt = f.rowCountAt + 2;
    QByteArray page;
    int count = 0;
    int top = f.pageSize;
    auto finish = [&]() {
        put16(page, f.rowCountAt, count);
        // Free space lies between the offset table and the lowest row: one JET4 row of 100 bytes
        // leaves 3996 - 16 = 3980.
        put16(page, 2, top - (offsetsAt + 2 * count));
        pages << page;
    };
    for (const QByteArray& row : rows) {
        // A row needs its own bytes and two more for its offset entry; it is never split over two
        // pages.
        if (page.isEmpty() || offsetsAt + 2 * (count + 1) > top - row.size()) {
            if (!page.isEmpty())
                finish();
            page = emptyPage(f, 0x01);
            put32(page, 4, quint32(tdefPage));
            count = 0;
            top = f.pageSize;
        }
        top -= int(row.size());
        std::memcpy(page.data() + top, row.constData(), size_t(row.size()));
        put16(page, offsetsAt + 2 * count, top);
        ++count;
    }
    // Without rows no page is made, and the table then owns no data pages.
    if (!page.isEmpty())
        finish();
    return pages;
}

QByteArray tableDefinition(const Format& f, const JetTable& t, int rowCount, bool system, int usageRow)
{
    QByteArray p = emptyPage(f, 0x02);
    const int n = int(t.columns.size());
    int varCount = 0;
    for (const JetColumn& c : t.columns)
        varCount += isFixed(c.type) ? 0 : 1;
    const int rowsAt = f.jet4 ? 16 : 12;
    const int typeAt = f.jet4 ? 40 : 20;
    const int colsAt = f.jet4 ? 45 : 25;
    const int usedAt = f.jet4 ? 55 : 35;
    int at = f.jet4 ? 63 : 43;
    if (!f.jet4) {
        p[2] = 'V';
        p[3] = 'C';
    }
    put32(p, rowsAt, quint32(rowCount));
    p[typeAt] = char(system ? 0x53 : 0x4E);
    put16(p, typeAt + 1, n);
    put16(p, typeAt + 3, varCount);
    put16(p, colsAt, n);
    // A pointer to a row of the usage maps: page 1 above the low byte, the row number in it. For
    // usageRow 2 the two pointers are 0x102 and 0x103.
    put32(p, usedAt, quint32((1 << 8) | usageRow));
    put32(p, usedAt + 4, quint32((1 << 8) | (usageRow + 1)));
    int fixedOffset = 0;
    int varIndex = 0;
    for (int i = 0; i < n; ++i) {
        const JetType type = t.columns[i].type;
        const bool fixed = isFixed(type);
        const int len = fixed ? fixedSize(type) : type == JetType::Text ? (f.jet4 ? 510 : 255) : 0;
        p[at] = char(type);
        if (f.jet4) {
            put16(p, at + 5, i);
            put16(p, at + 7, fixed ? 0 : varIndex);
            put16(p, at + 9, i);
            if (type == JetType::Text || type == JetType::Memo)
                put16(p, at + 11, 0x409);
            p[at + 15] = char((fixed ? 0x01 : 0x00) | 0x02);
            // Counted from the first byte after the row's column count, in the order encodeRow
            // appends: Long, Bool, Int stand at 0, 4, 4.
            put16(p, at + 21, fixed ? fixedOffset : 0);
            put16(p, at + 23, len);
        } else {
            put16(p, at + 1, i);
            put16(p, at + 3, fixed ? 0 : varIndex);
            put16(p, at + 5, i);
            if (type == JetType::Text || type == JetType::Memo)
                put16(p, at + 9, 0x409);
            p[at + 13] = char((fixed ? 0x01 : 0x00) | 0x02);
            put16(p, at + 14, fixed ? fixedOffset : 0);
            put16(p, at + 16, len);
        }
        if (fixed)
            fixedOffset += fixedSize(type);
        else
            ++varIndex;
        at += f.colEntrySize;
    }
    // The names follow the last column entry, in column order, each led by its length in bytes.
    for (const JetColumn& c : t.columns) {
        const QByteArray name = textBytes(f, c.name);
        if (f.jet4) {
            put16(p, at, int(name.size()));
            at += 2;
        } else {
            p[at++] = char(name.size());
        }
        std::memcpy(p.data() + at, name.constData(), size_t(name.size()));
        at += int(name.size());
    }
    put16(p, at, 0xFFFF);
    at += 2;
    // Known only once the names are in; the first 8 bytes of the page are not counted.
    put32(p, 8, quint32(at - 8));
    if (f.jet4)
        put16(p, 2, f.pageSize - at - 8);
    return p;
}

// Works in place and starts from a fresh state each time, so a second call over the same range
// restores the bytes.
void rc4(QByteArray& data, int from, int length)
{
    static const unsigned char key[4] = {0xC7, 0xDA, 0x39, 0x6B};
    unsigned char s[256];
    for (int i = 0; i < 256; ++i)
        s[i] = (unsigned char)i;
    for (int i = 0, j = 0; i < 256; ++i) {
        j = (j + s[i] + key[i % 4]) & 0xFF;
        std::swap(s[i], s[j]);
    }
    for (int k = 0, i = 0, j = 0; k < length; ++k) {
        i = (i + 1) & 0xFF;
        j = (j + s[i]) & 0xFF;
        std::swap(s[i], s[j]);
        data[from + k] = char(data[from + k] ^ s[(s[i] + s[j]) & 0xFF]);
    }
}

QByteArray headerPage(const Format& f)
{
    QByteArray p(f.pageSize, '\0');
    p[1] = 1;
    std::memcpy(p.data() + 4, "Standard Jet DB", 15);
    put32(p, 0x14, f.jet4 ? 1 : 0);
    // The block from 0x18 is stored scrambled; in it a database key of 0 says that the pages
    // are not encrypted.
    put16(p, 0x3C, 936);
    put32(p, 0x3E, 0);
    // Must come after every field from 0x18 on, or a later one would stay unscrambled.
    rc4(p, 0x18, f.jet4 ? 128 : 126);
    return p;
}

} // namespace

// Any jetVersion but 3 gives JET4. The file is opened only when all pages are built, so a row or
// map failure leaves an existing file untouched.
bool WriteJetFile(const QString& path, const QList<JetTable>& tables, int jetVersion, QString* error)
{
    const Format f = jetVersion == 3 ? Format{false, 2048, 8, 18} : Format{true, 4096, 12, 25};
    auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    // The catalogue first: pages 2 (its definition) and 3.. (one definition per table).
    JetTable catalogue{QStringLiteral("MSysObjects"),
                       {{QStringLiteral("Id"), JetType::Long},
                        {QStringLiteral("ParentId"), JetType::Long},
                        {QStringLiteral("Name"), JetType::Text},
                        {QStringLiteral("Type"), JetType::Int},
                        {QStringLiteral("Flags"), JetType::Long},
                        {QStringLiteral("LvProp"), JetType::Memo}},
                       {}};
    QList<JetTable> all{catalogue};
    for (int i = 0; i < tables.size(); ++i) {
        // The id of a table is the page of its definition: tables[i] sits at all[i + 1], hence
        // page 3 + i.
        all[0].rows << QVariantList{3 + i, 0, tables[i].name, 1, 0, QVariant()};
        all << tables[i];
    }
    // Definitions on pages 2.., then every table's data pages.
    QList<QList<QByteArray>> data;
    // With two tables the catalogue makes three definitions, on pages 2 to 4, and data starts at
    // 5.
    int next = 2 + int(all.size());
    QList<int> firstData;
    for (const JetTable& t : all) {
        QList<QByteArray> rows;
        for (const QVariantList& values : t.rows) {
            const QByteArray row = encodeRow(f, t.columns, values);
            if (row.isEmpty())
                return fail(QStringLiteral("a row of %1 is too long for a JET3 page").arg(t.name));
            rows << row;
        }
        // firstData still lacks this table's entry, so its size is the table's index; append to it
        // only afterwards.
        data << dataPages(f, 2 + int(firstData.size()), rows);
        firstData << next;
        next += int(data.last().size());
    }
    const int pageCount = next;
    // Page 1 holds the usage maps: for each table the pages it owns, then an empty free map.
    QList<QByteArray> mapRows;
    for (int k = 0; k < all.size(); ++k) {
        QByteArray used(5 + (pageCount + 7) / 8, '\0');
        // After 5 leading bytes comes one bit per page of the file: page 9 is bit 1 of byte 6.
        for (int pg = firstData[k]; pg < firstData[k] + data[k].size(); ++pg)
            used[5 + pg / 8] = char(used[5 + pg / 8] | (1 << (pg % 8)));
        // Table k gets rows 2k and 2k + 1, the pair tableDefinition points to.
        mapRows << used << QByteArray(used.size(), '\0');
    }
    const QList<QByteArray> mapPages = dataPages(f, 0, mapRows);
    // The pointers in the definitions name page 1 alone, so the maps may not spill onto a second
    // page.
    if (mapPages.size() != 1)
        return fail(QStringLiteral("too many tables for one page of usage maps"));

    QByteArray file = headerPage(f) + mapPages[0];
    for (int k = 0; k < all.size(); ++k)
        file += tableDefinition(f, all[k], int(all[k].rows.size()), k == 0, 2 * k);
    for (const QList<QByteArray>& pages : data)
        for (const QByteArray& page : pages)
            file += page;
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(file) != file.size())
        return fail(out.errorString());
    return true;
}

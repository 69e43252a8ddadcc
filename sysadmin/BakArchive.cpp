/*
 * Turns numbers, texts and byte blocks into the little-endian item stream of a backup archive and
 * back. Writer and reader each pass their items through a raw() that also feeds a SHA-256 hash, so
 * reading must follow the order of writing for the closing digest to match. The first failure is
 * remembered, so a caller may run a series of calls and look at Ok() once afterwards. The header
 * and the table heads are built from these items, and the rows of a block can be walked without
 * keeping their values.
 */
#include "sysadmin/BakArchive.h"

#include "foundation/util/SystemHelpers.h"

#include <QIODevice>
#include <QtEndian>

#include <cmath>
#include <cstring>

QString QoBakSignature()
{
    // Built from its codes so that the text does not stand in the program as one string.
    static const char16_t codes[] = {u'Q', u'o', u'l', u't', u'B', u'a', u'k', u'u', u'p'};
    return QString(reinterpret_cast<const QChar*>(codes), 9);
}

// The limit itself still passes: 1e18 is kept, while 1.1e18 and the infinities give 0.
double QoBakReal(double value)
{
    return std::isfinite(value) && std::fabs(value) <= 1e18 ? value : 0.0;
}

QString QoBakCutText(const QString& text, int size)
{
    // size() counts UTF-16 units, which are never fewer than the code points, so a text this short
    // needs no walk.
    if (size <= 0 || text.size() <= size)
        return text;
    qsizetype units = 0;
    int points = 0;
    while (units < text.size() && points < size) {
        // A surrogate pair is stepped over as one character so that the cut cannot split it: with
        // size 2, a pair followed by "ab" keeps three units, the pair and "a".
        units += (text.at(units).isHighSurrogate() && units + 1 < text.size() && text.at(units + 1).isLowSurrogate()) ? 2 : 1;
        ++points;
    }
    return text.left(units);
}

// ----------------------------------------------------------------------------- writer

CQoBakWriter::CQoBakWriter(QIODevice* out) : m_out(out) { }

void CQoBakWriter::raw(const void* data, qint64 size)
{
    if (!m_ok || size == 0)
        return;
    if (m_out->write(static_cast<const char*>(data), size) != size) {
        m_ok = false;
        return;
    }
    // Reached only when the device took all the bytes, so the hash covers what was really written.
    m_hash.addData(QByteArrayView(static_cast<const char*>(data), size));
}

void CQoBakWriter::Int32(qint32 value)
{
    const qint32 le = qToLittleEndian(value);
    raw(&le, 4);
}

void CQoBakWriter::Double(double value)
{
    quint64 bits = 0;
    std::memcpy(&bits, &value, 8);
    bits = qToLittleEndian(bits);
    raw(&bits, 8);
}

// Each wider step is announced by all ones in the narrower one: 200 is C8, 300 is FF 2C 01, and
// 70000 is FF FF FF 70 11 01 00.
void CQoBakWriter::length(quint64 n)
{
    auto u8 = [this](quint8 v) { raw(&v, 1); };
    auto u16 = [this](quint16 v) { v = qToLittleEndian(v); raw(&v, 2); };
    auto u32 = [this](quint32 v) { v = qToLittleEndian(v); raw(&v, 4); };
    if (n < 0xFF) {
        u8(quint8(n));
        return;
    }
    u8(0xFF);
    // The 16-bit step stops below 0xFFFE because the reader takes that value for the Unicode tag;
    // a length of 65534 therefore goes out in 32 bits.
    if (n < 0xFFFE) {
        u16(quint16(n));
        return;
    }
    u16(0xFFFF);
    if (n < 0xFFFFFFFFu) {
        u32(quint32(n));
        return;
    }
    u32(0xFFFFFFFFu);
    const quint64 le = qToLittleEndian(n);
    raw(&le, 8);
}

void CQoBakWriter::Text(const QString& text)
{
    // The tag comes before the length, which counts UTF-16 units and not bytes: "AB" becomes FF FE
    // FF 02 41 00 42 00.
    const quint8 tag = 0xFF;
    raw(&tag, 1);
    const quint16 mark = qToLittleEndian(quint16(0xFFFE));
    raw(&mark, 2);
    length(quint64(text.size()));
    QByteArray units(text.size() * 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        qToLittleEndian(text.at(i).unicode(), units.data() + 2 * i);
    raw(units.constData(), units.size());
}

void CQoBakWriter::Bytes(const QByteArray& bytes)
{
    // The count is a signed 32-bit number, so a larger block fails the writer instead of going out
    // with a wrapped count.
    if (bytes.size() > 0x7FFFFFFF) {
        m_ok = false;
        return;
    }
    Int32(qint32(bytes.size()));
    raw(bytes.constData(), bytes.size());
}

void CQoBakWriter::Digest()
{
    if (!m_ok)
        return;
    // Written straight to the device, since raw() would also add the digest to the hash.
    const QByteArray digest = m_hash.result();
    if (m_out->write(digest) != digest.size())
        m_ok = false;
}

// ----------------------------------------------------------------------------- reader

CQoBakReader::CQoBakReader(QIODevice* in) : m_in(in)
{
    // Counted from the current position, so reading may begin past the start of the device.
    m_left = in->size() - in->pos();
    if (m_left < 0)
        m_left = 0;
}

bool CQoBakReader::raw(void* data, qint64 size)
{
    if (!m_ok)
        return false;
    if (size < 0 || size > m_left) {
        fail();
        return false;
    }
    if (size == 0)
        return true;
    if (m_in->read(static_cast<char*>(data), size) != size) {
        fail();
        return false;
    }
    m_left -= size;
    m_hash.addData(QByteArrayView(static_cast<const char*>(data), size));
    return true;
}

qint32 CQoBakReader::Int32()
{
    qint32 v = 0;
    return raw(&v, 4) ? qFromLittleEndian(v) : 0;
}

double CQoBakReader::Double()
{
    quint64 bits = 0;
    if (!raw(&bits, 8))
        return 0.0;
    bits = qFromLittleEndian(bits);
    double v = 0;
    std::memcpy(&v, &bits, 8);
    return v;
}

// The length prefix; 0xFFFE at the 16-bit step is the Unicode tag and is returned as such.
bool CQoBakReader::length(quint64* n)
{
    quint8 b = 0;
    if (!raw(&b, 1))
        return false;
    if (b < 0xFF) {
        *n = b;
        return true;
    }
    quint16 w = 0;
    if (!raw(&w, 2))
        return false;
    w = qFromLittleEndian(w);
    if (w == 0xFFFE) {
        *n = ~quint64(0);
        return true;
    }
    if (w < 0xFFFF) {
        *n = w;
        return true;
    }
    quint32 d = 0;
    if (!raw(&d, 4))
        return false;
    d = qFromLittleEndian(d);
    if (d < 0xFFFFFFFFu) {
        *n = d;
        return true;
    }
    quint64 q = 0;
    if (!raw(&q, 8))
        return false;
    *n = qFromLittleEndian(q);
    return true;
}

QString CQoBakReader::Text()
{
    quint64 n = 0;
    if (!length(&n))
        return QString();
    bool unicode = false;
    if (n == ~quint64(0)) {
        unicode = true;
        // After the tag a second call reads the real count. A second tag is malformed, and so is a
        // 64-bit length of all ones, which looks the same here.
        if (!length(&n) || n == ~quint64(0)) {
            fail();
            return QString();
        }
    }
    // The length must fit in what is left before anything is allocated for it.
    const quint64 bytes = unicode ? n * 2 : n;
    // n * 2 can wrap, for n = 2^63 even to 0, so n is also tested by itself.
    if ((unicode && n > quint64(m_left)) || bytes > quint64(m_left)) {
        fail();
        return QString();
    }
    QByteArray data(qsizetype(bytes), Qt::Uninitialized);
    if (!raw(data.data(), data.size()))
        return QString();
    if (!unicode)
        return AnsiToText(data.constData());
    QString text(qsizetype(n), Qt::Uninitialized);
    for (qsizetype i = 0; i < qsizetype(n); ++i)
        text[i] = QChar(qFromLittleEndian<quint16>(data.constData() + 2 * i));
    return text;
}

QByteArray CQoBakReader::Bytes()
{
    const qint32 n = Int32();
    if (!m_ok)
        return QByteArray();
    // raw() would refuse such a count too, but only after the buffer had been sized from it.
    if (n < 0 || n > m_left) {
        fail();
        return QByteArray();
    }
    QByteArray data(n, Qt::Uninitialized);
    if (!raw(data.data(), n))
        return QByteArray();
    return data;
}

bool CQoBakReader::CheckDigest()
{
    if (!m_ok)
        return false;
    if (m_left == 0)
        return true;
    if (m_left < kQoBakDigestSize)
        return false;
    // The digest is read past raw() so that it does not enter the hash it is compared with. The
    // blocks must have been read to their end by now, or bytes of a block would be taken for the
    // digest.
    const QByteArray expected = m_hash.result();
    QByteArray digest(kQoBakDigestSize, Qt::Uninitialized);
    if (m_in->read(digest.data(), kQoBakDigestSize) != kQoBakDigestSize)
        return false;
    m_left -= kQoBakDigestSize;
    return digest == expected;
}

// ----------------------------------------------------------------------------- header and blocks

void CQoBakHeader::WriteTo(CQoBakWriter& out) const
{
    out.Text(signature + u'/' + identification);
    out.Text(dataFileName);
    out.Int32(productKind);
    out.Int32(year);
    out.Text(unitName);
    out.Text(madeBy);
    out.Text(backupTime);
    out.Int32(tableCount);
}

// Failed reads leave empty texts and zeros in the fields, so the caller has to ask in.Ok() before
// using them.
void CQoBakHeader::ReadFront(CQoBakReader& in)
{
    const QString first = in.Text();
    const qsizetype slash = first.indexOf(u'/');
    if (slash < 0) {
        signature = first;
        identification.clear();
    } else {
        signature = first.left(slash);
        // A further "/" ends the identification: "S/ID/x" gives "S" and "ID", and "x" is dropped.
        identification = first.mid(slash + 1).section(u'/', 0, 0);
    }
    dataFileName = in.Text();
    productKind = in.Int32();
    year = in.Int32();
    unitName = in.Text();
    madeBy = in.Text();
    backupTime = in.Text();
}

void CQoBakTableHead::WriteTo(CQoBakWriter& out) const
{
    // Table T with the fields a, b and c goes out as the one text "T(a,b,c)". The byte streams get
    // no count of their own; Streams() is what the other three counts leave over.
    out.Text(table + u'(' + fields.join(u',') + u')');
    out.Int32(qint32(fields.size()));
    out.Int32(integers);
    out.Int32(reals);
    out.Int32(texts);
    out.Int32(rows);
}

bool CQoBakTableHead::ReadFrom(CQoBakReader& in)
{
    const QString text = in.Text();
    const qint32 count = in.Int32();
    integers = in.Int32();
    reals = in.Int32();
    texts = in.Int32();
    rows = in.Int32();
    if (!in.Ok())
        return false;
    const qsizetype open = text.indexOf(u'(');
    // Below 1 covers both a missing "(" and an empty table name.
    if (open < 1 || !text.endsWith(u')'))
        return false;
    table = text.left(open);
    const QString list = text.mid(open + 1, text.size() - open - 2);
    // split() would turn an empty list into one empty field, so "T()" is handled apart to give
    // none.
    fields = list.isEmpty() ? QStringList() : list.split(u',');
    if (count < 0 || integers < 0 || reals < 0 || texts < 0 || rows < 0 || count != fields.size())
        return false;
    // Rows without values would take no bytes: a count of them cannot be checked.
    if (count == 0 && rows > 0)
        return false;
    // Added in 64 bits, as three large counts would overflow 32. The sum may stay below count, the
    // rest being byte streams: 4 fields with 2 integers and 1 real leave 1. A sum above count
    // would make Streams() negative.
    return qint64(integers) + reals + texts <= count;
}

// The inner loops must follow the order of the field list, and head must have passed ReadFrom.
// Ok() is tested before each row, so a huge row count in a short file ends soon after the data
// does.
bool SkipBakRows(CQoBakReader& in, const CQoBakTableHead& head)
{
    const qint32 streams = head.Streams();
    for (qint32 r = 0; r < head.rows && in.Ok(); ++r) {
        for (qint32 i = 0; i < head.integers; ++i)
            in.Int32();
        for (qint32 i = 0; i < head.reals; ++i)
            in.Double();
        for (qint32 i = 0; i < head.texts; ++i)
            in.Text();
        for (qint32 i = 0; i < streams; ++i)
            in.Bytes();
    }
    return in.Ok();
}

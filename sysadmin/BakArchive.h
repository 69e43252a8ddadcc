#pragma once

#include <QByteArray>
#include <QCryptographicHash>
#include <QString>
#include <QStringList>

class QIODevice;

// The items of a backup archive (".bak"): little-endian numbers, texts in the UTF-16 archive
// form with a length prefix, byte streams with an int32 count, one after the other with no
// padding. A SHA-256 digest of everything before it follows the last table block.

// The 9-character text that marks a file as one of our archives; it holds no "/".
QString QoBakSignature();

constexpr int kQoBakDigestSize = 32;

// Writes archive items to a device and keeps the digest of what it wrote. After a failed
// write it writes nothing more and Ok() stays false.
class CQoBakWriter {
public:
    explicit CQoBakWriter(QIODevice* out);
    void Int32(qint32 value);
    void Double(double value);
    void Text(const QString& text);
    void Bytes(const QByteArray& bytes);
    // The digest of everything written so far.
    void Digest();
    bool Ok() const { return m_ok; }

private:
    void raw(const void* data, qint64 size);
    void length(quint64 n);
    QIODevice* m_out;
    QCryptographicHash m_hash{QCryptographicHash::Sha256};
    bool m_ok = true;
};

// Reads archive items from a device. Every length is checked against the bytes the device
// has left before anything is allocated; a read past the end, a malformed length or a device
// error makes Ok() false, after which every read gives an empty value.
class CQoBakReader {
public:
    explicit CQoBakReader(QIODevice* in);
    qint32 Int32();
    double Double();
    QString Text();
    QByteArray Bytes();
    bool Ok() const { return m_ok; }
    qint64 BytesLeft() const { return m_left; }
    // After the last table block: true when the file ends there (an archive without a digest)
    // or when the digest that follows matches what was read.
    bool CheckDigest();

private:
    bool raw(void* data, qint64 size);
    bool length(quint64* n);
    void fail() { m_ok = false; }
    QIODevice* m_in;
    qint64 m_left = 0;
    QCryptographicHash m_hash{QCryptographicHash::Sha256};
    bool m_ok = true;
};

// The header of an archive, in file order.
struct CQoBakHeader {
    QString signature;
    QString identification;
    QString dataFileName;
    qint32 productKind = 0;
    qint32 year = 0;
    QString unitName;
    QString madeBy;
    QString backupTime;
    qint32 tableCount = 0;

    // Field 1: signature "/" identification; without "/" the whole text is the signature.
    void WriteTo(CQoBakWriter& out) const;
    // Reads up to the backup time (the table count is read by the caller where it decides).
    void ReadFront(CQoBakReader& in);
};

// What a table block says before its rows.
struct CQoBakTableHead {
    QString table;
    QStringList fields; // integers, then reals, then texts, then byte streams
    qint32 integers = 0;
    qint32 reals = 0;
    qint32 texts = 0;
    qint32 rows = 0;
    qint32 Streams() const { return qint32(fields.size()) - integers - reals - texts; }

    void WriteTo(CQoBakWriter& out) const;
    // False when the counts cannot describe a block: negative, or not adding up to the
    // field list, or no table name before "(".
    bool ReadFrom(CQoBakReader& in);
};

// Skips the rows of a block, checking that every value is whole.
bool SkipBakRows(CQoBakReader& in, const CQoBakTableHead& head);

// A real as the archive stores it: 0 for a magnitude above 10^18 (and for NaN).
double QoBakReal(double value);
// A text cut to size characters (code points); size 0 or less keeps it whole.
QString QoBakCutText(const QString& text, int size);

#pragma once

#include "foundation/records/CBlob.h"

#include <QDateTime>
#include <QMetaType>
#include <QString>
#include <QVariant>

#include <variant>

// The data-type codes of columns and values (the ADO codes). The value class of a code
// (CQov::NormalizeFieldType) decides how a value behaves; the code itself is kept as given.
enum QoFieldType : int {
    QoTypeNone = 0,
    QoTypeSmallInt = 2,
    QoTypeInteger = 3,         // value class integer (32-bit)
    QoTypeSingle = 4,
    QoTypeDouble = 5,          // value class double
    QoTypeCurrency = 6,        // value class currency (a double)
    QoTypeBoolean = 11,        // value class boolean (an integer, 0 false)
    QoTypeDecimal = 14,
    QoTypeTinyInt = 16,
    QoTypeUnsignedTinyInt = 17,
    QoTypeUnsignedSmallInt = 18,
    QoTypeUnsignedInt = 19,
    QoTypeBigInt = 20,
    QoTypeUnsignedBigInt = 21,
    QoTypeFileTime = 64,       // value class date; the date type of column declarations
    QoTypeBinary = 128,
    QoTypeWChar = 130,         // value class text
    QoTypeNumeric = 131,
    QoTypeDBDate = 133,
    QoTypeDBTime = 134,
    QoTypeDBTimeStamp = 135,
    QoTypeVarNumeric = 139,
    QoTypeChar = 200,
    QoTypeLongChar = 201,
    QoTypeVarWChar = 202,
    QoTypeLongVarWChar = 203,  // value class long text
    QoTypeVarBinary = 204,
    QoTypeLongVarBinary = 205, // value class bytes
};

// The status of a date value.
enum QoDateStatus : int { QoDateValid = 0, QoDateInvalid = 1, QoDateNull = 2 };

// A date as the records keep it: days since 30 December 1899 (the fraction is the time of
// day; before that day the whole part counts backwards and the fraction still adds a time
// of day) and a status.
struct QoDateValue {
    double days = 0.0;
    int status = QoDateValid;

    static QoDateValue FromDateTime(const QDateTime& dateTime);
    static QoDateValue FromDate(const QDate& date) { return FromDateTime(QDateTime(date, QTime(0, 0))); }
    static QoDateValue Null() { return {0.0, QoDateNull}; }
    // The wall-clock date and time (Qt::LocalTime, no zone conversion), to the millisecond;
    // invalid unless the status is valid.
    QDateTime ToDateTime() const;
    // Days on one straight line (the time of day added to the day number), for differences.
    double Linear() const;
    // "yyyy-MM-dd HH:mm:ss", with ".zzz" when there are milliseconds; empty unless valid.
    QString ToIsoText() const;
    // Reads the ISO forms with "T" or a blank between date and time, a date alone, or
    // eight digits; anything else is invalid, an empty text is a null date.
    static QoDateValue FromIsoText(const QString& text);
};

// A typed value of a record: the data-type code of its column and its datum.
class CQov {
public:
    CQov() = default;
    CQov(const QString& text);  // NOLINT: a text value (130), as texts are used everywhere
    CQov(const char* text);     // NOLINT
    CQov(const CQov& other);
    CQov(CQov&& other) noexcept;
    ~CQov() = default;
    // Assignment is CQov::Copy: a value keeps its own type code when the classes agree.
    CQov& operator=(const CQov& other);
    CQov& operator=(CQov&& other) noexcept;

    // A value of the type with its zeroed datum.
    static CQov OfType(int type);

    int GetType() const { return m_type; }
    // The value class of a type code: 0, 3, 11, 5, 6, 64, 203, 205 or 130.
    static int NormalizeFieldType(int type);
    int GetClass() const { return NormalizeFieldType(m_type); }
    bool HasStorage() const { return m_type != QoTypeNone; }
    bool IsTextClass() const { return GetClass() == QoTypeWChar || GetClass() == QoTypeLongVarWChar; }

    void SetType(int type);
    void Copy(const CQov& other);
    void AssignText(const QString& text);
    // The number as a double (type 5) whatever the value held before.
    CQov& AssignDouble(double value);

    // Reading.
    QString ToText() const;
    int GetIntOr(int defaultValue) const;
    int GetInt(int defaultValue) const;
    bool IsNonZero() const { return GetIntOr(0) != 0; }
    double GetDouble() const;

    // Writing.
    void SetFromText(const QString& text);
    void Add(const CQov& other);
    void Clear();

    bool IsEmpty() const;
    bool IsEqual(const CQov& other) const;

    // The storage viewed by its class; a view that does not match the value class throws
    // std::invalid_argument. Integer and boolean share the integer view, double and
    // currency the double view, text and long text the text view.
    qint32& IntRef();
    qint32 IntRef() const;
    double& DoubleRef();
    double DoubleRef() const;
    QoDateValue& DateRef();
    const QoDateValue& DateRef() const;
    QString& TextRef();
    const QString& TextRef() const;
    CBlob& BytesRef();
    const CBlob& BytesRef() const;

    // The database boundary: the value for a bound parameter by this value's own class
    // (integer and boolean an int, double and currency a double, a date its wall-clock
    // QDateTime, texts a non-null QString, bytes a QByteArray); an empty byte buffer and a
    // null or invalid date give a NULL of the matching type, a value without type an
    // invalid QVariant (bind nothing).
    QVariant ToSqlValue() const;
    // Reads a column value by this value's class, whatever type the driver reports; a value
    // without type first takes fieldType (or, when that is 0 too, QoTypeFromMetaType of the
    // value). NULL leaves the value freshly typed (0, 0.0, "", an empty buffer, day 0).
    void FromSqlValue(const QVariant& value, int fieldType = QoTypeNone);
    // The type of a NULL parameter of this type code.
    static QMetaType SqlMetaType(int type);

    // The record text form: ToText for every class except dates (ISO text, empty for null
    // and invalid dates) and bytes (base64), so that every value comes back.
    QString ToTextForm() const;
    void SetFromTextForm(const QString& text);

private:
    using Storage = std::variant<std::monostate, qint32, double, QoDateValue, QString, CBlob>;
    static Storage MakeStorage(int type);

    qint16 m_type = QoTypeNone;
    Storage m_storage;
};

// Arrays move values bitwise, so inserting or removing one never assigns values over each
// other (an assignment keeps the type code of the value assigned to).
Q_DECLARE_TYPEINFO(CQov, Q_RELOCATABLE_TYPE);

// The type code for a result column that has no declared type (untyped queries only).
int QoTypeFromMetaType(QMetaType type);

/*
 * Implements a typed record value: a type code plus a variant holding the matching datum, and the
 * date value stored in it. Almost every method reduces the code to its value class and switches on
 * that, then takes the variant alternative that MakeStorage chose for the same class, so the two
 * must stay in step. Assignment goes through Copy, which decides whether the target keeps its
 * code. Numbers are read back by way of ToText. Database values and the record text form each have
 * a pair of methods that fill or read the same storage.
 */
#include "foundation/records/CQov.h"

#include "foundation/util/CharWidth.h"
#include "foundation/util/NumberText.h"
#include "foundation/util/TextPieces.h"

#include <QDate>
#include <QTime>

#include <cmath>
#include <limits>
#include <stdexcept>

namespace {
// Half a second, in days: two dates closer than this are the same date.
constexpr double kHalfSecond = 5.787037037037037e-6;
constexpr qint64 kMsecsPerDay = 86400000;
const QDate kDayZero(1899, 12, 30);

// Being marked as not returning lets the view methods end on this call without a return statement.
[[noreturn]] void ThrowView(const char* what)
{
    throw std::invalid_argument(what);
}
} // namespace

// ---- QoDateValue -------------------------------------------------------------------------

QoDateValue QoDateValue::FromDateTime(const QDateTime& dateTime)
{
    if (!dateTime.isValid())
        return {0.0, QoDateInvalid};
    // The time is added away from zero on negative days: 29 December 1899 06:00 is day -1 with
    // fraction 0.25, stored as -1.25, which ToDateTime splits back into -1 and 0.25.
    const qint64 day = kDayZero.daysTo(dateTime.date());
    const double fraction = double(dateTime.time().msecsSinceStartOfDay()) / double(kMsecsPerDay);
    return {day >= 0 ? double(day) + fraction : double(day) - fraction, QoDateValid};
}

// Stored days before day 0 do not sort or subtract in time order, because the fraction grows
// downwards. Here -1.25 becomes -1 + 0.25 = -0.75, a quarter day after -1.
double QoDateValue::Linear() const
{
    const double whole = std::trunc(days);
    return whole + std::fabs(days - whole);
}

QDateTime QoDateValue::ToDateTime() const
{
    if (status != QoDateValid || !std::isfinite(days))
        return QDateTime();
    double whole = std::trunc(days);
    qint64 msecs = qint64(std::llround(std::fabs(days - whole) * double(kMsecsPerDay)));
    // Rounding can produce a full day: a fraction of 0.999999999999 gives 86400000 ms, which QTime
    // cannot hold. It is carried over as midnight of the next day, and adding 1 is right for
    // negative days too.
    if (msecs >= kMsecsPerDay) {
        msecs -= kMsecsPerDay;
        whole += 1;
    }
    const QDate date = kDayZero.addDays(qint64(whole));
    return QDateTime(date, QTime::fromMSecsSinceStartOfDay(int(msecs)));
}

QString QoDateValue::ToIsoText() const
{
    const QDateTime dateTime = ToDateTime();
    if (!dateTime.isValid())
        return QString();
    return dateTime.toString(dateTime.time().msec() ? QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")
                                                    : QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// Tries the formats in turn, from the fullest to a bare date, and each later step runs only while
// no valid date has been found. Text that fits none gives an invalid status, not a null one.
QoDateValue QoDateValue::FromIsoText(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return Null();
    QDateTime dateTime = QDateTime::fromString(trimmed, Qt::ISODateWithMs);
    if (!dateTime.isValid()) {
        QString withT = trimmed;
        // Index 10 is the place just after "yyyy-MM-dd", so "2024-03-05 10:20:30" is retried as
        // "2024-03-05T10:20:30".
        if (withT.size() > 10 && withT.at(10) == u' ')
            withT[10] = u'T';
        dateTime = QDateTime::fromString(withT, Qt::ISODateWithMs);
    }
    if (!dateTime.isValid()) {
        // Length alone picks the format: "20240305" is read as eight digits, "2024-03-05" as an
        // ISO date. Both get midnight as their time.
        const QDate date = trimmed.size() == 8 ? QDate::fromString(trimmed, QStringLiteral("yyyyMMdd"))
                                               : QDate::fromString(trimmed, Qt::ISODate);
        if (date.isValid())
            dateTime = QDateTime(date, QTime(0, 0));
    }
    if (!dateTime.isValid())
        return {0.0, QoDateInvalid};
    // A zone in the text is dropped: the records keep wall-clock dates.
    return FromDateTime(QDateTime(dateTime.date(), dateTime.time()));
}

// ---- CQov --------------------------------------------------------------------------------

CQov::CQov(const QString& text)
    : m_type(QoTypeWChar)
    , m_storage(text)
{
}

// A null pointer gives a null QString, and the value is still of the text type.
CQov::CQov(const char* text)
    : CQov(QString::fromUtf8(text))
{
}

CQov::CQov(const CQov& other)
    : m_type(other.m_type)
    , m_storage(other.m_storage)
{
}

CQov::CQov(CQov&& other) noexcept
    : m_type(other.m_type)
    , m_storage(std::move(other.m_storage))
{
    // Moving from a variant leaves its old alternative in place, so code and storage are both
    // reset. The source then meets the rule that type 0 goes with an empty variant.
    other.m_type = QoTypeNone;
    other.m_storage = std::monostate();
}

CQov& CQov::operator=(const CQov& other)
{
    Copy(other);
    return *this;
}

// Copies the datum in spite of the move signature, so the source keeps its type and content,
// unlike after move construction.
CQov& CQov::operator=(CQov&& other) noexcept
{
    Copy(other);
    return *this;
}

CQov CQov::OfType(int type)
{
    CQov value;
    value.SetType(type);
    return value;
}

// Any code not listed, 130 included, counts as text. A new code must be added here before it can
// behave otherwise, since storage, conversion and database binding all follow from this result.
int CQov::NormalizeFieldType(int type)
{
    switch (type) {
    case 0:
        return 0;
    case 2: case 3: case 16: case 17: case 18: case 19: case 20: case 21:
        return QoTypeInteger;
    case 11:
        return QoTypeBoolean;
    case 4: case 5: case 14: case 131: case 139:
        return QoTypeDouble;
    case 6:
        return QoTypeCurrency;
    case 64: case 133: case 134: case 135:
        return QoTypeFileTime;
    case 200: case 201: case 202: case 203:
        return QoTypeLongVarWChar;
    case 128: case 204: case 205:
        return QoTypeLongVarBinary;
    default:
        return QoTypeWChar;
    }
}

CQov::Storage CQov::MakeStorage(int type)
{
    switch (NormalizeFieldType(type)) {
    case 0:
        return std::monostate();
    case QoTypeInteger:
    case QoTypeBoolean:
        return qint32(0);
    case QoTypeDouble:
    case QoTypeCurrency:
        return 0.0;
    case QoTypeFileTime:
        return QoDateValue();
    case QoTypeLongVarBinary:
        return CBlob();
    default:
        // The text is empty but not null, a difference that matters when it is bound to a query.
        return QStringLiteral("");
    }
}

// Discards the current datum, even when the type stays the same. FromSqlValue relies on this to
// reset a value to zero.
void CQov::SetType(int type)
{
    m_type = qint16(type);
    m_storage = MakeStorage(type);
}

// With equal classes only the datum is taken: a value of code 20 assigned one of code 3 stays 20.
// With different classes the code comes along too, so a code 202 value (class 203) given a code
// 130 text becomes 130. Copying a value without type leaves the target without type.
void CQov::Copy(const CQov& other)
{
    if (&other == this)
        return;
    if (GetClass() != other.GetClass() || !other.HasStorage()) {
        m_type = other.m_type;
        m_storage = std::monostate();
    }
    if (std::holds_alternative<std::monostate>(m_storage) && other.HasStorage())
        m_storage = MakeStorage(m_type);
    if (other.HasStorage())
        m_storage = other.m_storage;
}

// The value becomes plain text (130) unless it is of that class already, so an integer turns into
// text. SetFromText is the one that converts the text and keeps the type.
void CQov::AssignText(const QString& text)
{
    Copy(CQov(text));
}

// Goes through Copy, so a currency value turns into type 5, while a code such as 131, already of
// the double class, is kept.
CQov& CQov::AssignDouble(double value)
{
    CQov number = OfType(QoTypeDouble);
    number.DoubleRef() = value;
    Copy(number);
    return *this;
}

QString CQov::ToText() const
{
    switch (GetClass()) {
    case QoTypeInteger:
    case QoTypeBoolean:
        return QString::number(std::get<qint32>(m_storage));
    case QoTypeDouble:
    case QoTypeCurrency:
        // Fixed at six decimals: 1.5 becomes "1.500000". GetDouble reads this text, so digits
        // beyond the sixth decimal are lost to its callers as well.
        return QString::asprintf("%lf", std::get<double>(m_storage));
    case QoTypeWChar:
    case QoTypeLongVarWChar:
        return std::get<QString>(m_storage);
    default:
        return QString();
    }
}

// The default covers blank text and also the classes for which ToText gives nothing: dates, bytes
// and values without type.
int CQov::GetIntOr(int defaultValue) const
{
    const QString text = ToText().trimmed();
    return text.isEmpty() ? defaultValue : StrToInt(text);
}

// The caller's default counts only for class 130. A blank long text (203) gives 0 whatever default
// is passed.
int CQov::GetInt(int defaultValue) const
{
    return GetIntOr(GetClass() == QoTypeWChar ? defaultValue : 0);
}

double CQov::GetDouble() const
{
    const int cls = GetClass();
    if (cls == 0 || cls == QoTypeFileTime || cls == QoTypeLongVarBinary)
        return 0.0;
    // Blanks and thousands separators are dropped before parsing, so "1,234.5" is parsed as
    // "1234.5". Commas go after the width conversion so that any it yields are removed as well.
    QString text = ToText();
    text.remove(u' ').remove(u'\n').remove(u'\t').remove(u'\r');
    text = ToHalfWidth(text);
    text.remove(u',');
    return StrToDouble(GetLeadingNumber(text));
}

// Converts the text to the class already set and leaves the type code alone. Dates, bytes and
// values without type ignore the call; SetFromTextForm handles the first two.
void CQov::SetFromText(const QString& text)
{
    switch (GetClass()) {
    case QoTypeInteger:
    case QoTypeBoolean: {
        const QString trimmed = text.trimmed();
        std::get<qint32>(m_storage) = trimmed.isEmpty() ? 0 : StrToInt(trimmed);
        break;
    }
    case QoTypeDouble:
    case QoTypeCurrency:
        std::get<double>(m_storage) = CQov(text).GetDouble();
        break;
    case QoTypeWChar:
    case QoTypeLongVarWChar:
        std::get<QString>(m_storage) = text.isNull() ? QStringLiteral("") : text;
        break;
    default:
        break;
    }
}

// The left side's class decides what adding means: integer 5 added to the text "12" gives "125",
// while the text "12" added to integer 5 gives 17. Booleans, dates and bytes are left unchanged.
void CQov::Add(const CQov& other)
{
    if (!HasStorage() || !other.HasStorage())
        return;
    switch (GetClass()) {
    case QoTypeInteger:
        std::get<qint32>(m_storage) += other.GetIntOr(0);
        break;
    case QoTypeDouble:
    case QoTypeCurrency:
        std::get<double>(m_storage) += other.GetDouble();
        break;
    case QoTypeWChar:
    case QoTypeLongVarWChar:
        std::get<QString>(m_storage) += other.ToText();
        break;
    default:
        break;
    }
}

// Empties the datum but keeps the type code. A date is left as it is.
void CQov::Clear()
{
    switch (GetClass()) {
    case QoTypeInteger:
    case QoTypeBoolean:
        std::get<qint32>(m_storage) = 0;
        break;
    case QoTypeDouble:
    case QoTypeCurrency:
        // A cleared amount is an empty amount: 0.0, so that IsEmpty holds and nothing
        // but zero reaches the database.
        std::get<double>(m_storage) = 0.0;
        break;
    case QoTypeWChar:
    case QoTypeLongVarWChar:
        std::get<QString>(m_storage) = QStringLiteral("");
        break;
    case QoTypeLongVarBinary:
        std::get<CBlob>(m_storage).Free();
        break;
    default:
        break;
    }
}

bool CQov::IsEmpty() const
{
    switch (GetClass()) {
    case 0:
        return true;
    case QoTypeInteger:
    case QoTypeBoolean:
        return std::get<qint32>(m_storage) == 0;
    case QoTypeDouble:
    case QoTypeCurrency:
        // The tolerance lets tiny remainders of floating-point sums count as zero.
        return std::fabs(std::get<double>(m_storage)) < 1e-7;
    case QoTypeWChar:
    case QoTypeLongVarWChar:
        return std::get<QString>(m_storage).isEmpty();
    case QoTypeLongVarBinary:
        return std::get<CBlob>(m_storage).IsEmpty();
    default:
        return false;
    }
}

bool CQov::IsEqual(const CQov& other) const
{
    if (!HasStorage() || !other.HasStorage())
        return HasStorage() == other.HasStorage();
    switch (GetClass()) {
    case QoTypeInteger:
    case QoTypeBoolean:
    case QoTypeDouble:
    case QoTypeCurrency:
        return std::fabs(GetDouble() - other.GetDouble()) < 1e-6;
    case QoTypeFileTime: {
        if (other.GetClass() != QoTypeFileTime)
            return false;
        const QoDateValue& a = std::get<QoDateValue>(m_storage);
        const QoDateValue& b = std::get<QoDateValue>(other.m_storage);
        if (a.status != b.status)
            return false;
        // Two null dates are equal; two invalid ones are not.
        if (a.status != QoDateValid)
            return a.status == QoDateNull;
        // Raw day numbers would fail around midnight before day 0: -1.999999 and 0.0 are a
        // fraction of a second apart, yet differ by almost 2. Linear turns the first into
        // -0.000001.
        return std::fabs(a.Linear() - b.Linear()) < kHalfSecond;
    }
    case QoTypeWChar:
    case QoTypeLongVarWChar:
        return std::get<QString>(m_storage) == other.ToText();
    case QoTypeLongVarBinary:
        return other.GetClass() == QoTypeLongVarBinary
            && std::get<CBlob>(m_storage).Equals(std::get<CBlob>(other.m_storage));
    default:
        return false;
    }
}

// The lookup yields null for any other alternative, which includes a value without type, so set
// the type before asking for a view. The reference must not be used once the value has changed
// class.
qint32& CQov::IntRef()
{
    if (auto* p = std::get_if<qint32>(&m_storage))
        return *p;
    ThrowView("CQov: not an integer value");
}

qint32 CQov::IntRef() const
{
    if (auto* p = std::get_if<qint32>(&m_storage))
        return *p;
    ThrowView("CQov: not an integer value");
}

double& CQov::DoubleRef()
{
    if (auto* p = std::get_if<double>(&m_storage))
        return *p;
    ThrowView("CQov: not a double value");
}

double CQov::DoubleRef() const
{
    if (auto* p = std::get_if<double>(&m_storage))
        return *p;
    ThrowView("CQov: not a double value");
}

QoDateValue& CQov::DateRef()
{
    if (auto* p = std::get_if<QoDateValue>(&m_storage))
        return *p;
    ThrowView("CQov: not a date value");
}

const QoDateValue& CQov::DateRef() const
{
    if (auto* p = std::get_if<QoDateValue>(&m_storage))
        return *p;
    ThrowView("CQov: not a date value");
}

QString& CQov::TextRef()
{
    if (auto* p = std::get_if<QString>(&m_storage))
        return *p;
    ThrowView("CQov: not a text value");
}

const QString& CQov::TextRef() const
{
    if (auto* p = std::get_if<QString>(&m_storage))
        return *p;
    ThrowView("CQov: not a text value");
}

CBlob& CQov::BytesRef()
{
    if (auto* p = std::get_if<CBlob>(&m_storage))
        return *p;
    ThrowView("CQov: not a bytes value");
}

const CBlob& CQov::BytesRef() const
{
    if (auto* p = std::get_if<CBlob>(&m_storage))
        return *p;
    ThrowView("CQov: not a bytes value");
}

// Must name the same types that ToSqlValue produces, so that NULL and non-NULL parameters of a
// column agree. Code 20 is therefore bound as a 32-bit int.
QMetaType CQov::SqlMetaType(int type)
{
    switch (NormalizeFieldType(type)) {
    case QoTypeInteger:
    case QoTypeBoolean:
        return QMetaType::fromType<int>();
    case QoTypeDouble:
    case QoTypeCurrency:
        return QMetaType::fromType<double>();
    case QoTypeFileTime:
        return QMetaType::fromType<QDateTime>();
    case QoTypeLongVarBinary:
        return QMetaType::fromType<QByteArray>();
    case QoTypeWChar:
    case QoTypeLongVarWChar:
        return QMetaType::fromType<QString>();
    default:
        return QMetaType();
    }
}

QVariant CQov::ToSqlValue() const
{
    switch (GetClass()) {
    case QoTypeInteger:
    case QoTypeBoolean:
        return QVariant(int(std::get<qint32>(m_storage)));
    case QoTypeDouble:
    case QoTypeCurrency:
        return QVariant(std::get<double>(m_storage));
    case QoTypeFileTime: {
        // A null date goes to the database as NULL, never as the date of day 0.
        const QDateTime dateTime = std::get<QoDateValue>(m_storage).ToDateTime();
        return dateTime.isValid() ? QVariant(dateTime) : QVariant(QMetaType::fromType<QDateTime>());
    }
    case QoTypeLongVarBinary:
        return std::get<CBlob>(m_storage).ToVariant();
    case QoTypeWChar:
    case QoTypeLongVarWChar: {
        // A null QString would be bound as NULL; an empty text is an empty text.
        const QString& text = std::get<QString>(m_storage);
        return QVariant(text.isNull() ? QStringLiteral("") : text);
    }
    default:
        return QVariant();
    }
}

void CQov::FromSqlValue(const QVariant& value, int fieldType)
{
    // An existing type wins over fieldType. With neither one set, a 64-bit integer from the driver
    // gets code 20, and an invalid variant gets text.
    if (!HasStorage())
        SetType(fieldType != QoTypeNone ? fieldType : QoTypeFromMetaType(value.metaType()));
    if (!value.isValid() || value.isNull()) {
        // Resets the datum so that a value reused for several rows does not keep the one from the
        // row before.
        SetType(m_type);
        return;
    }
    switch (GetClass()) {
    case QoTypeInteger:
    case QoTypeBoolean: {
        const int id = value.typeId();
        if (id == QMetaType::Int || id == QMetaType::UInt || id == QMetaType::LongLong || id == QMetaType::ULongLong
            || id == QMetaType::Short || id == QMetaType::UShort || id == QMetaType::Char
            || id == QMetaType::UChar || id == QMetaType::SChar || id == QMetaType::Bool) {
            std::get<qint32>(m_storage) = qint32(value.toLongLong());
        } else {
            // Decimals and numeric texts arrive here: 12.7 is cut to 12 and 3000000000.0 is held
            // at 2147483647. Converting an out-of-range or non-finite double directly would be
            // undefined behaviour.
            const double number = value.toDouble();
            std::get<qint32>(m_storage) =
                std::isfinite(number) ? qint32(qBound(-2147483648.0, std::trunc(number), 2147483647.0)) : 0;
        }
        break;
    }
    case QoTypeDouble:
    case QoTypeCurrency:
        std::get<double>(m_storage) = value.toDouble();
        break;
    case QoTypeFileTime: {
        QoDateValue& date = std::get<QoDateValue>(m_storage);
        const int id = value.typeId();
        if (id == QMetaType::QDateTime) {
            const QDateTime dateTime = value.toDateTime();
            // Rebuilding from date and time drops the zone and keeps the clock reading as
            // delivered.
            date = QoDateValue::FromDateTime(QDateTime(dateTime.date(), dateTime.time()));
        } else if (id == QMetaType::QDate) {
            date = QoDateValue::FromDate(value.toDate());
        } else if (id == QMetaType::Double || id == QMetaType::Float) {
            // A number is taken as a day count in the stored form, without conversion.
            date = {value.toDouble(), QoDateValid};
        } else {
            const QString text = value.toString();
            // Blank text is treated like NULL and gives day 0 with a valid status, where
            // FromIsoText would give a null date.
            if (text.trimmed().isEmpty())
                SetType(m_type);
            else
                date = QoDateValue::FromIsoText(text);
        }
        break;
    }
    case QoTypeWChar:
    case QoTypeLongVarWChar: {
        QString text = value.toString();
        qsizetype end = text.size();
        // Only trailing white space is cut, such as the padding of fixed-width columns; leading
        // blanks stay.
        while (end > 0 && text.at(end - 1).isSpace())
            --end;
        text.truncate(end);
        std::get<QString>(m_storage) = text.isNull() ? QStringLiteral("") : text;
        break;
    }
    case QoTypeLongVarBinary:
        std::get<CBlob>(m_storage).SetBytes(value.toByteArray());
        break;
    default:
        break;
    }
}

QString CQov::ToTextForm() const
{
    switch (GetClass()) {
    case QoTypeFileTime:
        return std::get<QoDateValue>(m_storage).ToIsoText();
    case QoTypeLongVarBinary:
        return QString::fromLatin1(std::get<CBlob>(m_storage).Bytes().toBase64());
    default:
        return ToText();
    }
}

// The text does not carry its type, so the type must be set first; a value without type ignores
// the call. Null and invalid dates are both written as empty text and so both come back as null.
void CQov::SetFromTextForm(const QString& text)
{
    switch (GetClass()) {
    case QoTypeFileTime:
        std::get<QoDateValue>(m_storage) = QoDateValue::FromIsoText(text);
        break;
    case QoTypeLongVarBinary:
        std::get<CBlob>(m_storage).SetBytes(QByteArray::fromBase64(text.toLatin1()));
        break;
    default:
        SetFromText(text);
        break;
    }
}

// Serves FromSqlValue when neither the value nor the caller names a type. The 64-bit kinds get a
// code of their own but still fall in the 32-bit integer class, and any kind not listed becomes
// text.
int QoTypeFromMetaType(QMetaType type)
{
    switch (type.id()) {
    case QMetaType::Bool:
        return QoTypeBoolean;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return QoTypeInteger;
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return QoTypeBigInt;
    case QMetaType::Double:
    case QMetaType::Float:
        return QoTypeDouble;
    case QMetaType::QDateTime:
    case QMetaType::QDate:
    case QMetaType::QTime:
        return QoTypeDBTimeStamp;
    case QMetaType::QByteArray:
        return QoTypeLongVarBinary;
    default:
        return QoTypeWChar;
    }
}

/*
 * Holds bytes in one QByteArray and moves them between texts, database values, files and pictures.
 * Texts pass through the ANSI helpers, database values through QVariant, and pictures stay encoded
 * until DrawPicture decodes them on each call. DrawPicture scales the picture to the device and
 * leaves its placement to ComputePictureRect. The file type functions fill two parallel lists,
 * extensions and captions, which BuildFileDialogFilter pairs by index; the extension tests read
 * the same lists, so dialog and test accept the same types.
 */
#include "foundation/records/CBlob.h"

#include "foundation/util/SystemHelpers.h"

#include <QFile>
#include <QImage>
#include <QPaintDevice>
#include <QPainter>

#include <climits>

namespace {
// Pictures have their natural size at the screen's 96 dots per inch.
constexpr int kPictureDpi = 96;

QoFileTypeList PictureTypes()
{
    QoFileTypeList list;
    GetPictureFileTypes(list);
    return list;
}

QoFileTypeList PdfTypes()
{
    QoFileTypeList list;
    GetPdfFileTypes(list);
    return list;
}
} // namespace

CBlob::CBlob(const QByteArray& bytes)
    : m_bytes(bytes)
{
}

// Copies the bytes. The size test also matters because QByteArray takes a negative size to mean
// "up to the terminating zero"; here it gives an empty buffer.
CBlob::CBlob(const char* data, int size)
    : m_bytes(data && size > 0 ? QByteArray(data, size) : QByteArray())
{
}

void CBlob::Free()
{
    m_bytes = QByteArray();
}

CBlob& CBlob::operator=(const QString& text)
{
    m_bytes = text.isEmpty() ? QByteArray() : ToAnsiAlloc(text);
    return *this;
}

QString CBlob::ToString() const
{
    if (m_bytes.isEmpty())
        return QString();
    return AnsiToText(m_bytes.constData());
}

bool CBlob::SetFromVariant(const QVariant& value, int length)
{
    // Emptied before the length test, so a refused length does not leave the former content
    // behind.
    Free();
    if (length <= 0)
        return false;
    QByteArray bytes(length, '\0');
    // Only a real byte array counts; a string value is refused even though QVariant could convert
    // it.
    const bool isBytes = value.typeId() == QMetaType::QByteArray && !value.isNull();
    if (isBytes) {
        const QByteArray source = value.toByteArray();
        // The result has exactly length bytes whatever the source holds: with length 5, a source
        // of 3 bytes is followed by two zeros, and one of 8 bytes is cut after the fifth.
        memcpy(bytes.data(), source.constData(), size_t(qMin<qsizetype>(length, source.size())));
    }
    m_bytes = bytes;
    return isBytes;
}

QVariant CBlob::ToVariant() const
{
    // The NULL keeps the byte-array type, so the receiver can still tell what kind of value is
    // absent.
    if (m_bytes.isEmpty())
        return QVariant(QMetaType::fromType<QByteArray>());
    return QVariant(m_bytes);
}

bool CBlob::LoadFromFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // The buffer's count is a 32-bit number; a larger file cannot be held.
    if (file.size() > INT_MAX - 1)
        return false;
    const qint64 length = file.size();
    const QByteArray bytes = file.readAll();
    // Up to here a failure keeps the old content. A short read replaces it with the bytes that did
    // arrive, and the result is then false.
    m_bytes = bytes;
    return bytes.size() == length;
}

bool CBlob::SaveToFile(const QString& path) const
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    if (!m_bytes.isEmpty())
        file.write(m_bytes);
    return true;
}

bool CBlob::DrawPicture(QPainter* painter, const QRect& rect, int mode) const
{
    if (!painter || m_bytes.isEmpty())
        return false;
    QImage image;
    if (!image.loadFromData(m_bytes) || image.isNull())
        return false;
    const QPaintDevice* device = painter->device();
    const int dpiX = device ? device->logicalDpiX() : kPictureDpi;
    const int dpiY = device ? device->logicalDpiY() : kPictureDpi;
    // Pixels become device units: 192 pixels on a 300 dpi printer give 192 * 300 / 96 = 600. The
    // product is formed in 64 bits so that large pictures do not overflow.
    const QSize natural(int(qint64(image.width()) * dpiX / kPictureDpi),
                        int(qint64(image.height()) * dpiY / kPictureDpi));
    const QRect target = ComputePictureRect(natural, rect, mode);
    // Rounding down can also end here: a picture of 1000 x 1 at a full width of 100 gets the
    // height 1 * 100 / 1000 = 0.
    if (target.isEmpty())
        return false;
    // The caller's background mode and render hints come back with restore(). No clipping is set,
    // so in modes 0 and 5 the picture can reach beyond rect.
    painter->save();
    painter->setBackgroundMode(Qt::TransparentMode);
    painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter->drawImage(target, image);
    painter->restore();
    return true;
}

CNamedBlob::CNamedBlob(int size)
{
    if (size > 0)
        SetBytes(QByteArray(size, '\0'));
}

QRect ComputePictureRect(QSize pictureSize, const QRect& rect, int mode)
{
    const qint64 pw = pictureSize.width();
    const qint64 ph = pictureSize.height();
    // Keeps the divisions by pw and ph below from dividing by zero.
    if (pw <= 0 || ph <= 0)
        return QRect();
    const qint64 rw = rect.width();
    const qint64 rh = rect.height();
    qint64 w = 0;
    qint64 h = 0;
    switch (mode) {
    case 0:
        w = pw;
        h = ph;
        break;
    case 1:
        w = rw;
        h = rh;
        break;
    case 2:
        w = rw;
        h = ph * rw / pw;
        break;
    case 3:
        w = pw * rh / ph;
        h = rh;
        break;
    case 5:
        // The height at full width decides which side is fitted. For 400 x 200 in 100 x 100 it is
        // 200 * 100 / 400 = 50, too low to fill, so the height is fitted and the width becomes
        // 200.
        if (ph * rw / pw > rh) {
            w = rw;
            h = ph * rw / pw;
        } else {
            w = pw * rh / ph;
            h = rh;
        }
        break;
    default:
        // The opposite choice to mode 5: the same 400 x 200 picture becomes 100 x 50 and stays
        // inside.
        if (ph * rw / pw <= rh) {
            w = rw;
            h = ph * rw / pw;
        } else {
            w = pw * rh / ph;
            h = rh;
        }
        break;
    }
    // When the picture is wider than rect the offset is negative, so the excess is shared by both
    // sides: (100 - 200) / 2 = -50.
    const qint64 x = rect.left() + (rw - w) / 2;
    const qint64 y = rect.top() + (rh - h) / 2;
    return QRect(int(x), int(y), int(w), int(h));
}

int GetPictureFileTypes(QoFileTypeList& list)
{
    list.extensions = {QStringLiteral("bmp"), QStringLiteral("dib"), QStringLiteral("jpg"),
                       QStringLiteral("jpeg"), QStringLiteral("jpe"), QStringLiteral("jfif")};
    list.captions.clear();
    list.captions << QStringLiteral("位图");
    // Starts at 1 because the first extension already has its own caption.
    for (qsizetype i = 1; i < list.extensions.size(); ++i)
        list.captions << list.extensions.at(i) + QStringLiteral("图片");
    return int(list.extensions.size());
}

int GetPdfFileTypes(QoFileTypeList& list)
{
    list.extensions = {QStringLiteral("pdf")};
    list.captions = {QStringLiteral("pdf文档")};
    return 1;
}

QString BuildFileDialogFilter(const QoFileTypeList& list)
{
    QStringList all;
    QStringList entries;
    for (qsizetype i = 0; i < list.extensions.size(); ++i) {
        const QString pattern = QStringLiteral("*.") + list.extensions.at(i);
        all << pattern;
        // value(i) gives an empty caption when that list is shorter. The two-argument arg()
        // replaces both places at once, so a "%2" inside a caption stays as it is.
        entries << QStringLiteral("%1 (%2)").arg(list.captions.value(i), pattern);
    }
    if (list.extensions.size() > 1)
        entries.prepend(QStringLiteral("所有 (%1)").arg(all.join(QLatin1Char(' '))));
    return entries.join(QStringLiteral(";;"));
}

QString GetPictureFileFilter()
{
    return BuildFileDialogFilter(PictureTypes());
}

QString GetAttachmentFileFilter(int flags)
{
    // The PDF type joins the list before the filter is built, so the leading "所有" entry covers it
    // too.
    QoFileTypeList list = PictureTypes();
    if (flags & 1) {
        const QoFileTypeList pdf = PdfTypes();
        list.extensions << pdf.extensions;
        list.captions << pdf.captions;
    }
    return BuildFileDialogFilter(list);
}

bool IsPictureFileExt(const QString& extension)
{
    // The list is in lower case, so the argument is lowered to match; an extension passed with its
    // dot is not found.
    return PictureTypes().extensions.contains(extension.toLower());
}

bool IsPdfFileExt(const QString& extension)
{
    return PdfTypes().extensions.contains(extension.toLower());
}

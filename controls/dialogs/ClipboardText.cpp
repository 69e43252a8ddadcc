/*
 * Moves text to and from the system clipboard under a given MIME type: plain text goes through
 * Qt's own text conversion, any other format as UTF-8 bytes in both directions.
 */
#include "controls/dialogs/ClipboardText.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

bool GetClipboardText(QString& out, const QString& format)
{
    out.clear();
    QClipboard* clipboard = QGuiApplication::clipboard();
    const QMimeData* data = clipboard ? clipboard->mimeData() : nullptr;
    if (!data || !data->hasFormat(format))
        return false;
    out = format == QLatin1String(kQoTextFormat) ? data->text() : QString::fromUtf8(data->data(format));
    return true;
}

bool CopyTextToClipboard(const QString& format, const QString& text)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return false;
    auto* data = new QMimeData;
    if (format == QLatin1String(kQoTextFormat))
        data->setText(text);
    else
        data->setData(format, text.toUtf8());
    // The clipboard takes ownership of data, so it is not deleted here.
    clipboard->setMimeData(data);
    return true;
}

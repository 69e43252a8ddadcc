#pragma once

#include <QString>

// The clipboard's plain Unicode text format.
inline constexpr const char* kQoTextFormat = "text/plain";

// Reads the clipboard's data of the given format (a MIME type) as text into out, which is
// emptied first. False when the clipboard holds no such data.
bool GetClipboardText(QString& out, const QString& format = QString::fromLatin1(kQoTextFormat));

// Replaces the clipboard's contents with the text under the given format.
bool CopyTextToClipboard(const QString& format, const QString& text);

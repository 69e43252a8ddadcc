#pragma once

#include <QByteArray>
#include <QString>

#include <tuple>
#include <type_traits>

// Small text routines every layer uses; they live here because the utilities need them too.

namespace QoTextDetail {
// printf cannot take a QString: each argument is turned into something it can take, and a
// QString's UTF-8 bytes are kept alive until the text is formatted.
template <class T>
struct PrintfArg {
    T value;
    T get() const { return value; }
};
template <>
struct PrintfArg<QString> {
    QByteArray value;
    const char* get() const { return value.constData(); }
};

template <class T>
auto MakePrintfArg(const T& arg)
{
    if constexpr (std::is_convertible_v<const T&, QString> && !std::is_pointer_v<std::decay_t<const T&>>
                  && !std::is_arithmetic_v<T>)
        return PrintfArg<QString>{QString(arg).toUtf8()};
    else
        return PrintfArg<std::decay_t<const T&>>{arg};
}

QString FormatWithoutArguments(const char* format);
} // namespace QoTextDetail

// A new text formatted printf-style; "%s" takes a QString as well as a C string.
template <class... Args>
QString FormatText(const char* format, const Args&... args)
{
    if constexpr (sizeof...(Args) == 0) {
        return QoTextDetail::FormatWithoutArguments(format);
    } else {
        const auto held = std::make_tuple(QoTextDetail::MakePrintfArg(args)...);
        return std::apply([format](const auto&... a) { return QString::asprintf(format, a.get()...); }, held);
    }
}

template <class... Args>
QString FormatText(const QString& format, const Args&... args)
{
    const QByteArray utf8 = format.toUtf8();
    return FormatText(utf8.constData(), args...);
}

QString ToUpperCopy(const QString& text);
QString ToLowerCopy(const QString& text);

// Removes trailing characters of the set, taking the set's characters one after the other:
// while the text ends with the current one it goes, then the next one is taken and an
// earlier one is not tested again.
QString TrimRightChars(QString text, const QString& set);

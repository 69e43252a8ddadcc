#include "foundation/util/FormatNow.h"

#include <QByteArray>

#include <ctime>
#include <vector>

QString FormatNow(const QString& format)
{
    if (format.isEmpty())
        return {};
    const std::time_t now = std::time(nullptr);
    std::tm local {};
    localtime_r(&now, &local);
    const QByteArray codes = format.toLocal8Bit();
    // strftime reports 0 both for a short buffer and for an empty result; a few growing
    // attempts tell them apart without looping for ever.
    std::vector<char> buffer(256);
    for (int attempt = 0; attempt < 6; ++attempt) {
        const std::size_t n = std::strftime(buffer.data(), buffer.size(), codes.constData(), &local);
        if (n > 0)
            return QString::fromLocal8Bit(buffer.data(), qsizetype(n));
        buffer.resize(buffer.size() * 4);
    }
    return {};
}

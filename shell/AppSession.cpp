/*
 * Keeps the one installed session that domain code reads in place of the application object, and
 * compares a data file's version marks with that session's. Without a session, or without a
 * connection, the comparison answers 0 and leaves the text empty.
 */
#include "shell/AppSession.h"

#include "foundation/database/SysCsTab.h"
#include "foundation/util/MessageSink.h"

#include <iterator>

namespace {

// Not owned here: whoever installs a session keeps it alive until another one, or null, takes its
// place.
CQoSession* g_session = nullptr;

} // namespace

QString QoVersionName(int version)
{
    static const char* const names[] = {"Xenix", "1.0", "2.0、3.x", "4.0", "4.1", "4.2", "4.5", "4.6",
                                        "5.0",   "5.1", "5.2",      "6.0", "6.5", "7.0", "7.5", "8.0"};
    if (version < 0 || version >= int(std::size(names)))
        return QStringLiteral("未知");
    return QString::fromUtf8(names[version]);
}

CQoSession* GetQoSession()
{
    return g_session;
}

CQoSession* SetQoSession(CQoSession* session)
{
    CQoSession* previous = g_session;
    g_session = session;
    return previous;
}

int DescribeDataFileVersion(CQodbs* db, QString& text)
{
    text.clear();
    CQoSession* session = GetQoSession();
    if (!session || !db)
        return 0;
    int productKind = 0;
    int dbKind = 0;
    int version = -1;
    int build = -1;
    QString writer;
    const int flags = ReadDataFileVersion(db, productKind, dbKind, version, build, writer);
    const int ours = session->GetVersionNumber();
    const int ourBuild = session->GetBuildNumber();
    if (flags > 0 && (flags & 1) && version == ours && build == ourBuild)
        return 0;
    int result = 0;
    QString word;
    // The version decides before the build. With the program at 15 build 100, a file of 15 build
    // 120 gives 2, 14 build 300 gives -1 and 15 build 90 gives -2. Without bit 1 in flags the
    // numbers are not compared and the answer is -1.
    if ((flags & 1) && (version > ours || (version == ours && build > ourBuild))) {
        word = QStringLiteral("高");
        result = version > ours ? 1 : 2;
    } else {
        word = QStringLiteral("低");
        result = (flags & 1) && version == ours ? -2 : -1;
    }
    text = QStringLiteral("这是%1版本软件“%2”创建的数据文件！").arg(word, writer);
    return result;
}

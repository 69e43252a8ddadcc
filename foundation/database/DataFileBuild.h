#pragma once

#include "foundation/database/QoConnInfo.h"
#include "foundation/database/Qodbs.h"
#include "foundation/util/Leftovers.h"

#include <QString>

// A data file under construction: a temporary SQLite file beside its final name, or a
// temporary database of the server, which gets the final name only when it is complete. So a
// failure, or the program being killed, never leaves a half-made data file under that name;
// whatever a build leaves when it is abandoned is removed, and the temporary files a killed
// run left beside the final name go when the next build there starts.
class CQoDataFileBuild {
public:
    CQoDataFileBuild(int kind, const CQoConnInfo& info, const QString& finalName);
    ~CQoDataFileBuild();
    CQoDataFileBuild(const CQoDataFileBuild&) = delete;
    CQoDataFileBuild& operator=(const CQoDataFileBuild&) = delete;

    // The connection to the temporary data file once Create succeeded.
    CQodbs& Db() { return m_db; }
    QString TempName() const { return m_temp; }
    QString Error() const { return m_error; }

    bool Create();
    // Gives the finished file its final name. Without replace a file or database that took the
    // name in the meantime is never replaced; with replace an SQLite file of that name is
    // replaced in one step, so that it is either the old file whole or the new one.
    bool Finish(bool replace = false);
    // Keeps the connection's error (the first one) and answers false.
    bool Fail() { return Fail(m_db); }
    bool Fail(CQodbs& from);

private:
    void discard();

    int m_kind;
    CQoConnInfo m_info;
    QString m_final;
    QString m_temp;
    CQoHeldFile m_hold;
    CQodbs m_db;
    QString m_error;
    bool m_created = false;
};

#pragma once

#include "controls/lists/DataFileHooks.h"

#include <QStringList>

// Stands in for the open data file: connections are opaque pointers to small ids, and a login
// to another data file succeeds only for the identities listed as loginable.
struct FakeDataFile {
    FakeDataFile()
    {
        QoDataFileHooks h;
        h.isOpen = [this](const CQodbs* db) { return db == own() && open; };
        h.kind = [this](const CQodbs*) { return kind; };
        h.identity = [this](const CQodbs*) { return identity; };
        h.loginToDataFile = [this](int k, const QString& id, QWidget*) -> std::shared_ptr<CQodbs> {
            logins << QString::number(k) + id;
            if (!loginable.contains(id))
                return nullptr;
            return std::shared_ptr<CQodbs>(reinterpret_cast<CQodbs*>(&otherTag), [](CQodbs*) {});
        };
        h.startYear = [this] { return startYear; };
        h.currentYear = [this] { return currentYear; };
        h.isYearlyDataFile = [this] { return yearly; };
        m_old = SetQoDataFileHooks(h);
    }
    ~FakeDataFile() { SetQoDataFileHooks(m_old); }
    FakeDataFile(const FakeDataFile&) = delete;
    FakeDataFile& operator=(const FakeDataFile&) = delete;

    // The same connection for every fake, so a fake inside a control and one in the test agree.
    static CQodbs* own()
    {
        static int tag = 0;
        return reinterpret_cast<CQodbs*>(&tag);
    }

    bool open = true;
    int kind = 0;
    QString identity = QStringLiteral("/home/kj/澜启星数据/2023.vqd");
    QStringList loginable;
    QStringList logins;
    int startYear = 2021;
    int currentYear = 2023;
    int yearly = 1;
    int otherTag = 0;

private:
    QoDataFileHooks m_old;
};

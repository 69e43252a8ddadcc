#pragma once

#include "importers/tests/StandInServerTest.h"

#include <initializer_list>
#include <memory>

// A SQL Server of 新中大 and 农友 databases as a stand-in under the data source "xzd_source". A
// database's "..table" of another database goes to a schema of that name in the database
// asked, since PostgreSQL reaches no other database from a statement.
class XzdStandInServer : public OdbcStandIn {
public:
    XzdStandInServer() : OdbcStandIn(QStringLiteral("xzd_source"), &StandInSql) {}
    ~XzdStandInServer() override { XzdStandInServer::Stop(); }

    void Stop() override
    {
        OdbcStandIn::Stop();
        pubLock.reset();
    }

    // A database of the stand-in server under exactly its name, for the names carry the unit and
    // the year; "PUBDATA" is shared and held under a lock.
    QString MakeNamed(const QString& name, const QStringList& statements = {})
    {
        if (name == u"PUBDATA" && !pubLock) {
            pubLock = std::make_unique<PgTestLock>(QStringLiteral("xzd PUBDATA"));
            EXPECT_TRUE(pubLock->isHeld());
        }
        return OdbcStandIn::MakeNamed(name, statements);
    }

    // The T-SQL forms the importers send, in PostgreSQL's words.
    static QString StandInSql(const QString& sql)
    {
        QString text = DateDigits(sql);
        text.replace(QStringLiteral("dqh+dwdm"), QStringLiteral("dqh||dwdm"));
        static const QRegularExpression otherDatabase(QStringLiteral("\\b(cwdb\\w+)\\.\\."));
        text.replace(otherDatabase, QStringLiteral("\\1."));
        return text;
    }

    std::unique_ptr<PgTestLock> pubLock;
};

// An importer test on the 新中大 and 农友 stand-in server; its databases carry their own names.
class XzdStandInTest : public StandInServerTest<XzdStandInServer> {
protected:
    void MakeSources() override
    {
        number = PgTestServer::shared().nextNumber();
        ASSERT_GT(number, 0);
    }

    void convertWith(int year, const QString& database, const std::function<bool(CQodbs*, CQodbs*, int, QStringList&)>& fn)
    {
        CQodbs src;
        ASSERT_TRUE(standIn.Open(src, database)) << src.GetLastError().toStdString();
        convert(year, [&](CQodbs* target, int y, QStringList& left) { return fn(&src, target, y, left); });
    }

    // The accounts' opening balances, as the ledger's query sums them, over every account the
    // opening rows stand on.
    QHash<QString, double> bookedOpenings()
    {
        return openingBalances(column(QStringLiteral("Select Distinct KNO From CWBOOK1 Where ye=0")));
    }

    int number = 0;
};

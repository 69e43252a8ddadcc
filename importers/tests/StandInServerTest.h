#pragma once

#include "importers/tests/AccessImporterFixture.h"
#include "importers/tests/OdbcStandIn.h"

// An importer test on a stand-in server of the package (one of OdbcStandIn's kind): the
// stand-in started in the test's folder (the test is skipped where it cannot run), its
// databases made by the test's MakeSources, the
// server's connection as the conversion dialog opens it, and a year of a found set read into
// a new data file of its own folder, opened in db.
template <typename StandIn>
class StandInServerTest : public AccessImporterTest {
protected:
    using SetReader = bool (CCwChg::*)(CQodbs* source, CQodbs* target, int year, QStringList& passedOver);

    void SetUp() override
    {
        AccessImporterTest::SetUp();
        if (HasFatalFailure())
            return;
        const QString why = standIn.Start(dir.path());
        if (!why.isEmpty()) {
            GTEST_SKIP() << why.toStdString();
        }
        MakeSources();
    }

    // What the test's databases hold, made once the stand-in runs.
    virtual void MakeSources() {}

    void TearDown() override
    {
        server.Close();
        standIn.Stop();
        AccessImporterTest::TearDown();
    }

    // The server's connection on the database (the first made where none is named); one open
    // already stays as it is.
    CQodbs* OpenServer(const QString& database = QString())
    {
        if (!server.IsOpen()) {
            EXPECT_TRUE(standIn.Open(server, database.isEmpty() ? standIn.databases.value(0) : database))
                << server.GetLastError().toStdString();
        }
        return &server;
    }

    // The sets the probes of the server packages find on the server's connection.
    QList<CCwGrp> Probe(const QString& database = QString())
    {
        CCwChg run;
        run.ProbeSources(QoDbServer, QString(), OpenServer(database));
        return run.FoundSets;
    }

    // The year of the set read by the reader from the set's database of the year.
    void ConvertSet(const CCwGrp& set, int year, SetReader reader)
    {
        convertThrough(set, year, [&reader](CCwChg& run, CQodbs* source, CQodbs* target, int y, QStringList& left) {
            return (run.*reader)(source, target, y, left);
        });
    }

    // The same through the dispatch of the set's package, as the dialog converts it.
    void ConvertChosenSet(const CCwGrp& set, int year)
    {
        convertThrough(set, year, [&set](CCwChg& run, CQodbs* source, CQodbs* target, int y, QStringList& left) {
            CCwChgState state;
            state.DbKind = QoDbServer;
            state.FoundSets << set;
            state.ChosenSet = 0;
            state.SourceDb = source;
            state.TargetDb = target;
            state.Year = y;
            const bool ok = run.ConvertChosen(state);
            left = state.PassedOver;
            return ok;
        });
    }

    StandIn standIn;
    CQodbs server;

private:
    template <typename Read>
    void convertThrough(const CCwGrp& set, int year, const Read& read)
    {
        CQodbs source;
        ASSERT_TRUE(standIn.Open(source, set.FileOfYear(year))) << source.GetLastError().toStdString();
        CCwChg run;
        run.Assign(set);
        unitFolder = dir.filePath(QStringLiteral("转换%1").arg(++m_conversions));
        convert(year, [&](CQodbs* target, int y, QStringList& left) { return read(run, &source, target, y, left); });
    }

    int m_conversions = 0;
};

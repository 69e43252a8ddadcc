#pragma once

#include "importers/tests/OdbcStandIn.h"

// A stand-in SQL Server for the 金蝶K3 and 用友畅捷T+ tests under the data source "k3tp_source".
class K3TplusStandIn : public OdbcStandIn {
public:
    // "" when the stand-in is up, else why the test is skipped.
    QString Start(const QString& iniFolder)
    {
        const QString why = Unavailable();
        if (!why.isEmpty())
            return why;
        return StartSource(iniFolder, QStringLiteral("k3tp_source"), &OdbcStandIn::DateDigits);
    }

    // A new database of the stand-in server, "<stem>_<number>", made by the statements.
    QString Make(const QString& stem, const QStringList& statements = {})
    {
        const QString name = QStringLiteral("%1_%2").arg(stem).arg(PgTestServer::shared().nextNumber());
        QString error;
        EXPECT_TRUE(CreateDatabase(name, &error)) << error.toStdString();
        Run(name, statements);
        return name;
    }
};

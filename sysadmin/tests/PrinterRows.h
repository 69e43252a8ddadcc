#pragma once

#include "documents/PageSet.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/SqlConditions.h"
#include "foundation/database/tests/RecordTables.h"
#include "sysadmin/Printers.h"

#include <gtest/gtest.h>

#include <QStringList>

// Rows of every printer table kept while no printer was registered, and rows of a printer of
// another data file's naming.
inline void SeedPrinterRows(CQodbs& db)
{
    for (const QString& lpo : {QString(), QStringLiteral("别处")}) {
        CQoPageSet page;
        ASSERT_EQ(page.SaveFont(&db, 1, 1, 1, QoLogFont(), &lpo), 1) << db.GetLastError().toStdString();
        page.widths = {10};
        ASSERT_TRUE(page.SaveWidths(&db, 1, 1, &lpo)) << db.GetLastError().toStdString();
        ASSERT_TRUE(db.Execute(
            QStringLiteral("Insert Into SysPrtCs (Cs,CsN,CsNa,CsVal,Lpo) Values (9002,1,'0','80',%1)").arg(QuoteText(lpo))))
            << db.GetLastError().toStdString();
    }
}

// The printer of each row of the four tables, sorted.
inline QStringList PrinterOwners(CQodbs& db)
{
    QStringList out;
    for (const QString& t : PrinterTables())
        for (const QString& lpo : TableRows(db, t, QStringLiteral("LPO")))
            out << t.toLower() + u':' + lpo;
    out.sort();
    return out;
}

// The registered printers' names.
inline QStringList RegisteredPrinters(CQodbs& db)
{
    return TableRows(db, QStringLiteral("SysCsTab"), QStringLiteral("CsVal"), QStringLiteral("Where Cs=4001"));
}

#pragma once

#include "accounts/AccountingHooks.h"
#include "accounts/CCwBz.h"
#include "accounts/CQoPrj.h"
#include "foundation/database/QoCurrentDb.h"
#include "foundation/database/QoListServices.h"
#include "foundation/database/RecordSql.h"
#include "foundation/database/SqlConditions.h"
#include "foundation/database/SysCsTab.h"
#include "foundation/database/tests/DbTestFixture.h"

// The ledger's reading of a book's rows, done on the small book tables of the tests: the
// accounting modules' figures are checked on real rows without the ledger above them. Only
// the parts asked are written, as those tables hold only the columns their tests need.
class CBookRowsLedger : public CQoLedgerServices {
public:
    int QueryLedgerRows(CQodbs* db, const QoLedgerRowsAsk& ask, const QString& columns, const QString& tail,
                        QStringList* out, int count) override
    {
        QStringList where;
        if (!ask.unit.isEmpty())
            // A beginning, its "_" and "%" as they stand, as the ledger's selection reads it.
            where << MakeLikeCondition(QStringLiteral("HDO"), ask.unit);
        if (ask.broughtForward)
            where << QStringLiteral("(YE='0' Or TT<%1)").arg(QuoteText(ask.from));
        else if (!ask.from.isEmpty())
            where << QStringLiteral("TT>=") + QuoteText(ask.from);
        if (!ask.to.isEmpty())
            where << QStringLiteral("TT<=") + QuoteText(ask.to);
        if (ask.movementsOnly || ask.enteredMovementsOnly)
            where << QStringLiteral("YE='1'");
        if (ask.voucherClass >= 0)
            where << QStringLiteral("JC='%1'").arg(ask.voucherClass);
        if (ask.otherFlag >= 0)
            where << QStringLiteral("BZ<>'%1'").arg(ask.otherFlag);
        if (ask.flag >= 0)
            where << QStringLiteral("BZ='%1'").arg(ask.flag);
        if (ask.notOtherSideOnly)
            where << QStringLiteral("DZ<>'2'");
        if (ask.unreviewedOnly)
            where << QStringLiteral("(OPR1='' Or OPR1 Is NULL)");
        if (ask.linkedAccountsOnly)
            // The linked code as a beginning, not as a pattern, as the ledger's selection reads it.
            where << QStringLiteral("0<(Select Count(*) From CWPRG20 Where TEL<>'' And (HDO='' Or HDO=bk.HDO)"
                                    " And \aMid\b(bk.KNO,1,\aLen\b(rtrim(%1)))=rtrim(%1))")
                         .arg(ask.book == 2 ? QStringLiteral("KNO") : QStringLiteral("TEL"));
        QString grouped;
        if (!ask.groupBy.isEmpty())
            grouped = QStringLiteral(" Group By ") + ask.groupBy
                + (ask.unbalancedGroupsOnly ? QStringLiteral(" Having abs(sum(F*MY))>.001") : QString());
        return db->QueryColumns(QStringLiteral("Select %1 From %2%3%4 %5")
                                    .arg(columns)
                                    .arg(QString::fromLatin1(ask.directory ? "CWDIR%1" : "CWBOOK%1").arg(ask.book)
                                         + (ask.linkedAccountsOnly ? QStringLiteral(" As bk") : QString()))
                                    .arg(where.isEmpty() ? QString() : QStringLiteral(" Where ") + where.join(QStringLiteral(" And ")),
                                         grouped, tail),
                                out, count);
    }
};

// The application's side as the accounting set-up sees it: the log lines written (or a
// failing log) and the table list of the modules.
class CAccountsListServices : public CQoListServices {
public:
    int CheckModuleRight(int, int, bool) override { return rights; }
    bool WriteQoLog(CQodbs* db, int logType, int taskId, const QString& note) override
    {
        if (logFails) {
            db->SetErrorText(QStringLiteral("日志写不进去"));
            return false;
        }
        logs << note;
        logKinds << QStringLiteral("%1/%2").arg(logType).arg(taskId);
        return true;
    }
    void GetTables(QList<CQoTable>& out, int) override { out = tables; }
    int rights = 1;
    bool logFails = false;
    QStringList logs;
    QStringList logKinds;
    QList<CQoTable> tables;
};

// A fresh data file of either engine with the account tables of the general ledger, the groups
// and the first four subject tables, the carry-forward flags and the system parameters.
class AccountsTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        SetQoListServices(&services);
        QList<CQoTable> tables{{QoAccountLedger, CQoPrj()}, {QoAccountGroups, CQoPrj()}, {0, CCwBz()}, {0, CSysCsTab()}};
        for (int g = 0; g < 4; ++g)
            tables << CQoTable{QoAccountSubjects + g, CQoPrj()};
        for (const CQoTable& t : std::as_const(tables)) {
            QoRegisterTableClass(&t.record.TableClass());
            ASSERT_TRUE(db.CreateTable(t.record.BuildTableDef(t.nTab))) << db.GetLastError().toStdString();
        }
        services.tables = tables;
    }
    void TearDown() override
    {
        SetQoListServices(nullptr);
        SetQoDb(nullptr);
        EngineTest::TearDown();
    }

    // Inserts a general-ledger account.
    void account(const QString& code, const QString& lb, const QString& ck, const QString& unit = QString())
    {
        CQoPrj a(code, QString(), QStringLiteral("科目") + code, 1, 0, QString(), QString());
        a.GetStr(CQoPrj::ColAttributes) = lb;
        a.GetStr(CQoPrj::ColAuxModes) = ck;
        a.SetUnit(unit);
        ASSERT_EQ(CQordsSql::Insert(a, &db, QoAccountLedger), 1) << db.GetLastError().toStdString();
    }

    CAccountsListServices services;
};

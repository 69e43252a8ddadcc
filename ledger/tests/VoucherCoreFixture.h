#pragma once

#include "LedgerCoreFixture.h"

#include "accounts/AccountingParameters.h"
#include "accounts/CCerCls.h"
#include "accounts/CCwBz.h"
#include "accounts/CQoPrj.h"
#include "codetables/CQodw.h"
#include "controls/lists/DataFileHooks.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/database/SysCsTab.h"
#include "shell/SessionListServices.h"
#include "shell/Opr.h"
#include "shell/SysTab.h"

#include <gtest/gtest.h>

#include <functional>

// The program's answers as the voucher services meet them, on top of the list services of
// either kind: operator 001 logged in, months closed up to `closed`, the data file of 2023.
template <class Base>
class CVoucherServicesOf : public Base {
public:
    using Base::Base;
    CQords* GetOperatorRecord() override { return &opr; }
    int HasMonthEndClosing() override { return 1; }
    QString GetClosedPeriodText(bool) override { return closed; }
    QString GetNextYearFileName() override { return QString(); }
    COpr opr;
    QString closed = QStringLiteral("202212");
};

// The answers without the application object: the rest as the session gives it.
using CVoucherCoreServices = CVoucherServicesOf<CQoSessionListServices>;

// A 2023 data file with a small chart: 1001 现金, 1002 银行存款 with 100201, 2001 (credit),
// 1122 carrying staff (group B, mode 1), 1123 carrying staff with mode 2, 8001 a budget
// account; staff 001 and 002; voucher classes J and JZ; the carry-forward flags.
class VoucherCoreTest : public LedgerCoreTest {
protected:
    void SetUp() override
    {
        LedgerCoreTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        installServices();
        servicesInstalled = true;
        QoDataFileHooks hooks;
        hooks.startYear = [] { return 2023; };
        hooks.currentYear = [] { return 2023; };
        previousHooks = SetQoDataFileHooks(hooks);
        UnloadAccountingParameters(1);
        UnloadAccountingParameters(2);

        account(QStringLiteral("1001"), QString(), 1, 0);
        account(QStringLiteral("1002"), QString(), 1, 0);
        account(QStringLiteral("100201"), QStringLiteral("1002"), 1, 0);
        account(QStringLiteral("2001"), QString(), -1, 1);
        account(QStringLiteral("1122"), QString(), 1, 0, QStringLiteral("B"));
        account(QStringLiteral("1123"), QString(), 1, 0, QStringLiteral("B"), 2);
        account(QStringLiteral("8001"), QString(), 1, 8);
        account(QStringLiteral("8101"), QString(), -1, 7);
        subject(1, QStringLiteral("001"));
        subject(1, QStringLiteral("002"));
        ASSERT_TRUE(CCwBz().InsertDefaultFlags(&db)) << db.GetLastError().toStdString();
        voucherClass(QStringLiteral("J"));
        voucherClass(QStringLiteral("JZ"));
    }
    void TearDown() override
    {
        Qodbs_ResetFault();
        if (servicesInstalled) {
            servicesInstalled = false;
            SetQoListServices(nullptr);
            SetQosetServices(nullptr);
            SetQoDataFileHooks(previousHooks);
        }
        UnloadAccountingParameters(1);
        UnloadAccountingParameters(2);
        if (session)
            session->SysTab().db = nullptr;
        LedgerCoreTest::TearDown();
        services.reset();
    }
    // Makes the cases' list services with operator 001 and installs them.
    virtual void installServices()
    {
        services = std::make_unique<CVoucherCoreServices>();
        services->opr.SetCode(QStringLiteral("001"));
        SetQoListServices(services.get());
        SetQosetServices(services.get());
    }
    static void Qodbs_ResetFault() { CQodbs::SetStatementFault(nullptr); }

    // Operator 101 signed in to the application on this data file, as the windows the function
    // tree opens find them.
    void SignInToApplication()
    {
        session->SysTab().Operator().SetCode(QStringLiteral("101"));
        session->SysTab().operatorCode = QStringLiteral("101");
        session->SysTab().db = &db;
    }

    void account(const QString& code, const QString& parent, int f, int cls, const QString& groups = QString(),
                 int mode = 1)
    {
        CQoPrj a(code, parent, QStringLiteral("科目") + code, f, cls, QString(), QString());
        for (const QChar g : groups)
            a.SetAuxiliaryMode(g.unicode() - u'A', mode);
        ASSERT_EQ(CQordsSql::Insert(a, &db, QoAccountLedger), 1) << db.GetLastError().toStdString();
    }
    // 1401 材料, kept with quantities and, when asked, foreign amounts.
    void materialAccount(bool foreign)
    {
        CQoPrj a(QStringLiteral("1401"), QString(), QStringLiteral("材料"), 1, 0, QString(), QString());
        a.SetAttribute(6, 1);
        if (foreign)
            a.SetAttribute(7, 1);
        ASSERT_EQ(CQordsSql::Insert(a, &db, QoAccountLedger), 1) << db.GetLastError().toStdString();
    }
    void subject(int group, const QString& code)
    {
        CQoPrj s(code, QString(), QStringLiteral("职员") + code, 1, 0, QString(), QString());
        ASSERT_EQ(CQordsSql::Insert(s, &db, QoAccountSubjects + group), 1) << db.GetLastError().toStdString();
    }
    void voucherClass(const QString& letters, int column = -1, const QString& accounts = QString())
    {
        CCerCls c;
        c.GetStr(CCerCls::ColLetters) = letters;
        c.GetStr(CCerCls::ColName) = letters;
        if (column >= 0)
            c.GetStr(column) = accounts;
        ASSERT_EQ(CQordsSql::Insert(c, &db, 0), 1) << db.GetLastError().toStdString();
    }
    void unit(const QString& code, const QString& name)
    {
        CQodw u;
        u.SetCode(code);
        u.SetName(name);
        u.GetStr(CQodw::ColShortName) = name;
        u.GetLong(CQodw::ColLevel) = 1;
        ASSERT_EQ(CQordsSql::Insert(u, &db, 0), 1) << db.GetLastError().toStdString();
    }
    void parameter(int index, int value, int module = 1)
    {
        CSysCsTab row;
        db.Execute(QStringLiteral("Delete From SysCsTab Where Cs=%1 And CsN=%2 And CsNa='%3'")
                       .arg(kQoParameterCs)
                       .arg(module)
                       .arg(index));
        ASSERT_TRUE(row.InsertRow(&db, kQoParameterCs, module, QString::number(index), QString::number(value), QString()))
            << db.GetLastError().toStdString();
        UnloadAccountingParameters(module);
    }

    // A voucher header of the date, number and unit, made by operator 001.
    CCwBill header(const QString& date, const QString& number, const QString& unit = QString())
    {
        CCwBill h;
        h.SetUnit(unit);
        h.GetStr(CCwBill::ColDate) = date;
        h.GetStr(CCwBill::ColMonth) = date.left(6);
        h.GetStr(CCwBill::ColNumber) = number;
        h.GetStr(CCwBill::ColMaker) = QStringLiteral("001");
        return h;
    }
    CCwBill entry(const QString& account, int f, double amount, const QString& unit = QString(),
                  const QString& staff = QString())
    {
        CCwBill e;
        e.SetUnit(unit);
        e.GetStr(CCwBill::ColAccount) = account;
        e.GetStr(CCwBill::ColAux0 + 1) = staff;
        e.GetStr(CCwBill::ColSummary) = QStringLiteral("摘要");
        e.GetLong(CCwBill::ColDirection) = f;
        e.GetDouble(CCwBill::ColAmount) = amount;
        return e;
    }
    // 1001 debit and 2001 credit of the amount.
    QList<CQords> balancedLines(double amount = 100, const QString& unit = QString())
    {
        return {entry(QStringLiteral("1001"), 1, amount, unit), entry(QStringLiteral("2001"), -1, amount, unit)};
    }
    // A voucher saved as the voucher document saves it: the ledger's save, which is a
    // transaction of its own.
    int save(CCwBill h, QList<CQords> lines, bool isNew = true, const QString& oldMonth = QString(),
             const QString& oldNumber = QString(), CQodbs* on = nullptr)
    {
        CQodbs* conn = on ? on : &db;
        CQoShowErrors quiet(conn, false);
        h.ApplyHeaderToLines(conn, lines, {});
        return h.SaveVoucher(conn, 1, lines, nullptr, nullptr, nullptr, isNew, oldMonth, oldNumber);
    }
    QString error() const { return db.GetLastError(); }

    std::unique_ptr<CVoucherCoreServices> services;
    bool servicesInstalled = false;
    QoDataFileHooks previousHooks;
    // Every row of the tables a voucher touches, to compare before and after.
    QStringList snapshot()
    {
        QStringList all;
        for (const char* t : {"CWDIR1", "CWBOOK1", "CWBOOK2", "CWBOOKC", "CWBOOKD", "QoLog"}) {
            QStringList cols[4];
            const QString sql = QString::fromLatin1(t) == QLatin1String("QoLog")
                ? QStringLiteral("Select sNote,'','','' From QoLog")
                : QStringLiteral("Select HDO,TT,CER,OPR1 From %1").arg(QLatin1String(t));
            db.QueryColumns(sql, cols, 4);
            QStringList rows;
            for (int i = 0; i < cols[0].size(); ++i)
                rows << QString::fromLatin1(t) + u':' + cols[0].at(i) + u'/' + cols[1].at(i) + u'/' + cols[2].at(i)
                        + u'/' + cols[3].at(i);
            rows.sort();
            all += rows;
        }
        return all;
    }
    // Runs the work once for the number of statements, then once more per statement with
    // that statement failing; each time the rolled-back data file (snapshot() unless state is
    // given) must be as before.
    void failEachStatement(const std::function<bool()>& work, std::function<QStringList()> state = {})
    {
        if (!state)
            state = [this] { return snapshot(); };
        const QStringList before = state();
        int statements = 0;
        CQodbs::SetStatementFault([&](const QString&) {
            ++statements;
            return false;
        });
        {
            CQoShowErrors quiet(&db, false);
            CQoTransaction trans(&db);
            ASSERT_TRUE(work()) << db.GetLastError().toStdString();
            trans.Rollback(false);
        }
        ASSERT_EQ(state(), before);
        ASSERT_GT(statements, 2);
        for (int k = 1; k <= statements; ++k) {
            int seen = 0;
            bool write = false;
            CQodbs::SetStatementFault([&](const QString& sql) {
                if (++seen != k)
                    return false;
                write = !sql.trimmed().startsWith(QLatin1String("select"), Qt::CaseInsensitive);
                return true;
            });
            bool result = true;
            {
                CQoShowErrors quiet(&db, false);
                CQoTransaction trans(&db);
                result = work();
                trans.Rollback(false);
            }
            CQodbs::SetStatementFault(nullptr);
            // A write that failed never passes for done; a failed read may fall back on a default.
            EXPECT_FALSE(result && write) << "statement " << k << " failed but the work succeeded";
            EXPECT_EQ(state(), before) << "after a failure at statement " << k;
        }
    }
};

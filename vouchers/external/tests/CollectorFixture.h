#pragma once

#include "ledger/tests/VoucherFixture.h"

#include "foundation/util/tests/PrintQString.h"
#include "vouchers/external/ZwDrv.h"

// The voucher test data file with the collector tables and an interface of seven fields:
// KM 科目, BM 部门, JE 金额, JF 借方, DF 贷方, LX 类型, WH 文号.
class CollectorTest : public VoucherTest {
protected:
    void SetUp() override
    {
        InstallExternalCollectorTables();
        VoucherTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        ASSERT_TRUE(app->CheckTables(&db)) << db.GetLastError().toStdString();
        ASSERT_TRUE(CQoPrj().InstallFixedGroups(&db, false)) << db.GetLastError().toStdString();
        source.db = &db;
        source.beginDate = QStringLiteral("20240301");
        source.endDate = QStringLiteral("20240331");
        const char* const fields[][2] = {{"KM", "科目"}, {"BM", "部门"}, {"JE", "金额"}, {"JF", "借方"},
                                         {"DF", "贷方"}, {"LX", "类型"}, {"WH", "文号"}};
        for (const auto& f : fields)
            source.columns << CQoDbCol(Col::Text(QString::fromLatin1(f[0]), QString::fromUtf8(f[1]), 30));
    }
    QString serverDatabase() override { return ServerDatabaseWithTables(*app, QStringLiteral("qolt_template_zwdrv")); }

    // A fetched row: texts for KM, BM, LX and WH, numbers for JE, JF and DF.
    static CQords fetched(const QString& km, const QString& bm, double je, double jf, double df, const QString& lx,
                          const QString& wh = QString())
    {
        QList<CQov> values{km, bm};
        for (const double x : {je, jf, df})
            values << CQov().AssignDouble(x);
        values << CQov(lx) << CQov(wh);
        return CQords(values);
    }
    // A collector of code 0001 with the fields given as "column=field" pairs.
    static CZwDrv collector(const QList<std::pair<int, QString>>& fields)
    {
        CZwDrv c;
        c.SetCode(QStringLiteral("0001"));
        c.SetName(QStringLiteral("采集器"));
        for (const auto& [column, field] : fields)
            c.GetStr(column) = field;
        return c;
    }
    static CZwsDrv link(int f, const QString& account, const QString& v0, const QString& v1 = QString(),
                        const QString& code = QStringLiteral("0001"))
    {
        CZwsDrv l;
        l.GetStr(CZwsDrv::ColCode) = code;
        l.GetLong(CZwsDrv::ColDirection) = f;
        l.SetAccountKey(account);
        l.GetStr(CZwsDrv::ColLink0) = v0;
        l.GetStr(CZwsDrv::ColLink0 + 1) = v1;
        return l;
    }
    void store(CZwsDrv l)
    {
        ASSERT_EQ(CQordsSql::Insert(l, &db, 0), 1) << db.GetLastError().toStdString();
    }
    // "account direction amount summary" of each line.
    static QStringList describe(const QList<CQords>& lines)
    {
        QStringList out;
        for (const CQords& l : lines) {
            const CCwBill b(l);
            out << QStringLiteral("%1 %2 %3 %4")
                       .arg(b.AccountKey())
                       .arg(b.GetLong(CCwBill::ColDirection))
                       .arg(b.GetDouble(CCwBill::ColAmount))
                       .arg(b.GetStr(CCwBill::ColSummary));
        }
        return out;
    }

    CZwDrvRows source;
};

#pragma once

#include "importers/SourceReaders.h"
#include "importers/ConversionRun.h"
#include "importers/CwChg.h"
#include "importers/tests/ConversionModules.h"
#include "importers/tests/ConvertedYearChecks.h"
#include "importers/tests/JetTestFile.h"

#include "accounts/CQoPrj.h"
#include "accounts/CwDataType.h"
#include "foundation/database/Qodbs.h"
#include "ledger/CCwBill.h"
#include "shell/ModuleDataTypes.h"
#include "shell/QoDataType.h"
#include "shell/Qolt.h"
#include "shell/tests/ShellTestSupport.h"
#include "sysadmin/GlDataType.h"
#include "tests/support/JetWriter.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cmath>
#include <memory>

// Source files of other packages written by the test-only JET writer, converted year by year
// into new data files through the conversion run, and the new files read back.
class AccessImporterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        app = StartConversionModules();
        unitFolder = dir.filePath(QStringLiteral("转换结果"));
    }

    void TearDown() override
    {
        db.Close();
        StopConversionModules(app);
    }

    QString write(const QString& relative, const QList<JetTable>& tables, int jet = 4)
    {
        return WriteJetTestFile(dir.filePath(relative), tables, jet);
    }

    const CCwGrp* setNamed(const CCwChg& run, const QString& unit) const
    {
        for (const CCwGrp& set : run.FoundSets) {
            if (set.UnitName == unit)
                return &set;
        }
        return nullptr;
    }

    // Converts the year with the converter and opens the new file; passedOver gets the list.
    void convert(int year, const QoYearConverter& converter)
    {
        db.Close();
        const CCwChgRunResult result = RunConversion(unitFolder, {year}, QStringLiteral("abc123"), converter);
        ASSERT_EQ(result.converted, QList<int>{year}) << result.failed.value(year).toStdString();
        passedOver = result.passedOver.value(year);
        ASSERT_TRUE(db.Open(unitFolder + QStringLiteral("/%1.vqd").arg(year), CQoConnInfo(QoDbLocal)));
    }

    QStringList column(const QString& sql)
    {
        QStringList out;
        EXPECT_GE(db.QueryColumns(sql, &out, 1), 0) << sql.toStdString() << ' ' << db.GetLastError().toStdString();
        for (QString& v : out)
            v = v.trimmed();
        return out;
    }

    QString text(const QString& sql)
    {
        const QStringList values = column(sql);
        return values.isEmpty() ? QStringLiteral("<none>") : values.first();
    }

    // A voucher the book could not hold, known by its summary: no line of it is written, and the
    // list names it once, by listedAs, with why.
    void expectRefusedVoucher(const QString& listedAs, const char* summary, const char* why)
    {
        EXPECT_EQ(text(QStringLiteral("Select Count(*) From CWBOOK1 Where MRY='%1'").arg(QString::fromUtf8(summary))),
                  QStringLiteral("0"));
        const QStringList listed = passedOver.filter(listedAs);
        ASSERT_EQ(listed.size(), 1) << passedOver.join(u'\n').toStdString();
        EXPECT_TRUE(listed.first().contains(QString::fromUtf8(why))) << listed.first().toStdString();
    }

    int passedOverMatching(const QString& part) const
    {
        int n = 0;
        for (const QString& line : passedOver)
            n += line.contains(part) ? 1 : 0;
        return n;
    }

    // The opening balance of each listed account, in its direction, as the balance sheet reads it.
    QHash<QString, double> openingBalances(const QStringList& codes)
    {
        QList<CQords> accounts;
        for (const QString& code : codes) {
            CQoPrj account;
            EXPECT_EQ(account.FindByTypeCode(&db, QoAccountLedger, code, 0), 1) << code.toStdString();
            accounts << account;
        }
        QList<CQords> out;
        CCwBill query;
        EXPECT_GE(query.QueryAccountOpeningBalances(&db, 1, QString(), QString(), CQoBookFilter(), accounts, out), 0);
        QHash<QString, double> balances;
        for (const CQords& row : std::as_const(out))
            balances.insert(row.GetStr(CCwBill::ColAccount).trimmed(), row.GetDouble(CCwBill::ColAmount));
        return balances;
    }

    // The vouchers of the book whose debits and credits differ.
    QStringList unbalancedVouchers()
    {
        QStringList rows[2];
        db.QueryColumns(QStringLiteral("Select TT||CER, Sum(F*MY) From CWBOOK1 Where ye=1 Group By TT||CER"), rows, 2);
        QStringList out;
        for (int i = 0; i < rows[0].size(); ++i) {
            if (std::fabs(rows[1][i].toDouble()) > 0.001)
                out << rows[0][i];
        }
        return out;
    }

    // What every converted year holds whatever its source (ExpectSoundConvertedYear).
    void expectSoundYear(int year) { ExpectSoundConvertedYear(db, year); }

    QTemporaryDir dir;
    std::unique_ptr<CQolt> app;
    QString unitFolder;
    QStringList passedOver;
    CQodbs db{QoDbLocal};
};

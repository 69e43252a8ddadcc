#include "exchange/tests/ExchangeFixture.h"

#include "exchange/StdXml2004Export.h"
#include "exchange/StdXml2010Export.h"
#include "foundation/util/QoQuestion.h"
#include "foundation/util/QoStdioFile.h"
#include "shell/Opr.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

namespace {

// What every national interface format must give when its ledger comes back into a new data
// file, whatever the format: the vouchers balance, only the ledger's year is made, "101"
// administers it with the password typed, openings stand on leaf accounts only, a voucher
// line that cannot be taken (a day no calendar has) is listed and its voucher not written, and
// the data file of that year found in the unit's folder goes whole to the trash once the new
// one is complete.
//
// The ledger: unit 单位甲 of 2023, openings on 1001, 100201 (below 1002) and 2001; J0001 of
// 10 January moves 100 from 2001 to 100201, J0002 of 20 March 50 from 100201 to 1001.
class NationalImportContractTest : public XmlExchangeTest {
protected:
    void SetUp() override
    {
        XmlExchangeTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        ASSERT_TRUE(work.isValid());
        ASSERT_TRUE(CQoPrj().InstallFixedGroups(&db, false)) << error().toStdString();
        app->SysTab().SetName(QStringLiteral("单位甲"));
        opening(QStringLiteral("1001"), 1, 500);
        opening(QStringLiteral("100201"), 1, 300);
        opening(QStringLiteral("2001"), -1, 800);
        ASSERT_EQ(save(header(QStringLiteral("20230110"), QStringLiteral("J0001")),
                       {entry(QStringLiteral("100201"), 1, 100), entry(QStringLiteral("2001"), -1, 100)}),
                  2)
            << error().toStdString();
        ASSERT_EQ(save(header(QStringLiteral("20230320"), QStringLiteral("J0002")),
                       {entry(QStringLiteral("1001"), 1, 50), entry(QStringLiteral("100201"), -1, 50)}),
                  2)
            << error().toStdString();
    }
    void opening(const QString& code, int f, double amount)
    {
        CCwBill row = line(QString(), "202301", QString(), code, f, amount, 0, QStringLiteral("0"));
        row.GetStr(CCwBill::ColReviewer) = QStringLiteral("002");
        insert(row);
    }

    // The ledger exported in the format into a folder of its own.
    QString exported(const QString& format)
    {
        const QString folder = QDir(work.path()).filePath(format);
        EXPECT_TRUE(QDir().mkpath(folder));
        if (format == QLatin1String("xml2004")) {
            EXPECT_TRUE(ExportStdXml2004(&db, 2023, QString(), folder)) << error().toStdString();
        } else if (format.startsWith(QLatin1String("xml2010"))) {
            EXPECT_TRUE(ExportStdXml2010(&db, format.endsWith(u'1') ? 1 : 0, 2023, QString(), folder))
                << error().toStdString();
        } else {
            const int kind = format == QLatin1String("text") ? 0 : 1;
            const QString args = QStringLiteral("%1\t2023\t%2").arg(kind).arg(folder);
            QString out;
            EXPECT_EQ(RunInterfaceStep(&db, 1, kind == 0 ? 3 : 5, QString(), args, out), 1) << error().toStdString();
            EXPECT_TRUE(CQoStdioFile::WriteTextFile(QDir(folder).filePath(GetStdFormatFileName(kind)), out, kind == 0));
            if (kind == 0) {
                EXPECT_EQ(RunInterfaceStep(&db, 1, 4, QString(), args, out), 1) << error().toStdString();
            }
        }
        return folder;
    }

    // Puts the first mention of J0001's day, in whatever form and encoding the format writes
    // it, on 30 February; false when no file of the folder mentions it.
    static bool damageFirstDay(const QString& folder)
    {
        const QList<QPair<QString, QString>> forms {{QStringLiteral("20230110"), QStringLiteral("20230230")},
                                                    {QStringLiteral("2023-01-10"), QStringLiteral("2023-02-30")}};
        for (const QString& name : QDir(folder).entryList(QDir::Files, QDir::Name)) {
            QFile file(QDir(folder).filePath(name));
            if (!file.open(QIODevice::ReadOnly))
                return false;
            QByteArray bytes = file.readAll();
            file.close();
            for (const auto& [day, wrong] : forms) {
                for (const bool wide : {false, true}) {
                    const QByteArray from = wide ? QByteArray(reinterpret_cast<const char*>(day.utf16()), day.size() * 2)
                                                 : day.toLatin1();
                    const QByteArray to = wide ? QByteArray(reinterpret_cast<const char*>(wrong.utf16()), wrong.size() * 2)
                                               : wrong.toLatin1();
                    const qsizetype at = bytes.indexOf(from);
                    if (at < 0)
                        continue;
                    bytes.replace(at, from.size(), to);
                    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
                }
            }
        }
        return false;
    }

    QString target() const { return QDir(work.path()).filePath(QStringLiteral("目标")); }

    QTemporaryDir work;
};

} // namespace

TEST_P(NationalImportContractTest, EveryFormatKeepsTheRulesOfANewDataFile)
{
    // Each round's trash is a folder of its own; the cases after this one find their own again.
    const QByteArray dataHome = qgetenv("XDG_DATA_HOME");
    const auto restoreDataHome = qScopeGuard([&dataHome] { qputenv("XDG_DATA_HOME", dataHome); });
    for (const char* format : {"text", "audit", "xml2004", "xml2010-0", "xml2010-1"}) {
        SCOPED_TRACE(format);
        const QString folder = exported(QString::fromLatin1(format));
        ASSERT_TRUE(damageFirstDay(folder));
        QDir(target()).removeRecursively();
        const QString trash = QDir(work.path()).filePath(QStringLiteral("trash-") + QString::fromLatin1(format));
        ASSERT_TRUE(QDir().mkpath(trash));
        qputenv("XDG_DATA_HOME", QFile::encodeName(trash));
        const QByteArray earlier = QByteArray("the earlier books of ") + format;
        const QByteArray earlierList = QByteArray("2022年度：\n    the earlier list of ") + format + '\n';
        ASSERT_TRUE(QDir().mkpath(target() + QStringLiteral("/单位甲")));
        for (const auto& [name, bytes] : {std::pair {QStringLiteral("/单位甲/2023.vqd"), earlier},
                                          std::pair {QStringLiteral("/单位甲/转换清单.txt"), earlierList}}) {
            QFile old(target() + name);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write(bytes);
        }

        CQoQuestion question;
        const CQoInterfaceImport request {folder, target(), QStringLiteral("abc123"), QStringLiteral("abc123")};
        CQoInterfaceImportResult result;
        int done = 0;
        for (int round = 0; round < 3 && done == 0; ++round) {
            done = ImportInterfaceData(request, result, &question);
            if (done == 0 && !(question.IsPending() && question.Answer(QoAnswerYes)))
                break;
        }
        ASSERT_EQ(done, 1) << result.refusal.toStdString();

        // Only the ledger's year becomes a file, beside the list of what it left out.
        QStringList files;
        for (QDirIterator it(target(), QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
            files << QDir(target()).relativeFilePath(it.next());
        files.sort();
        EXPECT_EQ(files, (QStringList {QStringLiteral("单位甲/2023.vqd"), QStringLiteral("单位甲/转换清单.txt")}));
        QFile trashed(trash + QStringLiteral("/Trash/files/2023.vqd"));
        ASSERT_TRUE(trashed.open(QIODevice::ReadOnly));
        EXPECT_EQ(trashed.readAll(), earlier);
        // The list is the conversions' list: the earlier run's went to the trash with the file
        // it told of, and the new one gives the year and each line of the report below it.
        QFile trashedList(trash + QStringLiteral("/Trash/files/转换清单.txt"));
        ASSERT_TRUE(trashedList.open(QIODevice::ReadOnly));
        EXPECT_EQ(trashedList.readAll(), earlierList);
        EXPECT_EQ(result.listFile, target() + QStringLiteral("/单位甲/转换清单.txt"));
        QString listed = QStringLiteral("2023年度：\n");
        for (const QString& line : result.report.split(u'\n', Qt::SkipEmptyParts))
            listed += QStringLiteral("    ") + line + u'\n';
        QFile list(result.listFile);
        ASSERT_TRUE(list.open(QIODevice::ReadOnly));
        EXPECT_EQ(QString::fromUtf8(list.readAll()), listed);

        CQodbs imported(QoDbLocal);
        ASSERT_TRUE(imported.Open(result.created, CQoConnInfo(QoDbLocal))) << imported.GetLastError().toStdString();
        EXPECT_EQ(ExchangeRows(imported, QStringLiteral("Select TT,CER From CWBOOK1 Where YE='1' Group By TT,CER"
                                                         " Having abs(sum(F*MY))>=0.005"),
                               2),
                  QStringList());
        EXPECT_EQ(ExchangeRows(imported, QStringLiteral("Select Count(*) From CWBOOK1 Where TT Not Like '2023%'"), 1),
                  QStringList {"0"});

        COpr administrator;
        ASSERT_EQ(administrator.SelectByCode(&imported, QStringLiteral("101")), 1);
        EXPECT_EQ(administrator.VerifyPassword(&imported, QStringLiteral("abc123")), 1);
        // The text sets mark their vouchers posted without naming who posted them: their reviewer
        // "103" is made for them. The XML ledgers name their operators, and have those alone.
        const bool textSet = QByteArray(format) == "text" || QByteArray(format) == "audit";
        EXPECT_EQ(ExchangeRows(imported, QStringLiteral("Select NA From %1 Where OPNO='103'").arg(COpr().GetTableName(0)), 1),
                  textSet ? QStringList {QStringLiteral("审核员")} : QStringList());

        const QStringList chart = ExchangeRows(imported, QStringLiteral("Select KNO From CWPRG10"), 1);
        for (const QString& code : ExchangeRows(imported, QStringLiteral("Select Distinct KNO From CWBOOK1 Where YE='0'"), 1)) {
            EXPECT_TRUE(std::none_of(chart.cbegin(), chart.cend(),
                                     [&code](const QString& other) { return other != code && other.startsWith(code); }))
                << code.toStdString() << " has sub-accounts";
        }
        EXPECT_EQ(ExchangeRows(imported, QStringLiteral("Select KNO,sum(F*MY) From CWBOOK1 Where YE='0' Group By KNO Order By KNO"), 2),
                  (QStringList {"1001|500", "100201|300", "2001|-800"}));

        // The voucher whose day does not exist is told for that line, not for the balance the
        // rest of it would lose, and left out whole; the other comes in whole.
        EXPECT_TRUE(result.report.contains(QStringLiteral("2023年01月 J0001（第1行：日期不是有效日期）")))
            << result.report.toStdString();
        EXPECT_EQ(ExchangeRows(imported, QStringLiteral("Select TT,CER From CWDIR1"), 2), QStringList {"202303|J0002"});
        EXPECT_EQ(ExchangeRows(imported, QStringLiteral("Select Count(*) From CWBOOK1 Where YE='1'"), 1), QStringList {"2"});
        imported.Close();
    }
}

QOLT_ENGINE_SUITE(NationalImportContractTest);

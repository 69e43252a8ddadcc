/*
 * Builds a local data file whose account ledger comes from the chart text held in the program.
 * EnsureGovernmentSample returns at once when the file already there opens and passes the version
 * check. Otherwise it turns the chart into an import sheet first, so that a faulty chart ends the
 * work before the data file build is started. The build then runs in a fixed order: create,
 * tables, first data, chart import, version, finish. The flag ok carries the result along, and the
 * first failure skips the later steps.
 */
#include "sysadmin/SampleDataFile.h"

#include "accounts/CCwPrj.h"
#include "foundation/database/DataFileBuild.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/database/SqlConditions.h"
#include "shell/AppAccessors.h"
#include "shell/Opr.h"
#include "shell/AppSession.h"
#include "sysadmin/GovChart.h"
#include "sysadmin/NewDataFile.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QHash>

namespace {

// The unit name the sample shows in the sample list.
const QString kSampleUnit = QStringLiteral("行政事业单位（政府会计制度）");

// The chart as an account sheet: code, name, class (the first digit of LB) and direction.
bool governmentChartSheet(CQoImportSheet& sheet)
{
    // The categories a chart line may name. The digits are not consecutive (2 and 4 do not occur),
    // so they cannot be derived from the position in the list.
    static const QHash<QString, QString> classOf{{QStringLiteral("资产"), QStringLiteral("0")},
                                                 {QStringLiteral("负债"), QStringLiteral("1")},
                                                 {QStringLiteral("净资产"), QStringLiteral("3")},
                                                 {QStringLiteral("收入"), QStringLiteral("5")},
                                                 {QStringLiteral("费用"), QStringLiteral("6")},
                                                 {QStringLiteral("预算收入"), QStringLiteral("7")},
                                                 {QStringLiteral("预算支出"), QStringLiteral("8")},
                                                 {QStringLiteral("预算结余"), QStringLiteral("9")}};
    sheet.rows << CQords(QList<CQov>{QStringLiteral("代码"), QStringLiteral("科目名称"), QStringLiteral("类别"),
                                     QStringLiteral("方向")});
    // Skipping empty parts lets the text end with a line break without producing a row that fails
    // the field check.
    const QStringList lines = QString::fromUtf8(kGovChartCsv).split(u'\n', Qt::SkipEmptyParts);
    // The first line names the columns: code, name, side, category, direction.
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QStringList f = lines.at(i).trimmed().split(u',');
        // One short line or unknown category rejects the whole chart, so no partial ledger is
        // imported.
        if (f.size() < 5 || !classOf.contains(f.at(3)))
            return false;
        // The third field, the side, is left out: a line "a,b,c,负债,d" becomes the row a, b, 1, d.
        sheet.rows << CQords(QList<CQov>{f.at(0), f.at(1), classOf.value(f.at(3)), f.at(4)});
    }
    // The heading row counts too, so more than one row means at least one account.
    return sheet.rows.size() > 1;
}

// A file that cannot be opened counts as not current and is rebuilt. Errors stay hidden because
// that is an expected case here.
bool isCurrentSample(const QString& path)
{
    if (!QFileInfo(path).isFile())
        return false;
    CQodbs db(QoDbLocal);
    CQoShowErrors quiet(&db, false);
    return db.Open(path, CQoConnInfo(QoDbLocal)) && IsOwnVersionDataFile(&db);
}

} // namespace

QString GovernmentSampleFileName()
{
    CQoSession* session = GetQoSession();
    return QStringLiteral("政府会计制度.") + (session ? session->GetDataFileExt() : QStringLiteral("vqd"));
}

bool EnsureGovernmentSample(const QString& folder, QString* error)
{
    CQoSession* session = GetQoSession();
    const QString path = QDir(folder).filePath(GovernmentSampleFileName());
    if (isCurrentSample(path))
        return true;
    const auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    if (!session || !QDir().mkpath(folder))
        return fail(QStringLiteral("“%1”创建失败").arg(folder));
    CQoImportSheet sheet;
    if (!governmentChartSheet(sheet))
        return fail(QStringLiteral("政府会计科目表有误"));

    const int year = QDate::currentDate().year();
    CQoDataFileBuild build(QoDbLocal, CQoConnInfo(QoDbLocal), path);
    CQodbs& db = build.Db();
    CQoShowErrors quiet(&db, false);
    bool ok = build.Create();
    // CheckTables and InitNewDataFile return 0 on failure; build.Fail() is called right then,
    // before another step uses the connection.
    ok = ok && (session->CheckTables(&db) != 0 || build.Fail());
    ok = ok && (session->InitNewDataFile(&db, year) != 0 || build.Fail());
    if (ok) {
        // Without the accounting module there is no chart to fill.
        CCwPrj account;
        QStringList tables;
        db.GetTableNames(tables);
        if (!tables.contains(account.GetTableName(QoAccountLedger), Qt::CaseInsensitive))
            return fail(QStringLiteral("没有会计科目表"));
        CQoTransaction trans(&db);
        // The columns must be in the sheet before MatchImportColumns compares them with its
        // heading row.
        account.GetExportColumns(&db, QoAccountLedger, sheet.columns, 0);
        // The chain stops at the first failure, so the commit is reached only with the chart, the
        // unit name and the password mark all stored.
        ok = trans && account.MatchImportColumns(QoAccountLedger, sheet)
            && account.ImportFromExcel(&db, QoAccountLedger, QString(), QString(), 1, QString(), 0, sheet) == 1
            && db.Execute(QStringLiteral("Update SysTab Set NA=") + QuoteText(kSampleUnit))
            // Nobody logs in to the sample; whoever starts from it sets his own password.
            && db.Execute(QStringLiteral("Update OPR Set PSD=") + QuoteText(kOprNoPasswordYet)) && trans.Commit();
        if (!ok)
            build.Fail();
    }
    // The version is written after the chart has been committed, so a build that failed earlier
    // does not get this far.
    ok = ok && (session->WriteDataFileVersion(&db) != 0 || build.Fail());
    // A sample of an earlier build is replaced in one step.
    ok = ok && build.Finish(true);
    return ok || fail(build.Error());
}

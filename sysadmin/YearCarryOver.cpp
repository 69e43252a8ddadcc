#include "sysadmin/YearCarryOver.h"

#include "foundation/database/DataFileBuild.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/util/MessageSink.h"
#include "shell/AppAccessors.h"
#include "shell/Opr.h"
#include "shell/AppSession.h"
#include "shell/SysTab.h"

#include <QDir>
#include <QFileInfo>

namespace {

std::function<void(const char*)>& carryOverStepHook()
{
    static std::function<void(const char*)> hook;
    return hook;
}

void carryOverStep(const char* name)
{
    if (carryOverStepHook())
        carryOverStepHook()(name);
}

int refuseCarryOver(const QString& text, QoNewFileField field, CNewDataFileResult& result)
{
    result.refusal = text;
    result.focus = field;
    return 0;
}

QString carryYearText(int year)
{
    return QStringLiteral("%1").arg(year, 4, 10, QLatin1Char('0'));
}

// The copy of a data file in the newer format: every table, the years before the kept ones
// cleared, then the previous file cut and locked in its single-user transaction, the new
// file renamed while that transaction is open. 1, or 0 with why in the build's error.
int copyWholeFile(CQoSession& session, CQodbs& previous, const CSysTab& record, CQoDataFileBuild& build, int year,
                  bool& renamed)
{
    CQodbs& target = build.Db();
    if (target.CopyAllTables(&previous) < 0)
        return build.Fail();
    const int firstYear = record.GetInt(CSysTab::ColFirstYear);
    const int kept = record.GetKeptYears();
    int newFirstYear = firstYear;
    if (year - firstYear > kept) {
        newFirstYear = year - kept;
        if (!session.ClearPeriodData(&target, firstYear, newFirstYear))
            return build.Fail();
    }
    if (!session.PrepareNewYear(&target, newFirstYear, year, carryYearText(year) + QStringLiteral("00")))
        return build.Fail();
    carryOverStep("carry-copied");

    const int previousYear = record.Year();
    CQoTransaction cut(&previous, CQoTransaction::SingleUser);
    if (!cut)
        return build.Fail(previous);
    if (!session.DeleteRangeInTables(&previous, -1, year, -1)
        || !session.PrepareNewYear(&previous, firstYear, previousYear,
                                   carryYearText(previousYear) + QStringLiteral("12"))) {
        build.Fail(previous);
        cut.Rollback(false);
        return 0;
    }
    if (!build.Finish()) {
        cut.Rollback(false);
        return 0;
    }
    renamed = true;
    carryOverStep("carry-renamed");
    return cut.Commit() ? 1 : build.Fail(previous);
}

} // namespace

void SetYearCarryOverStepHook(std::function<void(const char* step)> hook)
{
    carryOverStepHook() = std::move(hook);
}

int RunYearCarryOver(const CYearCarryOverInput& input, CNewDataFileResult& result, QString* adminPassword)
{
    result = CNewDataFileResult();
    CQoSession* session = GetQoSession();
    if (!session)
        return 0;
    const int previousYear = input.year - 1;

    CQodbs previous(input.kind);
    CSysTab record(input.kind);
    record.SetYear(previousYear);
    {
        CQoShowErrors quiet(&previous, false);
        if (!previous.Open(input.previousName, input.info) || !record.Load(&previous, false)) {
            QString text = QStringLiteral("打开源数据文件“%1” 失败！").arg(input.previousName);
            if (!previous.GetLastError().isEmpty())
                text += u'\n' + previous.GetLastError();
            return refuseCarryOver(text, QoNewFileField::Location, result);
        }
    }
    // A previous file of another program version is not carried over; the version check says why.
    if (DescribeDataFileVersion(&previous) != 0)
        return 0;
    record.db = &previous;
    record.dbKind = input.kind;
    record.dataFile = input.previousName;

    const QString question = QStringLiteral("真的要创建新年度文件“%1” ，并执行%2→%3年数据结转吗？")
                                 .arg(input.newName, carryYearText(previousYear), carryYearText(input.year));
    if (QoAskQuestion(question, QoMsgYesNoCancel) != QoAnswerYes)
        return 0;

    COpr admin;
    const int found = admin.FindByCode(&previous, kOprAdministrator, 0);
    if (found < 0)
        return refuseCarryOver(previous.GetLastError(), QoNewFileField::Year, result);
    if (found == 0 || admin.GetCode() != kOprAdministrator)
        return refuseCarryOver(QStringLiteral("上年度数据文件“%1”无系统管理员！").arg(input.previousName), QoNewFileField::Year,
                      result);
    const QString prompt = QStringLiteral("请录入%1年度系统管理员的密码：").arg(carryYearText(previousYear));
    QString typed;
    if (!input.confirm || !input.confirm(&previous, admin, prompt, &typed))
        return 0;

    if (input.kind != QoDbServer) {
        const QString folder = QFileInfo(input.newName).absolutePath();
        if (!QDir().mkpath(folder))
            return refuseCarryOver(QStringLiteral("创建下列数据文件失败：\n%1！").arg(input.newName), QoNewFileField::Year, result);
    }
    CQoDataFileBuild build(input.kind, input.info, input.newName);
    CQodbs& target = build.Db();
    if (!build.Create() || (session->CheckTables(&target) == 0 && !build.Fail())) {
        QString text = QStringLiteral("创建下列数据文件失败：\n%1！").arg(input.newName);
        if (!build.Error().isEmpty())
            text += u'\n' + build.Error();
        return refuseCarryOver(text, QoNewFileField::Year, result);
    }

    // The backup offer and the modules' objections concern the previous year only.
    bool checked = record.OfferBackupBeforeChange(QStringLiteral("年度结转")) != 0;
    const int closedYear = record.GetStr(CSysTab::ColClosed).left(4).toInt();
    for (int y = closedYear; checked && y <= previousYear; ++y)
        checked = session->ConfirmWithModules(&previous, y, 12, nullptr) != 0;
    if (checked && session->HasMonthEndClosing() && !input.automatic) {
        checked = QoAskQuestion(QStringLiteral("执行结转后，上年度账将被加锁，永远不能再作修改。")
                                    + QStringLiteral("其实在上年度数据中可以接着做下年度的账务，过一段时间后，")
                                    + QStringLiteral("若上年度的账务确定没什么问题了，再作年度结转！\n")
                                    + QStringLiteral("你真的要执行年度数据结转吗？"),
                                QoMsgYesNoCancel)
            == QoAnswerYes;
    }
    if (!checked)
        return 0;

    int done = 0;
    bool renamed = false;
    {
        CQoShowErrors quietTarget(&target, false);
        CQoShowErrors quietPrevious(&previous, false);
        if (record.carryForwardMode == 0) {
            done = session->SplitYearData(&previous, &target, previousYear, input.year, [&] {
                if (!build.Finish())
                    return false;
                renamed = true;
                carryOverStep("carry-renamed");
                return true;
            });
            if (!done)
                build.Fail();
        } else {
            done = copyWholeFile(*session, previous, record, build, input.year, renamed);
        }
    }
    if (!done) {
        previous.Close();
        // The previous file did not commit its cut: the new file, already renamed, goes too, so
        // that the year stays where it was.
        if (renamed) {
            CQodbs dropper(input.kind);
            dropper.DropDatabase(input.newName, input.info);
        }
        const QString error = build.Error();
        QoShowMessage(error.isEmpty() ? QStringLiteral("有错误") : error, QoMsgKind::Error);
        return 0;
    }
    QoShowMessage(QStringLiteral("结转完毕"), QoMsgKind::Info);
    result.created = input.newName;
    if (adminPassword)
        *adminPassword = typed;
    return 1;
}

/*
 * Turns the previous year's data file into the new year's, one attempt per call. Each step first
 * looks in the outcome for what an earlier attempt finished, so a call repeated after an answer
 * goes straight on to the next open step. The order is open and check, consent, password, begin
 * the new file, backup, modules, final question, then the move itself. The record's carry-forward
 * mode picks either a split done by the session or a whole copy cut down here. Both set a renamed
 * flag once the new file has its final name, and a later failure uses it to remove that file.
 */
#include "sysadmin/YearCarryOver.h"

#include "foundation/database/DataFileBuild.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/util/MessageSink.h"
#include "foundation/util/QoQuestion.h"
#include "shell/AppAccessors.h"
#include "shell/Opr.h"
#include "shell/AppSession.h"
#include "shell/SysTab.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace {

std::function<void(const char*)>& carryOverStepHook()
{
    // Being local to the function, the hook is built on first use, so it can be set at any point
    // of program start.
    static std::function<void(const char*)> hook;
    return hook;
}

void carryOverStep(const char* name)
{
    if (carryOverStepHook())
        carryOverStepHook()(name);
}

// Gives back 0 so that a caller can record the refusal and return in one statement.
int refuseCarryOver(const QString& text, QoNewFileField field, CNewDataFileResult& result)
{
    result.refusal = text;
    result.focus = field;
    return 0;
}

QString carryYearText(int year)
{
    // Pads to four digits because a two-digit month is appended to it: 2023 and 12 make 202312,
    // and readers take the year back with left(4).
    return QStringLiteral("%1").arg(year, 4, 10, QLatin1Char('0'));
}

// The copy of a data file in the newer format: every table, the years before the kept ones
// cleared, then the previous file cut and locked in its single-user transaction, the new
// file renamed while that transaction is open. 1, or 0 with why in the build's error.
int copyWholeFile(CQoSession& session, CQodbs& previous, const CSysTab& record, CQoDataFileBuild& build, int year,
                  bool& renamed)
{
    CQodbs& target = build.Db();
    // Only a negative result is a failure.
    if (target.CopyAllTables(&previous) < 0)
        return build.Fail();
    // With first year 2018, new year 2024 and 2 kept years, 6 > 2 moves the start to 2022 and the
    // years from 2018 up to it are cleared. When the distance is no larger than the kept years,
    // the old start stays and nothing is cleared.
    const int firstYear = record.GetInt(CSysTab::ColFirstYear);
    const int kept = record.GetKeptYears();
    int newFirstYear = firstYear;
    if (year - firstYear > kept) {
        newFirstYear = year - kept;
        if (!session.ClearPeriodData(&target, firstYear, newFirstYear))
            return build.Fail();
    }
    // The closing mark is the new year with month 00, 202400 for 2024, which sorts before each
    // real month of that year.
    if (!session.PrepareNewYear(&target, newFirstYear, year, carryYearText(year) + QStringLiteral("00")))
        return build.Fail();
    carryOverStep("carry-copied");

    const int previousYear = record.Year();
    // Taken only after the long copy is complete, so the previous file is held alone just for the
    // cut and the rename.
    CQoTransaction cut(&previous, CQoTransaction::SingleUser);
    if (!cut)
        return build.Fail(previous);
    // The previous file keeps its own first year and gets month 12 as its closing mark, 202312 for
    // 2023, which closes that whole year.
    if (!session.DeleteRangeInTables(&previous, -1, year, -1)
        || !session.PrepareNewYear(&previous, firstYear, previousYear,
                                   carryYearText(previousYear) + QStringLiteral("12"))) {
        // The error is recorded before the rollback, which works on the same connection.
        build.Fail(previous);
        cut.Rollback(false);
        return 0;
    }
    // The rename comes while the cut can still be undone: if it fails, the previous file goes back
    // to what it was.
    if (!build.Finish()) {
        cut.Rollback(false);
        return 0;
    }
    // Set before the commit, so that a failed commit makes the caller drop the file that already
    // has its final name.
    renamed = true;
    carryOverStep("carry-renamed");
    return cut.Commit() ? 1 : build.Fail(previous);
}

} // namespace

void SetYearCarryOverStepHook(std::function<void(const char* step)> hook)
{
    // An empty function switches the hook off, since each step tests it before the call.
    carryOverStepHook() = std::move(hook);
}

// Constructor and destructor are defined here because the unique_ptr members need the complete
// types, which the header only declares.
CYearCarryOverOutcome::CYearCarryOverOutcome() = default;
CYearCarryOverOutcome::~CYearCarryOverOutcome() = default;

int RunYearCarryOver(const CYearCarryOverInput& input, CQoQuestion& question, CYearCarryOverOutcome& outcome)
{
    // Clears a question left from the last attempt, so that IsPending below speaks of this attempt
    // alone. Consents already given are still read with IsGranted.
    question.Withdraw();
    CNewDataFileResult& result = outcome.result;
    // The result starts afresh on each attempt, while the told messages add up across attempts.
    result = CNewDataFileResult();
    // The end of the carry-over: the new file begun goes first, then the previous file.
    const auto stop = [&] {
        // The record points at the previous file's connection, so it goes before it. The flags for
        // password, backup and agreed years are not reset here, so another carry-over needs a new
        // outcome.
        outcome.build.reset();
        outcome.record.reset();
        outcome.previous.reset();
        return 0;
    };
    const auto refuse = [&](const QString& text, QoNewFileField field) {
        stop();
        return refuseCarryOver(text, field, result);
    };
    // A question waits: what was opened and begun stays for the attempt after the answer; any
    // other stop ends the carry-over.
    const auto stopOrAsk = [&] { return question.IsPending() ? 0 : stop(); };
    CQoSession* session = GetQoSession();
    if (!session)
        return stop();
    const int previousYear = input.year - 1;

    if (!outcome.previous) {
        outcome.previous = std::make_unique<CQodbs>(input.kind);
        outcome.record = std::make_unique<CSysTab>(input.kind);
        CQodbs& opened = *outcome.previous;
        CSysTab& loaded = *outcome.record;
        // Set before the load, which compares the stored year with it.
        loaded.SetYear(previousYear);
        {
            // The failure is put into the refusal text instead of being shown by the connection.
            CQoShowErrors quiet(&opened, false);
            if (!opened.Open(input.previousName, input.info) || !loaded.Load(&opened, false)) {
                QString text = QStringLiteral("打开源数据文件“%1” 失败！").arg(input.previousName);
                if (!opened.GetLastError().isEmpty())
                    text += u'\n' + opened.GetLastError();
                return refuse(text, QoNewFileField::Location);
            }
        }
        // A previous file of another program version is not carried over; the version check says why.
        QString version;
        if (DescribeDataFileVersion(&opened, version) != 0) {
            outcome.told << CQoToldMessage{QoMsgKind::Error, version};
            return stop();
        }
        loaded.db = &opened;
        loaded.dbKind = input.kind;
        loaded.dataFile = input.previousName;
    }
    CQodbs& previous = *outcome.previous;
    CSysTab& record = *outcome.record;

    if (!question.IsGranted(kCarryOverConsent)) {
        question.Raise(QStringLiteral("真的要创建新年度文件“%1” ，并执行%2→%3年数据结转吗？")
                           .arg(input.newName, carryYearText(previousYear), carryYearText(input.year)),
                       kCarryOverConsent, QoMsgYesNoCancel);
        return stopOrAsk();
    }

    // The administrator is looked up and his password asked once, whatever questions follow.
    if (!outcome.adminConfirmed) {
        COpr admin;
        const int found = admin.FindByCode(&previous, kOprAdministrator, 0);
        if (found < 0)
            return refuse(previous.GetLastError(), QoNewFileField::Year);
        // The code is compared as well, so an operator found under another code does not pass for
        // the administrator.
        if (found == 0 || admin.GetCode() != kOprAdministrator)
            return refuse(QStringLiteral("上年度数据文件“%1”无系统管理员！").arg(input.previousName), QoNewFileField::Year);
        const QString prompt = QStringLiteral("请录入%1年度系统管理员的密码：").arg(carryYearText(previousYear));
        QString typed;
        // A declined password ends the carry-over with no refusal text.
        if (!input.confirm || !input.confirm(&previous, admin, prompt, &typed))
            return stop();
        outcome.adminConfirmed = true;
        outcome.adminPassword = typed;
    }

    if (!outcome.build) {
        // A server database has no folder to make; for the other kinds missing parent folders are
        // created, and an existing one is accepted.
        if (input.kind != QoDbServer) {
            const QString folder = QFileInfo(input.newName).absolutePath();
            if (!QDir().mkpath(folder))
                return refuse(QStringLiteral("创建下列数据文件失败：\n%1！").arg(input.newName), QoNewFileField::Year);
        }
        outcome.build = std::make_unique<CQoDataFileBuild>(input.kind, input.info, input.newName);
        CQoDataFileBuild& made = *outcome.build;
        // Fail() returns 0, so its negation is true: it is called here only to take the
        // connection's error into the build before the text is put together.
        if (!made.Create() || (session->CheckTables(&made.Db()) == 0 && !made.Fail())) {
            QString text = QStringLiteral("创建下列数据文件失败：\n%1！").arg(input.newName);
            if (!made.Error().isEmpty())
                text += u'\n' + made.Error();
            return refuse(text, QoNewFileField::Year);
        }
    }
    CQoDataFileBuild& build = *outcome.build;
    CQodbs& target = build.Db();

    // The backup offer and the modules' objections concern the previous year only; the modules
    // decide without the operator.
    if (!record.OfferBackupBeforeChange(QStringLiteral("年度结转"), question, kCarryOverBackupConsent, outcome.told,
                                        outcome.backedUp))
        return stopOrAsk();
    // If the closing mark is 202211 and the previous year 2023, the modules are asked about 2022
    // and 2023. Once they agree to 2022, a repeated call starts at 2023.
    const int closedYear = record.GetStr(CSysTab::ColClosed).left(4).toInt();
    for (int y = std::max(closedYear, outcome.modulesAgreedYear + 1); y <= previousYear; ++y) {
        // The years beyond the bits of the question share the last one.
        const int bit = std::min(y - closedYear, 29 - 3);
        QString refusal;
        if (!session->ConfirmWithModules(&previous, y, 12, question, &refusal, QoModuleQuestions::NotAsked,
                                         kCarryOverModulesConsent << bit)) {
            if (!refusal.isEmpty())
                outcome.told << CQoToldMessage{QoMsgKind::Error, refusal};
            return stopOrAsk();
        }
        outcome.modulesAgreedYear = y;
    }
    if (session->HasMonthEndClosing() && !input.automatic && !question.IsGranted(kCarryOverFinalConsent)) {
        question.Raise(QStringLiteral("执行结转后，上年度账将被加锁，永远不能再作修改。")
                           + QStringLiteral("其实在上年度数据中可以接着做下年度的账务，过一段时间后，")
                           + QStringLiteral("若上年度的账务确定没什么问题了，再作年度结转！\n")
                           + QStringLiteral("你真的要执行年度数据结转吗？"),
                       kCarryOverFinalConsent, QoMsgYesNoCancel);
        return stopOrAsk();
    }

    int done = 0;
    bool renamed = false;
    {
        CQoShowErrors quietTarget(&target, false);
        CQoShowErrors quietPrevious(&previous, false);
        if (record.carryForwardMode == 0) {
            // The callback gives the new file its final name from within the split; returning
            // false reports that this failed.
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
        // Read before stop(), which destroys the build that holds the text.
        const QString error = build.Error();
        outcome.told << CQoToldMessage{QoMsgKind::Error, error.isEmpty() ? QStringLiteral("有错误") : error};
        return stop();
    }
    outcome.told << CQoToldMessage{QoMsgKind::Info, QStringLiteral("结转完毕")};
    result.created = input.newName;
    // Used here for its clean-up only; the result and the confirmed password stay in the outcome
    // for the caller.
    stop();
    return 1;
}

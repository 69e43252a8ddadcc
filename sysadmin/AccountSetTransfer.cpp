/*
 * Copies the data files of one account set into a new set, or merges them into an existing one.
 * Both operations turn the transfer description into CAccountSet values, work out the years
 * concerned and refuse early when something is missing. Without consent a run only raises a
 * question and returns 0; the caller then makes the same call again, so everything before the
 * question is repeated. Conversion checks every year before creating the first target, while
 * merging handles each common year by itself and gathers the outcomes in one report.
 */
#include "sysadmin/AccountSetTransfer.h"

#include "codetables/CQodw.h"
#include "foundation/database/DataFileBuild.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/database/RecordSql.h"
#include "foundation/database/SqlConditions.h"
#include "foundation/util/MessageSink.h"
#include "foundation/util/QoQuestion.h"
#include "shell/AppAccessors.h"
#include "shell/AppSession.h"
#include "shell/BookDirHooks.h"
#include "shell/BookDirNames.h"
#include "shell/DataFileInUse.h"
#include "shell/DataFileNames.h"
#include "shell/Opr.h"
#include "sysadmin/NewDataFile.h"

#include <QDir>
#include <QFileInfo>

namespace {

bool yearly()
{
    return AreDataFilesYearly() != 0;
}

// The length test keeps a bare "/" intact, so a root folder does not turn into an empty path;
// "C:/sets//" becomes "C:/sets".
QString withoutTrailingSeparators(QString text)
{
    while (text.size() > 1 && (text.endsWith(u'/') || text.endsWith(u'\\')))
        text.chop(1);
    return text;
}

// Opens a year file of a set; a source only for reading. Quiet: the caller says what failed.
bool openYear(CQodbs& db, const CAccountSet& set, int year, bool readOnly)
{
    db.SetKind(set.kind);
    db.SetReadOnly(readOnly);
    db.SetShowErrors(false);
    const QString name = set.YearFile(year);
    if (set.kind != QoDbServer && !QFileInfo(name).isFile()) {
        db.SetErrorText(QStringLiteral("数据文件“%1”不存在！").arg(name));
        return false;
    }
    return db.Open(name, set.info);
}

// The busy window of the hooks, shown while the object lives unless hidden for good earlier.
class CTransferBusy {
public:
    // Only a reference to the hooks is kept, so they must outlive this object.
    explicit CTransferBusy(const CAccountSetTransferHooks& hooks) : m_hooks(hooks)
    {
        if (m_hooks.showBusy)
            m_hooks.showBusy();
    }
    // Can run several times, for instance once per failed year of a conversion, so the hook must
    // accept repeated calls. Nothing shows the window again afterwards.
    void Hide()
    {
        if (m_hooks.hideBusy)
            m_hooks.hideBusy();
    }

private:
    const CAccountSetTransferHooks& m_hooks;
};

void tellError(QoToldMessages& told, const QString& text)
{
    told << CQoToldMessage{QoMsgKind::Error, text};
}

QString yearList(const QList<int>& years)
{
    QStringList texts;
    for (int year : years)
        texts << QString::number(year);
    return texts.join(u',');
}

} // namespace

QString CAccountSet::YearFile(int year) const
{
    // The year is padded to four digits, and left out when data files are not yearly, so that
    // every year then gives the same name. With place "vqd0001" the server name for 2024 is
    // "vqd00012024".
    const QString yearText = yearly() ? QStringLiteral("%1").arg(year, 4, 10, QLatin1Char('0')) : QString();
    if (kind == QoDbServer)
        return place + yearText;
    // For the folder "sets/0001" the base name is "2024" when files are yearly, else the folder's
    // own name "0001".
    return ResolveDataFileCase(place + u'/' + (yearly() ? yearText : QFileInfo(place).fileName()) + u'.' + BookDirExt());
}

QString CAccountSet::Text() const
{
    // Cuts as many characters as the extension has, so "vqd0001" shows as "0001" with a
    // three-letter extension; place must begin with that extension.
    return kind == QoDbServer ? place.mid(BookDirExt().size()) : place;
}

CAccountSet SourceAccountSet(const CAccountSetTransfer& transfer)
{
    CAccountSet set;
    set.kind = transfer.sourceKind;
    set.info = transfer.sourceInfo;
    QString file = transfer.sourceFile.trimmed();
    if (set.kind == QoDbServer) {
        // A prepared source names one yearly database, so its last four characters are the year:
        // "vqd00012024" becomes "vqd0001".
        if (transfer.preparedSource && yearly())
            file.chop(4);
        set.place = file.toLower();
        return set;
    }
    if (transfer.preparedSource) {
        set.place = QFileInfo(file).path();
    } else {
        // A folder chosen in the list comes as "<folder>.<ext>".
        const QString suffix = u'.' + BookDirExt();
        if (file.endsWith(suffix, Qt::CaseInsensitive))
            file.chop(suffix.size());
        set.place = withoutTrailingSeparators(file);
    }
    return set;
}

CAccountSet TargetAccountSet(const CAccountSetTransfer& transfer)
{
    CAccountSet set;
    set.kind = transfer.target.kind;
    set.info = transfer.target.info;
    // Gives the same extension-and-number form that SourceAccountSet produces, so YearFile works
    // alike on both sets and a merge can compare the names.
    set.place = set.kind == QoDbServer ? BookDirExt().toLower() + transfer.target.number.trimmed()
                                       : withoutTrailingSeparators(transfer.target.location.trimmed());
    return set;
}

bool ListAccountSetYears(const CAccountSet& set, QList<int>& years, QString* error)
{
    years.clear();
    // Accepts exactly four digits and drops repeats, so a year is listed once even when several
    // names carry it.
    const auto take = [&](const QString& yearText) {
        bool digits = yearText.size() == 4;
        for (QChar c : yearText)
            digits = digits && c.isDigit();
        if (digits && !years.contains(yearText.toInt()))
            years << yearText.toInt();
    };
    if (set.kind == QoDbServer) {
        CQodbs master(QoDbServer);
        master.SetShowErrors(false);
        QStringList names;
        if (!master.Open(QLatin1String(kQoMaintenanceDb), set.info) || master.GetDatabaseNames(names) < 0) {
            if (error)
                *error = QStringLiteral("无法连接到数据源：%1！").arg(set.info.server) + u'\n' + master.GetLastError();
            return false;
        }
        for (const QString& name : names) {
            // The exact length keeps out other numbers that merely begin alike: for "vqd0001" only
            // names of 11 characters pass, and "vqd00012024" gives 2024.
            if (name.size() == set.place.size() + 4 && name.startsWith(set.place, Qt::CaseInsensitive))
                take(name.right(4));
        }
    } else {
        const QDir folder(set.place);
        if (!folder.exists()) {
            if (error)
                *error = QStringLiteral("账套“%1”不存在！").arg(set.place);
            return false;
        }
        for (const QFileInfo& file : folder.entryInfoList(QDir::Files)) {
            if (IsYearFileName(file.fileName()))
                take(file.completeBaseName());
        }
    }
    // Names arrive in whatever order the server or folder lists them; sorting lets the callers
    // work from the oldest year to the newest.
    std::sort(years.begin(), years.end());
    return true;
}

// ----------------------------------------------------------------------------- conversion

int ConvertAccountSet(const CAccountSetTransfer& transfer, CQoQuestion& question, QoToldMessages& told,
                      QString* created, const CAccountSetTransferHooks& hooks)
{
    question.Withdraw();
    CQoSession* session = GetQoSession();
    if (session == nullptr)
        return 0;
    const CAccountSet source = SourceAccountSet(transfer);
    QList<int> years;
    QString error;
    if (!ListAccountSetYears(source, years, &error)) {
        tellError(told, error);
        return 0;
    }
    if (years.isEmpty()) {
        tellError(told, QStringLiteral("账套“%1”下没有数据文件！").arg(source.Text()));
        return 0;
    }
    if (!question.IsGranted(kAccountSetTransferConsent)) {
        question.Raise(QStringLiteral("真的要转换吗？"), kAccountSetTransferConsent, QoMsgYesNoCancel);
        return 0;
    }
    CTransferBusy wait(hooks);
    const auto stop = [&](const QString& text) {
        wait.Hide();
        if (!text.isEmpty())
            tellError(told, text);
        return 0;
    };

    // Every year is checked before any target is made.
    QList<CNewDataFilePlace> places;
    for (int year : years) {
        CNewDataFileInput input = transfer.target;
        input.year = QString::number(year);
        CNewDataFilePlace place;
        CNewDataFileResult result;
        if (!CheckNewDataFilePlace(input, place, result))
            return stop(result.refusal);
        if (place.exists)
            return stop(QStringLiteral("下列数据文件已存在：\n%1！").arg(place.finalName));
        // A file somebody works in would be copied half old, half new.
        const QString inUse = DataFileInUseReason(source.kind, source.YearFile(year), source.info, QStringLiteral("转换"));
        if (!inUse.isEmpty())
            return stop(inUse);
        CQodbs from;
        if (!openYear(from, source, year, true))
            return stop(QStringLiteral("打开源数据文件“%1” 失败！").arg(source.YearFile(year)) + u'\n' + from.GetLastError());
        QString version;
        if (DescribeDataFileVersion(&from, version) != 0)
            return stop(version);
        // Any failed check returns, so places ends up parallel to years and the next loop can use
        // one index for both.
        places << place;
    }

    QString last;
    for (qsizetype i = 0; i < years.size(); ++i) {
        const CNewDataFilePlace& place = places[i];
        if (transfer.target.kind != QoDbServer && !QDir().mkpath(QFileInfo(place.finalName).path()))
            return stop(QStringLiteral("创建下列数据文件失败：\n%1！").arg(place.finalName));
        CQoDataFileBuild build(transfer.target.kind, transfer.target.info, place.finalName);
        // Failing to create a target ends the whole run and leaves the years finished before it in
        // place, whereas a failed copy further down costs only its own year.
        if (!build.Create()) {
            QString text = QStringLiteral("创建下列数据文件失败：\n%1！").arg(place.finalName);
            if (!build.Error().isEmpty())
                text += u'\n' + build.Error();
            return stop(text);
        }
        CQodbs& to = build.Db();
        CQodbs from;
        bool ok = openYear(from, source, years[i], true) || build.Fail(from);
        // Each step runs only while ok holds: the tables are checked before rows are copied, and
        // Finish is reached only after the copy succeeded.
        ok = ok && (session->CheckTables(&to) != 0 || build.Fail());
        ok = ok && (to.CopyAllTables(&from) >= 0 || build.Fail());
        ok = ok && build.Finish();
        if (!ok) {
            // This year's target is gone with its build; the next year goes on.
            wait.Hide();
            tellError(told, build.Error().isEmpty() ? QStringLiteral("转换“%1”失败！").arg(place.finalName) : build.Error());
            continue;
        }
        // Set only after Finish succeeded. Years ascend, so this ends as the newest year
        // converted; it stays empty if no year succeeded, although the function still returns 1.
        last = place.finalName;
    }
    wait.Hide();
    told << CQoToldMessage{QoMsgKind::Info, QStringLiteral("转换完毕！")};
    if (created)
        *created = last;
    return 1;
}

// ----------------------------------------------------------------------------- merge

int MergeAccountSet(const CAccountSetTransfer& transfer, CQoQuestion& question, QoToldMessages& told,
                    const CAccountSetTransferHooks& hooks)
{
    question.Withdraw();
    CQoSession* session = GetQoSession();
    if (session == nullptr)
        return 0;
    const CAccountSet source = SourceAccountSet(transfer);
    const CAccountSet target = TargetAccountSet(transfer);
    // Compares names without regard to case, as one file can be spelled in different ways. Testing
    // a single year is enough, since YearFile builds the names of a set from the same place for
    // every year.
    const auto sameFile = [&](int year) {
        return source.kind == target.kind && source.YearFile(year).compare(target.YearFile(year), Qt::CaseInsensitive) == 0;
    };
    QList<int> sourceYears;
    QList<int> targetYears;
    QString error;
    if (transfer.preparedSource) {
        // A prepared source is one file, so its year comes from the dialog instead of a listing.
        // Text that is not a number gives 0, which goes on only if the target has such a year.
        const int year = transfer.target.year.trimmed().toInt();
        sourceYears << year;
    } else if (!ListAccountSetYears(source, sourceYears, &error)) {
        tellError(told, error);
        return 0;
    }
    if (!ListAccountSetYears(target, targetYears, &error)) {
        tellError(told, error);
        return 0;
    }
    QList<int> common;
    // Source years the target lacks are dropped without a message: 2022, 2023 and 2024 against
    // 2023, 2024 and 2025 leave 2023 and 2024.
    for (int year : sourceYears) {
        if (targetYears.contains(year))
            common << year;
    }
    if (common.isEmpty()) {
        tellError(told, QStringLiteral("账套“%1”下，没有和当前账套“%2”下相同年度的数据文件").arg(source.Text(), target.Text()));
        return 0;
    }
    // A set merged into itself would count every row twice.
    if (sameFile(common.first())) {
        tellError(told, QStringLiteral("请另选账套！"));
        return 0;
    }
    if (!question.IsGranted(kAccountSetTransferConsent)) {
        question.Raise(QStringLiteral("真的要把账套“%1”下，%2年度的数据，并到当前账套“%3”下相同年度的数据文件中吗？")
                           .arg(source.Text(), yearList(common), target.Text()),
                       kAccountSetTransferConsent, QoMsgYesNoCancel);
        return 0;
    }

    CTransferBusy wait(hooks);
    QString report = target.Text() + QStringLiteral("\n---> ") + source.Text() + u'\n';
    // The password is asked once, for the first common year that passes the checks below; later
    // years rely on that answer.
    bool confirmed = false;
    for (int year : common) {
        const QString head = QStringLiteral("%1年：").arg(year);
        // Rows go only into a data file nobody works in, and never into the program's own.
        const QString inUse = DataFileInUseReason(target.kind, target.YearFile(year), target.info, QStringLiteral("并入数据"));
        if (!inUse.isEmpty()) {
            report += head + inUse + u'\n';
            continue;
        }
        // Declared before the transaction, so that on leaving the block the transaction object is
        // destroyed while both connections still exist.
        CQodbs to;
        CQodbs from;
        if (!openYear(to, target, year, false)) {
            report += head + to.GetLastError() + u'\n';
            continue;
        }
        if (!openYear(from, source, year, true)) {
            report += head + from.GetLastError() + u'\n';
            continue;
        }
        QString version;
        if (DescribeDataFileVersion(&to, version) != 0 || DescribeDataFileVersion(&from, version) != 0) {
            tellError(told, version);
            return 0;
        }
        // Differing units cost only this year: the reason goes into the report and the loop moves
        // on, as with a file that cannot be opened.
        if (!CompareUnitsOfFiles(&to, &from)) {
            report += head + to.GetLastError() + u'\n';
            continue;
        }
        if (!confirmed) {
            COpr admin;
            const int found = CQordsSql::Select(admin, &to, 0, QStringLiteral("Where OPNO=") + QuoteText(kOprAdministrator));
            if (found != 1) {
                wait.Hide();
                tellError(told, QStringLiteral("数据文件“%1”无系统管理员！").arg(target.YearFile(year)));
                return 0;
            }
            // The busy window has to be gone before a dialog asks for input, and it does not come
            // back for the remaining years.
            wait.Hide();
            const QString prompt = QStringLiteral("目标账套%1年度管理员密码：").arg(year);
            const bool proved = hooks.confirmAdministrator ? hooks.confirmAdministrator(&to, admin, prompt)
                                                           : RunComparePasswordDlg(&to, admin, prompt, nullptr);
            if (!proved)
                return 0;
            confirmed = true;
        }
        // The whole year goes in, or nothing of it.
        CQoTransaction trans(&to);
        if (!trans) {
            report += head + to.GetLastError() + u'\n';
            continue;
        }
        const int taken = session->MergeDataFiles(&to, &from);
        // A positive count is a success only if the commit works too. Zero means there was nothing
        // to merge, and a negative count or a failed commit falls to the last branch.
        if (taken > 0 && trans.Commit()) {
            report += head + QStringLiteral("合并成功\n");
        } else if (taken == 0) {
            trans.Rollback(false);
            report += head + QStringLiteral("没有合并内容\n");
        } else {
            // Read before the rollback, which uses the same connection and could replace the last
            // error.
            const QString why = to.GetLastError();
            trans.Rollback(false);
            report += head + why + u'\n';
        }
    }
    wait.Hide();
    told << CQoToldMessage{QoMsgKind::Info, report};
    return 1;
}

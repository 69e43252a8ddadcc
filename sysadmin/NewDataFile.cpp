/*
 * Checks the request for a new data file, builds the file and fills it from a template or with the
 * modules' first rows. CreateNewDataFile finishes its checks and questions before it makes
 * anything; from then on a CQoDataFileBuild holds the half-made file, and the ok flag makes later
 * steps skip once one has failed. A pending question ends the call with 0, so the caller calls
 * again with the same question object and the checks run anew. ListTemplateDataFiles finds the
 * files that can serve as a template.
 */
#include "sysadmin/NewDataFile.h"

#include "foundation/database/CQoList.h"
#include "foundation/database/DataFileBuild.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/database/SqlConditions.h"
#include "foundation/database/SysCsTab.h"
#include "foundation/util/QoQuestion.h"
#include "shell/AppAccessors.h"
#include "shell/BookDirNames.h"
#include "shell/DataFileNames.h"
#include "shell/Opr.h"
#include "shell/AppSession.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

namespace {

QString trimSeparators(QString path)
{
    path = path.trimmed();
    // The size test keeps a lone separator: "/data//" becomes "/data", but "/" stays the root
    // instead of becoming an empty location.
    while (path.size() > 1 && (path.endsWith(u'/') || path.endsWith(u'\\')))
        path.chop(1);
    return path;
}

bool allDigits(const QString& text)
{
    if (text.isEmpty())
        return false;
    for (QChar c : text) {
        // Compared with the plain digits 0 to 9, so a sign, an inner blank or a digit of another
        // script is refused.
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

// Refuses with the message and names the input to focus.
int refuse(const QString& text, QoNewFileField field, CNewDataFileResult& result)
{
    result.refusal = text;
    result.focus = field;
    return 0;
}

// Fills the new data file from a sample data file: its tables without periods (the chart, the
// operators, the parameters), the year of the new file, and no operator with a password of
// the sample's. 1 used, 0 the sample could not be opened (nothing copied), -1 a failure after
// the copy began (why in db).
int copyTemplate(CQoSession& session, const CNewDataFileInput& input, CQodbs& db, int year)
{
    CQodbs sample(input.templateKind);
    {
        CQoShowErrors quiet(&sample, false);
        // Opening a missing SQLite file would make an empty one.
        const QString& path = input.templateFile;
        // The order matters: the file test must come before Open, and the version can be read only
        // from an open connection. A template on a server has no path to test.
        if ((input.templateKind != QoDbServer && !QFileInfo(path).isFile()) || !sample.Open(path, input.templateInfo)
            || !IsOwnVersionDataFile(&sample))
            return 0;
    }
    if (!session.CopyYearlessTables(&db, &sample, year))
        return -1;
    const QString yearText = QString::number(year);
    // For 2024 the period passed is "202400", month 00 of the new year, the form the month-end
    // code uses before January is closed.
    if (!session.PrepareNewYear(&db, year, year, yearText + QStringLiteral("00")))
        return -1;
    // The sample's passwords are nobody's here; the administrator gets his own afterwards.
    if (!db.Execute(QStringLiteral("Update OPR Set PSD=") + QuoteText(kOprNoPasswordYet)))
        return -1;
    return 1;
}

} // namespace

// Both numbers start at -1, so values that were not read do not pass for a match. The flags must
// be positive before their lowest bit is tested, because a negative result such as -1 has that bit
// set too. Without a session the answer is false.
bool IsOwnVersionDataFile(CQodbs* db)
{
    CQoSession* session = GetQoSession();
    int productKind = 0;
    int dbKind = 0;
    int version = -1;
    int build = -1;
    QString writer;
    const int flags = ReadDataFileVersion(db, productKind, dbKind, version, build, writer);
    return session && flags > 0 && (flags & 1) && version == session->GetVersionNumber()
        && build == session->GetBuildNumber();
}

int CheckNewDataFilePlace(const CNewDataFileInput& input, CNewDataFilePlace& place, CNewDataFileResult& result)
{
    place = CNewDataFilePlace();
    const bool server = input.kind == QoDbServer;
    const QString location = trimSeparators(input.location);
    if (!server) {
        if (location.isEmpty())
            return refuse(QStringLiteral("位置为空！"), QoNewFileField::Location, result);
        // The login opens only what this rule accepts; a file made elsewhere could not be opened.
        if (!IsAcceptableAccountFolder(location))
            return refuse(QStringLiteral("指定的账套夹不正确！"), QoNewFileField::Location, result);
        // A folder that does not exist yet is accepted here; CreateNewDataFile makes it later.
        // Only a plain file in its place is refused.
        const QFileInfo where(location);
        if (where.exists() && !where.isDir())
            return refuse(QStringLiteral("“%1”是一个已存在的文件！").arg(location), QoNewFileField::Location, result);
    } else if (!allDigits(input.number.trimmed())) {
        return refuse(QStringLiteral("序号应该是数字！"), QoNewFileField::Number, result);
    }

    const QString yearText = input.year.trimmed();
    // Text that is not all digits gives 0, and so does a number too large for an int, because
    // toInt returns 0 on overflow. The range test below then refuses both.
    place.year = allDigits(yearText) ? yearText.toInt() : 0;
    if (place.year < 1900 || place.year > 9999)
        return refuse(QStringLiteral("年度有误！"), QoNewFileField::Year, result);

    const QString placeText = server ? input.number.trimmed() : location;
    // The names need the checked year: 2024 gives the new file's name from "2024" and the previous
    // one from "2023".
    BuildDataFileName(place.finalName, server ? 1 : 0, placeText, QStringLiteral("%1").arg(place.year, 4, 10, QLatin1Char('0')));
    BuildDataFileName(place.previousName, server ? 1 : 0, placeText,
                      QStringLiteral("%1").arg(place.year - 1, 4, 10, QLatin1Char('0')));
    if (server) {
        // Databases cannot be looked up through the file system, so the maintenance database is
        // opened to ask for both names. A failed connection belongs to none of the inputs, hence
        // no focus.
        CQodbs master(input.kind);
        if (!master.Open(QLatin1String(kQoMaintenanceDb), input.info)) {
            return refuse(QStringLiteral("无法连接到数据源：%1！").arg(input.info.server) + u'\n' + master.GetLastError(),
                          QoNewFileField::None, result);
        }
        place.exists = master.DatabaseExists(place.finalName);
        place.previousExists = master.DatabaseExists(place.previousName);
    } else {
        // Anything already under the final name blocks it, even a folder, while the previous year
        // counts only when it is a real file.
        place.exists = QFileInfo::exists(place.finalName);
        place.previousExists = QFileInfo(place.previousName).isFile();
    }
    return 1;
}

int CreateNewDataFile(const CNewDataFileInput& input, CNewDataFileResult& result, CQoQuestion* question)
{
    result = CNewDataFileResult();
    // The answers are read through IsGranted and IsDeclined further down, so withdrawing the
    // pending question has to leave them standing.
    if (question)
        question->Withdraw();
    CQoSession* session = GetQoSession();
    if (!session)
        return 0;
    CNewDataFilePlace place;
    if (!CheckNewDataFilePlace(input, place, result))
        return 0;
    const int year = place.year;
    const QString& finalName = place.finalName;

    // A new data file never starts with an administrator anyone could log in as.
    bool atConfirm = false;
    // An empty text means the password is accepted; otherwise atConfirm tells which of the two
    // password inputs gets the focus.
    if (const QString why = RefuseAdministratorPassword(input.password, input.confirm, &atConfirm); !why.isEmpty())
        return refuse(why, atConfirm ? QoNewFileField::Confirm : QoNewFileField::Password, result);

    if (place.exists)
        return refuse(QStringLiteral("下列数据文件已存在：\n%1！").arg(finalName), QoNewFileField::Year, result);
    if (AreDataFilesYearly() && place.previousExists) {
        // The 0 from refuse is dropped on purpose: the text and focus are kept, but the caller
        // must see -2 to offer the carry-over.
        refuse(QStringLiteral("上年度数据文件“%1”已存在，应执行年度结转！").arg(place.previousName), QoNewFileField::Year, result);
        return -2;
    }

    // Without a question object nothing is asked and the creation goes straight on.
    if (question && !question->IsGranted(1)) {
        question->Raise(QStringLiteral("真的要创建吗？"), 1);
        return 0;
    }
    bool useTemplate = !input.templateFile.isEmpty();
    // The second question comes up only after the first was granted. Granted and declined both
    // lead past it, since either one settles whether the sample is used.
    if (useTemplate && !input.fromSource && question && !question->IsGranted(kUseTemplateConsent)
        && !question->IsDeclined(kUseTemplateConsent)) {
        question->Raise(QStringLiteral("想使用＜%1＞作为新建数据文件的模板吗？").arg(input.templateFile), kUseTemplateConsent,
                        QoMsgYesNoCancel, CQoQuestion::DeclineGoesOn);
        return 0;
    }
    // A declined question arrives here too and switches the template off. Without a question
    // object a named sample stays in use.
    if (useTemplate && !input.fromSource && question)
        useTemplate = question->IsGranted(kUseTemplateConsent);

    const QString location = trimSeparators(input.location);
    // The folder is made only after the consents, so an operator who backs out leaves no empty
    // folder behind. An existing folder counts as success.
    if (input.kind != QoDbServer && !QDir().mkpath(location))
        return refuse(QStringLiteral("创建下列数据文件失败：\n%1！").arg(finalName), QoNewFileField::Location, result);

    CQoDataFileBuild build(input.kind, input.info, finalName);
    CQodbs& db = build.Db();
    bool ok = build.Create();
    // Fail stands to the right of the "or", so it runs only when the step itself failed, and its
    // result becomes ok. The steps below follow the same pattern.
    ok = ok && (session->CheckTables(&db) != 0 || build.Fail());
    int fromTemplate = 0;
    if (ok && useTemplate) {
        // A negative result ends the creation because rows may already be half copied. With 0
        // nothing was copied: a source then refuses, while a sample leaves a notice and the file
        // gets the modules' first rows below.
        fromTemplate = copyTemplate(*session, input, db, year);
        if (fromTemplate < 0)
            ok = build.Fail();
        else if (fromTemplate == 0 && input.fromSource)
            return refuse(QStringLiteral("打开源数据文件“%1” 失败！").arg(input.templateFile), QoNewFileField::Location, result);
        else if (fromTemplate == 0)
            result.notice = QStringLiteral("打开模板数据文件“%1” 失败，").arg(input.templateFile) + QStringLiteral("模板未被使用！");
    }
    // Skipped after a successful copy, whose rows take the place of the modules' first rows.
    if (fromTemplate == 0)
        ok = ok && (session->InitNewDataFile(&db, year) != 0 || build.Fail());
    // Comes after both ways of filling the file, because the administrator's row must exist and
    // copyTemplate has just overwritten the passwords in OPR.
    if (ok && !UpdateEncodedPassword(COpr(), &db, kOprAdministrator, input.password)) {
        // The update can fail without a database error, and the operator would then see no reason.
        if (db.GetLastError().isEmpty())
            db.SetErrorText(QStringLiteral("管理员“101”的密码未能写入"));
        ok = build.Fail();
    }
    // The version marks are written last before Finish, so a build that stopped earlier does not
    // carry them.
    ok = ok && (session->WriteDataFileVersion(&db) != 0 || build.Fail());
    ok = ok && build.Finish();
    if (!ok) {
        QString text = QStringLiteral("创建下列数据文件失败：\n%1！").arg(finalName);
        if (!build.Error().isEmpty())
            text += u'\n' + build.Error();
        return refuse(text, QoNewFileField::Year, result);
    }
    result.created = finalName;
    return 1;
}

int ListTemplateDataFiles(const QString& folder, QStringList& texts, QStringList& paths)
{
    texts.clear();
    paths.clear();
    CQoSession* session = GetQoSession();
    if (!session || folder.isEmpty())
        return 0;
    QStringList found;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (QFileInfo(path).suffix().compare(session->GetDataFileExt(), Qt::CaseInsensitive) == 0)
            found << path;
    }
    // The iterator promises no order, so the paths are sorted to give the same list on each call.
    found.sort();
    for (const QString& path : std::as_const(found)) {
        CQodbs sample(QoDbLocal);
        CQoShowErrors quiet(&sample, false);
        if (!sample.Open(path, CQoConnInfo(QoDbLocal)) || !IsOwnVersionDataFile(&sample))
            continue;
        QStringList cols[2];
        if (sample.QueryColumns(QStringLiteral("Select Max(PY),Max(NA) From SysTab"), cols, 2) != 1)
            continue;
        // The query yields the year first and the unit second, and the text turns them round, as
        // in "Unit(2024)". Skipped files leave the loop before either append, so texts and paths
        // keep matching indexes.
        texts << QStringLiteral("%1(%2)").arg(cols[1].first(), cols[0].first());
        paths << path;
    }
    return int(paths.size());
}

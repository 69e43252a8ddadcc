#include "sysadmin/NewDataFile.h"

#include "foundation/database/CQoList.h"
#include "foundation/database/DataFileBuild.h"
#include "foundation/database/Qodbs.h"
#include "foundation/util/QoQuestion.h"
#include "shell/AppAccessors.h"
#include "shell/BookDirNames.h"
#include "shell/DataFileNames.h"
#include "shell/Opr.h"
#include "shell/QoApp.h"

#include <QDir>
#include <QFileInfo>

namespace {

QString trimSeparators(QString path)
{
    path = path.trimmed();
    while (path.size() > 1 && (path.endsWith(u'/') || path.endsWith(u'\\')))
        path.chop(1);
    return path;
}

bool allDigits(const QString& text)
{
    if (text.isEmpty())
        return false;
    for (QChar c : text) {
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

} // namespace

int CreateNewDataFile(const CNewDataFileInput& input, CNewDataFileResult& result, CQoQuestion* question)
{
    result = CNewDataFileResult();
    if (question)
        question->Withdraw();
    CQoApp* app = GetQoApp();
    if (!app)
        return 0;
    const bool server = input.kind == QoDbServer;

    const QString location = trimSeparators(input.location);
    if (!server) {
        if (location.isEmpty())
            return refuse(QStringLiteral("位置为空！"), QoNewFileField::Location, result);
        // The login opens only what this rule accepts; a file made elsewhere could not be opened.
        if (!IsAcceptableAccountFolder(location))
            return refuse(QStringLiteral("指定的账套夹不正确！"), QoNewFileField::Location, result);
        const QFileInfo where(location);
        if (where.exists() && !where.isDir())
            return refuse(QStringLiteral("“%1”是一个已存在的文件！").arg(location), QoNewFileField::Location, result);
    } else if (!allDigits(input.number.trimmed())) {
        return refuse(QStringLiteral("序号应该是数字！"), QoNewFileField::Number, result);
    }

    const QString yearText = input.year.trimmed();
    const int year = allDigits(yearText) ? yearText.toInt() : 0;
    if (year < 1900 || year > 9999)
        return refuse(QStringLiteral("年度有误！"), QoNewFileField::Year, result);

    // A new data file never starts with an administrator anyone could log in as.
    QString folded;
    QString foldedConfirm;
    if (input.password.isEmpty())
        return refuse(QStringLiteral("管理员密码不能为空！"), QoNewFileField::Password, result);
    if (!FoldPassword(input.password, folded))
        return refuse(QStringLiteral("密码只能由数字和字母组成，最长为%1位！").arg(kQoPasswordMaxLength),
                      QoNewFileField::Password, result);
    if (!FoldPassword(input.confirm, foldedConfirm) || folded != foldedConfirm)
        return refuse(QStringLiteral("两次输入不一致！请重新确认。"), QoNewFileField::Confirm, result);

    const QString year4 = QStringLiteral("%1").arg(year, 4, 10, QLatin1Char('0'));
    const QString place = server ? input.number.trimmed() : location;
    QString finalName;
    QString previousName;
    BuildDataFileName(finalName, server ? 1 : 0, place, year4);
    BuildDataFileName(previousName, server ? 1 : 0, place, QStringLiteral("%1").arg(year - 1, 4, 10, QLatin1Char('0')));

    CQodbs master(input.kind);
    bool exists = false;
    bool previousExists = false;
    if (server) {
        if (!master.Open(QLatin1String(kQoMaintenanceDb), input.info)) {
            return refuse(QStringLiteral("无法连接到数据源：%1！").arg(input.info.server) + u'\n' + master.GetLastError(),
                          QoNewFileField::None, result);
        }
        exists = master.DatabaseExists(finalName);
        previousExists = master.DatabaseExists(previousName);
        master.Close();
    } else {
        exists = QFileInfo::exists(finalName);
        previousExists = QFileInfo(previousName).isFile();
    }
    if (exists)
        return refuse(QStringLiteral("下列数据文件已存在：\n%1！").arg(finalName), QoNewFileField::Year, result);
    if (AreDataFilesYearly() && previousExists) {
        refuse(QStringLiteral("上年度数据文件“%1”已存在，应执行年度结转！").arg(previousName), QoNewFileField::Year, result);
        return -2;
    }

    if (question && !question->IsGranted(1)) {
        question->Raise(QStringLiteral("真的要创建吗？"), 1);
        return 0;
    }

    if (!server && !QDir().mkpath(location))
        return refuse(QStringLiteral("创建下列数据文件失败：\n%1！").arg(finalName), QoNewFileField::Location, result);

    CQoDataFileBuild build(input.kind, input.info, finalName);
    CQodbs& db = build.Db();
    bool ok = build.Create();
    ok = ok && (app->CheckTables(&db) != 0 || build.Fail());
    ok = ok && (app->InitNewDataFile(&db, year) != 0 || build.Fail());
    if (ok && !UpdateEncodedPassword(COpr(), &db, kOprAdministrator, input.password)) {
        if (db.GetLastError().isEmpty())
            db.SetErrorText(QStringLiteral("管理员“101”的密码未能写入"));
        ok = build.Fail();
    }
    ok = ok && (app->WriteDataFileVersion(&db) != 0 || build.Fail());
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

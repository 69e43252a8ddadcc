/*
 * Writes the years of a set into new data files in the unit's folder and reports the outcome.
 * CheckConversionTarget settles the folder first, since RunConversion does not check it itself.
 * RunConversion then passes the years one by one to ConvertYearIntoNewFile, which leaves the file
 * handling to CreateBookFile and supplies the converter as a callback. The outcomes gather in a
 * CCwChgRunResult, from which Message makes the closing text.
 */
#include "importers/ConversionRun.h"

#include "importers/CwGrp.h"

#include "exchange/ConvertedBookWriter.h"

#include "foundation/database/CQoList.h"
#include "foundation/database/DataFileBuild.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/database/Qodbs.h"
#include "shell/AppAccessors.h"
#include "shell/BookDirNames.h"
#include "shell/DataFileNames.h"
#include "shell/Opr.h"

#include <QDir>
#include <QFileInfo>

QString CheckConversionTarget(const QString& targetFolder, const QString& unitName, const QString& openDataFile,
                              QString& unitFolder)
{
    // Cleared first, so unitFolder stays empty on each refusal; an empty return value means
    // success.
    unitFolder.clear();
    QString target = targetFolder.trimmed();
    // "D:/books//" becomes "D:/books", so that the join below puts a single separator before the
    // name.
    while (target.size() > 1 && (target.endsWith(u'/') || target.endsWith(u'\\')))
        target.chop(1);
    if (target.isEmpty())
        return QStringLiteral("没有指定目标账套位置！");
    const QString name = CleanUnitName(unitName).trimmed();
    // Tested after cleaning, because the cleaned name is the one used. With ".." the unit's folder
    // would be the parent of the target.
    if (name.isEmpty() || name == u"." || name == u"..")
        return QStringLiteral("核算单位名称不能用作文件夹名！");
    const QString folder = target + u'/' + name;
    if (!IsAcceptableAccountFolder(folder))
        return QStringLiteral("指定的账套夹不正确！");
    // A link would put the new files wherever it points.
    if (QFileInfo(folder).isSymLink() || QFileInfo(target).isSymLink())
        return QStringLiteral("指定的账套夹不正确！");
    if (!openDataFile.isEmpty()) {
        // The folder is replaced as a whole: the open data file may lie anywhere below it.
        const QString open = QDir::cleanPath(QFileInfo(openDataFile).absolutePath());
        const QString replaced = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
        // The added "/" keeps neighbours apart: with "D:/books/A" to be replaced, an open file in
        // "D:/books/A/old" is refused, one in "D:/books/AB" is not.
        if (open == replaced || open.startsWith(replaced + u'/'))
            return QStringLiteral("文件夹“%1”中有正在使用的数据文件！").arg(folder);
    }
    unitFolder = folder;
    return QString();
}

bool ConvertYearIntoNewFile(const QString& unitFolder, int year, const QString& password,
                            const QoYearConverter& convert, QStringList& passedOver, QString* error,
                            bool replaceConsented)
{
    CQoNewBookFile request;
    request.folder = unitFolder;
    request.year = year;
    request.password = password;
    request.replaceConsented = replaceConsented;
    CQoNewBookResult result;
    const bool made = CreateBookFile(
        request, [&convert, year](CQodbs* target, QStringList& left) { return convert(target, year, left); }, result);
    // Handed over on failure as well; error, which may be null, is written only on failure.
    passedOver = result.passedOver;
    if (!made && error)
        *error = result.error;
    return made;
}

QString CCwChgRunResult::Message() const
{
    // Counts rows, not years: three rows left out in 2021 and two in 2022 make 5. The text stays
    // empty when nothing was converted, left out or failed.
    int left = 0;
    for (const QStringList& rows : passedOver)
        left += int(rows.size());
    QStringList parts;
    if (left > 0)
        parts << QStringLiteral("转换完毕，有%1条数据未转换，见“%2”。").arg(left).arg(listFile);
    else if (!converted.isEmpty())
        parts << QStringLiteral("转换完毕！");
    if (!failed.isEmpty()) {
        QStringList years;
        for (auto it = failed.cbegin(); it != failed.cend(); ++it)
            years << QStringLiteral("%1（%2）").arg(it.key()).arg(it.value());
        parts << QStringLiteral("下列年度未能转换：%1").arg(years.join(QStringLiteral("、")));
    }
    return parts.join(u'\n');
}

CCwChgRunResult RunConversion(const QString& unitFolder, const QList<int>& years, const QString& password,
                              const QoYearConverter& convert, bool replaceConsented)
{
    CCwChgRunResult result;
    for (int year : years) {
        QStringList left;
        QString why;
        if (ConvertYearIntoNewFile(unitFolder, year, password, convert, left, &why, replaceConsented)) {
            result.converted << year;
            // Only a converted year brings its rows into the result. Those of a failed year are
            // dropped, as the year has no new file they could be missing from.
            if (!left.isEmpty())
                result.passedOver.insert(year, left);
        } else {
            result.failed.insert(year, why);
        }
    }
    // Called even when no row was left out, because the list of an earlier run may have to go.
    result.listFile = WriteConversionList(unitFolder, result.passedOver, replaceConsented);
    return result;
}

/*
 * Shared steps for reading other packages' data: opening an Access file quietly, running a
 * statement into a list of rows, and turning loose values into numbers, years and checked names.
 * Failures do not stop an import here; they come back as empty lists, zeros or notes for the
 * caller to carry on with.
 */
#include "importers/AccessImporters.h"

#include "foundation/database/Qodbs.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include <cmath>

int ReadSourceRows(CQodbs* source, const QString& sql, const QVariantList& bound, QList<QVariantList>& rows,
                   QStringList* passedOver)
{
    // Callers use one list for many statements, so it is emptied before anything can fail;
    // otherwise a failed read would leave the previous table's rows in it.
    rows.clear();
    QSqlQuery command;
    bool ok = source->PrepareCommand(command, sql);
    if (ok) {
        for (const QVariant& value : bound)
            command.addBindValue(value);
        ok = source->RunCommand(command);
    }
    if (!ok) {
        if (passedOver)
            *passedOver << QStringLiteral("读取失败：%1（%2）").arg(sql.simplified(), source->GetLastError());
        return -1;
    }
    while (command.next()) {
        // Values are copied by position in the Select list, and callers index them that way.
        // Reading to the end lets a caller run further statements while it walks the rows.
        const int n = command.record().count();
        QVariantList row;
        row.reserve(n);
        for (int i = 0; i < n; ++i)
            row << command.value(i);
        rows << row;
    }
    return int(rows.size());
}

QStringList ReadSourceOperators(CQodbs* source, const QString& sql, QStringList& passedOver)
{
    QList<QVariantList> rows;
    ReadSourceRows(source, sql, {}, rows, &passedOver);
    QStringList names;
    for (const QVariantList& row : std::as_const(rows))
        names << row.value(0).toString().trimmed();
    // A null text equals an empty one in Qt, so this removes the trimmed blanks.
    names.removeAll(QString());
    if (names.isEmpty())
        names << QStringLiteral("管理员");
    return names;
}

bool OpenAccessSource(CQodbs& source, const QString& path, CQodbs* settingsFrom)
{
    source.SetEngine(QoSqlEngine::Access);
    source.SetShowErrors(false);
    return source.Open(path, settingsFrom ? settingsFrom->GetConnInfo() : CQoConnInfo());
}

bool IsPlainSqlName(const QString& name)
{
    if (name.isEmpty() || name.size() > 128 || name.at(0).isDigit())
        return false;
    for (const QChar c : name) {
        // isLetterOrNumber also accepts Chinese characters and other scripts, hence the ASCII
        // bound.
        const bool ascii = c.unicode() < 128;
        if (!ascii || !(c.isLetterOrNumber() || c == u'_'))
            return false;
    }
    return true;
}

void NoteFailedStatement(CQodbs* target, const QString& what, QStringList& passedOver)
{
    passedOver << QStringLiteral("%1未能写入：%2").arg(what, target->GetLastError());
}

bool IsVoucherDateInYear(const QString& date, int year, const QString& month, const QString& number,
                         QStringList& passedOver)
{
    // Compares text, so the date must begin with its four-digit year, as 20030105 does.
    if (date.startsWith(QString::number(year)))
        return true;
    passedOver << QStringLiteral("凭证 %1 %2：日期%3不在%4年度，未转换").arg(month, number, date).arg(year);
    return false;
}

bool IsLeafCode(const QString& code, const QStringList& codes)
{
    for (const QString& other : codes) {
        // The code's own entry is no child: 1001 stops being a leaf through 100101, not through
        // 1001.
        if (other != code && other.startsWith(code))
            return false;
    }
    return true;
}

double SourceNumber(const QVariant& value)
{
    if (value.isNull())
        return 0;
    bool ok = false;
    const double number = value.toString().trimmed().toDouble(&ok);
    return ok && std::isfinite(number) ? number : 0;
}

int YearOfFolderName(const QString& name)
{
    if (name.size() != 4)
        return 0;
    for (const QChar c : name) {
        if (c < u'0' || c > u'9')
            return 0;
    }
    const int year = name.toInt();
    return year >= 1900 && year <= 9999 ? year : 0;
}

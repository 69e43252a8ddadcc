#include "importers/ServerSourceSteps.h"

#include "importers/AccessImporters.h"
#include "exchange/ConversionSteps.h"
#include "importers/CwChg.h"

#include "foundation/database/Qodbs.h"
#include "foundation/database/QoTransaction.h"
#include "shell/Opr.h"

#include <QDate>
#include <QDateTime>

void ForEachServerDatabase(CCwChg& run, const QString& tables,
                           const std::function<void(CQodbs& source, const QString& database)>& found)
{
    CQodbs* server = run.Connection;
    if (server == nullptr || !server->IsOpen())
        return;
    QStringList databases;
    {
        CQoShowErrors quiet(server, false);
        if (server->GetDatabaseNames(databases) < 0)
            return;
    }
    for (const QString& database : std::as_const(databases)) {
        if (run.IsKnownSourceFile(database))
            continue;
        CQodbs source;
        source.SetEngine(QoSqlEngine::SqlServer);
        source.SetShowErrors(false);
        if (!source.Open(database, server->GetConnInfo()))
            continue;
        if (source.TableOrColumnExists(tables) == (1 << tables.split(u';').size()) - 1)
            found(source, database);
        source.Close();
    }
}

QString SourceDateDigits(const QVariant& value)
{
    if (value.isNull())
        return QString();
    if (value.typeId() == QMetaType::QDate)
        return value.toDate().toString(QStringLiteral("yyyyMMdd"));
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().date().toString(QStringLiteral("yyyyMMdd"));
    // Text as "yyyy-mm-dd" or "yyyymmdd", a time after it or not.
    QString digits;
    for (const QChar c : value.toString().trimmed()) {
        if (c.isDigit())
            digits += c;
        else if (c != u'-' && c != u'/' && c != u'.')
            break;
        if (digits.size() == 8)
            break;
    }
    return digits.size() == 8 ? digits : QString();
}

int SourceDateYear(const QVariant& value)
{
    return SourceDateDigits(value).left(4).toInt();
}

bool IsListedSourceTable(const QStringList& tables, const QString& name)
{
    return IsPlainSqlName(name) && tables.contains(name, Qt::CaseInsensitive);
}

QString VoucherOperatorCode(CQodbs* target, CCwChgOperators& operators, const QString& name,
                            QStringList& passedOver)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return QString();
    const QString known = operators.CodeOf(trimmed);
    if (!known.isEmpty())
        return known;
    const QString code = QString::number(101 + operators.codes.size());
    const QString table = COpr().GetTableName(0);
    if (target->RunCommandRows(QStringLiteral("Insert Into %1 (OPNO,NA,PSD) Values (?,?,?)").arg(table), 1,
                               [&](int, QVariantList& row) { row << code << trimmed << kOprNoPasswordYet; }) != 1) {
        NoteFailedStatement(target, QStringLiteral("操作员“%1”").arg(trimmed), passedOver);
        return QString();
    }
    operators.names << trimmed;
    operators.codes << code;
    return code;
}

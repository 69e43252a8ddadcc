#include "controls/export/DataFileExport.h"

#include "foundation/database/QoConnInfo.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/database/Qodbs.h"
#include "foundation/util/MessageSink.h"
#include "foundation/util/NameText.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

namespace {

// Names reach SQL quoted, so that a heading or a file name can never change the statement.
QString quotedExportName(const QString& name)
{
    QString n = ExportNameText(name);
    n.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + n + QLatin1Char('"');
}

QString columnType(const QoExportColumn& column)
{
    switch (column.kind) {
    case QoExportColumn::Whole: return QStringLiteral("\aLong\b");
    case QoExportColumn::Decimal: return QStringLiteral("Double");
    default: return QStringLiteral("\aChar\b(%1)").arg(column.length);
    }
}

// The system's own wording, kept as it is written.
QString createFailedText(const QString& shownPath)
{
    return QStringLiteral("创建数据库文件“%1败！").arg(shownPath);
}

} // namespace

bool ExportTableToNewDataFile(const QString& path, const QString& shownPath, const QString& tableName,
                              const QList<QoExportColumn>& columns, int rowCount, const QoExportRowFill& fill)
{
    CQodbs db(QoDbLocal);
    if (!OpenExportDatabase(db, path)) {
        QoShowMessage(createFailedText(shownPath), QoMsgKind::Error);
        return false;
    }
    QStringList names, definitions, marks;
    for (const QoExportColumn& column : columns) {
        const QString name = quotedExportName(column.caption);
        names << name;
        definitions << name + u' ' + columnType(column);
        marks << QStringLiteral("?");
    }
    const QString table = quotedExportName(tableName);
    bool ok = db.Execute(QStringLiteral("Create Table %1(%2)").arg(table, definitions.join(u',')));
    if (ok) {
        CQoTransaction trans(&db);
        ok = trans
            && db.RunCommandRows(QStringLiteral("Insert Into %1(%2) Values(%3)").arg(table, names.join(u','), marks.join(u',')),
                                 rowCount, fill)
                == 1
            && trans.Commit();
    }
    const QString error = db.GetLastError();
    db.Close();
    if (!ok) {
        // A file that could not take every row is not left to be taken for the whole export.
        QFile::remove(path);
        QoShowMessage(error.isEmpty() ? createFailedText(shownPath) : error, QoMsgKind::Error);
    }
    return ok;
}

bool OpenExportDatabase(CQodbs& db, const QString& writePath)
{
    const QFileInfo file(writePath);
    // An empty file is an empty SQLite database.
    if (file.isFile() && !file.isSymLink() && file.size() == 0)
        return db.Open(writePath, CQoConnInfo(QoDbLocal));
    // The connection makes a new file itself and never takes over one that holds something.
    QFile::remove(writePath);
    return db.CreateDatabase(writePath, CQoConnInfo(QoDbLocal));
}

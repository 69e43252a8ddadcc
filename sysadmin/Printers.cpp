#include "sysadmin/Printers.h"

#include "foundation/database/QoTransaction.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/SqlConditions.h"
#include "foundation/database/SysCsTab.h"
#include "foundation/database/SysPrtCs.h"
#include "foundation/util/QoQuestion.h"
#include "shell/AppSession.h"
#include "shell/QoLog.h"
#include "foundation/util/ReplaceTrim.h"

#include <QVariantList>

namespace {

constexpr int kPrinterGroup = 4001;
constexpr int kPrinterTask = 28;
// The operator's consent to replace a printer of the same name by a pasted one.
constexpr int kConsentReplace = 1;

// A statement with bound values, run once; false on failure.
bool runBound(CQodbs* db, const QString& sql, const QVariantList& values)
{
    return db->RunCommandRows(sql, 1, [&values](int, QVariantList& row) { row = values; }) == 1;
}

// The rows of one printer: its exact name, or the rows without a printer for the empty name.
QString printerWhere(const QString& name, QVariantList& values)
{
    if (name.isEmpty())
        return QStringLiteral(" Where (LPO='' Or LPO Is Null)");
    values << name;
    return QStringLiteral(" Where LPO=?");
}

// The number of printers registered now; -1 when they cannot be read. The application's current
// printer is left as it is.
int registeredCount(CQodbs* db)
{
    QString current = GetQoSession()->PrinterName();
    return SyncParam4001Choice(db, nullptr, current);
}

} // namespace

QString TrimPrinterName(const QString& name)
{
    return TrimChars(name, kQoWhiteSpace);
}

QStringList PrinterTables()
{
    return {QStringLiteral("QoFont"), QStringLiteral("QoPageSet"), QStringLiteral("FieldWidth"),
            QoTableClassOf<CSysPrtCsTable>().GetTableName(0)};
}

int MovePrinterRows(CQodbs* db, const QString& oldName, const QString& newName)
{
    // Only the old name's rows move: the empty name's rows are the ones kept without a printer,
    // never every printer's.
    for (const QString& table : PrinterTables()) {
        QVariantList values{newName.isEmpty() ? QVariant(QStringLiteral("")) : QVariant(newName)};
        const QString sql = QStringLiteral("Update ") + table + QStringLiteral(" Set LPO=?") + printerWhere(oldName, values);
        if (!runBound(db, sql, values))
            return 0;
    }
    return 1;
}

int DeletePrinterRows(CQodbs* db, const QString& name)
{
    for (const QString& table : PrinterTables()) {
        QVariantList values;
        if (!runBound(db, QStringLiteral("Delete From ") + table + printerWhere(name, values), values))
            return 0;
    }
    return 1;
}

bool CopyPrinterRows(CQodbs* target, CQodbs* source, const QString& name)
{
    const QString where = name.isEmpty() ? QStringLiteral("Where (LPO='' Or LPO Is Null)")
                                         : QStringLiteral("Where LPO=") + QuoteText(name);
    for (const QString& table : PrinterTables())
        if (target->CopyTable(source, table, where) < 0)
            return false;
    return true;
}

int AddPrinter(CQodbs* db, const QString& rawName)
{
    const QString name = TrimPrinterName(rawName);
    if (name.isEmpty()) {
        db->SetErrorText(QStringLiteral("打印机名不能为空！"));
        return 0;
    }
    CSysCsTab row;
    if (!row.InsertRow(db, kPrinterGroup, 0, QString(), name, QString()))
        return 0;
    // Counted after writing, inside the caller's transaction, so that a second workstation
    // adding the same name at the same time is refused too.
    const int n = CountPrinterNames(db, name);
    if (n == 0) {
        db->SetErrorText(QStringLiteral("插入打印机“%1”失败！").arg(name));
        return 0;
    }
    if (n >= 2) {
        db->SetErrorText(QStringLiteral("打印机名“%1”重复！").arg(name));
        return 0;
    }
    const int count = registeredCount(db);
    if (count < 0)
        return 0;
    // The settings kept while no printer was registered become the first printer's.
    if (count == 1 && !MovePrinterRows(db, QString(), name))
        return 0;
    return WriteQoLog(db, 0, kPrinterTask, QStringLiteral("增加打印机“%1”").arg(name)) > 0 ? 1 : 0;
}

int RenamePrinter(CQodbs* db, const QString& rawOld, const QString& rawNew)
{
    const QString oldName = TrimPrinterName(rawOld);
    const QString newName = TrimPrinterName(rawNew);
    if (oldName == newName)
        return 1;
    if (newName.isEmpty()) {
        db->SetErrorText(QStringLiteral("打印机名不能为空！"));
        return 0;
    }
    // Two printers of one name would share each other's settings.
    if (CountPrinterNames(db, newName) > 0) {
        db->SetErrorText(QStringLiteral("打印机名“%1”重复！").arg(newName));
        return 0;
    }
    if (!runBound(db, QStringLiteral("Update SysCsTab Set CsVal=? Where Cs=%1 And CsVal=?").arg(kPrinterGroup),
                  {newName, oldName}))
        return 0;
    const int rows = db->GetRowsAffected();
    if (rows > 1) {
        db->SetErrorText(QStringLiteral("打印机名“%1”重复！").arg(newName));
        return 0;
    }
    if (rows < 1) {
        db->SetErrorText(QStringLiteral("打印机名“%1”修改成“%2”失败！").arg(oldName, newName));
        return 0;
    }
    if (!MovePrinterRows(db, oldName, newName))
        return 0;
    return WriteQoLog(db, 0, kPrinterTask, QStringLiteral("打印机名“%1”修改成“%2”").arg(oldName, newName)) > 0 ? 1 : 0;
}

int DeletePrinter(CQodbs* db, const QString& rawName)
{
    const QString name = TrimPrinterName(rawName);
    if (!runBound(db, QStringLiteral("Delete From SysCsTab Where Cs=%1 And CsVal=?").arg(kPrinterGroup), {name}))
        return 0;
    const int count = registeredCount(db);
    if (count < 0)
        return 0;
    // The last printer's settings stay as the settings without a printer.
    const int moved = count == 0 ? MovePrinterRows(db, name, QString()) : DeletePrinterRows(db, name);
    if (!moved)
        return 0;
    return WriteQoLog(db, 0, kPrinterTask, QStringLiteral("删除打印机“%1”").arg(name)) > 0 ? 1 : 0;
}

namespace {

template <typename Op>
int inTransaction(CQodbs* db, Op op)
{
    CQoTransaction trans(db);
    if (!trans || !op())
        return 0;
    return trans.Commit() ? 1 : 0;
}

} // namespace

int AddPrinterInTrans(CQodbs* db, const QString& name)
{
    return inTransaction(db, [&] { return AddPrinter(db, name); });
}

int RenamePrinterInTrans(CQodbs* db, const QString& oldName, const QString& newName)
{
    return inTransaction(db, [&] { return RenamePrinter(db, oldName, newName); });
}

int DeletePrinterInTrans(CQodbs* db, const QString& name)
{
    return inTransaction(db, [&] { return DeletePrinter(db, name); });
}

int PastePrinterInTrans(CQodbs* db, CQodbs* source, const QString& rawName, CQoQuestion& question)
{
    const QString name = TrimPrinterName(rawName);
    return inTransaction(db, [&] {
        const int n = registeredCount(db);
        if (n < 0)
            return 0;
        // The settings kept without a printer get a name before another printer arrives.
        if (n == 0 && !AddPrinter(db, QStringLiteral("在使用打印机(未命名)")))
            return 0;
        if (CountPrinterNames(db, name) > 0) {
            if (!question.IsGranted(kConsentReplace)) {
                question.Raise(QStringLiteral("该打印机已存在，要覆盖它吗？"), kConsentReplace);
                return 0;
            }
            // Deleting may reset the current printer; the pasted one takes the name back.
            const QString keep = GetQoSession()->PrinterName();
            const int deleted = DeletePrinter(db, name);
            GetQoSession()->SetPrinterName(keep);
            if (!deleted)
                return 0;
        }
        return AddPrinter(db, name) && CopyPrinterRows(db, source, name) ? 1 : 0;
    });
}

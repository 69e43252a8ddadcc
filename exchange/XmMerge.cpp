/*
 * Replaces the cashier book rows of one target account with rows read from accounts of this or
 * other data files, and records where they came from in a trail table. MergeAccountRecords checks
 * the target, validates the source rows, refuses accounts holding rows made from bills and raises
 * a question; called again with the consent granted, it repeats the checks and lets runMerge do
 * the work in one transaction. Opened source files are kept in m_sources between those two calls.
 * Errors met in a source are copied to the target's connection, from which the report is taken.
 */
#include "exchange/XmMerge.h"

#include "codetables/CQodw.h"
#include "controls/lists/DataFileHooks.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/RecordSql.h"
#include "foundation/database/SqlConditions.h"
#include "foundation/database/SysCsTab.h"
#include "foundation/records/CQoTableClass.h"
#include "foundation/util/DateRangeCaption.h"
#include "foundation/util/QoQuestion.h"
#include "foundation/util/PathText.h"
#include "ledger/CCwBill.h"
#include "ledger/LedgerSelection.h"
#include "shell/DataFileNames.h"
#include "shell/AppAccessors.h"
#include "shell/AppSession.h"
#include "shell/QoDataType.h"
#include "shell/QoLog.h"

#include <QFileInfo>

// ---------------------------------------------------------------------------------------------
// Trail table

int CXmMergeTable::GetColumns(CQoDbColArray& columns) const
{
    CQoList::GetColumns(columns);
    columns << Col::Text(QStringLiteral("KNO"), QStringLiteral("目标科目"), 30).Key().Kind(QoKindCode).ListWidth(-1).Pos(CXmMerge::ColCode)
            << Col::Text(QStringLiteral("Path"), QStringLiteral("源账套"), 255).ListWidth(-1).Pos(CXmMerge::ColPath)
            << Col::Int(QStringLiteral("Type"), QStringLiteral("源账簿模块")).ListWidth(-1).Pos(CXmMerge::ColType)
            << Col::Text(QStringLiteral("FKNO"), QStringLiteral("源科目"), 30).ListWidth(-1).Pos(CXmMerge::ColSource);
    return int(columns.size());
}

QString CXmMergeTable::GetCaption(int) const
{
    return QStringLiteral("并账轨迹");
}

QString CXmMergeTable::GetColumnUseText(CQodbs* db, int nTab, const CQoDbCol& column) const
{
    if (column.field.compare(QStringLiteral("Type"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("%1会计账、%2出纳账").arg(1).arg(2);
    return CQoList::GetColumnUseText(db, nTab, column);
}

int CXmMergeTable::GetFieldRelations(CQodbs*, int, QList<CFieldRalate>& relations) const
{
    relations.clear();
    // Just the target's code is related to the cashier accounts; the source code may belong to
    // another data file.
    relations << CFieldRalate(CQoPrj().GetTableName(QoAccountCashier), QStringLiteral("KNO"));
    return int(relations.size());
}

CXmMerge::CXmMerge()
    : CQords(QoTableClassOf<CXmMergeTable>())
{
    InitSchema();
}

CXmMerge::CXmMerge(const CQords& record)
    : CXmMerge()
{
    Copy(record);
}

CXmMerge::CXmMerge(const QString& target, const QString& path, int type, const QString& source)
    : CXmMerge()
{
    GetStr(ColCode) = target;
    GetStr(ColPath) = path;
    GetLong(ColType) = type;
    GetStr(ColSource) = source;
}

// ---------------------------------------------------------------------------------------------
// Trail helpers

QString BuildMergeRowCondition(const QString& code, bool period, const QString& begin, const QString& end)
{
    // The same condition selects the rows read from a source and those deleted from the target, so
    // both cover the same period. begin and end count only when period is set.
    LedgerSelection rows;
    rows.include[LedgerSelection::KeyAccount] = code;
    if (period) {
        rows.from = begin;
        rows.to = end;
    }
    const QString where = BuildLedgerWhere(rows).Inline();
    // The leading space lets the text be appended directly to a table name.
    return where.isEmpty() ? QString() : QStringLiteral(" Where ") + where;
}

int SelectRowsOfAccount(const CQords& record, CQodbs* db, const QString& code, QList<CQords>& out)
{
    out.clear();
    CQords proto(record);
    const QString where = code.isEmpty() ? QString() : QStringLiteral("Where ") + MakeLikeCondition(QStringLiteral("KNO"), code);
    return CQordsSql::Select(proto, db, 0, where, &out);
}

// Finding no rows to delete is a success too; false means that the statement failed.
bool DeleteRowsOfAccount(const CQords& record, CQodbs* db, const QString& code)
{
    // Never a delete without a condition: an empty target names no trail.
    if (code.isEmpty())
        return true;
    return CQordsSql::Delete(record, db, 0, QStringLiteral("Where ") + MakeLikeCondition(QStringLiteral("KNO"), code)) >= 0;
}

int ListMergeTargets(CQodbs* db, QStringList& out)
{
    out.clear();
    const QString table = CXmMerge().GetTableName(0);
    // A target has one trail row for each source merged into it; the grouping lists its code once.
    return db->QueryColumns(QStringLiteral("Select rtrim(KNO) From %1 Group By KNO Order By KNO").arg(table), &out, 1);
}

int DeleteMergedBookRows(CQodbs* db, const QString& code, bool period, const QString& begin, const QString& end)
{
    const QString where = BuildMergeRowCondition(code, period, begin, end);
    // Without a condition the statement would empty the whole cashier book, so nothing is deleted
    // and the count is 0.
    if (where.isEmpty())
        return 0;
    if (!db->Execute(QStringLiteral("Delete From ") + CCwBill::GetBookTableName(false, QoLedgerBook2, 0) + where))
        return -1;
    return db->GetRowsAffected();
}

int ListBookModules(QList<int>& ids, QStringList& names)
{
    ids.clear();
    names.clear();
    // ids and names run in parallel. The cashier module is listed even when its data type is not
    // found, under a fixed caption; the accounting module is listed only when it is found.
    ids << QoModuleCashier;
    CQoDataType* cashier = FindDataType(QoModuleCashier);
    names << (cashier ? cashier->Caption() : QStringLiteral("出纳账务"));
    if (CQoDataType* books = FindDataType(QoModuleAccounting, true)) {
        ids << QoModuleAccounting;
        names << books->Caption();
    }
    return int(ids.size());
}

int ModuleIdOfCaption(const QString& text, int fallback)
{
    QList<int> ids;
    QStringList names;
    ListBookModules(ids, names);
    const int at = int(names.indexOf(text));
    return at >= 0 ? ids.at(at) : fallback;
}

// ---------------------------------------------------------------------------------------------
// The merge

namespace {

// The operator's consent to replace the target's rows.
constexpr int kConsentMerge = 1;

// Every internal unit of a data file in code order; false when they cannot be read.
bool xmMergeUnits(CQodbs* db, QStringList& codes, QStringList* names = nullptr)
{
    QList<CQords> rows;
    CQodw proto;
    // CollectMergeItems relies on the code order to tell which units have units under them. names
    // is appended to without being cleared, so it must come in empty to match codes by index.
    if (CQordsSql::Select(proto, db, 0, QStringLiteral(" Order By KNO"), &rows) < 0)
        return false;
    codes.clear();
    for (const CQords& row : std::as_const(rows)) {
        codes << row.GetStr(CQodw::ColCode).trimmed();
        if (names)
            *names << row.GetStr(CQodw::ColName).trimmed();
    }
    return true;
}

QString xmMergeCleanPath(const QString& path)
{
    QString p = path;
    while (p.endsWith(u'/') || p.endsWith(u'\\'))
        p.chop(1);
    return p;
}

} // namespace

CXmMerger::CXmMerger(CQodbs* db, QWidget* parent)
    : m_db(db)
    , m_parent(parent)
{
}

CXmMerger::~CXmMerger() = default;

bool CXmMerger::CheckTarget()
{
    CQoPrj account;
    // CheckAccount gets pointers to copies, so target and unit keep what the caller set.
    QString code = target;
    QString u = unit;
    const int r = account.CheckAccount(m_db, QoAccountCashier, &code, &u, 1);
    if (r != 1 && r != 2) {
        if (r == 0 && m_db->GetLastError().isEmpty())
            m_db->SetErrorText(QStringLiteral("账户不存在！"));
        return false;
    }
    // Kept for the later steps: the auxiliary modes decide which sources fit and which item codes
    // are cleared, and the name goes into the question and the report.
    m_target = account;
    return true;
}

bool CXmMerger::isOwnFile(const QString& resolved) const
{
    // Local files are compared as absolute paths, so a relative and a full spelling of the open
    // file match; otherwise the names are compared as they are. Case is ignored in both.
    if (m_db->IsLocalDataFile())
        return QFileInfo(resolved).absoluteFilePath().compare(QFileInfo(m_db->GetDataFileName(true)).absoluteFilePath(),
                                                              Qt::CaseInsensitive)
            == 0;
    return resolved.compare(m_db->GetDataFileName(true), Qt::CaseInsensitive) == 0;
}

bool CXmMerger::ResolveSourcePath(const QString& pathText, QString& resolved)
{
    resolved.clear();
    const QString text = pathText.trimmed();
    // An empty path stands for the open data file: resolved stays empty and OpenSourceDataFile
    // answers with m_db.
    if (text.isEmpty())
        return true;
    if (m_db->IsLocalDataFile()) {
        // The account set's folder, taken from the open file's folder, holds a file of the
        // open file's name.
        const QFileInfo open(m_db->GetDataFileName(true));
        const QString folder = GetFullPathFrom(xmMergeCleanPath(text), open.absolutePath());
        // With D:/sets/b as the folder and D:/sets/a/books.db open, this gives D:/sets/b/books.db.
        resolved = xmMergeCleanPath(folder) + u'/' + open.fileName();
    } else {
        BuildDataFileName(resolved, 1, text);
    }
    if (!isOwnFile(resolved) && !m_db->DatabaseExists(resolved)) {
        m_db->SetErrorText(QStringLiteral("数据文件“%1”不存在！").arg(resolved));
        return false;
    }
    return true;
}

CQodbs* CXmMerger::OpenSourceDataFile(const QString& pathText)
{
    QString resolved;
    if (!ResolveSourcePath(pathText, resolved))
        return nullptr;
    // The open file is not logged in to a second time. Callers compare the result with m_db to see
    // whether an error text has to be copied over.
    if (resolved.isEmpty() || isOwnFile(resolved))
        return m_db;
    // Paths that differ only in case share one connection, and several rows naming the same file
    // log in once.
    const QString key = resolved.toLower();
    if (const auto found = m_sources.constFind(key); found != m_sources.constEnd())
        return found->get();
    const QString identity =
        m_db->IsLocalDataFile() ? resolved : m_db->GetConnInfo().server + QLatin1Char('/') + resolved;
    std::shared_ptr<CQodbs> other = LoginToDataFile(m_db->GetKind(), identity, m_parent);
    if (!other || !other->IsOpen()) {
        m_db->SetErrorText(QStringLiteral("打开数据文件“%1”失败！").arg(resolved));
        return nullptr;
    }
    // m_sources owns the connection; the plain pointer returned is good until m_sources is
    // cleared.
    m_sources.insert(key, other);
    return other.get();
}

bool CXmMerger::CollectMergeItems(QList<CXmMerge>& items, int* failedRow)
{
    items.clear();
    // Stays -1 when the failure belongs to no single row, as when the own units cannot be read or
    // no row names a source account.
    if (failedRow)
        *failedRow = -1;
    QStringList ownUnits;
    if (!xmMergeUnits(m_db, ownUnits))
        return false;
    CQoSession* app = GetQoSession();
    const auto fail = [&](int row) {
        if (failedRow)
            *failedRow = row;
        return false;
    };
    for (int r = 0; r < rows.size(); ++r) {
        const CXmMerge& row = rows.at(r);
        CQodbs* source = OpenSourceDataFile(row.GetStr(CXmMerge::ColPath));
        if (!source)
            return fail(r);
        int productKind = 0, dbKind = 0, version = -1, build = -1;
        QString writer;
        const int flags = ReadDataFileVersion(source, productKind, dbKind, version, build, writer);
        // The source must carry the running program's product kind, version number and build
        // number exactly. The open file goes through the same test when a row names it.
        if (flags < 0 || !(flags & 1) || !app || productKind != app->ProductKind()
            || version != app->GetVersionNumber() || build != app->GetBuildNumber()) {
            m_db->SetErrorText(QStringLiteral("数据版本不匹配！"));
            return fail(r);
        }
        CXmMerge item(target, row.GetStr(CXmMerge::ColPath).trimmed(), int(row.GetLong(CXmMerge::ColType)),
                      row.GetStr(CXmMerge::ColSource).trimmed());
        // A row without a source account is passed over, but only after its file was opened and
        // its version matched, so a bad path on such a row still fails.
        if (item.GetStr(CXmMerge::ColSource).isEmpty())
            continue;
        const int type = item.GetLong(CXmMerge::ColType);
        // The type picks the chart in which the source account is looked up: ledger accounts for
        // the accounting module, cashier accounts for any other value. runMerge picks the book by
        // the same test.
        const int nTab = type == QoModuleAccounting ? QoAccountLedger : QoAccountCashier;
        CQoPrj account;
        QString code = item.GetStr(CXmMerge::ColSource);
        QString u = unit;
        const int checked = account.CheckAccount(source, nTab, &code, &u, 1);
        if (checked != 1 && checked != 2) {
            if (source != m_db)
                m_db->SetErrorText(source->GetLastError());
            return fail(r);
        }
        for (int g = 0; g < kQoAuxGroups; ++g) {
            // A group the target uses must be used by the source too, or its rows would arrive
            // without an item code. The reverse is allowed, since runMerge clears the codes of
            // groups the target does not use.
            if (m_target.GetAuxiliaryModeAt(g) != 0 && account.GetAuxiliaryModeAt(g) == 0) {
                m_db->SetErrorText(QStringLiteral("辅助核算模式与目标账户不相容！"));
                return fail(r);
            }
        }
        // With no unit or a single one in the target, runMerge overwrites the unit of the copied
        // rows, so the source's units matter only from two upwards.
        if (ownUnits.size() >= 2 && source != m_db) {
            QStringList codes, names;
            if (!xmMergeUnits(source, codes, &names)) {
                m_db->SetErrorText(source->GetLastError());
                return fail(r);
            }
            if (codes.isEmpty()) {
                m_db->SetErrorText(QStringLiteral("此账簿没有内部核算单位！"));
                return fail(r);
            }
            for (int i = 0; i < codes.size(); ++i) {
                // In code order a unit's sub-units follow directly after it. For 01, 0101, 02 the
                // unit 01 is no leaf because 0101 begins with it, while 0101 and 02 are leaves and
                // must exist as leaves in the target.
                const bool leaf = i + 1 >= codes.size() || !codes.at(i + 1).startsWith(codes.at(i));
                if (!leaf)
                    continue;
                CQoShowErrors quiet(m_db, false);
                if (!CheckLeafUnit(codes.at(i), m_db)) {
                    m_db->SetErrorText(QStringLiteral("“%1”在目标账簿中没有对应的内部核算单位！")
                                           .arg(codes.at(i) + u' ' + names.at(i)));
                    return fail(r);
                }
            }
        }
        items << item;
    }
    if (items.isEmpty()) {
        m_db->SetErrorText(QStringLiteral("没有设置有效的源账户信息！"));
        return false;
    }
    return true;
}

CXmMerger::Result CXmMerger::MergeAccountRecords(CQoQuestion& question, QString* report, int* focus, int* failedRow)
{
    int ignored = 0;
    int& focusOut = focus ? *focus : ignored;
    focusOut = 0;
    if (report)
        report->clear();
    m_deleted = m_inserted = 0;
    // A run after the operator's Yes reads the data files the run before it opened.
    if (!question.IsGranted(kConsentMerge))
        m_sources.clear();
    CQoShowErrors quiet(m_db, false);
    // Refusing drops the opened source files, so the next attempt logs in afresh. The reason is
    // read from m_db, with a general text when it holds none.
    const auto refuse = [&](int where) {
        if (report)
            *report = m_db->GetLastError().isEmpty() ? QStringLiteral("有错误") : m_db->GetLastError();
        focusOut = where;
        m_sources.clear();
        return Refused;
    };
    if (!CheckTarget())
        return refuse(3);
    QList<CXmMerge> items;
    if (!CollectMergeItems(items, failedRow))
        return refuse(1090);
    // Rows the bills made belong to the bill book: such an account is never replaced.
    LedgerSelection billRows;
    billRows.book = QoLedgerBook2;
    billRows.include[LedgerSelection::KeyAccount] = target;
    billRows.source = QStringLiteral("1");
    // No period is set in this condition, so a bill's row outside the period being merged blocks
    // the merge as well.
    const int fromBills = m_db->QueryCount(QStringLiteral("Select Count(*) From %1 Where %2")
                                               .arg(CCwBill::GetBookTableName(false, QoLedgerBook2, 0),
                                                    BuildLedgerWhere(billRows).Inline()));
    // A negative count means the query failed; that refuses too and leaves the database's own
    // error text in place.
    if (fromBills != 0) {
        if (fromBills > 0)
            m_db->SetErrorText(QStringLiteral("目标账户中有从票据生成的记录！"));
        return refuse(3);
    }
    const QString name = QStringLiteral("%1(%2)").arg(target, m_target.GetName().trimmed());
    // Without consent the run ends here as Cancelled with nothing changed. m_sources is left
    // filled on purpose for the call that follows the answer.
    if (!question.IsGranted(kConsentMerge)) {
        QString text = QStringLiteral("真的要用");
        if (period)
            text += FormatDateRange(true, begin, end);
        text += QStringLiteral("下列列表中账户记录更新%1账户的记录吗？").arg(name);
        question.Raise(text, kConsentMerge, QoMsgYesNoCancel);
        return Cancelled;
    }
    const bool merged = runMerge(items);
    m_sources.clear();
    if (!merged)
        return refuse(1090);
    if (report)
        *report = QStringLiteral("在删除了%1账户%2条记录记录后，植入了%3条账户记录！").arg(name).arg(m_deleted).arg(m_inserted);
    return Merged;
}

bool CXmMerger::runMerge(const QList<CXmMerge>& items)
{
    // The deletion, the new rows, the trail and the log entry belong to this one transaction; a
    // return before the commit at the end gives them up together.
    CQoTransaction trans(m_db);
    if (!trans)
        return false;
    QStringList units;
    if (!xmMergeUnits(m_db, units))
        return false;
    // A register posting on the account waits until the merge is done, and then sees it.
    QStringList lockedUnits = units;
    // The empty unit is locked as well. For units 01 and 02 and target 1001 the names are
    // register/01/1001, register/02/1001 and register//1001.
    lockedUnits << QString();
    for (const QString& u : std::as_const(lockedUnits)) {
        if (!m_db->LockForTransaction(QStringLiteral("register/%1/%2").arg(u, target)))
            return false;
    }
    QList<CQords> collected;
    for (const CXmMerge& item : items) {
        QString resolved;
        if (!ResolveSourcePath(item.GetStr(CXmMerge::ColPath), resolved))
            continue;
        CQodbs* source = OpenSourceDataFile(item.GetStr(CXmMerge::ColPath));
        if (!source) {
            m_db->SetErrorText(QStringLiteral("无法打开数据文件：") + resolved);
            return false;
        }
        // Rows come from the accounting or the cashier book of the source, but they are written to
        // the target's cashier book in either case.
        const int type = item.GetLong(CXmMerge::ColType) == QoModuleAccounting ? QoLedgerBook1 : QoLedgerBook2;
        QList<CQords> rowsOfItem;
        CCwBill reader;
        if (reader.SelectBookRecords(source, type, 0,
                                     BuildMergeRowCondition(item.GetStr(CXmMerge::ColSource), period, begin, end),
                                     QStringLiteral("Order By T,HDO,KNO,RN"), rowsOfItem)
            < 0) {
            if (source != m_db)
                m_db->SetErrorText(source->GetLastError());
            return false;
        }
        // The last item's rows come first.
        collected = rowsOfItem + collected;
    }
    // Deleting waits until the sources have been read into memory: a source may be an account of
    // this same book, even the target itself, and its rows would otherwise be gone before they
    // were copied.
    m_deleted = DeleteMergedBookRows(m_db, target, period, begin, end);
    if (m_deleted < 0)
        return false;
    for (int n = 0; n < collected.size(); ++n) {
        CCwBill row(collected.at(n));
        row.GetStr(CCwBill::ColDocument) = row.GetDocumentNumberText();
        row.GetStr(CCwBill::ColAccount) = target;
        // "1" marks rows made from bills. Copied rows get "0", or they would make the check in
        // MergeAccountRecords refuse the next merge into this account.
        row.GetStr(CCwBill::ColSource) = QStringLiteral("0");
        for (int g = 0; g < kQoAuxGroups; ++g) {
            if (m_target.GetAuxiliaryModeAt(g) == 0)
                row.GetStr(CCwBill::ColAux0 + g).clear();
        }
        // With two or more units the row keeps the unit it had in the source; CollectMergeItems
        // has matched the leaf units of other files against the target's.
        if (units.isEmpty())
            row.SetUnit(QString());
        else if (units.size() == 1)
            row.SetUnit(units.first());
        // One row that cannot be inserted fails the whole merge, which leaves the target's former
        // rows in place.
        if (row.InsertRecord(m_db, QoLedgerBook2, n, row.GetStr(CCwBill::ColBalance).trimmed().toInt(), 0, 0) != 1)
            return false;
    }
    m_inserted = int(collected.size());
    CXmMerge trail;
    // The former trail goes before the new rows are written; in the other order this would delete
    // them too. Afterwards the trail describes the latest merge into the account, not the earlier
    // ones.
    if (!DeleteRowsOfAccount(trail, m_db, target))
        return false;
    for (const CXmMerge& item : items) {
        CXmMerge row(item);
        row.GetStr(CXmMerge::ColCode) = target;
        if (CQordsSql::Insert(row, m_db, 0) != 1)
            return false;
    }
    QString note = QStringLiteral("并账：%1").arg(target);
    if (period)
        note += QStringLiteral("，%1").arg(FormatDateRange(true, begin, end));
    // The log entry is part of the merge: if it cannot be written, the copied rows are not kept
    // either.
    if (WriteQoLog(m_db, QoModuleCashier, 23, note) <= 0)
        return false;
    return trans.Commit();
}

/*
 * Copies the tables of a data file into one archive file and restores such an archive. Writing
 * goes through a temporary file filled inside one read transaction, read back whole and then
 * renamed over the target. Restoring first reads the whole archive, then reads it again into a
 * side database, which replaces the one in use when everything has been committed. SetHeader
 * gathers the signature, year, identification and declared columns that both directions depend on,
 * so it has to run first. Failures return false, and their text goes through fail().
 */
#include "sysadmin/QoMDBBak.h"

#include "foundation/database/CQoList.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/SchemaTypes.h"
#include "foundation/records/CQoDbCol.h"
#include "foundation/util/CharWidth.h"
#include "foundation/util/QoQuestion.h"
#include "shell/AppAccessors.h"
#include "shell/AppSession.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTemporaryFile>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <limits>

namespace {

// The hook is one for the whole process, shared by all objects, and is built on first use, so it
// needs no initialization order among source files.
std::function<void(const char*)>& stepHook()
{
    static std::function<void(const char*)> hook;
    return hook;
}

// Tells the hook which point of a backup or restore has been reached. Without a hook it does
// nothing, and it has no result, so the work goes on unless the hook itself ends it.
void step(const char* name)
{
    if (stepHook())
        stepHook()(name);
}

const QString kReadError = QStringLiteral("读取文件出错");
// Rows between two progress reports, where a stop can take effect.
constexpr int kRowsPerReport = 256;

// The side data file a restore fills before it is swapped in.
const QString kRestoreTag = QStringLiteral("rs");

} // namespace

// Passing an empty function turns the reports off again, because step() tests the hook before
// calling it.
void CQoMDBBak::SetStepHook(std::function<void(const char*)> hook)
{
    stepHook() = std::move(hook);
}

// The kinds are 0 integer, 1 real, 2 text and 3 bytes. Their order is also the order of the fields
// in the archive: columnsOf groups by it and restoreTable decodes by position, so renumbering them
// breaks the format. A type that gives -1 is left out of the backup.
int CQoMDBBak::ValueKind(int type)
{
    switch (type) {
    case QoTypeSmallInt: case QoTypeInteger: case QoTypeBoolean: case QoTypeTinyInt: case QoTypeUnsignedTinyInt:
    case QoTypeUnsignedSmallInt: case QoTypeUnsignedInt: case QoTypeBigInt: case QoTypeUnsignedBigInt:
        return 0;
    case QoTypeSingle: case QoTypeDouble: case QoTypeDecimal: case QoTypeNumeric: case QoTypeVarNumeric:
        return 1;
    case 8: case QoTypeChar: case QoTypeWChar: case QoTypeLongChar: case QoTypeVarWChar: case 129:
    case QoTypeLongVarWChar:
        return 2;
    case QoTypeBinary: case QoTypeVarBinary: case QoTypeLongVarBinary:
        return 3;
    default:
        return -1;
    }
}

CQoMDBBak::CQoMDBBak(CQodbs* db)
{
    CQoSession* session = GetQoSession();
    SetHeader(db, session ? session->ProductKind() : 0, GetCurrentYear(),
              QStringLiteral("%1(%2)").arg(GetCurrentOperatorName(), GetCurrentOperatorCode()));
}

CQoMDBBak::CQoMDBBak(CQodbs* db, int productKind, int year, const QString& madeBy)
{
    SetHeader(db, productKind, year, madeBy);
}

void CQoMDBBak::SetHeader(CQodbs* db, int productKind, int year, const QString& madeBy)
{
    m_db = db;
    m_expectedSignature = QoBakSignature();
    m_header = CQoBakHeader();
    m_header.signature = m_expectedSignature;
    m_header.productKind = productKind;
    m_header.year = year;
    m_year = year;
    m_header.madeBy = madeBy;
    // Without a database the signature, product kind, year and maker are set, but nothing is
    // queried; that is enough to compare an archive's signature.
    if (db == nullptr)
        return;
    CQoShowErrors quiet(db, false);
    m_header.dataFileName = db->GetDataFileName(true);
    m_header.backupTime = db->GetServerTime(QStringLiteral("%Y年%m月%d日%H时%M分"));
    QStringList cols[2];
    // The aggregates give a single row however many rows SysTab has, so the first entry of each
    // list is the whole answer.
    if (db->QueryColumns(QStringLiteral("Select Max(NA),Max(AN) From SysTab"), cols, 2) > 0) {
        // The unit name enters file names: the characters a path gives a meaning become full-width.
        m_header.unitName = ToFullWidthChars(cols[0].first().trimmed(), QStringLiteral("/\\:?*\"<>|"));
        m_dataFileId = cols[1].first().trimmed();
    }
    // The identification travels in the archive. On a restore checkArchive compares it with
    // m_dataFileId to notice an archive made from another data file.
    m_header.identification = m_dataFileId;

    // Keys are lower-case table and field names, since the database may report another case: a
    // column "NA" of "SysTab" is found under "systab" and "na". Columns that are not stored are
    // left out, having nothing to back up.
    m_declared.clear();
    if (CQoSession* session = GetQoSession()) {
        QList<CQoTable> tables;
        session->GetTables(tables);
        for (const CQoTable& t : tables) {
            const CQoTableDef def = t.record.BuildTableDef(t.nTab);
            QHash<QString, CQoDbCol>& columns = m_declared[def.name.toLower()];
            for (const CQoDbCol& c : def.columns) {
                if (c.IsStored())
                    columns.insert(c.field.toLower(), c);
            }
        }
    }
}

// The text is kept both here and in the database object, so a caller can read it from either. An
// empty text is used for refusals that have no message of their own.
void CQoMDBBak::fail(const QString& text)
{
    m_error = text;
    if (m_db)
        m_db->SetErrorText(text);
}

// True means go on, which is also the answer when no progress function is set. An empty text with
// -1 for both numbers asks about stopping without giving a new position.
bool CQoMDBBak::keepGoing(const QString& text, int maximum, int position)
{
    return !m_progress || m_progress(text, maximum, position);
}

int CQoMDBBak::ListTables(QStringList& out)
{
    return ListTables(m_db, out);
}

// SysTab and SysCsTab come first, in that order and whatever their case; the rest keep the
// database's order. From "Acc, SysCsTab, SysTab" comes "SysTab, SysCsTab, Acc". Returns the count,
// or -1 without a database or when the names cannot be read.
int CQoMDBBak::ListTables(CQodbs* db, QStringList& out)
{
    out.clear();
    QStringList names;
    if (db == nullptr || db->GetTableNames(names) < 0)
        return -1;
    QStringList first;
    for (const QString& wanted : {QStringLiteral("SysTab"), QStringLiteral("SysCsTab")}) {
        for (qsizetype i = 0; i < names.size(); ++i) {
            if (names[i].compare(wanted, Qt::CaseInsensitive) == 0) {
                first << names.takeAt(i);
                break;
            }
        }
    }
    out = first + names;
    return int(out.size());
}

// ----------------------------------------------------------------------------- writing

bool CQoMDBBak::columnsOf(CQodbs* db, const QString& table, TableColumns& out)
{
    // Columns are regrouped by kind, keeping the schema's order within each kind. A table with id
    // (integer), name (text), amount (double) and qty (integer) gives id, qty, amount, name and
    // the counts 2, 1, 1, 0. The result is false when no column can be archived.
    out = TableColumns();
    CQoDbColArray stored;
    if (db->GetTableColumns(table, stored) < 0)
        return false;
    const auto declared = m_declared.constFind(table.toLower());
    QList<CQoDbCol> byKind[4];
    for (const CQoDbCol& s : stored) {
        // Our declarations decide a column's kind and size; the schema only for the rest.
        CQoDbCol c = s;
        if (declared != m_declared.constEnd()) {
            const auto d = declared->constFind(s.field.toLower());
            if (d != declared->constEnd()) {
                c.type = d->type;
                c.width = d->width;
            }
        }
        // The kind is taken after the declaration has replaced the schema's type, so a declared
        // type can move a column to another group.
        const int kind = ValueKind(c.type);
        if (kind >= 0)
            byKind[kind] << c;
    }
    for (int k = 0; k < 4; ++k) {
        out.count[k] = int(byKind[k].size());
        for (const CQoDbCol& c : byKind[k]) {
            out.names << c.field;
            out.kinds << k;
            // A width is kept for texts other than QoTypeLongVarWChar, and writeTable cuts the
            // values to it; all other columns get 0.
            out.sizes << (k == 2 && c.type != QoTypeLongVarWChar ? c.width : 0);
        }
    }
    return !out.names.isEmpty();
}

// Writes the table head and then the rows, field by field in the order columnsOf gave. The rows
// carry no names or types, so the reader depends on the head matching them exactly.
bool CQoMDBBak::writeTable(CQodbs* db, CQoBakWriter& out, const QString& table)
{
    TableColumns cols;
    // Table and field names are put into the Select as plain text, so each must pass
    // IsSqlIdentifier before the statement is built.
    if (!IsSqlIdentifier(table) || !columnsOf(db, table, cols)) {
        fail(QStringLiteral("备份表%1时：没有可备份的字段！").arg(table));
        return false;
    }
    for (const QString& name : cols.names) {
        if (!IsSqlIdentifier(name)) {
            fail(QStringLiteral("备份表%1时：字段名“%2”不合规则！").arg(table, name));
            return false;
        }
    }
    // The head precedes the rows and states their number, so they must be counted before they are
    // read.
    const int rows = db->CountRecords(table, QString(), QString());
    if (rows < 0) {
        fail(db->GetLastError());
        return false;
    }
    CQoBakTableHead head;
    head.table = table;
    head.fields = cols.names;
    head.integers = cols.count[0];
    head.reals = cols.count[1];
    head.texts = cols.count[2];
    head.rows = rows;
    head.WriteTo(out);

    QSqlQuery rs;
    if (!db->OpenRecordset(rs, QStringLiteral("Select %1 From %2").arg(cols.names.join(u','), table))) {
        fail(db->GetLastError());
        return false;
    }
    int counted = 0;
    for (; !db->IsEof(rs); db->MoveNext(rs)) {
        // The first question comes when counted is 255, before the 256th row is written, and the
        // next at 511. A table of 255 rows or fewer never asks here; writeArchive asks before each
        // table.
        if (counted % kRowsPerReport == kRowsPerReport - 1 && !keepGoing(QString(), -1, -1)) {
            db->CloseRecordset(rs);
            fail(QStringLiteral("备份已中止。"));
            return false;
        }
        for (int i = 0; i < cols.names.size(); ++i) {
            const QVariant v = rs.value(i);
            switch (cols.kinds[i]) {
            case 0: {
                bool ok = false;
                // The archive has no null: it is written as 0, 0.0, an empty text or empty bytes,
                // so a restored integer or real that was null becomes zero. For the range,
                // 2147483647 still fits and 2147483648 ends the backup.
                const qlonglong n = v.isNull() ? 0 : v.toLongLong(&ok);
                // The archive has no wider integer: a value it cannot hold fails the backup.
                if (n < std::numeric_limits<qint32>::min() || n > std::numeric_limits<qint32>::max()) {
                    db->CloseRecordset(rs);
                    fail(QStringLiteral("备份表%1时：字段%2的值%3超出了整数范围！").arg(table, cols.names[i]).arg(n));
                    return false;
                }
                out.Int32(qint32(n));
                break;
            }
            case 1: out.Double(v.isNull() ? 0.0 : QoBakReal(v.toDouble())); break;
            case 2: out.Text(QoBakCutText(v.isNull() ? QString() : v.toString(), cols.sizes[i])); break;
            default: out.Bytes(v.isNull() ? QByteArray() : v.toByteArray()); break;
            }
        }
        if (!out.Ok()) {
            db->CloseRecordset(rs);
            fail(QStringLiteral("写文件出错"));
            return false;
        }
        ++counted;
        step("backup-row");
    }
    db->CloseRecordset(rs);
    // The head already holds the earlier count. With a different number of rows behind it the
    // reader would take rows for the next head, or the next head for a row.
    if (counted != rows) {
        fail(QStringLiteral("备份表%1时：记录数由%2变成了%3！").arg(table).arg(rows).arg(counted));
        return false;
    }
    return true;
}

bool CQoMDBBak::writeArchive(CQodbs* db, QIODevice* file)
{
    QStringList tables;
    // Below 1 covers both a failed listing (-1) and a data file without tables (0); the database's
    // own error text, when there is one, tells them apart.
    if (ListTables(db, tables) < 1) {
        fail(db->GetLastError().isEmpty() ? QStringLiteral("数据文件中没有表！") : db->GetLastError());
        return false;
    }
    CQoBakWriter out(file);
    // The table count is set in a copy, and m_header receives it at the end, when the whole
    // archive has been written.
    CQoBakHeader header = m_header;
    header.tableCount = qint32(tables.size());
    header.WriteTo(out);
    for (int i = 0; i < tables.size(); ++i) {
        const QString text = QStringLiteral("正在备份：%1\r\n%2\r\n%3").arg(header.unitName, header.dataFileName, tables[i]);
        if (!keepGoing(text, int(tables.size()), i)) {
            fail(QStringLiteral("备份已中止。"));
            return false;
        }
        if (!writeTable(db, out, tables[i]))
            return false;
    }
    // The digest has to follow the last table, where checkArchive and fillDataFile look for it.
    out.Digest();
    if (!out.Ok()) {
        fail(QStringLiteral("写文件出错"));
        return false;
    }
    m_header.tableCount = header.tableCount;
    return true;
}

// The order matters: write, flush to disk, read back, rename, then sync the directory. Up to the
// rename every failure leaves the target as it was, and the temporary file is removed when temp is
// destroyed.
bool CQoMDBBak::writeFile(CQodbs* db, const QString& path)
{
    m_error.clear();
    const QFileInfo target(path);
    if (path.isEmpty() || target.isDir() || !target.absoluteDir().exists()) {
        fail(QStringLiteral("无效的文件名：%1").arg(path));
        return false;
    }
    // The target keeps what it held until a whole archive, read back, replaces it.
    QTemporaryFile temp(target.absolutePath() + QStringLiteral("/.") + target.fileName() + QStringLiteral(".XXXXXX"));
    // The temporary file lies in the target's own directory, because a rename replaces a file in
    // one step only within one file system.
    if (!temp.open()) {
        fail(QStringLiteral("无效的文件名：%1").arg(path));
        return false;
    }
    bool ok = false;
    {
        // One snapshot: every table is read in one read transaction.
        CQoShowErrors quiet(db, false);
        if (db->BeginTrans()) {
            // By default each statement of a PostgreSQL transaction sees its own snapshot, so
            // tables read later could hold newer entries. The level must be set before the first
            // query of the transaction.
            if (db->GetEngine() == QoSqlEngine::Postgres)
                ok = db->Execute(QStringLiteral("Set Transaction Isolation Level Repeatable Read"));
            else
                ok = true;
            if (ok)
                ok = writeArchive(db, &temp);
            else
                fail(db->GetLastError());
            // The transaction only read, so it is ended by a rollback whether the archive was
            // written or not.
            db->RollbackTrans(false);
        } else {
            fail(db->GetLastError());
        }
    }
    step("backup-written");
    // flush() empties Qt's buffer into the file and fsync() brings it to the disk; without the
    // flush, fsync would miss what is still buffered.
    if (ok && (!temp.flush() || ::fsync(temp.handle()) != 0)) {
        fail(QStringLiteral("写文件出错"));
        ok = false;
    }
    if (ok) {
        temp.seek(0);
        // A second object does the check, so its header and error text stay apart from this one's.
        // ModeVerify reads everything but compares neither year nor identification.
        CQoMDBBak check;
        check.m_expectedSignature = QoBakSignature();
        if (!check.checkArchive(&temp, ModeVerify, nullptr)) {
            fail(QStringLiteral("备份件校验失败！"));
            ok = false;
        }
    }
    temp.close();
    if (!ok)
        return false;
    // Archives hold the whole books: for the owner and the group only.
    temp.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                        | QFileDevice::WriteGroup);
    step("backup-rename");
    // The POSIX rename replaces an existing target, which QFile::rename refuses to do.
    if (::rename(QFile::encodeName(temp.fileName()).constData(), QFile::encodeName(target.absoluteFilePath()).constData())
        != 0) {
        fail(QStringLiteral("无效的文件名：%1").arg(path));
        return false;
    }
    // The temporary name no longer exists after the rename, so temp must not try to remove it.
    temp.setAutoRemove(false);
    // The rename itself is an entry in the directory, and syncing that makes it last through a
    // crash. The archive is already in place, so a failure here does not change the result.
    const int fd = ::open(QFile::encodeName(target.absolutePath()).constData(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
    return true;
}

bool CQoMDBBak::WriteArchiveFile(const QString& path)
{
    if (m_db == nullptr)
        return false;
    return writeFile(m_db, path);
}

// Works on a copy of this object, which takes the gathered header and declared columns along but
// uses the caller's connection. This object's header and error therefore stay unchanged. own must
// not be null; error is empty after success.
bool CQoMDBBak::WriteArchiveFileOn(CQodbs* own, const QString& path, Progress progress, QString& error) const
{
    CQoMDBBak worker = *this;
    worker.m_db = own;
    worker.m_progress = std::move(progress);
    const bool ok = worker.writeFile(own, path);
    error = worker.m_error;
    return ok;
}

// ----------------------------------------------------------------------------- reading

bool CQoMDBBak::checkArchive(QIODevice* file, int mode, CQoQuestion* question)
{
    // The mode decides how far the check goes. ModeSignature stops after the first text;
    // ModeVerify reads to the digest without comparing against the current data file; the others
    // also demand the same year, and ModeRestore compares identification and table count as well.
    CQoBakReader in(file);
    CQoBakHeader h;
    const QString first = in.Text();
    if (!in.Ok()) {
        fail(kReadError);
        return false;
    }
    // The first text holds the signature and, after a slash, the identification: "S/A1/x" gives
    // "S" and "A1". Without a slash the identification is empty.
    const qsizetype slash = first.indexOf(u'/');
    h.signature = slash < 0 ? first : first.left(slash);
    h.identification = slash < 0 ? QString() : first.mid(slash + 1).section(u'/', 0, 0);
    if (h.signature != m_expectedSignature) {
        fail(QString());
        return false;
    }
    if (mode == ModeSignature)
        return true;
    h.dataFileName = in.Text();
    h.productKind = in.Int32();
    h.year = in.Int32();
    h.unitName = in.Text();
    h.madeBy = in.Text();
    h.backupTime = in.Text();
    h.tableCount = in.Int32();
    if (!in.Ok() || h.tableCount < 0) {
        fail(kReadError);
        return false;
    }
    if (mode != ModeVerify) {
        // The archive's header is taken over before the year is compared, so it can be read even
        // after a refusal. fillDataFile and restoreTable later use its table count and names.
        m_header = h;
        if (h.year != m_year) {
            fail(QString());
            return false;
        }
    }
    if (mode == ModeRestore) {
        // A mismatch needs consent. Without it the question is raised and the restore ends here
        // with nothing changed; a later call whose question grants the consent gets past this
        // point. With no question object a mismatch is simply refused. The table count below has a
        // consent of its own.
        if (h.identification != m_dataFileId && !(question && question->IsGranted(ConsentOtherFile))) {
            if (question)
                question->Raise(QStringLiteral("当前数据文件的标识码为：“%1”，\n备份件的标识码为：“%2”，\n两者不一致！\n"
                                               "用备份件替换当前数据文件吗？")
                                    .arg(m_dataFileId, h.identification),
                                ConsentOtherFile);
            fail(QString());
            return false;
        }
        QStringList tables;
        if (ListTables(tables) != h.tableCount && !(question && question->IsGranted(ConsentTableCount))) {
            if (question)
                question->Raise(QStringLiteral("备份集中的表数目与当前数据文件中的表数目不一致，继续吗！"), ConsentTableCount);
            fail(QString());
            return false;
        }
    }
    // Nothing is believed before the whole archive has been read.
    for (qint32 t = 0; t < h.tableCount; ++t) {
        CQoBakTableHead head;
        if (!head.ReadFrom(in) || !SkipBakRows(in, head)) {
            fail(kReadError);
            return false;
        }
    }
    if (!in.CheckDigest()) {
        fail(kReadError);
        return false;
    }
    return true;
}

// An earlier question is withdrawn before anything is read, so one that is open afterwards belongs
// to this call. Only a restore can raise one, hence the null passed below.
bool CQoMDBBak::ReadArchiveFile(const QString& path, int mode, CQoQuestion* question)
{
    m_error.clear();
    if (question)
        question->Withdraw();
    if (mode == ModeRestore)
        return restore(path, question);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        fail(QStringLiteral("无法打开文件“%1”！").arg(path));
        return false;
    }
    return checkArchive(&file, mode, nullptr);
}

// Reads one table from the archive's current position into the target. On success all its rows
// have been consumed, even those not stored, because the next head begins right behind them.
bool CQoMDBBak::restoreTable(CQodbs* target, CQoBakReader& in, const QStringList& tables)
{
    CQoBakTableHead head;
    if (!head.ReadFrom(in)) {
        fail(kReadError);
        return false;
    }
    // The archive's names only select among the tables and columns the new data file has.
    QString table;
    for (const QString& t : tables) {
        if (t.compare(head.table, Qt::CaseInsensitive) == 0)
            table = t;
    }
    // The answer is not used here; fillDataFile asks about stopping before each table.
    keepGoing(QStringLiteral("正在恢复：%1\r\n%2\r\n%3").arg(m_header.unitName, m_header.dataFileName, head.table), -1, -1);
    CQoDbColArray columns;
    if (!table.isEmpty() && target->GetTableColumns(table, columns) < 0) {
        fail(target->GetLastError());
        return false;
    }
    QList<int> place; // archive field -> column, or -1
    QStringList names;
    // With archive fields A, B, C and columns c, a, place becomes 1, -1, 0 and names becomes a, c.
    // A column is taken once: a repeated field gets -1, since an Insert may not name a column
    // twice.
    for (const QString& field : head.fields) {
        int found = -1;
        for (int j = 0; j < columns.size(); ++j) {
            if (columns[j].field.compare(field, Qt::CaseInsensitive) == 0 && !names.contains(columns[j].field)) {
                found = j;
                break;
            }
        }
        place << found;
        if (found >= 0)
            names << columns[found].field;
    }
    // A table that is missing, shares no column with the archive or has no rows is not an error,
    // but its rows are still read past.
    if (table.isEmpty() || names.isEmpty() || head.rows == 0)
        return SkipBakRows(in, head) || (fail(kReadError), false);

    // Running ends of the first three groups: 2 integers, 1 real and 3 texts give 2, 3, 6. Field 2
    // is then the real, fields 3 to 5 are texts, and from 6 on come bytes.
    const qint32 ends[3] = {head.integers, head.integers + head.reals, head.integers + head.reals + head.texts};
    const bool lacking = names.size() < head.fields.size();
    // The reports of rows stored without some of their values start again with every table.
    bool reporting = true;
    QString rowText;
    // Supplies the values of one row, in the order of names. Every field is read, also one without
    // a column, or the following reads would start in the wrong place. The row index is ignored,
    // so rows must be asked for once each and in order. rowText keeps the last row for the error
    // message.
    auto fill = [&](int, QVariantList& values) {
        values.clear();
        rowText.clear();
        for (int i = 0; i < head.fields.size(); ++i) {
            QVariant v;
            QString shown;
            if (i < ends[0]) {
                const qint32 n = in.Int32();
                v = n;
                shown = QString::number(n);
            } else if (i < ends[1]) {
                const double d = QoBakReal(in.Double());
                v = d;
                shown = QString::number(d, 'f', 6);
            } else if (i < ends[2]) {
                QString text = in.Text();
                const int j = place[i];
                // The target's column may be narrower than the one backed up, so the text is cut
                // to the width it has here.
                if (j >= 0 && columns[j].IsText() && columns[j].type != QoTypeLongVarWChar)
                    text = QoBakCutText(text, columns[j].width);
                v = text;
                shown = text;
            } else {
                const QByteArray bytes = in.Bytes();
                // Empty bytes are stored as a null of the byte array type, the counterpart of
                // writeTable writing null as empty bytes.
                v = bytes.isEmpty() ? QVariant(QMetaType::fromType<QByteArray>()) : QVariant(bytes);
                shown = bytes.isEmpty() ? QStringLiteral("无") : QStringLiteral("二进制流");
            }
            // The "×" marks a field whose value has no column to go to.
            rowText += QStringLiteral("%1%2：%3\n").arg(place[i] < 0 ? QStringLiteral("×") : QString(), head.fields[i], shown);
            if (place[i] >= 0)
                values << v;
        }
        if (lacking && reporting && m_rowReport && in.Ok())
            reporting = m_rowReport(QStringLiteral("往表[%1]中插入下列记录出错！\n").arg(table) + rowText
                                    + QStringLiteral("继续报错吗？"));
        step("restore-row");
    };
    QStringList marks;
    for (int k = 0; k < names.size(); ++k)
        marks << QStringLiteral("?");
    const int ran = target->RunCommandRows(
        QStringLiteral("Insert Into %1 (%2) Values (%3)").arg(table, names.join(u','), marks.join(u',')), head.rows, fill);
    // Checked before the database's result, because fill cannot report a read error itself and the
    // failure would otherwise be put down to the row.
    if (!in.Ok()) {
        fail(kReadError);
        return false;
    }
    if (ran != 1) {
        // A row that cannot be stored fails the restore: the data file in use stays as it was.
        fail(QStringLiteral("往表[%1]中插入下列记录出错！\n").arg(table) + rowText + target->GetLastError());
        return false;
    }
    return true;
}

// Builds the tables in the new database and fills them in one transaction, which is committed only
// after every table and the digest have been read. The file must stand at its beginning.
bool CQoMDBBak::fillDataFile(CQodbs* target, QIODevice* file)
{
    CQoSession* session = GetQoSession();
    if (session == nullptr || !session->CheckTables(target)) {
        fail(target->GetLastError().isEmpty() ? QStringLiteral("不能建立数据表！") : target->GetLastError());
        return false;
    }
    QStringList tables;
    if (target->GetTableNames(tables) < 0) {
        fail(target->GetLastError());
        return false;
    }
    CQoBakReader in(file);
    CQoBakHeader h;
    h.ReadFront(in);
    h.tableCount = in.Int32();
    // The file must still be the one that was checked.
    if (!in.Ok() || h.signature != m_expectedSignature || h.year != m_year || h.tableCount != m_header.tableCount) {
        fail(kReadError);
        return false;
    }
    CQoTransaction trans(target);
    if (!trans) {
        fail(target->GetLastError());
        return false;
    }
    for (qint32 t = 0; t < h.tableCount; ++t) {
        if (!keepGoing(QString(), h.tableCount, t)) {
            fail(QStringLiteral("恢复已中止。"));
            return false;
        }
        if (!restoreTable(target, in, tables))
            return false;
    }
    // The rows were read anew, so the digest is checked again: the comparison of the header above
    // says nothing about them.
    if (!in.CheckDigest()) {
        fail(kReadError);
        return false;
    }
    step("restore-commit");
    if (!trans.Commit()) {
        fail(target->GetLastError());
        return false;
    }
    return true;
}

// Checks the archive, fills a side database from it and swaps that in. A failure before the swap
// removes the side database and leaves the one in use as it was.
bool CQoMDBBak::restore(const QString& path, CQoQuestion* question)
{
    if (m_db == nullptr || !m_db->IsOpen())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        fail(QStringLiteral("无法打开文件“%1”！").arg(path));
        return false;
    }
    if (!checkArchive(&file, ModeRestore, question))
        return false;
    // Up to the swap the data file in use is not touched; what an earlier attempt left goes.
    CQoShowErrors quiet(m_db, false);
    if (!m_db->RemoveSideDatabase(kRestoreTag)) {
        fail(m_db->GetLastError());
        return false;
    }
    const QString side = m_db->SideDatabaseName(kRestoreTag);
    bool ok = false;
    {
        // The block ends the connection to the side database before that database is removed or
        // swapped in.
        CQodbs fresh(m_db->GetKind());
        CQoShowErrors freshQuiet(&fresh, false);
        if (!fresh.CreateDatabase(side, m_db->GetConnInfo())) {
            fail(QStringLiteral("重新创建当前年度数据文件失败！") + u'\n' + fresh.GetLastError());
        } else {
            step("restore-created");
            // checkArchive has read the file to its end, and fillDataFile starts with the header
            // again.
            file.seek(0);
            ok = fillDataFile(&fresh, &file);
        }
        fresh.Close();
    }
    if (!ok) {
        // The reason is copied before the clean-up and set again after it, so that a message from
        // the removal does not take its place.
        const QString why = m_error;
        m_db->RemoveSideDatabase(kRestoreTag);
        fail(why);
        return false;
    }
    step("restore-swap");
    if (!m_db->ReplaceWithSideDatabase(kRestoreTag)) {
        const QString why = m_db->GetLastError();
        m_db->RemoveSideDatabase(kRestoreTag);
        fail(why);
        return false;
    }
    step("restore-done");
    return true;
}

#include "exchange/QoDrv.h"

#include "codetables/CQodw.h"
#include "controls/export/ExcelWorkbook.h"
#include "exchange/DbfReader.h"
#include "foundation/util/MessageSink.h"
#include "foundation/database/QoAccessSource.h"
#include "foundation/database/QoOdbcSource.h"
#include "foundation/database/Qodbs.h"
#include "foundation/util/CharClass.h"
#include "foundation/util/LooseCompare.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>

#include <algorithm>

namespace {

struct DrvPasswordStore {
    QMutex mutex;
    QHash<QString, QString> passwords; // by interface code, source and user
    DrvPasswordAsker asker;
};

DrvPasswordStore& drvPasswordStore()
{
    static DrvPasswordStore store;
    return store;
}

QString drvPasswordKey(const CQoDrv& drv)
{
    return drv.GetCode() + u'\x1f' + drv.GetStr(CQoDrv::ColDsn) + u'\x1f' + drv.GetStr(CQoDrv::ColUid);
}

// The password of the interface's source, asked once while the program runs.
bool drvPassword(const CQoDrv& drv, QString& password)
{
    DrvPasswordStore& store = drvPasswordStore();
    const QString key = drvPasswordKey(drv);
    DrvPasswordAsker asker;
    {
        QMutexLocker lock(&store.mutex);
        // One just typed in the definition dialog is taken, and kept in memory only.
        if (!drv.GetStr(CQoDrv::ColPwd).isEmpty()) {
            password = drv.GetStr(CQoDrv::ColPwd);
            store.passwords.insert(key, password);
            return true;
        }
        const auto found = store.passwords.constFind(key);
        if (found != store.passwords.constEnd()) {
            password = *found;
            return true;
        }
        asker = store.asker;
    }
    QString asked;
    // Without an asker (no window to ask in) the source is tried without a password.
    if (asker && !asker(drv, asked))
        return false;
    QMutexLocker lock(&store.mutex);
    store.passwords.insert(key, asked);
    password = asked;
    return true;
}

void forgetDrvPassword(const CQoDrv& drv)
{
    DrvPasswordStore& store = drvPasswordStore();
    QMutexLocker lock(&store.mutex);
    store.passwords.remove(drvPasswordKey(drv));
}

// A Jet database announces itself in its first page; anything else named as an Access source
// is taken for an SQLite file.
QString drvCellText(const CQords& row, int position)
{
    return position < row.GetValueCount() ? row.GetValue(position).ToText() : QString();
}

} // namespace

DrvPasswordAsker SetDrvPasswordAsker(DrvPasswordAsker asker)
{
    DrvPasswordStore& store = drvPasswordStore();
    QMutexLocker lock(&store.mutex);
    std::swap(store.asker, asker);
    return asker;
}

void ForgetDrvPasswords()
{
    DrvPasswordStore& store = drvPasswordStore();
    QMutexLocker lock(&store.mutex);
    store.passwords.clear();
}

QString ExpandDrvQuery(const QString& query, const QString& beginDate, const QString& endDate, const QString& unitId)
{
    QString text = query;
    text.replace(QStringLiteral("#BeginDate"), beginDate);
    text.replace(QStringLiteral("#EndDate"), endDate);
    // The code goes into a literal of the query: its quotes are doubled so that it stays one.
    QString unit = unitId;
    unit.replace(u'\'', QStringLiteral("''"));
    text.replace(QStringLiteral("#UnitID"), unit);
    return text.trimmed();
}

QString CheckDrvQuery(const QString& query)
{
    const QString upper = query.toUpper();
    if (!upper.startsWith(QStringLiteral("SELECT ")))
        return QStringLiteral("查询语句应该以“Select”开头");
    for (const char* word : {"Insert", "Update", "Delete", "Drop", "Alter", "Create", "Restore"}) {
        if (upper.contains(QString::fromLatin1(word).toUpper()))
            return QStringLiteral("查询语句中为能出现“%1”").arg(QString::fromLatin1(word));
    }
    // One reading statement only: a second one after a semicolon never reaches the source.
    if (!IsReadingStatement(query))
        return QStringLiteral("查询语句只能是一条Select语句");
    return QString();
}

CQoDrvData::CQoDrvData() = default;
CQoDrvData::~CQoDrvData() = default;

void CQoDrvData::CopyFrom(const CQoDrvData& other)
{
    m_unit = other.m_unit;
    m_db = other.m_db;
    m_beginDate = other.m_beginDate;
    m_endDate = other.m_endDate;
    m_drv.Copy(other.m_drv);
}

void CQoDrvData::report(const QString& text)
{
    if (m_db)
        m_db->ReportError(text);
}

int CQoDrvData::FetchData()
{
    const QString drv = m_drv.GetDrv();
    if (!IsDataSourceName(drv))
        return fetchFromPlugin();
    if (drv == QLatin1String("XBase") || drv == QLatin1String("Excel"))
        return ReadTable();
    const int kind = GetDataSourceKind(drv);
    if (kind < 0) {
        report(QStringLiteral("没有此接口的数据库连接"));
        return -1;
    }
    return fetchFromDatabase(kind);
}

int CQoDrvData::fetchFromDatabase(int kind)
{
    m_rows.clear();
    m_columns.clear();
    QString unitId;
    if (m_unit) {
        CQodw unit;
        m_unit->GetUnitOrDataFile(unit);
        unitId = unit.GetStr(CQodw::ColIdentCode);
    }
    const QString query = ExpandDrvQuery(m_drv.GetQueryText(), m_beginDate, m_endDate, unitId);
    // The query is checked before anything is opened: a refused one never reaches the source.
    const QString refused = CheckDrvQuery(query);
    if (!refused.isEmpty()) {
        report(refused);
        return -1;
    }

    CQoConnInfo info = m_drv.GetConnInfo();
    const QString database = m_drv.GetStr(CQoDrv::ColDba);
    const bool odbc = kind != QoDbLocal;
    CQodbs source;
    if (!odbc) {
        // An Access source is a Jet file read through libmdb, or an SQLite file opened read-only.
        info.catalog = database;
        if (IsJetFile(database)) {
            source.SetEngine(QoSqlEngine::Access);
        } else {
            source.SetKind(QoDbLocal);
            source.SetReadOnly(true);
        }
    } else {
        // The server sources go through the ODBC data source the operator named; its password
        // lives in memory only.
        if (!drvPassword(m_drv, info.password))
            return -1;
        source.SetEngine(QoSqlEngine::SqlServer);
    }
    const QString name = DataSourceUsesField(m_drv.GetDrv(), CQoDrv::ColDba) ? database : QString();
    if (!source.Open(name, info)) {
        if (odbc)
            forgetDrvPassword(m_drv);
        report(source.GetLastError());
        source.Close();
        return -1;
    }
    int count = -1;
    if (odbc) {
        // Whatever the query calls is undone: it runs in a transaction that is rolled back.
        if (!CQoOdbcDriver::BeginDiscardedTransaction(source)) {
            report(source.GetLastError());
            source.Close();
            return -1;
        }
        count = source.Query(query, m_rows, nullptr, &m_columns);
        CQoOdbcDriver::EndDiscardedTransaction(source);
    } else {
        count = source.Query(query, m_rows, nullptr, &m_columns);
    }
    const QString error = source.GetLastError();
    source.Close();
    if (count < 0) {
        if (m_db)
            m_db->SetErrorText(error);
        return -1;
    }
    SizeColumns();
    return int(m_rows.size());
}

int CQoDrvData::ReadTable()
{
    m_drv.GetFieldColumns(m_columns);
    m_rows.clear();
    if (m_drv.GetStr(CQoDrv::ColDba).isEmpty())
        return 0;
    if (m_drv.GetDrv() == QLatin1String("XBase"))
        return readXBase();
    return readExcel();
}

int CQoDrvData::readXBase()
{
    QString error;
    int refused = 0;
    if (!ReadDbfTable(m_drv.GetStr(CQoDrv::ColDba), m_rows, m_columns, &error, &refused)) {
        m_rows.clear();
        report(error);
        return -1;
    }
    // Rows whose numbers could not be read are left out, and the operator is told so.
    if (refused > 0)
        QoShowMessage(QStringLiteral("文件“%1”中有%2行数据的数值无效，没有读取。").arg(m_drv.GetStr(CQoDrv::ColDba)).arg(refused),
                      QoMsgKind::Warning);
    SizeColumns();
    return int(m_rows.size());
}

int CQoDrvData::readExcel()
{
    QList<CQords> sheet;
    const bool read = ReadExcelSheet(sheet, m_drv.GetStr(CQoDrv::ColDba));
    int header = -1;
    if (read && !m_columns.isEmpty()) {
        for (int r = 0; r < sheet.size() && header < 0; ++r) {
            const CQords& row = sheet.at(r);
            QList<int> found;
            for (const CQoDbCol& column : std::as_const(m_columns)) {
                int at = -1;
                for (int c = 0; c < row.GetValueCount() && at < 0; ++c) {
                    if (CompareTextLoose(drvCellText(row, c), column.field) == 0)
                        at = c;
                }
                if (at < 0)
                    break;
                found << at;
            }
            if (found.size() == m_columns.size()) {
                header = r;
                for (int i = 0; i < found.size(); ++i)
                    m_columns[i].tag = found.at(i);
            }
        }
    }
    if (header < 0 || header >= sheet.size() - 1) {
        m_rows.clear();
        report(QStringLiteral("栏名和接口中设定的字段名不匹配"));
        return -1;
    }
    for (int r = header + 1; r < sheet.size(); ++r) {
        const CQords& cells = sheet.at(r);
        CQords row(m_columns);
        for (int i = 0; i < m_columns.size(); ++i) {
            const int at = m_columns.at(i).tag;
            if (at < cells.GetValueCount())
                row.GetValue(i) = CQov(cells.GetValue(at).ToText());
            else
                row.GetValue(i) = m_columns.at(i).defaultValue.HasStorage() ? m_columns.at(i).defaultValue
                                                                            : CQov(QString());
        }
        m_rows << row;
    }
    SizeColumns();
    return int(m_rows.size());
}

void CQoDrvData::SizeColumns()
{
    for (int i = 0; i < m_columns.size(); ++i) {
        int width = 1;
        int listWidth = 0;
        for (const CQords& row : std::as_const(m_rows)) {
            const QString text = drvCellText(row, i);
            width = std::max(width, int(text.size()));
            listWidth = std::max(listWidth, GetTextByteWidth(text));
        }
        m_columns[i].width = width;
        m_columns[i].listWidth = listWidth;
    }
}

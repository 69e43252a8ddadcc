/*
 * Lets plug-in libraries deliver the rows of an interface or edit its record. Both
 * FetchFromBillPlugin and EditWithBillPlugin load the library through LoadBillPlugin, pack the
 * period, unit and record into a request with FillBillRequest, and hand that to the plug-in. The
 * answer is then turned into the reader's columns and rows, or written back to its record by
 * TakeBillRecord. The record travels as a plain list of texts, so packing and unpacking must agree
 * on the order.
 */
#include "exchange/QoBillPlugin.h"
#include "exchange/QoDrv.h"
#include "exchange/QoDrvPlugin.h"

#include "codetables/CQodw.h"
#include "foundation/database/Qodbs.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QPluginLoader>
#include <QRegularExpression>

namespace {

QString& billPluginFolderOverride()
{
    static QString folder;
    return folder;
}

QString billPluginSuffix()
{
#if defined(Q_OS_WIN)
    return QStringLiteral(".dll");
#elif defined(Q_OS_MACOS)
    return QStringLiteral(".dylib");
#else
    return QStringLiteral(".so");
#endif
}

// A plug-in name is a plain file title: never a path, never anything outside the folder.
bool isBillPluginName(const QString& name)
{
    // Takes QoBill_Bank1, but not a bare QoBill_ or a name with a dot or slash. The test must come
    // before the name is made part of a path.
    static const QRegularExpression plain(QStringLiteral("^QoBill_[A-Za-z0-9_]{1,64}$"));
    return plain.match(name).hasMatch();
}

// Reduces types to the four that the switch in FetchFromBillPlugin fills; a type added here needs
// a case there.
int billRecordColumnType(int type)
{
    switch (type) {
    case QoTypeInteger:
    case QoTypeDouble:
    case QoTypeFileTime:
        return type;
    default:
        return QoTypeWChar;
    }
}

} // namespace

QString GetBillPluginFolder()
{
    const QString folder = billPluginFolderOverride();
    if (!folder.isEmpty())
        return folder;
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("plugins"));
}

void SetBillPluginFolder(const QString& folder)
{
    billPluginFolderOverride() = folder;
}

IQoBillPlugin* LoadBillPlugin(const QString& name, QPluginLoader& loader)
{
    if (!isBillPluginName(name))
        return nullptr;
    const QString path = QDir(GetBillPluginFolder()).filePath(name + billPluginSuffix());
    if (!QFileInfo(path).isFile())
        return nullptr;
    loader.setFileName(path);
    // instance() loads the library, so the version can be compared only after this. A failed load
    // gives null, which the cast passes on. The object belongs to the library: callers must not
    // delete it.
    auto* plugin = qobject_cast<IQoBillPlugin*>(loader.instance());
    if (!plugin || plugin->InterfaceVersion() != kQoBillInterfaceVersion)
        return nullptr;
    return plugin;
}

int ListBillPlugins(QStringList& names)
{
    names.clear();
    const QDir folder(GetBillPluginFolder());
    const QFileInfoList files = folder.entryInfoList({QStringLiteral("QoBill_*") + billPluginSuffix()}, QDir::Files,
                                                     QDir::Name);
    // The file pattern only preselects. LoadBillPlugin applies the full name rule and the version
    // check, so listing loads every library that passes the name rule.
    for (const QFileInfo& file : files) {
        const QString name = file.fileName().chopped(billPluginSuffix().size());
        QPluginLoader loader;
        // Libraries stay loaded: they are asked again when the operator uses them.
        if (LoadBillPlugin(name, loader))
            names << name;
    }
    return int(names.size());
}

void FillBillRequest(QoBillRequest& request, const CQoDrvData& reader)
{
    request.beginDate = reader.m_beginDate;
    request.endDate = reader.m_endDate;
    // Without a unit both unit fields keep their initial values. With one, the code comes from the
    // reader's unit, but the identity code from the record that GetUnitOrDataFile fills.
    if (reader.m_unit) {
        CQodw unit;
        reader.m_unit->GetUnitOrDataFile(unit);
        request.unitCode = reader.m_unit->GetCode();
        request.unitIdent = unit.GetStr(CQodw::ColIdentCode);
    }
    request.drv.clear();
    // The query text follows the columns as the last entry. TakeBillRecord reads entry c for
    // column c and the query at ColSen, which relies on ColCode being 0.
    for (int c = CQoDrv::ColCode; c < CQoDrv::ColSen; ++c)
        request.drv << reader.m_drv.GetStr(c);
    request.drv << reader.m_drv.GetQueryText();
}

void TakeBillRecord(const QoBillRequest& request, CQoDrv& drv)
{
    // A list that comes back shorter leaves the remaining columns of the record unchanged.
    for (int c = CQoDrv::ColCode; c < CQoDrv::ColSen && c < request.drv.size(); ++c)
        drv.GetStr(c) = request.drv.at(c);
    if (request.drv.size() > CQoDrv::ColSen)
        drv.SetQueryText(request.drv.at(CQoDrv::ColSen));
}

int FetchFromBillPlugin(CQoDrvData& reader)
{
    // Emptied before anything can fail, so a failure does not leave the rows of an earlier fetch
    // on show.
    reader.m_rows.clear();
    reader.m_columns.clear();
    QPluginLoader loader;
    IQoBillPlugin* plugin = LoadBillPlugin(reader.m_drv.GetDrv(), loader);
    if (!plugin)
        return -1;
    QoBillRequest request;
    FillBillRequest(request, reader);
    if (plugin->Request(request) < 0) {
        if (reader.m_db && !request.error.isEmpty())
            reader.m_db->ReportError(request.error);
        return -1;
    }
    for (int i = 0; i < request.fields.size(); ++i) {
        const QString& field = request.fields.at(i);
        // A missing caption falls back to the field name; when that happens for the first column,
        // CQoDrvGrid shows no caption row.
        const QString caption = i < request.captions.size() ? request.captions.at(i) : field;
        CQoDbCol column(field, caption, billRecordColumnType(i < request.types.size() ? request.types.at(i) : 0), 0);
        column.tag = i;
        reader.m_columns << column;
    }
    for (const QVariantList& values : std::as_const(request.rows)) {
        CQords row(reader.m_columns);
        for (int i = 0; i < reader.m_columns.size(); ++i) {
            // Short rows are padded with an invalid variant, which becomes 0, a null date or an
            // empty text according to the column type. Surplus values are dropped.
            const QVariant v = i < values.size() ? values.at(i) : QVariant();
            CQov& value = row.GetValue(i);
            switch (reader.m_columns.at(i).type) {
            case QoTypeInteger:
                value = CQov::OfType(QoTypeInteger);
                value.IntRef() = v.toInt();
                break;
            case QoTypeDouble:
                value.AssignDouble(v.toDouble());
                break;
            case QoTypeFileTime:
                value = CQov::OfType(QoTypeFileTime);
                value.DateRef() = v.toDate().isValid() ? QoDateValue::FromDate(v.toDate()) : QoDateValue::Null();
                break;
            default:
                value = CQov(v.toString());
                break;
            }
        }
        reader.m_rows << row;
    }
    reader.SizeColumns();
    // 0 means the plug-in answered without rows; a failure is -1.
    return int(reader.m_rows.size());
}

int CQoDrvData::fetchFromPlugin()
{
    return FetchFromBillPlugin(*this);
}

int EditWithBillPlugin(CQoDrvData& reader, int add, QWidget* parent)
{
    QPluginLoader loader;
    IQoBillPlugin* plugin = LoadBillPlugin(reader.m_drv.GetDrv(), loader);
    if (!plugin)
        return 0;
    QoBillRequest request;
    FillBillRequest(request, reader);
    const int result = plugin->ModifyDlg(parent, add, request);
    // The plug-in edits the request, not the record, so returning here leaves the reader's record
    // untouched.
    if (result == 0)
        return 0;
    TakeBillRecord(request, reader.m_drv);
    return result;
}

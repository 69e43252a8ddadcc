/*
 * Supplies the base behaviour of a module: its registration with the session, and neutral answers
 * to the application-wide operations it may be asked for. Registration hands the object to the
 * session, has the module identify itself and publishes its table classes before a saved caption
 * is applied. The defaults report success, no contribution or not handled, depending on what each
 * return value means to callers, so 0 and 1 are not interchangeable between them. Two free
 * functions look a module up in the session's list and create the tables a data file lacks.
 */
#include "shell/QoDataType.h"

#include "codetables/CQoArchive.h"
#include "foundation/util/QoProvide.h"

#include "foundation/database/Qodbs.h"
#include "foundation/records/CQords.h"
#include "foundation/util/AppRegPath.h"
#include "foundation/util/QoRegKey.h"
#include "shell/AppAccessors.h"
#include "shell/AppSession.h"

#include <QSet>

#include <memory>

void CQoDataType::Register()
{
    CQoSession* app = GetQoSession();
    if (!app)
        return;
    // The session's list owns the object from here on, so it must have been created with new and
    // must not be deleted by the caller. Without a session the early return above leaves ownership
    // where it was.
    app->AddDataType(std::unique_ptr<CQoDataType>(this));
    // Has to run before the setting is read below: the id is still -1 until the module calls
    // SetIdentity, and that call would also overwrite a caption restored earlier.
    RegisterTemplates();
    // The module's tables are found by name from here on (captions, copies, reference checks).
    QList<CQoTable> tables;
    GetTables(tables);
    // The address passed is that of the table class, not of the record in this local list, which
    // ends with the method.
    for (const CQoTable& table : std::as_const(tables))
        QoRegisterTableClass(&table.record.TableClass());
    CQoRegKey key;
    QString label;
    // A module with id 3 reads "tablabel_3"; when the value cannot be read, the caption set by the
    // module stays.
    if (key.ReadString(QoRegRoot::CurrentUser, GetAppRegPath(), QStringLiteral("tablabel_%1").arg(m_moduleId), label))
        m_caption = label;
}

void CQoDataType::RegisterTemplates() { }

int CQoDataType::OnDataFileOpened(CQodbs*)
{
    return 1;
}

int CQoDataType::UpgradeDataFile(CQodbs*, int, int)
{
    return 1;
}

int CQoDataType::CheckOperation(CQodbs*, int, int, QString&, CQoQuestion*)
{
    return 1;
}

int CQoDataType::ClearPeriodData(CQodbs*, CQodbs*, int, int, int)
{
    return 1;
}

int CQoDataType::IsInUse(CQodbs*, const QString&)
{
    return 0;
}

int CQoDataType::PrepareNewYear(CQodbs*, int, int, const QString&)
{
    return 1;
}

int CQoDataType::CopyYearlessData(CQodbs*, CQodbs*, int)
{
    return 1;
}

int CQoDataType::CopyBooksFrom(CQodbs*, CQodbs*)
{
    // Unlike in the neighbouring operations, 0 is no failure here but means that there was nothing
    // to merge.
    return 0;
}

void CQoDataType::GetRights(QStringList&, QStringList&) { }

void CQoDataType::GetTables(QList<CQoTable>&) { }

int CQoDataType::InitNewDataFile(CQodbs*, int)
{
    return 1;
}

int CQoDataType::ChangeUnitCode(const QString&, CQodbs*, const QString&, CQodbs*)
{
    return 1;
}

void CQoDataType::GetTaskNames(QList<int>&, QStringList&) { }

int CQoDataType::GetLinkKind(int, CToZwKind&)
{
    return 0;
}

void CQoDataType::GetLinkKinds(int, QList<int>&) { }

int CQoDataType::TableStep(int, const QString&, const QVariant&, const QString&, QString&, const QList<int>&)
{
    return 1;
}

void CQoDataType::ReportDataInfo(CQodbs*, const QString&, const QString&, const QString&, int&, int&, QString&,
                                 QList<VRLDATAINFO>&)
{
}

int CQoDataType::RunDataInfoAction(CQodbs*, const QString&, const QString&, const QString&, const VRLDATAINFO&)
{
    return 0;
}

int CQoDataType::GetPeriodRight(QString*)
{
    // Negative marks the absence of a right; the name, if asked for, is left untouched.
    return -1;
}

void CQoDataType::GetText(QString& out)
{
    out.clear();
}

QString CQoDataType::FormatCode(const QString& text, int)
{
    return text;
}

void CQoDataType::AddTreeImages(QList<int>&) { }

int CQoDataType::GetClipboardFormat()
{
    return 512;
}

int CQoDataType::GetItemText(QStringList& texts, QTreeWidgetItem*)
{
    // Counts what the list already holds: if it arrives with 2 texts, the answer is 2 although
    // nothing was added.
    return int(texts.size());
}

void CQoDataType::FillTree(QTreeWidget*, QTreeWidgetItem*) { }

int CQoDataType::RefreshTree()
{
    CQoSession* app = GetQoSession();
    // Without a session there is no tree to refresh, and that counts as success.
    return app ? app->RefreshModuleTree(this) : 1;
}

void CQoDataType::OnContextMenu(QMenu*, int) { }

int CQoDataType::IsCommandEnabled(int, int)
{
    return 1;
}

int CQoDataType::OnCommand(int, int)
{
    // Nonzero leaves the command to the tree's default handling; 0 would swallow it.
    return 1;
}

int CQoDataType::OnTreeNew(QTreeWidgetItem*)
{
    return 0;
}

int CQoDataType::OnTreeModify(QTreeWidgetItem*)
{
    return 0;
}

int CQoDataType::OnTreeOpen(QTreeWidgetItem*)
{
    return 0;
}

int CQoDataType::OpensOnDoubleClick(QTreeWidgetItem*)
{
    return 0;
}

bool CQoDataType::MayOpenTreeItem(const QTreeWidgetItem*)
{
    return true;
}

int CQoDataType::DeleteItem(QTreeWidgetItem*)
{
    return 0;
}

void CQoDataType::SetItemMenuRight(QTreeWidget*, QTreeWidgetItem*, int) { }

void CQoDataType::RunPeriodicCheck(int) { }

int CQoDataType::CallFunction(CCaculate*, const QString&, const QString&, QString&, int&)
{
    // 0 tells the caller that the name belongs to another module, so value and type stay as they
    // were.
    return 0;
}

void CQoDataType::AddFormulaVariables(QList<CQords>&) { }

int CQoDataType::CheckAll(CQodbs*, int, int, const CQords*, const CQords*)
{
    return 1;
}

int CQoDataType::GetProvidableItems(CQodbs*, QList<CQoArchive>& items)
{
    return int(items.size());
}

int CQoDataType::GetProvideItemInfo(CQodbs*, CQoArchive&, QList<CQoArchive>&, CCtrlThread*, CQoPdfDoc&)
{
    return 0;
}

int CQoDataType::GetProvideFormats(CQodbs*, QList<CQoProvide>& items)
{
    return int(items.size());
}

int CQoDataType::ProvideItem(CQodbs*, const CQoProvide&, CQoProvideTarget&)
{
    return 0;
}

void CQoDataType::GetProvideItemTitle(QList<CQoAtrib>&) {}

void CQoDataType::SetIdentity(int moduleId, const QString& caption, int imageId)
{
    m_moduleId = moduleId;
    m_caption = caption;
    m_imageId = imageId;
}

CQoDataType* FindDataType(int moduleId, bool enabledOnly)
{
    CQoSession* app = GetQoSession();
    if (!app)
        return nullptr;
    for (CQoDataType* type : app->DataTypes()) {
        // A disabled module with the right id is passed over when only enabled ones are wanted,
        // and the search goes on.
        if (type->ModuleId() == moduleId && (!enabledOnly || type->IsEnabled()))
            return type;
    }
    return nullptr;
}

int CreateMissingTables(CQodbs* db, const QList<CQoTable>& tables)
{
    QStringList names;
    // Only a negative count is an error; a data file with no tables yet passes and gets the whole
    // list.
    if (db->GetTableNames(names) < 0)
        return 0;
    QSet<QString> present;
    for (const QString& n : names)
        present.insert(n.trimmed().toLower());
    for (const CQoTable& t : tables) {
        // The variant number takes part in the name, so one record class can stand for several
        // tables.
        const QString name = t.record.GetTableName(t.nTab).toLower();
        if (present.contains(name))
            continue;
        // Stops at the first failure without removing the tables already created; a later call
        // finds those present and continues with the rest.
        if (!db->CreateTable(t.record.BuildTableDef(t.nTab)))
            return 0;
        // Remembering the new name keeps a second list entry for the same table from creating it
        // twice.
        present.insert(name);
    }
    return 1;
}

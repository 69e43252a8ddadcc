/*
 * Turns the data of one unit or of its leaf units into a dated folder tree and keeps the choices
 * behind such a run. InitDefaults unpacks the stored condition list into choices, groups and
 * selected keys; SaveConditions pulls the window's controls in first and packs them again. The
 * provide command is passed on to the view, which checks the entries and hands ProvideDataTask a
 * copied run description. For each unit the task writes a data file, has the modules fill one
 * subfolder per selected group, and then deletes that data file.
 */
#include "exchange/QoProvideDoc.h"

#include "exchange/QoProvideView.h"

#include "controls/lists/CtrlThread.h"
#include "documents/ConditionFields.h"
#include "foundation/database/CQoList.h"
#include "foundation/database/QoDbDriver.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/RecordSql.h"
#include "foundation/util/CharWidth.h"
#include "foundation/util/FileHelpers.h"
#include "shell/AppAccessors.h"
#include "shell/QoApp.h"
#include "shell/QoDataType.h"
#include "shell/UnitData.h"
#include "controls/lists/DataFileHooks.h"

#include <QDir>
#include <QFileInfo>

QString ProvideFileNameText(const QString& text)
{
    // Both slashes are in the set, so a name containing one cannot split into two folder levels.
    return ToFullWidthChars(text, QStringLiteral("/\\:?*\"<>|"));
}

namespace {

using PC = CQoProvideDoc::Choices;
// Reading and writing both go through this table; a condition without a row here would be neither
// loaded nor stored.
const QoConditionField<PC> kProvideFields[] = {
    {CQoProvideDoc::CondUnitName, &PC::unitName},
    {CQoProvideDoc::CondLedgerName, &PC::ledgerName},
    {CQoProvideDoc::CondFolder, &PC::folder},
    {CQoProvideDoc::CondAllLeaves, &PC::allLeaves},
    {CQoProvideDoc::CondClearPassword, &PC::clearPassword},
    {CQoProvideDoc::CondSelection, &PC::selection},
    {CQoProvideDoc::CondPeriod, &PC::period},
};

QString provideTrimmedFolder(const QString& path)
{
    QString p = path;
    while (p.endsWith(u'/') || p.endsWith(u'\\'))
        p.chop(1);
    return p;
}

// The open SQLite data file copied through the engine, so that a file in use is copied
// consistently; an existing copy is never overwritten.
bool provideCopyOpenFile(CQodbs* db, const QString& target)
{
    if (QFileInfo::exists(target)) {
        db->SetErrorText(QStringLiteral("“%1”已存在").arg(target));
        return false;
    }
    QString to = target;
    return db->GetDriver() && db->GetDriver()->CopyDatabase(*db, db->GetDataFileName(true), QString(), QString(), to);
}

} // namespace

bool ProvideDataTask(CQodbs* db, const CQoProvideRun& run, CCtrlThread* task, CQoProvideOutcome* outcome)
{
    // Without a caller's outcome the facts go to a local one, so the code below writes to out
    // unconditionally.
    CQoProvideOutcome local;
    CQoProvideOutcome& out = outcome ? *outcome : local;
    out = CQoProvideOutcome();
    QString chosen = run.chosenUnit;
    // With no unit rows, or a failed count, a remembered unit code is dropped and the run falls
    // back to one unit without a code.
    const int unitCount = db->CountRecords(CQodw().GetTableName(0), QString(), QString());
    if (unitCount <= 0)
        chosen.clear();

    // The units of the run: the chosen one alone, or the leaves at and under it.
    QList<CQodw> units;
    // Kept for the whole run because MakeFileName later needs the full branch, not just its
    // leaves.
    QList<CQords> branch;
    if (!run.allLeaves || unitCount <= 0) {
        CQodw unit;
        if (!chosen.isEmpty())
            unit.LoadByCode(db, chosen);
        units << unit;
    } else {
        QList<CQords> all;
        CQodw proto;
        // The order matters: the leaf test below compares a row only with the next one, so
        // children must directly follow their parent.
        if (CQordsSql::Select(proto, db, 0, QStringLiteral(" Order By KNO"), &all) < 0)
            return false;
        for (const CQords& row : std::as_const(all)) {
            // An empty chosen code is a prefix of every code, so "全部" takes all rows.
            if (row.GetStr(CQodw::ColCode).trimmed().startsWith(chosen))
                branch << row;
        }
        // With the codes 01, 0101, 0102, 02 the unit 01 is dropped because 0101 starts with it,
        // and 0101, 0102 and 02 are kept as leaves.
        for (int i = 0; i < branch.size(); ++i) {
            const QString code = branch.at(i).GetStr(CQodw::ColCode).trimmed();
            const bool leaf =
                i + 1 >= branch.size() || !branch.at(i + 1).GetStr(CQodw::ColCode).trimmed().startsWith(code);
            if (leaf)
                units << CQodw(branch.at(i));
        }
    }
    QList<const CQoProvide*> groups;
    for (const CQoProvide& group : run.groups) {
        // State 2, a partly checked group, counts as selected too. The pointers refer into
        // run.groups, which must stay unchanged during the loop.
        if (group.state != 0)
            groups << &group;
    }
    const int n = int(units.size());
    const int g = int(groups.size());
    const QString runFolder = provideTrimmedFolder(run.runFolder);
    if (!QDir().mkpath(runFolder)) {
        db->SetErrorText(QStringLiteral("创建文件夹“%1”失败").arg(runFolder));
        return false;
    }
    for (int i = 0; i < n; ++i) {
        CQodw unit = units.at(i);
        const QString code = unit.GetCode().trimmed();
        // A unit nothing refers to has no data to provide.
        if (!code.isEmpty() && CheckCodeInTables(unit, db, 0) == 0)
            continue;
        QString unitFolder = runFolder + u'/';
        QString baseName;
        if (run.allLeaves && !code.isEmpty()) {
            // Backslashes become path separators here, so this text is not passed through
            // ProvideFileNameText as the plain unit name is.
            unitFolder += unit.MakeFileName(code, branch).replace(u'\\', u'/');
            // Both names go into one arg call, so a "%3" inside the unit name is not taken for a
            // placeholder.
            baseName = QStringLiteral("%1_%2_%3").arg(run.year).arg(unit.GetName().trimmed(), run.ledgerName);
        } else {
            unitFolder += ProvideFileNameText(run.unitName);
            baseName = QStringLiteral("%1_%2_%3").arg(run.year).arg(run.unitName, run.ledgerName);
        }
        baseName = ProvideFileNameText(baseName);
        if (!QDir().mkpath(unitFolder))
            continue;
        out.unitFolders << unitFolder;
        // ExportUnitData gets only the folder, while the deletion below goes by this path, so the
        // two must agree on the file name.
        const QString dataFile = QStringLiteral("%1/%2.%3").arg(unitFolder).arg(run.year).arg(run.ext);
        bool ok = false;
        if (db->IsLocalDataFile() && code.isEmpty())
            ok = provideCopyOpenFile(db, dataFile);
        else
            ok = ExportUnitData(unit, db, unitFolder);
        if (task)
            task->SetResult(ok ? 1 : 0);
        // A unit whose data file fails is passed over with its groups; the run goes on with the
        // next one.
        if (!ok)
            continue;
        for (int k = 0; k < g; ++k) {
            const CQoProvide& group = *groups.at(k);
            const QString groupFolder = unitFolder + u'/' + ProvideFileNameText(group.caption);
            // Progress counts groups over all units: with 3 units and 4 groups, the third group of
            // the second unit is step 6 of 12. A false return ends the run.
            if (task && !task->ShowProgress(QStringLiteral("正在提供：") + groupFolder, n * g, g * i + k))
                return false;
            QDir().mkpath(groupFolder);
            CQoProvideTarget target;
            target.folder = groupFolder;
            target.baseName = baseName;
            target.unit = code;
            target.year = run.periodYear;
            target.month = run.periodMonth;
            if (CQoDataType* module = FindDataType(group.module))
                module->ProvideItem(db, group, target);
            if (task)
                task->SetResult(target.ok ? 1 : 0);
        }
        const bool removed = ShellDeleteFile(dataFile, false);
        if (task)
            task->SetResult(removed ? 1 : 0);
    }
    // Counts the units planned, including those the loop passed over.
    out.units = n;
    if (task)
        task->SetResult(n > 0 ? 1 : 0);
    return n > 0;
}

// ---------------------------------------------------------------------------------------------
// Document

void CQoProvideDoc::InitDefaults()
{
    CVrlDoc::InitDefaults();
    QStringList& conditions = Conditions();
    // A stored list of another length is replaced by empty entries, which the defaults below then
    // fill.
    if (conditions.size() != kConditionCount)
        conditions = QStringList(kConditionCount, QString());
    if (Db())
        m_unit.LoadByCode(Db(), GetUnitCode());
    choices = Choices();
    ReadConditionFields<PC>(conditions, kProvideFields, choices);
    if (choices.unitName.isEmpty())
        choices.unitName = !m_unit.GetCode().isEmpty() ? m_unit.GetName().trimmed() : GetCurrentUnitName();
    if (choices.ledgerName.isEmpty())
        choices.ledgerName = QStringLiteral("基本账套");
    if (choices.folder.isEmpty())
        choices.folder = GetDefaultDataFolder() + QStringLiteral("/数据提供");
    m_groups.clear();
    if (CQoApp* app = GetQoApp()) {
        for (CQoDataType* type : app->DataTypes()) {
            if (type->IsEnabled())
                type->GetProvideFormats(Db(), m_groups);
        }
    }
    m_selection.clear();
    // Skipping empty parts keeps the list empty for an empty text; a single empty key would make
    // the view uncheck every item.
    for (const QString& key : choices.selection.split(u';', Qt::SkipEmptyParts))
        m_selection << key;
}

void CQoProvideDoc::SaveConditions()
{
    // What the operator set in the window is what is kept.
    for (QWidget* view : Views()) {
        // The first provide view found supplies the values; without one, the choices and keys
        // already held are stored.
        if (auto* provideView = qobject_cast<CQoProvideView*>(view)) {
            provideView->ReadControls();
            provideView->CollectCheckedItems();
            break;
        }
    }
    choices.selection = m_selection.join(u';');
    Conditions() = WriteConditionFields<PC>(choices, kProvideFields, kConditionCount);
    SetUnit(m_unit.GetCode());
    // Comes last, once the condition list and the unit are up to date.
    CVrlDoc::SaveConditions();
}

void CQoProvideDoc::GetCommandTip(int commandId, int* hide, QString& text)
{
    CVrlDoc::GetCommandTip(commandId, hide, text);
    if (commandId == kProvideCommand) {
        text = QStringLiteral("提供\n将数据存放到指定位置对外提供");
        if (hide)
            *hide = 0;
    }
}

bool CQoProvideDoc::IsCommandEnabled(int commandId)
{
    switch (commandId) {
    case kProvideCommand:
        return true;
    case 43030:
    case 57600:
    case 57601:
    case 57603:
    case 57605:
    case 57607:
    case 57609:
    case 57634:
    case 57635:
    case 57637:
    case 57643:
    case 57644:
        return false;
    default:
        return CVrlDoc::IsCommandEnabled(commandId);
    }
}

bool CQoProvideDoc::OnCommand(int commandId)
{
    if (commandId == kProvideCommand) {
        // The view holds the controls the run reads.
        for (QWidget* view : Views()) {
            // The method is looked up by name at run time, so renaming it in the view would not
            // show when compiling. A view without it yields false and the next is tried.
            if (QMetaObject::invokeMethod(view, "OnProvide"))
                return true;
        }
        return true;
    }
    return CVrlDoc::OnCommand(commandId);
}

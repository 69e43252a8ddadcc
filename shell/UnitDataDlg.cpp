/*
 * Collects and checks the operator's choices for moving or clearing a unit's data, then calls the
 * functions of shell/UnitData.h that do the work. Both dialogs decide in CheckAndAccept, which
 * answers 1 when the choice stands and 0 when it is refused. The import dialog only gathers file,
 * modules and source unit, and the import runs after it has closed; the export dialog runs the
 * export itself before it accepts. The last choices are kept as text settings, read in
 * OnInitDialog and written once the checks have passed. InstallUnitDataCommands has to run before
 * the units list and tree can reach any of this.
 */
#include "shell/UnitDataDlg.h"

#include "codetables/CQoDwDlg.h"
#include "codetables/CQodw.h"
#include "codetables/CVrlMonth.h"
#include "codetables/UnitSelector.h"
#include "controls/app/CtrlIds.h"
#include "controls/dialogs/DlgButtons.h"
#include "controls/dialogs/WaitWnd.h"
#include "controls/lists/CtrlThread.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/database/Qodbs.h"
#include "foundation/util/AppRegPath.h"
#include "foundation/util/FileHelpers.h"
#include "foundation/util/MessageSink.h"
#include "foundation/util/QoQuestion.h"
#include "foundation/util/QoRegKey.h"
#include "shell/AppAccessors.h"
#include "shell/QoApp.h"
#include "shell/QoDataType.h"
#include "shell/UnitData.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

constexpr int kTemplate = 703;

// Callers take an empty text as nothing saved: the import then ticks every module and the export
// chooses the single unit.
QString readSetting(const QString& name)
{
    QString text;
    CQoRegKey().ReadString(QoRegRoot::CurrentUser, GetAppRegPath(), name, text);
    return text;
}

void writeSetting(const QString& name, const QString& text)
{
    CQoRegKey().WriteString(QoRegRoot::CurrentUser, GetAppRegPath(), name, text);
}

// A folder without the separators at its end.
QString trimFolder(QString folder)
{
    folder = folder.trimmed();
    // "/out//" becomes "/out"; a lone "/" stays, because the loop stops at one character.
    while (folder.size() > 1 && (folder.endsWith(u'/') || folder.endsWith(u'\\')))
        folder.chop(1);
    return folder;
}

// Whether the path lies in the folder or in any folder below it (or is the folder).
bool isInside(const QString& path, const QString& folder)
{
    // Both paths are made absolute and cleaned first, so relative paths and ".." are compared by
    // where they lead.
    const QString inner = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    const QString outer = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    // The added separator keeps siblings apart: "/d/ab/2024.vqd" begins with "/d/a" but does not
    // lie in it.
    return inner.compare(outer, Qt::CaseInsensitive) == 0
        || inner.startsWith(outer + u'/', Qt::CaseInsensitive);
}

// The label, the edit and its browse button on one row.
QLineEdit* addPathRow(QGridLayout* grid, QWidget* parent, const std::function<QString(const QString&)>& browse)
{
    auto* label = new QLabel(QStringLiteral("&F.文件："), parent);
    auto* edit = new QLineEdit(parent);
    SetCtrlId(edit, 1188);
    label->setBuddy(edit);
    auto* button = new QPushButton(QStringLiteral("..."), parent);
    // The parent is the connection's context, so the lambda, which holds the bare edit pointer, is
    // disconnected when the dialog goes.
    QObject::connect(button, &QPushButton::clicked, parent, [edit, browse] {
        const QString chosen = browse(edit->text());
        // A cancelled browse gives an empty text and must not wipe what was typed.
        if (!chosen.isEmpty())
            edit->setText(QDir::toNativeSeparators(chosen));
    });
    grid->addWidget(label, 0, 0);
    grid->addWidget(edit, 0, 1);
    grid->addWidget(button, 0, 2);
    return edit;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Import

CQoDwImportDlg::CQoDwImportDlg(CQodbs* db, QWidget* parent)
    : CQoAppDlg(kTemplate, nullptr, db, parent)
{
    setWindowTitle(QStringLiteral("导入内部核算单位数据"));
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    m_fileEdit = addPathRow(grid, this, [this](const QString& current) {
        CQoApp* app = GetQoApp();
        const QString ext = app ? app->GetDataFileExt() : QStringLiteral("vqd");
        const QString desc = app ? app->GetDataFileDesc() : QString();
        return QFileDialog::getOpenFileName(this, QString(), current, QStringLiteral("%1(*.%2)").arg(desc, ext));
    });
    auto* moduleLabel = new QLabel(QStringLiteral("&K.模块："), this);
    SetCtrlId(moduleLabel, 1231);
    m_moduleList = new QListWidget(this);
    SetCtrlId(m_moduleList, 1189);
    moduleLabel->setBuddy(m_moduleList);
    grid->addWidget(moduleLabel, 1, 0, Qt::AlignTop);
    grid->addWidget(m_moduleList, 1, 1, 1, 2);
    layout->addLayout(grid);
    auto* buttons = new QHBoxLayout;
    AddOkCancelButtons(buttons, this).ok->setDefault(true);
    layout->addLayout(buttons);
}

// Fills the module list and m_ids in step: row i of the list stands for module m_ids[i], which
// CheckAndAccept relies on.
void CQoDwImportDlg::OnInitDialog()
{
    CQoAppDlg::OnInitDialog();
    m_fileEdit->setText(readSetting(QStringLiteral("QODW_Import")));
    QString saved = readSetting(QStringLiteral("QODW_Import_Type"));
    // Blanks and line ends would keep an item such as " 3" from matching the module number "3"
    // below.
    saved.remove(u' ').remove(u'\t').remove(u'\r').remove(u'\n');
    const QStringList items = saved.split(u';', Qt::SkipEmptyParts);
    m_moduleList->clear();
    m_ids.clear();
    if (CQoApp* app = GetQoApp()) {
        for (CQoDataType* type : app->DataTypes()) {
            // Module 0 is not offered because CheckAndAccept adds it to every choice.
            if (!type->IsEnabled() || type->ModuleId() == 0)
                continue;
            auto* row = new QListWidgetItem(type->Caption(), m_moduleList);
            row->setFlags(row->flags() | Qt::ItemIsUserCheckable);
            // A saved "0;1;3" ticks modules 1 and 3; the 0 matches no row.
            const bool ticked = saved.isEmpty() || items.contains(QString::number(type->ModuleId()));
            row->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
            m_ids << type->ModuleId();
        }
    }
}

// Returns 0 so that CheckAndAccept can show the message, move the focus and refuse in one
// statement.
int CQoDwImportDlg::refuse(const QString& text, QWidget* focus)
{
    QoShowMessage(text, QoMsgKind::Error);
    if (focus)
        focus->setFocus();
    return 0;
}

// Stops at the first difference, going from the cheap checks to the month by month comparison. It
// reads m_modules, so CheckAndAccept has to build that text before the call.
QString CQoDwImportDlg::compareWithOpenFile(CQodbs* source) const
{
    CQoApp* app = GetQoApp();
    if (app == nullptr)
        return QString();
    CQodbs* db = Db();
    const auto identity = [](CQodbs* on, const char* column) {
        QString out;
        on->QueryText(QStringLiteral("Max(%1) From SysTab").arg(QLatin1String(column)), out);
        return out.trimmed();
    };
    if (app->IsYearlyDataFile()) {
        if (identity(source, "PY").toInt() != app->SysTab().Year())
            return QStringLiteral("该数据文件与目标数据文件年度不一致！");
        if (identity(source, "JT") < identity(db, "JT"))
            return QStringLiteral("该数据文件与目标数据文件月结不一致！");
    }
    int version = 0;
    int build = 0;
    {
        // The inner block limits quiet to the version check, whose outcome is reported by the
        // returned text instead.
        CQoShowErrors quiet(source, false);
        if (app->CheckDataFileVersion(source, &version, &build) != 0)
            return QStringLiteral("该数据文件与目标数据文件版本不一致！");
    }
    // The text includes module 0, so a data type with that number is compared too, although the
    // list does not show it.
    const QStringList modules = m_modules.split(u';', Qt::SkipEmptyParts);
    const int firstYear = identity(db, "MM").toInt();
    const int lastYear = app->SysTab().Year() + 1;
    for (CQoDataType* type : app->DataTypes()) {
        if (!modules.contains(QString::number(type->ModuleId())))
            continue;
        // Runs from the year in MM, or the open file's year when MM gives none, to the year after
        // the open one. With MM 2022 and the open year 2024 it covers 2022 to 2025, which is 4 ×
        // 12 × 2 = 96 dates for each module.
        for (int year = firstYear > 0 ? firstYear : app->SysTab().Year(); year <= lastYear; ++year) {
            const CVrlMonth ours(db, type->ModuleId(), QString::number(year));
            const CVrlMonth theirs(source, type->ModuleId(), QString::number(year));
            for (int month = 1; month <= 12; ++month) {
                for (const bool last : {false, true}) {
                    if (ours.GetMonthDate(year, month, last) != theirs.GetMonthDate(year, month, last))
                        return QStringLiteral("该数据文件与目标数据文件“%1”模块").arg(type->Caption())
                            + QStringLiteral("%1年%2月的业务月不一致！").arg(year).arg(month);
                }
            }
        }
    }
    return QString();
}

bool CQoDwImportDlg::PickSourceUnit(CQodw& unit, CQodbs* source)
{
    return PickUnits(unit, source, 2, QStringLiteral("101"), QStringLiteral("全部"), this);
}

// The members are filled while the checks run, so SourceFile, SourceUnit and ModuleText count only
// after the dialog was accepted; a refused attempt can leave some of them set.
int CQoDwImportDlg::CheckAndAccept()
{
    m_file = m_fileEdit->text().trimmed();
    m_modules.clear();
    for (int i = 0; i < m_moduleList->count(); ++i) {
        if (m_moduleList->item(i)->checkState() == Qt::Checked)
            m_modules += u';' + QString::number(m_ids.value(i));
    }
    // This has to be asked before module 0 is put in front, since the text is never empty
    // afterwards.
    if (m_modules.isEmpty())
        return refuse(QStringLiteral("未选择数据模块！"), m_moduleList);
    // Each ticked module was added with a leading ";", so modules 1 and 3 give ";1;3" and now
    // "0;1;3".
    m_modules.prepend(u'0');
    const QFileInfo info(m_file);
    if (!info.exists())
        return refuse(QStringLiteral("源数据文件不在在！"), m_fileEdit);
    if (info.isDir())
        return refuse(QStringLiteral("这不是一个数据文件，而是一个文件夹！"), m_fileEdit);
    // This connection serves the checks and the choice of unit only; the import later gets the
    // path, not the connection.
    CQodbs source;
    if (!OpenImportSource(source, m_file))
        return refuse(source.GetLastError(), m_fileEdit);
    const QString open = Db()->GetDataFileName();
    // Paths are compared only when the open data file is local, because otherwise its name is no
    // file path.
    if (Db()->IsLocalDataFile()
        && QFileInfo(open).absoluteFilePath().compare(info.absoluteFilePath(), Qt::CaseInsensitive) == 0)
        return refuse(QStringLiteral("源、目标数据文件相同！"), m_fileEdit);
    const QString mismatch = compareWithOpenFile(&source);
    if (!mismatch.isEmpty())
        return refuse(mismatch, m_fileEdit);
    CQodw unit;
    unit.InitSchema();
    if (!PickSourceUnit(unit, &source))
        return 0;
    m_unit = unit.GetCode();
    // An empty code means the whole source file, so there is no single unit to look up.
    if (!m_unit.isEmpty()) {
        CQoShowErrors quiet(&source, false);
        // Only a clear 1 from IsCodeInUse passes; a unit that cannot be loaded or checked is
        // refused like one without data.
        if (unit.LoadByCode(&source, m_unit) <= 0 || unit.IsCodeInUse(&source, 0) != 1)
            return refuse(QStringLiteral("该单位没有数据！"), m_fileEdit);
    }
    writeSetting(QStringLiteral("QODW_Import"), m_file);
    writeSetting(QStringLiteral("QODW_Import_Type"), m_modules);
    return 1;
}

bool ImportUnitData(const CQodw& target, CQodbs* db, QWidget* parent)
{
    // Rights on the target are checked first, so an operator without them never gets to the
    // dialog.
    if (!CheckUnitAccess(target.GetCode(), true))
        return false;
    // A file dialog may change the program's current folder; it is put back on both outcomes,
    // before the early return.
    const QString current = QDir::currentPath();
    CQoDwImportDlg dlg(db, parent);
    const bool chosen = dlg.exec() == QDialog::Accepted;
    QDir::setCurrent(current);
    if (!chosen)
        return false;
    CQoWaitWnd busy;
    return RunUnitDataImport(target, db, {dlg.SourceFile(), dlg.ModuleText(), dlg.SourceUnit()});
}

bool RunUnitDataImport(const CQodw& target, CQodbs* db, const CQoUnitImportSource& from)
{
    // question and told live outside the lambda because ImportUnitDataFrom may be run again: the
    // first run leaves its question there, and the next finds the answer in the same object.
    CQoQuestion question;
    QoToldMessages told;
    return AskShowAndRetry(question, told, [&] { return ImportUnitDataFrom(target, db, from, question, told) ? 1 : 0; })
        != 0;
}

bool RunUnitDataClearing(const CQodw& unit, CQodbs* db)
{
    CQoQuestion question;
    QoToldMessages told;
    // Clearing can ask twice, for the clearing itself and for the backup, so ClearUnitData may run
    // up to three times before the data go.
    return AskShowAndRetry(question, told, [&] { return ClearUnitData(unit, db, question, told) ? 1 : 0; }) != 0;
}

// ---------------------------------------------------------------------------------------------
// Export

CQoDwExportDlg::CQoDwExportDlg(CQodbs* db, QWidget* parent)
    : CQoAppDlg(kTemplate, nullptr, db, parent)
{
    setWindowTitle(QStringLiteral("导出内部核算单位数据"));
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    // The browser offers existing folders, but a new one can be typed, as ExportUnitData makes a
    // missing folder.
    m_folderEdit = addPathRow(grid, this, [this](const QString& current) {
        return QFileDialog::getExistingDirectory(this, QStringLiteral("输出文件位置"), current);
    });
    layout->addLayout(grid);
    m_single = new QRadioButton(QStringLiteral("&1.仅所选择单位"), this);
    SetCtrlId(m_single, 1232);
    m_leaves = new QRadioButton(QStringLiteral("&2.所选择单位的所有末级下属单位"), this);
    SetCtrlId(m_leaves, 1234);
    layout->addWidget(m_single);
    layout->addWidget(m_leaves);
    auto* buttons = new QHBoxLayout;
    AddOkCancelButtons(buttons, this).ok->setDefault(true);
    layout->addLayout(buttons);
}

void CQoDwExportDlg::OnInitDialog()
{
    CQoAppDlg::OnInitDialog();
    m_folderEdit->setText(readSetting(QStringLiteral("QODW_Export")));
    const bool leaves = readSetting(QStringLiteral("QODW_Export_All")).toInt() == 1;
    m_leaves->setChecked(leaves);
    m_single->setChecked(!leaves);
}

// Unlike the import's refusal, this one also stores the text as the connection's last error, and
// shows it only while the connection shows errors.
int CQoDwExportDlg::refuse(const QString& text)
{
    CQodbs* db = Db();
    db->SetErrorText(text);
    if (db->GetShowErrors())
        QoShowMessage(text.isEmpty() ? QStringLiteral("有错误") : text, QoMsgKind::Error);
    m_folderEdit->setFocus();
    return 0;
}

// Everything that can refuse comes before the first step that changes something: the input, the
// question about an existing folder, the unit and the rights, and only then the deletion, the
// settings and the export.
int CQoDwExportDlg::CheckAndAccept()
{
    CQodbs* db = Db();
    const QString folder = trimFolder(m_folderEdit->text());
    const bool leaves = m_leaves->isChecked();
    if (folder.isEmpty())
        return refuse(QStringLiteral("没有录入输出文件位置"));
    const QFileInfo info(folder);
    if (info.exists() && !info.isDir())
        return refuse(QStringLiteral("这是一个已存在的数据文件"));
    // The open data file is never overwritten, nor taken away with a folder above it.
    const QString open = db->IsLocalDataFile() ? db->GetDataFileName() : QString();
    // Compares with the open file's own folder. With /d/A/2024.vqd open, the target /d/A is
    // refused here, while /d is refused further down and only if it is to be deleted.
    if (!open.isEmpty()
        && QFileInfo(open).absolutePath().compare(QFileInfo(folder).absoluteFilePath(), Qt::CaseInsensitive) == 0)
        return refuse(QStringLiteral("源、目标数据文件相同！"));
    bool replaceFolder = false;
    if (info.isDir()) {
        const int answer = QoAskQuestion(QStringLiteral("%1\n已存在，要删除它吗？").arg(folder)
                                             + QStringLiteral("\n选“是”：删除目标文件夹后再导出")
                                             + QStringLiteral("\n选“否”：覆盖式导出") + QStringLiteral("\n选“取消”：不导出"),
                                         QoMsgYesNoCancel);
        // Any answer but Yes or No, such as a closed box, counts as cancelling.
        if (answer != QoAnswerYes && answer != QoAnswerNo)
            return 0;
        replaceFolder = answer == QoAnswerYes;
        if (replaceFolder && !open.isEmpty() && isInside(open, folder))
            return refuse(QStringLiteral("源、目标数据文件相同！"));
    }
    if (m_unitCode.isEmpty() && !leaves)
        return refuse(QStringLiteral("没有选择内部核算单位"));
    CQodw unit;
    unit.InitSchema();
    // Without a unit every leaf of the data file is looked at; each is passed over when it
    // has no data.
    if (!m_unitCode.isEmpty()) {
        const int found = unit.LoadByCode(db, m_unitCode);
        if (found < 0)
            return 0;
        if (found == 0)
            return refuse(QStringLiteral("单位“%1”不存在！").arg(m_unitCode));
        int inUse = 0;
        {
            // quiet has to end before the refusal below, because refuse asks GetShowErrors and
            // would otherwise show nothing.
            CQoShowErrors quiet(db, false);
            inUse = unit.IsCodeInUse(db, 0);
        }
        if (inUse != 1)
            return refuse(QStringLiteral("%1\n没有数据！").arg(unit.ExpandKeyTemplate(QStringLiteral("KNO(NA)"))));
    }
    if (!CheckUnitAccess(m_unitCode, true))
        return 0;
    // The old folder goes (to the trash) only once the export is sure to run.
    if (replaceFolder && !DeleteFolderTree(folder))
        return refuse(QStringLiteral("“%1”删除失败！").arg(folder));
    // Saved before the export runs, so the folder and mode are remembered even if it fails.
    writeSetting(QStringLiteral("QODW_Export"), folder);
    writeSetting(QStringLiteral("QODW_Export_All"), leaves ? QStringLiteral("1") : QStringLiteral("0"));
    if (leaves) {
        RunLeafExport(folder);
        return 1;
    }
    bool exported = false;
    {
        // The block takes the wait window down before an error is shown.
        CQoWaitWnd busy;
        exported = ExportUnitData(unit, db, folder);
    }
    if (!exported) {
        db->ShowLastError();
        m_folderEdit->setFocus();
        return 0;
    }
    return 1;
}

void CQoDwExportDlg::RunLeafExport(const QString& folder)
{
    CCtrlThread task(Db(), this);
    task.m_title = QStringLiteral("导出内部核算单位数据");
    // The routine gets copies of the code and the folder, so the worker does not read the dialog's
    // members, and it uses the connection handed to it instead of Db().
    const QString code = m_unitCode;
    task.m_routine = [code, folder](CCtrlThread& self, CQodbs* db) {
        if (db != nullptr)
            ExportLeafUnits(db, code, folder, &self);
    };
    task.exec();
}

int CQoDwExportDlg::ExportLeafUnits(CQodbs* db, const QString& code, const QString& folder, CCtrlThread* task)
{
    CQodw reader;
    QList<CQords> units;
    if (reader.FindByCode(db, code, 1, &units) <= 0)
        return 0;
    // The full list is kept beside the leaves because MakeFileName needs the upper units as well;
    // a name of "A\B" then becomes the folder A/B below the target.
    QList<CQords> leaves = units;
    CQoset::KeepLeafRows(leaves);
    int exported = 0;
    for (int i = 0; i < leaves.size(); ++i) {
        CQodw leaf(leaves.at(i));
        // A false from ShowProgress ends the loop; units exported so far stay and are counted.
        if (task && !task->ShowProgress(leaf.ExpandKeyTemplate(QStringLiteral("KNO(NA)")), int(leaves.size()), i + 1))
            break;
        {
            CQoShowErrors quiet(db, false);
            // Leaves without data, or whose check fails, are skipped and get no folder.
            if (leaf.IsCodeInUse(db, 0) != 1)
                continue;
        }
        // The rule's levels are folders.
        const QString target =
            trimFolder(folder) + u'/' + leaf.MakeFileName(leaf.GetCode(), units).replace(u'\\', u'/');
        if (ExportUnitData(leaf, db, target))
            ++exported;
    }
    return exported;
}

// ---------------------------------------------------------------------------------------------
// The commands of the units list and tree

void InstallUnitDataCommands()
{
    // Export answers false even after a success, as it leaves the open file's units alone; import
    // and clearing answer true when they changed data.
    SetUnitDataCommand([](int commandId, CQodbs* db, const QString& codes, QWidget* parent) {
        CQodw unit;
        unit.InitSchema();
        if (commandId == 43165) {
            CQoDwExportDlg dlg(db, parent);
            dlg.m_unitCode = codes;
            dlg.exec();
            return false;
        }
        if (commandId == 43166) {
            // The import needs one existing unit as its target, so a code that cannot be loaded
            // ends the command here.
            if (unit.LoadByCode(db, codes) <= 0)
                return false;
            return ImportUnitData(unit, db, parent);
        }
        // A single unit is named by its short name when it has no data.
        if (codes.contains(kCodeListSeparator) || unit.LoadByCode(db, codes) <= 0)
            unit.SetCode(codes);
        // Every command id not handled above ends in clearing, so a new command needs its own
        // branch before this point.
        return RunUnitDataClearing(unit, db);
    });
}

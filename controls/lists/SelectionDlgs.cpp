/*
 * Lets the user choose a unit, a code, a unit and then a code, or a folder with a unit. The check
 * dialogs lay out one template in their constructors and fill its pickers in OnInitDialog, with
 * the code lists coming from the installed unit hooks. When a code combo closes, the chosen code
 * goes into a member, which CheckAndAccept validates and the caller reads through Code(). A check
 * dialog with nothing to choose ends itself through a queued call. The folder picker keeps its
 * unit in the registry between uses.
 */
#include "controls/lists/SelectionDlgs.h"

#include "controls/app/CommandIds.h"
#include "controls/app/CtrlIds.h"
#include "controls/app/KelApp.h"
#include "controls/dialogs/CTreeCombo.h"
#include "controls/dialogs/DlgButtons.h"
#include "controls/lists/UnitHooks.h"
#include "foundation/util/AppRegPath.h"
#include "foundation/util/MessageSink.h"
#include "foundation/util/QoRegKey.h"

#include <QComboBox>
#include <QLabel>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

namespace {

// The controls of the selection template 696.
void buildSelectionTemplate(QDialog* dlg)
{
    dlg->setWindowTitle(QStringLiteral("选择"));
    auto* lay = new QVBoxLayout(dlg);
    auto* label = new QLabel(QStringLiteral("&C.请选择："), dlg);
    SetCtrlId(label, 1036);
    auto* first = new QComboBox(dlg);
    SetCtrlId(first, 1035);
    auto* second = new QComboBox(dlg);
    SetCtrlId(second, 1037);
    // Only the two-step dialog needs this combo; its OnInitDialog shows and enables the tree combo
    // that has taken its place.
    second->hide();
    second->setEnabled(false);
    auto* buttons = new QHBoxLayout;
    AddOkCancelButtons(buttons, dlg);
    lay->addWidget(label);
    lay->addWidget(first);
    lay->addWidget(second);
    lay->addLayout(buttons);
}

// A tree combo in place of the template's combo box with that id; after a choice in it closes,
// the slot runs.
template <class Slot>
CTreeCombo* treeComboInPlaceOf(QDialog* dlg, int id, Slot slot)
{
    auto* tree = new CTreeCombo(dlg);
    tree->CreateFromCombo(id, dlg);
    // Other notifications are ignored, so the slot sees only the choice that stands when the list
    // closes. With the dialog as context, the connection ends when the dialog is destroyed.
    QObject::connect(tree, &CTreeCombo::notified, dlg, [slot](int, int code) {
        if (code == QoCbnCloseUp)
            slot();
    });
    return tree;
}

// Counts the items of all levels, collapsed branches included, so one parent with two children
// gives 3.
int treeItemCount(CTreeCombo* combo)
{
    int n = 0;
    for (QTreeWidgetItemIterator it(&combo->Tree()); *it; ++it)
        ++n;
    return n;
}

// A dialog with nothing to choose closes by itself once its event loop runs.
void acceptLater(CQoVrlDlg* dlg)
{
    // Queued because the callers are still inside OnInitDialog. OnOK is virtual, so the dialog's
    // usual checks still run, and the call is dropped if the dialog is destroyed first.
    QMetaObject::invokeMethod(dlg, [dlg] { dlg->OnOK(); }, Qt::QueuedConnection);
}

} // namespace

CQoDwCheckDlg::CQoDwCheckDlg(QString* unitCodes, CQodbs* db, int selectionMode, const QString& allText,
                             const QString& preselected, QWidget* parent)
    : CQoVrlDlg(696, unitCodes, db, parent)
    , m_selectionMode(selectionMode)
    , m_allText(allText)
    , m_preselected(preselected)
{
    buildSelectionTemplate(this);
}

void CQoDwCheckDlg::OnInitDialog()
{
    CQoVrlDlg::OnInitDialog();
    if (!InitUnitCombo(1036, 1035, m_selectionMode, 2, m_allText, m_preselected))
        acceptLater(this);
}

CQoTreeCheckDlg::CQoTreeCheckDlg(CQodbs* db, int checkMode, const QString& parentCode, const QString& initialCode,
                                 QWidget* parent)
    : CQoVrlDlg(696, nullptr, db, parent)
    , m_checkMode(checkMode)
    , m_parentCode(parentCode)
    , m_code(initialCode)
{
    buildSelectionTemplate(this);
    // Created here rather than in OnInitDialog, so m_codeCombo is valid for the dialog's whole
    // working life.
    m_codeCombo = treeComboInPlaceOf(this, 1035, [this] { OnCodeChanged(); });
}

void CQoTreeCheckDlg::OnInitDialog()
{
    CQoVrlDlg::OnInitDialog();
    const auto& hooks = GetQoUnitHooks();
    setWindowTitle(m_caption.isEmpty() ? QStringLiteral("请选择") : m_caption);
    QString label = m_label;
    // A label set by the caller wins over the table's caption; with neither, the template's text
    // stays.
    if (label.isEmpty() && hooks.tableCaption)
        label = hooks.tableCaption(m_checkMode);
    if (!label.isEmpty())
        if (auto* l = qobject_cast<QLabel*>(FindCtrl(this, 1036)))
            l->setText(label);
    // A missing hook counts as nothing to choose, just like a hook that returns false.
    const bool filled = hooks.fillCheckTree
                        && hooks.fillCheckTree(Db(), m_checkMode, m_parentCode, m_codeCombo, QStringLiteral("全部"),
                                               m_code, m_level);
    Q_UNUSED(m_flag);
    if (!filled) {
        // Nothing to choose: accept what there is when it passes, else give up.
        QMetaObject::invokeMethod(this, [this] {
            // The checks stop at the first failure, in the order code, unit, period.
            // QDialog::accept is called directly, so OnOK does not run them a second time.
            if (CheckAndAccept() && OnUnitChanged() && GetPeriod())
                QDialog::accept();
            else
                reject();
        }, Qt::QueuedConnection);
    }
}

void CQoTreeCheckDlg::OnCodeChanged()
{
    // Runs only after the user closes the list. Until then m_code keeps the initial code, and that
    // is what CheckAndAccept validates if nothing is picked.
    m_code = CodeOfTreeCombo(m_codeCombo);
}

int CQoTreeCheckDlg::CheckAndAccept()
{
    const auto& hooks = GetQoUnitHooks();
    QString error;
    const int result = hooks.checkCode ? hooks.checkCode(Db(), m_checkMode, m_parentCode, m_code, error) : 0;
    // Mode 1 accepts a result of exactly 1, while other modes accept whatever is not 0: a result
    // of 2 fails in mode 1 but passes in mode 2. Without a checkCode hook the result is 0, which
    // is refused in both cases.
    if (m_validationMode == 1 ? result == 1 : result != 0)
        return 1;
    QoShowMessage(error, QoMsgKind::Error);
    if (QWidget* w = FindCtrl(this, 1036))
        w->setFocus();
    return 0;
}

CQoTwoCheckDlg::CQoTwoCheckDlg(int checkMode, const QString& initialCode, CQodbs* db)
    : CQoVrlDlg(696, nullptr, db, nullptr)
    , m_checkMode(checkMode)
    , m_code(initialCode)
{
    buildSelectionTemplate(this);
    m_codeCombo = treeComboInPlaceOf(this, 1037, [this] { OnCodeChanged(); });
}

QString CQoTwoCheckDlg::regKey() const
{
    // Separate from the base's private regKey, so remembered codes and remembered units stay under
    // different keys.
    return GetAppRegPath() + QStringLiteral("\\QoTwoCheckDlg");
}

// Rebuilds the code list for the current unit. The tree is emptied first so that no codes of the
// previous unit remain. m_code still holds the old choice and is passed as the one to select, so
// callers run OnCodeChanged afterwards to take over what is really selected.
void CQoTwoCheckDlg::fillCodes()
{
    const auto& hooks = GetQoUnitHooks();
    m_codeCombo->Tree().clear();
    m_codeCombo->SelectByText(QString());
    if (hooks.fillCheckTree)
        hooks.fillCheckTree(Db(), m_checkMode, UnitCode(), m_codeCombo, QStringLiteral("全部"), m_code, m_level);
}

void CQoTwoCheckDlg::OnInitDialog()
{
    const auto& hooks = GetQoUnitHooks();
    // While remembering is on, the code given to the constructor has no effect: it is replaced by
    // the stored one, or cleared when the read fails. This must come before fillCodes, which
    // passes m_code on as the selection.
    if (m_remember) {
        CQoRegKey reg;
        if (!reg.ReadString(QoRegRoot::CurrentUser, regKey(), hooks.tableName ? hooks.tableName(m_checkMode) : QString(),
                            m_code))
            m_code.clear();
    }
    CQoVrlDlg::OnInitDialog();
    if (!m_caption.isEmpty())
        setWindowTitle(m_caption);
    if (!m_label.isEmpty())
        if (auto* l = qobject_cast<QLabel*>(FindCtrl(this, 1036)))
            l->setText(m_label);
    const int hasUnits = InitUnitCombo(1036, 1035, 2, 2, m_allUnitsText, QString());
    // The label is hidden along with a unit picker that is not in use, but here it also heads the
    // code combo.
    if (QWidget* l = FindCtrl(this, 1036))
        l->show();
    m_codeCombo->show();
    m_codeCombo->setEnabled(true);
    if (UnitCombo())
        connect(UnitCombo(), &CTreeCombo::notified, this, [this](int, int code) {
            // A closed unit list means the codes may belong to another unit. fillCodes reads
            // UnitCode(), so this relies on the new unit being stored there already.
            if (code != QoCbnCloseUp)
                return;
            fillCodes();
            OnCodeChanged();
        });
    fillCodes();
    OnCodeChanged();
    // One item or none leaves no real choice, as when the tree holds just the "全部" entry. With two
    // items, or with a unit picker in use, the dialog stays open.
    if (!hasUnits && treeItemCount(m_codeCombo) <= 1)
        acceptLater(this);
}

void CQoTwoCheckDlg::OnCodeChanged()
{
    m_code = CodeOfTreeCombo(m_codeCombo);
}

int CQoTwoCheckDlg::CheckAndAccept()
{
    const auto& hooks = GetQoUnitHooks();
    if (m_remember) {
        CQoRegKey reg;
        reg.WriteString(QoRegRoot::CurrentUser, regKey(), hooks.tableName ? hooks.tableName(m_checkMode) : QString(),
                        m_code);
    }
    QString error;
    // A missing hook counts as valid here. Only mode 1 acts on the result: a result of 0 keeps the
    // dialog open in mode 1, but passes in the default mode 2.
    const int result = hooks.checkCode ? hooks.checkCode(Db(), m_checkMode, UnitCode(), m_code, error) : 1;
    if (m_validationMode == 1 && result != 1) {
        m_codeCombo->setFocus();
        return 0;
    }
    return 1;
}

CQoAppDirDlg::CQoAppDirDlg(const QString& caption, const QString& folder, int templateId, QWidget* parent,
                           int unitCheckMode, int selectorOptions, const QString& text1, const QString& text2)
    : CQoDirDlg(folder, caption, templateId, parent)
    , m_db(GetKelApp()->GetDb())
    , m_unitCheckMode(unitCheckMode)
    , m_unit(&m_ownUnit)
    , m_options(selectorOptions)
    , m_text1(text1)
    , m_text2(text2)
{
}

QString CQoAppDirDlg::regKey() const
{
    // The same key that CQoVrlDlg uses, with the template id as the value name: template 704
    // stores its unit under "704", and dialogs sharing a template share the remembered unit.
    return GetAppRegPath() + QStringLiteral("\\Dlgdw");
}

void CQoAppDirDlg::SetupUnitSelector()
{
    const auto& hooks = GetQoUnitHooks();
    if (m_unit == &m_ownUnit) {
        CQoRegKey reg;
        if (!reg.ReadString(QoRegRoot::CurrentUser, regKey(), QString::number(TemplateId()), m_ownUnit))
            m_ownUnit.clear();
    }
    // A remembered unit may have been removed since; loadUnit then returns an empty code, so the
    // selector does not start on a unit that no longer exists.
    if (!m_unit->isEmpty() && hooks.loadUnit)
        *m_unit = hooks.loadUnit(m_db, *m_unit);
    // A tree combo already in place is reused; only a plain combo box is replaced.
    auto* combo = qobject_cast<CTreeCombo*>(FindCtrl(this, QoCtrl::UnitCombo));
    if (!combo && qobject_cast<QComboBox*>(FindCtrl(this, QoCtrl::UnitCombo)))
        combo = treeComboInPlaceOf(this, QoCtrl::UnitCombo, [this] { OnUnitChanged(); });
    const bool used = combo && hooks.initUnitSelector
                      && hooks.initUnitSelector(m_db, combo, FindCtrl(this, QoCtrl::UnitLabel), m_options, m_text1,
                                                m_text2, *m_unit);
    // Without a combo, a hook or a selector in use, the base class handles the unit controls.
    if (!used) {
        CQoDirDlg::SetupUnitSelector();
        return;
    }
}

void CQoAppDirDlg::OnUnitChanged()
{
    // The cast gives null when no tree combo is there, and CodeOfTreeCombo turns that into an
    // empty code. The unit is then emptied, as it is for the all-units entry.
    auto* combo = qobject_cast<CTreeCombo*>(FindCtrl(this, QoCtrl::UnitCombo));
    const QString code = CodeOfTreeCombo(combo);
    const auto& hooks = GetQoUnitHooks();
    *m_unit = code.isEmpty() || !hooks.loadUnit ? QString() : hooks.loadUnit(m_db, code);
}

int CQoAppDirDlg::CheckAndAccept()
{
    const auto& hooks = GetQoUnitHooks();
    // Mode -1 or a missing hook skips the unit check. The unit is written only after both this
    // check and the folder check pass, so a refused OK leaves the stored value alone.
    if (m_unitCheckMode != -1 && hooks.checkUnit
        && !hooks.checkUnit(*m_unit, m_db, FindCtrl(this, QoCtrl::UnitCombo), m_unitCheckMode))
        return 0;
    if (!CQoDirDlg::CheckAndAccept())
        return 0;
    CQoRegKey reg;
    reg.WriteString(QoRegRoot::CurrentUser, regKey(), QString::number(TemplateId()), *m_unit);
    return 1;
}

void CQoAppDirDlg::reject()
{
    // Cancelling also remembers the dialog's own unit, without the unit check that OK makes.
    if (m_unit == &m_ownUnit) {
        CQoRegKey reg;
        reg.WriteString(QoRegRoot::CurrentUser, regKey(), QString::number(TemplateId()), m_ownUnit);
    }
    CQoDirDlg::reject();
}

CQoMFCMenuButton::CQoMFCMenuButton(const QString& text, QWidget* parent)
    : QPushButton(text, parent)
{
    // The style sheet is set only in SetMenuLook, so without this call a new button would show the
    // arrow although its flag is 0.
    SetMenuLook(0);
}

void CQoMFCMenuButton::SetMenuLook(int on)
{
    // Only the look changes; a menu attached to the button still opens.
    m_menuLook = on;
    // Without the flag the button looks plain: no menu arrow.
    setStyleSheet(on ? QString() : QStringLiteral("QPushButton::menu-indicator { image: none; width: 0px; }"));
}

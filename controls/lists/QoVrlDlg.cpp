/*
 * Runs dialogs that join a linked list, a unit selector and period combos, and a derived dialog
 * that also keeps its window position. Initialisation loads the stored unit, lets the base
 * initialise and then connects the controls. The current unit is reached through one pointer,
 * m_unit, which aims at the caller's string or at the dialog's own. OK must pass the unit check
 * and then the period read before the base accepts it. Window positions go through a replaceable
 * set of hooks shared by the whole program.
 */
#include "controls/lists/QoVrlDlg.h"

#include "controls/app/CommandStates.h"

#include "controls/app/CommandIds.h"
#include "controls/app/CommandTarget.h"
#include "controls/app/CtrlIds.h"
#include "controls/app/KelApp.h"
#include "controls/dialogs/CTreeCombo.h"
#include "controls/lists/OperatorCombo.h"
#include "controls/lists/UnitHooks.h"
#include "foundation/util/AppRegPath.h"
#include "foundation/util/QoRegKey.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGuiApplication>
#include <QScreen>
#include <QTreeWidget>

CQoVrlDlg::CQoVrlDlg(int templateId, QString* unitCode, CQodbs* db, QWidget* parent)
    : CQoDlg(templateId, parent)
    , m_db(db ? db : GetKelApp()->GetDb())
{
    // The caller's string must outlive the dialog: m_unit keeps its address, and RefreshUnitCombo
    // writes to it at once, not only on OK.
    if (unitCode) {
        m_ownUnit = *unitCode;
        m_unit = unitCode;
    } else {
        m_unit = &m_ownUnit;
    }
}

CQoVrlDlg::~CQoVrlDlg() = default;

QString CQoVrlDlg::regKey() const
{
    return GetAppRegPath() + QStringLiteral("\\Dlgdw");
}

void CQoVrlDlg::FillOperatorCombo(QComboBox* combo, const QString& select, bool addEmpty)
{
    ::FillOperatorCombo(combo, m_db, select, addEmpty);
}

void CQoVrlDlg::AddCmdButton(int buttonId, int listCommandId)
{
    // The button reaches OnCommand the way every button with an id does (connected when the
    // dialog initialises); a second connection here would run the command twice.
    m_buttonIds << buttonId;
    // The two lists run in parallel: the same index pairs a button with its list command, so they
    // must grow together.
    m_listCmdIds << listCommandId;
}

void CQoVrlDlg::OnInitDialog()
{
    // Read before the base initialises, so later steps already find the stored code; a failed read
    // leaves it empty.
    if (UsesOwnUnit()) {
        CQoRegKey reg;
        QString code;
        if (!reg.ReadString(QoRegRoot::CurrentUser, regKey(), QString::number(TemplateId()), code))
            code.clear();
        m_ownUnit = code;
    }
    CQoDlg::OnInitDialog();
    if (QWidget* list = GetLinkedList()) {
        InitLinkedList();
        if (auto* view = qobject_cast<QTreeWidget*>(list))
            connect(view, &QTreeWidget::itemSelectionChanged, this, [this] { OnLinkedItemChanged(); });
    }
    // Ids without a combo box are skipped. The activated signal comes only from a user's choice,
    // so refilling the combos in code does not call the handler again.
    for (int id = 2004; id <= 2012; ++id)
        if (auto* c = qobject_cast<QComboBox*>(FindCtrl(this, id)))
            connect(c, QOverload<int>::of(&QComboBox::activated), this, [this, id] { OnPeriodComboChanged(id); });
    if (auto* check = qobject_cast<QAbstractButton*>(FindCtrl(this, QoCtrl::PeriodLast)))
        connect(check, &QAbstractButton::toggled, this, [this] { ShowRangeEndCombos(); });
    LayoutPeriodCombos(this, m_period);
    UpdateCmdButtons();
}

int CQoVrlDlg::InitUnitCombo(int labelId, int comboId, int checkMode, int options, const QString& allText,
                             const QString& preselected)
{
    m_unitCheckMode = checkMode;
    // A negative combo id selects the standard pair, and the label id passed in is then ignored
    // too.
    if (comboId < 0) {
        labelId = QoCtrl::UnitLabel;
        comboId = QoCtrl::UnitCombo;
    }
    // The tree combo is created once; later calls reuse it and only run the selector hook again.
    if (!m_unitCombo) {
        auto* tree = new CTreeCombo(this);
        if (tree->CreateFromCombo(comboId, this)) {
            m_unitCombo = tree;
            connect(tree, &CTreeCombo::notified, this, [this](int, int code) {
                if (code == QoCbnCloseUp)
                    RefreshUnitCombo();
            });
        } else {
            delete tree;
        }
    }
    QWidget* label = FindCtrl(this, labelId);
    const auto& hooks = GetQoUnitHooks();
    // Without a combo or a hook, or when the hook declines, both label and combo are hidden and
    // the result is 0.
    const bool used = m_unitCombo && hooks.initUnitSelector
                      && hooks.initUnitSelector(m_db, m_unitCombo, label, options, allText, preselected, *m_unit);
    if (!used) {
        if (m_unitCombo)
            m_unitCombo->hide();
        if (label)
            label->hide();
        return 0;
    }
    m_unitCombo->show();
    return 1;
}

void CQoVrlDlg::RefreshUnitCombo()
{
    const QString code = CodeOfTreeCombo(m_unitCombo);
    const auto& hooks = GetQoUnitHooks();
    *m_unit = code.isEmpty() || !hooks.loadUnit ? QString() : hooks.loadUnit(m_db, code);
}

int CQoVrlDlg::OnUnitChanged()
{
    const auto& hooks = GetQoUnitHooks();
    int ok = 1;
    // Mode -1 or a missing hook accepts the unit unchecked; a refused unit is not stored.
    if (m_unitCheckMode != -1 && hooks.checkUnit)
        ok = hooks.checkUnit(*m_unit, m_db, m_unitCombo, m_unitCheckMode);
    if (ok && UsesOwnUnit()) {
        CQoRegKey reg;
        reg.WriteString(QoRegRoot::CurrentUser, regKey(), QString::number(TemplateId()), m_ownUnit);
    }
    return ok;
}

int CQoVrlDlg::GetPeriod()
{
    return GetPeriodSelection(this, m_period);
}

void CQoVrlDlg::OnPeriodComboChanged(int comboId)
{
    FillPeriodCombos(m_period, this, m_period.emptyDayAllowed != 0, comboId);
}

void CQoVrlDlg::ShowRangeEndCombos()
{
    if (auto* check = qobject_cast<QAbstractButton*>(FindCtrl(this, QoCtrl::PeriodLast)))
        m_period.rangeEndShown = check->isChecked() ? 1 : 0;
    ShowPeriodEndCombos(this, m_period.rangeEndShown);
}

void CQoVrlDlg::UpdateCmdButtons()
{
    // The list is a QWidget and the command interface a separate base class, hence the dynamic
    // cast; it gives null without a list.
    auto* target = dynamic_cast<CQoCmdTarget*>(GetLinkedList());
    if (!target)
        return;
    for (int i = 0; i < m_buttonIds.size(); ++i)
        if (QWidget* button = FindCtrl(this, m_buttonIds[i])) {
            const int command = m_listCmdIds[i];
            QoUpdateCommandState(button, [target, command] { return target->IsCmdAvailable(command); });
        }
}

void CQoVrlDlg::OnLinkedItemChanged()
{
    UpdateCmdButtons();
}

bool CQoVrlDlg::OnCommand(int commandId)
{
    // Ids that were not registered give -1 and go to the base, as do registered ones when the list
    // takes no commands.
    const int at = int(m_buttonIds.indexOf(commandId));
    if (at >= 0) {
        QWidget* list = GetLinkedList();
        if (auto* target = dynamic_cast<CQoCmdTarget*>(list)) {
            list->setFocus();
            target->RunCommand(m_listCmdIds[at]);
            return true;
        }
    }
    return CQoDlg::OnCommand(commandId);
}

void CQoVrlDlg::OnOK()
{
    // A refused unit stops here before the period is read, and the dialog stays open.
    if (OnUnitChanged() && GetPeriod())
        CQoDlg::OnOK();
}

void CQoVrlDlg::reject()
{
    if (UsesOwnUnit()) {
        CQoRegKey reg;
        reg.WriteString(QoRegRoot::CurrentUser, regKey(), QString::number(TemplateId()), m_ownUnit);
    }
    CQoDlg::reject();
}

namespace {
QoDlgPosStore& posStore()
{
    // Built on first use, so hooks can be set even during static initialisation.
    static QoDlgPosStore store;
    return store;
}
} // namespace

QoDlgPosStore SetQoDlgPosStore(QoDlgPosStore store)
{
    // The previous hooks are returned so that the caller can put them back later.
    QoDlgPosStore old = posStore();
    posStore() = std::move(store);
    return old;
}

const QoDlgPosStore& GetQoDlgPosStore()
{
    return posStore();
}

void CQoAppDlg::OnOK()
{
    // The base returns no result, so success is worked out: visible before, hidden after, and the
    // result is Accepted.
    const bool wasOpen = isVisible();
    // The unit and period checks of the base come first; the place is kept only when it closes.
    CQoVrlDlg::OnOK();
    if (wasOpen && !isVisible() && result() == QDialog::Accepted && posStore().remember)
        posStore().remember(TemplateId(), this);
}

void CQoAppDlg::reject()
{
    if (m_rememberOnCancel && posStore().remember)
        posStore().remember(TemplateId(), this);
    CQoVrlDlg::reject();
}

void CQoAppDlg::OnInitDialog()
{
    CQoVrlDlg::OnInitDialog();
    // A nonzero mode places the dialog by that mode; zero restores the remembered position.
    if (m_placementMode && posStore().placeDialog)
        posStore().placeDialog(TemplateId(), this, m_placementMode);
    else if (!m_placementMode && posStore().restore)
        posStore().restore(TemplateId(), this);
    QScreen* screen = QGuiApplication::screenAt(geometry().center());
    const QRect work = screen ? screen->availableGeometry() : QRect();
    // With a work area starting at x = 0, a dialog 400 wide at x = -50 has its centre inside but
    // its top left corner outside, so it is centred on the parent's window.
    if (work.isValid() && (!work.contains(geometry().center()) || !work.contains(geometry().topLeft()))
        && parentWidget())
        move(parentWidget()->window()->geometry().center() - rect().center());
}

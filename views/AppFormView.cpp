/*
 * Keeps a form view's unit and period controls in step with the data it works on. The initial
 * update connects the period combos and the check box, found by control id, to virtual handlers,
 * which pass the shared m_period to the period helpers. A unit chosen in the tree combo is loaded
 * through the unit hooks and stored in the document, or in the view when it has none.
 */
#include "views/AppFormView.h"

#include "controls/app/CtrlIds.h"
#include "controls/app/KelApp.h"
#include "controls/dialogs/CTreeCombo.h"
#include "controls/lists/UnitHooks.h"
#include "documents/VrlDoc.h"

#include <QAbstractButton>
#include <QComboBox>

namespace {
constexpr int kFirstPeriodCombo = 2004;
constexpr int kLastPeriodCombo = 2012;
constexpr int kDayLevelBox = 2013;
constexpr int kUnitLabel = 2000;
constexpr int kUnitCombo = 2001;
} // namespace

CAppFormView::CAppFormView(int formId, CVrlDoc* doc, QWidget* parent) : CVrlFormView(formId, parent), m_doc(doc)
{
    m_period.rangeEndShown = 0;
}

QString CAppFormView::BoundUnitCode() const
{
    return m_doc ? m_doc->GetUnitCode() : m_ownUnit;
}

CQodbs* CAppFormView::GetDatabase()
{
    // A document that has no connection of its own also falls through to the application's.
    if (m_doc && m_doc->Db())
        return m_doc->Db();
    return GetKelApp()->GetDb();
}

void CAppFormView::OnPeriodComboChanged(int comboId)
{
    FillPeriodCombos(m_period, this, m_period.emptyDayAllowed != 0, comboId);
}

void CAppFormView::ShowDayCombos()
{
    if (auto* box = qobject_cast<QAbstractButton*>(FindCtrl(this, kDayLevelBox)))
        m_period.rangeEndShown = box->isChecked() ? 1 : 0;
    ShowPeriodEndCombos(this, m_period.rangeEndShown);
}

int CAppFormView::GetPeriod()
{
    return GetPeriodSelection(this, m_period);
}

void CAppFormView::LayoutPeriodCombos()
{
    ::LayoutPeriodCombos(this, m_period);
}

void CAppFormView::OnUnitChanged()
{
    const QString code = CodeOfTreeCombo(m_unitCombo);
    const auto& hooks = GetQoUnitHooks();
    // An empty code or a missing hook gives an empty string, which is stored too and so clears the
    // unit held before.
    const QString loaded = code.isEmpty() || !hooks.loadUnit ? QString() : hooks.loadUnit(GetDatabase(), code);
    if (m_doc)
        m_doc->SetUnit(loaded);
    else
        m_ownUnit = loaded;
}

void CAppFormView::InitUnitSelector(const QString& allText)
{
    m_unitSelectorState = 2;
    // Once built, the tree combo is reused by later calls, so notified is not connected twice.
    if (!m_unitCombo) {
        auto* tree = new CTreeCombo(this);
        if (tree->CreateFromCombo(kUnitCombo, this)) {
            m_unitCombo = tree;
            connect(tree, &CTreeCombo::notified, this, [this](int, int code) {
                if (code == QoCbnCloseUp)
                    OnUnitChanged();
            });
        } else {
            delete tree;
        }
    }
    const auto& hooks = GetQoUnitHooks();
    QWidget* label = FindCtrl(this, kUnitLabel);
    const bool used = m_unitCombo && hooks.initUnitSelector
        && hooks.initUnitSelector(GetDatabase(), m_unitCombo, label, 1, allText, QString(), BoundUnitCode());
    if (!used) {
        if (m_unitCombo)
            m_unitCombo->hide();
        if (label)
            label->hide();
    }
}

void CAppFormView::OnInitialUpdate()
{
    m_updating = true;
    CVrlFormView::OnInitialUpdate();
    // Ids that are not combos on this form are skipped. activated comes from the user's choice
    // only, so filling a combo in code does not call the handler.
    for (int id = kFirstPeriodCombo; id <= kLastPeriodCombo; ++id)
        if (auto* combo = qobject_cast<QComboBox*>(FindCtrl(this, id)))
            connect(combo, QOverload<int>::of(&QComboBox::activated), this, [this, id] { OnPeriodComboChanged(id); });
    if (auto* box = qobject_cast<QAbstractButton*>(FindCtrl(this, kDayLevelBox))) {
        // Set before the connect, so that restoring the state does not run ShowDayCombos().
        box->setChecked(m_period.rangeEndShown != 0);
        connect(box, &QAbstractButton::toggled, this, [this] { ShowDayCombos(); });
    }
    LayoutPeriodCombos();
    m_updating = false;
}

#pragma once

#include "controls/dialogs/VrlFormView.h"
#include "controls/lists/OwnerRecord.h"
#include "controls/lists/PeriodCombos.h"

#include <QPointer>
#include <QString>

class CQodbs;
class CTreeCombo;
class CVrlDoc;

// The form view the modules' tool windows stand on (archive, data provision, cards ...): what
// the unit dialog gives a dialog, for a form view. It holds a unit (its document's when the
// document is a CVrlDoc, else its own) and the period combos 2004 to 2012 with the day-level
// check box 2013; controls inside it find its unit through FindOwnerRecord.
class CAppFormView : public CVrlFormView, public IQoUnitOwner {
    Q_OBJECT
public:
    CAppFormView(int formId, CVrlDoc* doc = nullptr, QWidget* parent = nullptr);

    CVrlDoc* Document() const { return m_doc; }
    // The unit the view works in: the document's, or the view's own.
    QString BoundUnitCode() const;
    void SetOwnUnitCode(const QString& code) { m_ownUnit = code; }
    QString OwnerUnitCode() const override { return BoundUnitCode(); }
    bool IsUpdating() const { return m_updating; }
    int UnitSelectorState() const { return m_unitSelectorState; }

    QoPeriodMembers m_period;

    virtual void OnPeriodComboChanged(int comboId);
    virtual void ShowDayCombos();
    virtual int GetPeriod();
    // The document's connection, else the application's open data file.
    virtual CQodbs* GetDatabase();
    virtual void LayoutPeriodCombos();
    // Takes the unit chosen in the unit combo.
    virtual void OnUnitChanged();

    // Prepares the unit selector (combo 2001, label 2000) with the units the operator may see.
    void InitUnitSelector(const QString& allText);

    void OnInitialUpdate() override;

private:
    QPointer<CVrlDoc> m_doc;
    QString m_ownUnit;
    CTreeCombo* m_unitCombo = nullptr;
    int m_unitSelectorState = -1;
    bool m_updating = false;
};

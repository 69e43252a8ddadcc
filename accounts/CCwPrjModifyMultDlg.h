#pragma once

#include "accounts/CCwPrj.h"
#include "controls/lists/QoVrlDlg.h"

#include <QList>
#include <QString>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QTreeWidget;

// Changes the attributes of several accounts at once. Each control shows the value the
// accounts share, or "?保持原状" (a partly checked box, a partly checked group) where they
// differ; OK writes what the operator changed into every account in one transaction and
// leaves the rest of each account as it was.
class CCwPrjModifyMultDlg : public CQoAppDlg {
    Q_OBJECT
public:
    // codes: the selected accounts' codes joined by ";".
    CCwPrjModifyMultDlg(QString* unitCode, CQodbs* db, const QString& codes, int nTab, QWidget* parent = nullptr);

    int CheckAndAccept() override;
    void OnAccountingChecked();
    void OnPageFormatCloseUp();

    // The codes found at opening, joined by ";"; fewer than two close the dialog.
    QString Codes() const { return m_codes; }
    int FoundCount() const { return int(m_found.size()); }
    QComboBox* DirectionCombo() const { return m_direction; }
    QComboBox* ClassCombo() const { return m_class; }
    QCheckBox* QuantityBox() const { return m_quantity; }
    QLineEdit* UnitEdit() const { return m_unit; }
    QCheckBox* CurrencyBox() const { return m_currency; }
    QComboBox* CurrencyCombo() const { return m_currencyCombo; }
    QComboBox* PageFormatCombo() const { return m_pageFormat; }
    QComboBox* ColumnsCombo() const { return m_columns; }
    QCheckBox* KeepBox() const { return m_keep; }
    QTreeWidget* GroupTree() const { return m_groups; }

protected:
    void OnInitDialog() override;

private:
    // The accounts and what they share; false when fewer than two remain.
    bool loadAccounts();
    void fillControls();

    int m_tab = 1;
    QString m_codes;
    QList<CQords> m_found;
    CCwPrj m_first;
    CCwPrj m_parent;
    int m_commonDirection = 0;
    QList<int> m_commonAttributes;
    QList<int> m_commonModes;
    QString m_commonUnit;
    QString m_commonCurrency;
    QString m_commonColumns;

    QComboBox* m_direction = nullptr;
    QComboBox* m_class = nullptr;
    QCheckBox* m_quantity = nullptr;
    QLineEdit* m_unit = nullptr;
    QCheckBox* m_currency = nullptr;
    QComboBox* m_currencyCombo = nullptr;
    QComboBox* m_pageFormat = nullptr;
    QComboBox* m_columns = nullptr;
    QCheckBox* m_keep = nullptr;
    QLabel* m_groupLabel = nullptr;
    QTreeWidget* m_groups = nullptr;
    QWidget* m_currencyRow = nullptr;
    QWidget* m_quantityRow = nullptr;
};

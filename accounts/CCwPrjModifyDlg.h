#pragma once

#include "accounts/CCwPrj.h"
#include "codetables/CQosetModifyDlg.h"
#include "controls/dialogs/QoImage.h"

#include <array>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

// One account, auxiliary group or auxiliary subject added or changed: class, direction,
// quantity and currency accounting, page format with its multi-column group, the groups it
// carries, report code, remark, the subjects' contacts, and the opening balance, saved with
// the row in one transaction.
class CCwPrjModifyDlg : public CQosetModifyDlg {
    Q_OBJECT
public:
    enum OpeningValue { Amount = 0, Quantity, UnitPrice, Foreign, Rate, OpeningValues };

    CCwPrjModifyDlg(CQodbs* db, QWidget* parent = nullptr);

    int LoadItem() override;
    int CheckAndAccept() override;
    int SaveItem(CQoQuestion& question) override;

    // The operator's changes.
    void OnAccountingChecked();
    void OnPageFormatChosen();
    void OnDirectionChosen();
    // Keeps amount = quantity × unit price = foreign amount × rate while one of them is typed.
    void OnOpeningValueChanged();

    QComboBox* ClassCombo() const { return m_class; }
    QCheckBox* QuantityBox() const { return m_quantity; }
    QLineEdit* UnitEdit() const { return m_unit; }
    QCheckBox* CurrencyBox() const { return m_currency; }
    QComboBox* CurrencyCombo() const { return m_currencyCombo; }
    QComboBox* DirectionCombo() const { return m_direction; }
    QComboBox* PageFormatCombo() const { return m_pageFormat; }
    QComboBox* ColumnsCombo() const { return m_columns; }
    QListWidget* GroupList() const { return m_groups; }
    QLineEdit* OpeningEdit(int value) const { return m_opening.at(value); }
    QLineEdit* ReportEdit() const { return m_report; }
    QLineEdit* NoteEdit() const { return m_note; }
    // The general-ledger account a linked table's account goes with, and a budget account's
    // indicator source; each has a button that picks it from the chart.
    QLineEdit* LinkEdit() const { return m_link; }
    QLineEdit* SourceEdit() const { return m_source; }
    CQoImageShow* PhotoViewer() const { return m_photos; }
    QList<CQoBlobItem>& Pictures() { return m_pictures; }
    bool OpeningEditable() const { return m_openingEditable; }
    // Whether a row of the dialog is shown (its name: "class", "accounting", "opening",
    // "direction", "format", "groups", "report", "contacts", "unit").
    bool IsRowShown(const QString& name) const;

private:
    QWidget* addRow(const QString& name, const QString& label, const QList<QWidget*>& widgets);
    void showRow(const QString& name, bool on);
    void loadOpeningBalance();
    void fillFields();
    int collect();
    std::array<double, OpeningValues> openingValues() const;
    void pickAccount(QLineEdit* edit, int nTab);
    // Staff without sub-items show their photographs.
    bool showsPhotos() const;
    void loadPhotos();

    CCwPrj m_account;
    CQoPrj m_parentRow;
    bool m_openingEditable = false;
    std::array<double, OpeningValues> m_shownValues{};
    bool m_updating = false;
    QHash<QString, QWidget*> m_rows;
    QComboBox* m_class = nullptr;
    QCheckBox* m_quantity = nullptr;
    QLineEdit* m_unit = nullptr;
    QCheckBox* m_currency = nullptr;
    QComboBox* m_currencyCombo = nullptr;
    QComboBox* m_direction = nullptr;
    QComboBox* m_pageFormat = nullptr;
    QComboBox* m_columns = nullptr;
    QCheckBox* m_keep = nullptr;
    QListWidget* m_groups = nullptr;
    std::array<QLineEdit*, OpeningValues> m_opening{};
    QLineEdit* m_report = nullptr;
    QLineEdit* m_note = nullptr;
    QLineEdit* m_manager = nullptr;
    QLineEdit* m_tel = nullptr;
    QLineEdit* m_address = nullptr;
    QLineEdit* m_credit = nullptr;
    QLabel* m_linkLabel = nullptr;
    QLineEdit* m_link = nullptr;
    QPushButton* m_linkPick = nullptr;
    QLineEdit* m_source = nullptr;
    QPushButton* m_sourcePick = nullptr;
    QList<CQoBlobItem> m_pictures;
    CQoImageShow* m_photos = nullptr;
    QWidget* m_photoButtons = nullptr;
};

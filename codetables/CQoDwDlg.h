#pragma once

#include "codetables/CQodw.h"
#include "codetables/CQosetDlg.h"
#include "codetables/CQosetModifyDlg.h"

class CQoEdit;
class QComboBox;
class QLabel;
class QPushButton;

// Adds or changes one organisation unit: besides code, name and operators its short name,
// identification code, people, telephone, address and note. Only a leaf internal unit of the
// group-summary product is linked to a data file of another type; elsewhere that band stays
// hidden and the unit keeps the defaults.
class CQoDwModifyDlg : public CQosetModifyDlg {
    Q_OBJECT
public:
    CQoDwModifyDlg(CQodbs* db, QWidget* parent = nullptr);

    int LoadItem() override;
    int CheckAndAccept() override;

    CQoEdit* ShortNameEdit() const { return m_edits[0]; }
    // The edit of a unit column (ColShortName ... ColNote), or null.
    CQoEdit* EditOf(int column) const;
    QComboBox* FileTypeList() const { return m_fileType; }
    QComboBox* SummaryModeList() const { return m_summaryMode; }
    // Whether the linked-data-file band is offered for the unit being edited.
    bool OffersLinkedFile() const { return m_linkedBand; }

protected:
    // A unit the operator may not reach is refused before the dialog shows; "101" reaches all.
    int RunModal() override;
    // Shows the dialog once it is allowed; tests put a scripted operator here.
    virtual int ShowItem();

private:
    void toControls();
    void fromControls();
    void showLinkedBand(bool show);

    static constexpr int kEditCount = 7;
    CQoEdit* m_edits[kEditCount] = {};
    QWidget* m_band[7] = {};
    CQoEdit* m_filePos = nullptr;
    QComboBox* m_fileType = nullptr;
    QComboBox* m_summaryMode = nullptr;
    bool m_linkedBand = false;
};

// The units dialog: the internal units (variant 0) or the external related units (any other
// variant) as a list and a tree, opened at a given unit. Closing it makes the next unit
// selector read the units again, since they may have changed here.
class CQoDwDlg : public CQosetDlg {
    Q_OBJECT
public:
    CQoDwDlg(CQodbs* db, int nTab = 0, bool hideDataCommands = true, const QString& initialCode = QString(),
             QWidget* parent = nullptr);
    ~CQoDwDlg() override;

    bool HidesDataCommands() const { return m_hideData; }
    CQoDwModifyDlg* UnitItemDialog() const;

private:
    bool m_hideData = true;
};

// Sets the data-file type and the summary mode of many leaf units at once, all in one
// transaction: "保持原状" leaves a value as each unit has it.
class CDwExtHZDlg : public CQoVrlDlg {
    Q_OBJECT
public:
    explicit CDwExtHZDlg(CQodbs* db, QWidget* parent = nullptr);

    // The selected units' codes joined by ";" (sub-units reach their leaves).
    void SetCodeList(const QString& codes) { m_codes = codes; }
    QString CodeList() const { return m_codes; }
    QComboBox* FileTypeList() const { return m_fileType; }
    QComboBox* SummaryModeList() const { return m_summaryMode; }
    int CheckAndAccept() override;
    // Fills the lists with what the units share; false when they cannot be read, with the
    // reason shown.
    bool LoadChoices();
    // Runs the dialog once the units are read; QDialog::Accepted after the units were changed.
    int DoModal();

private:
    QString m_codes;
    QComboBox* m_fileType = nullptr;
    QComboBox* m_summaryMode = nullptr;
};

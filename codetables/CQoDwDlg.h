#pragma once

#include <functional>

#include "codetables/CQodw.h"
#include "codetables/CQosetDlg.h"
#include "codetables/CQosetList.h"
#include "codetables/CQosetModifyDlg.h"
#include "codetables/CQosetTree.h"

class CDwExtHZDlg;
class CQoEdit;
class QComboBox;
class QLabel;
class QPlainTextEdit;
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
    // The edit of a one-line unit column (ColShortName ... ColNote), or null.
    CQoEdit* EditOf(int column) const;
    // The address takes several lines.
    QPlainTextEdit* AddressEdit() const { return m_address; }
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
    // Null in the address's place.
    CQoEdit* m_edits[kEditCount] = {};
    QPlainTextEdit* m_address = nullptr;
    QWidget* m_band[7] = {};
    CQoEdit* m_filePos = nullptr;
    QComboBox* m_fileType = nullptr;
    QComboBox* m_summaryMode = nullptr;
    bool m_linkedBand = false;
};

// The list of the units dialog. Besides the code-table commands it offers, for internal units,
// the unit data commands (export, import, clearing) and, in the group-summary product, the
// batch setting of the selected leaf units' data-file type and summary mode.
class CQoDwList : public CQosetList {
    Q_OBJECT
public:
    explicit CQoDwList(QWidget* parent = nullptr);
    int IsCmdAllowed(int commandId) override;
    bool RunCommand(int commandId) override;
    void BuildContextMenu(QMenu* menu) override;
    // The batch settings for the selected units; after OK the list shows them selected again.
    void OnBatchSettings();

protected:
    // Runs the batch dialog; tests put a scripted operator here.
    virtual int RunBatchDialog(CDwExtHZDlg& dlg);
};

// The tree of the units dialog: the code-table commands and the unit data commands on the
// selected node's unit.
class CQoDwTree : public CQosetTree {
    Q_OBJECT
public:
    explicit CQoDwTree(QWidget* parent = nullptr);
    int IsCmdAllowed(int commandId) override;
    bool RunCommand(int commandId) override;
    void BuildContextMenu(QMenu* menu) override;
};

// The unit data commands of the units list and tree: 43165 export and 43166 import (exactly
// one unit selected), 43167 clear (at least one), run on the selected codes joined by ";".
// True when the units' data changed. The application installs them; until then the commands
// are unavailable.
using QoUnitDataCommand = std::function<bool(int commandId, CQodbs* db, const QString& codes, QWidget* parent)>;
void SetUnitDataCommand(QoUnitDataCommand command);

// The units dialog: the internal units (variant 0) or the external related units (any other
// variant) as a list and a tree, opened at a given unit. Closing it makes the next unit
// selector read the units again, since they may have changed here.
class CQoDwDlg : public CQosetDlg {
    Q_OBJECT
public:
    // list: a units list of a kind of its own (taken over), else the plain units list.
    CQoDwDlg(CQodbs* db, int nTab = 0, bool hideDataCommands = true, const QString& initialCode = QString(),
             QWidget* parent = nullptr, CQoDwList* list = nullptr);
    ~CQoDwDlg() override;

    bool HidesDataCommands() const { return m_hideData; }
    CQoDwModifyDlg* UnitItemDialog() const;
    // The data buttons ("&E.导出数据", "&I.导入数据", "&K.清空数据") send their commands to the
    // list or tree, unless the dialog hides them.
    void InitViews() override;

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

#pragma once

#include "accounts/CCerCls.h"
#include "controls/lists/QoListCtrl.h"
#include "controls/lists/QoVrlDlg.h"

#include <QColor>
#include <QString>

class CQodbs;
class CQoEdit;
class QLabel;

// Adds or changes one voucher class: its letters, its description, the six account rule lists
// (each with a chart picker) and the background colour of its voucher page.
class CCerClsModifyDlg : public CQoAppDlg {
    Q_OBJECT
public:
    // letters: the class to change; empty when adding.
    CCerClsModifyDlg(CQodbs* db, const QString& letters, bool adding, QWidget* parent = nullptr);

    const CCerCls& Class() const { return m_class; }
    // The letters as saved, once OK went through.
    QString SavedLetters() const { return m_class.GetCode(); }
    // The edit of a column of the class (letters, name or a rule list).
    CQoEdit* Edit(int column) const;
    QLabel* Sample() const { return m_sample; }

    // The accounts of the chart picked into the rule list of the column.
    void PickAccounts(int column);
    // The voucher page's colour chosen from the colour dialog.
    void OnChooseColor();
    int CheckAndAccept() override;

protected:
    void OnInitDialog() override;

private:
    void toControls();
    void fromControls();
    void paintSample();

    CCerCls m_class;
    QString m_oldLetters;
    bool m_adding;
    CQoEdit* m_edits[8] = {};
    QLabel* m_sample = nullptr;
};

// The classes, each row on its class's background colour.
class CCerClsList : public CQoListCtrl {
    Q_OBJECT
public:
    explicit CCerClsList(QWidget* parent = nullptr);

    void BuildContextMenu(QMenu* menu) override;
    int IsCmdAllowed(int commandId) override;
    void SetupColumns() override;
    void Reload() override;
    void AddItem() override;
    void OpenItem() override { ModifyItem(); }
    void ModifyItem() override;
    void OnDelete() override;

private:
    bool mayChange() const;
    void showNotice(const QString& text);
};

// "凭证类别": the voucher classes added, changed and deleted. Closing after the first class was
// set or the last one removed resets the stored layouts of the pages that show voucher numbers.
class CCerClsDlg : public CQoVrlDlg {
    Q_OBJECT
public:
    explicit CCerClsDlg(CQodbs* db, QWidget* parent = nullptr);

    CCerClsList* List() const { return m_list; }
    QWidget* GetLinkedList() override { return m_list; }
    void InitLinkedList() override;
    // Enter edits the selected class; the dialog stays open.
    int CheckAndAccept() override;
    void reject() override;

protected:
    void OnInitDialog() override;

private:
    CCerClsList* m_list = nullptr;
    int m_classesAtOpening = 0;
};

// The function tree's item "凭证 › 类别": the class dialog on the connection.
void RunVoucherClassDialog(CQodbs* db);

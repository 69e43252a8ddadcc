#pragma once

#include "controls/lists/LabelEditList.h"
#include "controls/lists/QoVrlDlg.h"

#include <QAbstractItemDelegate>
#include <QString>

class CQodbs;

// The register of document-number words, edited in place: a new word or a renamed one is
// stored when its edit ends, each change in a transaction of its own with its log line.
class CWhzList : public CQoLabelEditList {
    Q_OBJECT
public:
    explicit CWhzList(QWidget* parent = nullptr);

    void BuildContextMenu(QMenu* menu) override;
    int IsCmdAllowed(int commandId) override;
    void SetupColumns() override;
    void Reload() override;
    void AddItem() override;
    void ModifyItem() override;
    void OnDelete() override;
    void EndLabelEdit(const QString& typed, bool cancelled) override;

private:
    void reloadAndSelect(const QString& word);
};

// "注册文号字": the register of the data file's document-number words.
class CWhzDlg : public CQoVrlDlg {
    Q_OBJECT
public:
    explicit CWhzDlg(CQodbs* db, QWidget* parent = nullptr);

    CWhzList* List() const { return m_list; }
    QWidget* GetLinkedList() override { return m_list; }
    void InitLinkedList() override;

protected:
    void OnInitDialog() override;

private:
    CWhzList* m_list = nullptr;
};

// The function tree's item "文号字": the register on the connection, modal.
int RunWhzDialog(CQodbs* db);

#pragma once

#include "codetables/CQosetDlg.h"
#include "codetables/CQosetList.h"
#include "codetables/CQosetModifyDlg.h"
#include "exchange/QoDrv.h"

#include <tuple>

class CQoDrvdGrid;
class CQodw;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QToolButton;

// The list of interfaces: adding first asks for the interface type; plug-in interfaces are
// added and changed through the plug-in's own dialog.
class CQoDrvList : public CQosetList {
    Q_OBJECT
public:
    explicit CQoDrvList(CQoDrvData* reader, QWidget* parent = nullptr);

    void AddItem() override;
    void ModifyItem() override;
    // The plug-in's dialog for the current record (add 1 for a new one); 1 when it was saved.
    int EditWithPlugin(int add);

    CQodbs* m_db = nullptr;

private:
    CQoDrvData* m_reader;
};

// 数据接口: one interface; the controls follow its type.
class CQoDrvModifyDlg : public CQosetModifyDlg {
    Q_OBJECT
public:
    CQoDrvModifyDlg(CQodbs* db, CQoDrvData* reader, QWidget* parent = nullptr);

    // The type a new interface takes (chosen in the add command).
    QString m_type;

    int LoadItem() override;
    int CheckAndAccept() override;
    // A file source shows the field-name grid in place of the connection texts and the query.
    void LayoutForFileSource();

    CQoDrvdGrid* Grid() const { return m_grid; }
    QLineEdit* ConnEdit(int column) const;
    QLabel* ConnLabel(int column) const;
    QPlainTextEdit* QueryEdit() const { return m_query; }
    QLabel* TypeText() const { return m_typeText; }

private:
    void layoutForDatabase(bool isNew);
    CQodbs* m_db;
    CQoDrvData* m_reader;
    CQoDrv m_work;
    QLabel* m_typeText = nullptr;
    QList<std::tuple<int, QLabel*, QLineEdit*>> m_conn; // column, label, edit
    QToolButton* m_browse = nullptr;
    QLabel* m_queryLabel = nullptr;
    QPlainTextEdit* m_query = nullptr;
    QPlainTextEdit* m_hint = nullptr;
    CQoDrvdGrid* m_grid = nullptr;
};

// The interface definitions; ended with "&O.打开" it chooses the interface a document shows.
class CQoDrvDlg : public CQosetDlg {
    Q_OBJECT
public:
    CQoDrvDlg(CQodw* unit, CQodbs* db, const QString& code, QWidget* parent = nullptr);

    CQoDrvData m_reader;
    CQoDrvModifyDlg* DrvItemDialog() const { return m_item; }

private:
    CQoDrvModifyDlg* m_item = nullptr;
};

// Lets the readers of external data ask the operator for a source's password in a window
// (SetDrvPasswordAsker); the document and the collector install it.
void InstallDrvPasswordQuestion();

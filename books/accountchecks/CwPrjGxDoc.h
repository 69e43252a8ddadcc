#pragma once

#include "books/accountchecks/AccountRelations.h"
#include "controls/lists/QoListView.h"
#include "controls/lists/QoVrlDlg.h"
#include "documents/VrlDoc.h"

#include <QPointer>
#include <QStringList>

class CQosetBtn;
class CQosetCob;
class QLineEdit;

// "出纳会计科目对应关系表": the accounting account of each cashier account, kept in the TEL of
// the cashier account's row of the chart; an empty TEL is no relation.
class CCwPrjGxDoc : public CVrlDoc {
    Q_OBJECT
public:
    static constexpr int kTemplateKey = 510;

    // The unit whose relations the list shows ("全部" for every unit).
    int AskConditions(int openMode) override;
    void GetCommandTip(int commandId, int* hide, QString& text) override;
};

class CCwPrjGxView : public CQoListView {
    Q_OBJECT
public:
    explicit CCwPrjGxView(CCwPrjGxDoc* doc, QWidget* parent = nullptr);

    Q_INVOKABLE void OnInitialUpdate();
    void DefineColumns(QList<int>& widths, QStringList& captions) override;
    void FillItems() override;
    void BuildContextMenu(QMenu* menu) override;
    void GetIconIds(QList<unsigned>& ids) override { ids << 571; }
    int GetClipboardFormat() override { return 598; }
    int IsCmdAllowed(int commandId) override;
    int GetRegName(int& id, QString& title) override;
    int GetCopyTexts(QStringList& texts) override;
    void InsertPastedItems(const QStringList& lines, bool cut, int sameDb, CQodbs* sourceDb) override;
    void AddItem() override;
    void ModifyItem() override;
    void OnDelete() override;

    // Each line "account<TAB>related code" sets the related code of that account of the unit.
    void PasteRows(const QStringList& lines);

private:
    // Writes the related code of each account (account, related) in a transaction of its own;
    // the accounts written. false when a transaction could not begin.
    bool writeEach(const QList<QStringList>& pairs, QStringList& written);
    void refillSelecting(const QStringList& codes);
    int module() const;

    QPointer<CCwPrjGxDoc> m_doc;
};

// The dialog 950: a cashier account and its accounting account.
class CCwPrjGxDlg : public CQoVrlDlg {
    Q_OBJECT
public:
    static constexpr int kDialogId = 950;
    enum { IdLabel0 = 1155, IdPick0 = 1157, IdName0 = 1158, IdCode0 = 1159, IdLabel1 = 1163, IdPick1 = 1165,
           IdName1 = 1166, IdCode1 = 1167 };

    CCwPrjGxDlg(const QString& unit, CQodbs* db, int module, bool addMode, const QString& code,
                QWidget* parent = nullptr);

    CQosetCob* Picker(int side) const { return m_pickers[side]; }
    QString Code(int side) const { return m_codes[side]; }
    int CheckAndAccept() override;

private:
    QString m_unit;
    int m_module = 2;
    int m_addMode = 1;
    QString m_codes[2];
    CQosetCob* m_pickers[2] = {};
    CQosetBtn* m_buttons[2] = {};
    QLineEdit* m_names[2] = {};
};

CQoDocTemplate* MakeCorrespondenceTemplate();

#pragma once

#include "books/pages/BookAccounts.h"
#include "controls/lists/QoVrlDlg.h"

#include <QString>

class CQoEdit;
class CZwBookDoc;
class QCheckBox;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

// 打印账簿: the year, the optional columns, the book kinds and the line spacing of the annual
// book archive. The document sets the members before it runs the dialog and reads them back
// on OK; OK refuses a year not closed, a spacing above 2 and no book kind, and asks before a
// year of many ledger rows.
class CZwBookDlg : public CQoVrlDlg {
    Q_OBJECT
public:
    // Above this many ledger rows of the year the operator is warned that numbering takes long.
    static constexpr int kLongRunRows = 2000;

    CZwBookDlg(QString* unitCode, CQodbs* db, int module, QWidget* parent = nullptr);

    QString year;
    int module = 1;
    int groupCount = 0;
    CZwBookDoc* doc = nullptr;
    int operatorColumns[3] = {1, 1, 1};
    CwArchiveKinds kinds = {1, 1, 0};
    int attachmentsColumn = 0;
    double spacing = .4;

    int CheckAndAccept() override;
    // The page setup of a part (menu ids 43500-43502; the button alone: the enable sheet).
    void OnPageSetupMenu(int part);
    QMenu* PageSetupMenu() const { return m_menu; }
    CQoEdit* SpacingEdit() const { return m_spacing; }

protected:
    void OnInitDialog() override;

private:
    void fillControls();
    void readControls();

    CQoEdit* m_spacing = nullptr;
    QCheckBox* m_checks[7] = {}; // 附件数, 操作员, 审核员, 出纳员, 总账, 明细账, 辅助账
    QPlainTextEdit* m_instructions = nullptr;
    QPushButton* m_setup = nullptr;
    QMenu* m_menu = nullptr;
};

// 打印账页: the current page or a range of pages of the item shown, checked against the item's
// pages.
class CZwBookPrintDlg : public CQoVrlDlg {
    Q_OBJECT
public:
    explicit CZwBookPrintDlg(QWidget* parent = nullptr);

    int fromPage = 0;
    int toPage = 0;
    int part = 2;
    int pageOffset = 0;
    int pageCount = 0;
    int currentPage = 0;
    int currentChoice = 0;
    int rangeChoice = 1;

    int CheckAndAccept() override;
    void OnRangeChoice();
    CQoEdit* FromEdit() const { return m_from; }
    CQoEdit* ToEdit() const { return m_to; }

protected:
    void OnInitDialog() override;

private:
    void fillControls();
    void readControls();

    CQoEdit* m_from = nullptr;
    CQoEdit* m_to = nullptr;
    QRadioButton* m_current = nullptr;
    QRadioButton* m_range = nullptr;
};

#pragma once

#include "books/accountbook/CwBookDoc.h"
#include "views/ForthView.h"

#include <QList>
#include <QPair>

// The window of an account book: the book's pages in the table view with its own commands:
// detail or summary book, unreviewed vouchers in or out, the previous and next account of the
// batch (or of the account's move group), the voucher behind a line, every account of the
// batch printed with its carry rows, and red rules under the lines of a printed detail book.
class CCwBookView : public CForthView {
    Q_OBJECT
public:
    enum {
        CmdPrevious = 43012,
        CmdNext = 43013,
        CmdVoucher = 43044,
        CmdAutoDetail = 43509,
        CmdDetail = 43510,
        CmdSummary = 43511,
        CmdUnreviewed = 43512,
    };

    explicit CCwBookView(CCwBookDoc* doc, QWidget* parent = nullptr);

    CCwBookDoc* BookDoc() const;

    // The red rules come after the table on a printed page or in preview, never on screen.
    void DrawBody(QoViewDC& dc) override;
    // A detail book gets its carry rows for the pages about to be counted.
    void BeforePagination() override;
    // A refused or cancelled print takes the carry rows away again.
    bool OnPreparePrinting(QoPrintInfo& info) override;
    void OnEndPrinting(QoPrintInfo& info) override;
    void BuildContextMenu(QMenu* menu) override;
    // Whether a book command may run now; other commands are left to the table view.
    int OnCellActivate(int commandId) override;
    // F2 and 查凭证: the voucher of the current line.
    void SelectCellValue() override;
    bool IsCmdAvailable(int commandId) override;
    bool RunCommand(int commandId) override;

    // Prints every account of the batch from the current one, the first with the print dialog
    // and the others with its choice; a cancelled dialog ends the batch with nothing printed.
    void PrintAccounts(bool overlay);
    // The previous or next account of the batch; a single account moves within its move group.
    void MoveToAccount(bool next);
    // 0 automatic, 1 detail, 2 summary.
    void ChooseDetail(int choice);
    void ToggleUnreviewed();
    // The voucher key of a body row ("month_number_unit"), empty when the row has no voucher.
    QString VoucherKey(int row) const;
    // The rules of the body rows first to first + count - 1 as (row, number of lines).
    QList<QPair<int, int>> RedRules(int first, int count) const;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QString hidden(int row, int cell) const;
    // The carry rows go and the view takes the document's row count again.
    void dropCarryRows();
};


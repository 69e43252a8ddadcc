#pragma once

#include "accounts/CCwPrj.h"
#include "books/archive/ArchiveLayout.h"
#include "books/pages/BookAccounts.h"
#include "codetables/CVrlMonth.h"
#include "views/VrlCard.h"
#include "views/VrlCardDoc.h"

#include <QList>
#include <QString>

class CQoDocTemplate;

// 账簿打印: one year's bound account books as printed cards, the enable sheet (账簿启用表), the
// book index (账簿目录) and the ledger pages (账页) of every first-level account (cashier account
// in the cashier module) with data in the year, the pages numbered on from one book to the
// next. The card's variant is the part shown: 0 enable sheet, 1 index, 2 ledger pages. The
// conditions (year, columns, kinds, item, spacing) are the members of CwArchiveConditions.
class CZwBookDoc : public CVrlCardDoc, public CwArchiveConditions {
    Q_OBJECT
public:
    enum { kTemplateKey = 112, kConditionCount = kCwArchiveConditionCount };
    enum { PartEnable = 0, PartIndex = 1, PartLedger = 2 };
    enum { CmdPrevPage = 43012, CmdNextPage = 43013 };
    // The ten column widths of a ledger page (W0 month and day ... W9 each operator column).
    enum { WDay = CwArchiveWidthDay, WVoucher = CwArchiveWidthVoucher, WBill = CwArchiveWidthBill,
           WSummary = CwArchiveWidthSummary, WQuantity = CwArchiveWidthQuantity, WPrice = CwArchiveWidthPrice,
           WAmount = CwArchiveWidthAmount, WDirection = CwArchiveWidthDirection,
           WAttachments = CwArchiveWidthAttachments, WOperator = CwArchiveWidthOperator, kWidths = kCwArchiveWidths };

    CZwBookDoc();

    void InitDefaults() override;
    int AskConditions(int openMode) override;
    void QueryRows() override;
    void DefineVariables() override;
    void GetCommandTip(int commandId, int* hide, QString& text) override;
    void SaveConditions() override;
    int ExportAll(CQoArchive& entry, QList<CQoArchive>& entries, CCtrlThread* task, int flags) override;
    QString GetCardTitle(QString& text, int variant) override;
    int GetTitleHeight(int variant) override;
    bool OnCommand(int commandId) override;
    bool IsCommandEnabled(int commandId) override;

    // The card of the part with its saved print settings, as the page view prepares it.
    void PrepareCard(int part);
    // Lines per page and the page index of every book: 1 ready; 0 when a ledger page holds
    // fewer than 4 lines or an index page fewer than 3; -1 when a page cannot hold a book's
    // titles and headings.
    int PreparePageSets();
    QString BuildBookName() const;
    void GetColumnWidths(int bits, int widths[kWidths]) const;
    // The item shown: "A" the enable sheet, "B" the index, else a book's code with its first
    // ledger page and page count; the part follows and a book's lines are built.
    void SelectItem(const QString& item, int offset, int pages);
    void OnPrevPage();
    void OnNextPage();
    // Updates every view after a change of page or item.
    void UpdateAllViews();
    bool IsCashier() const;


    // The paging state.
    CCwPageArray lines;
    int pageOffset = 0;
    int itemPages = 1;
    int currentPage = 0;
    int ledgerPages = 0;
    int indexPages = 0;
    QList<CQords> books;
    QList<int> startPages;
    QList<int> pageCounts;
    int linesPerPage = 0;
    int linesPerIndexPage = 0;
    CVrlMonth months;
    QList<CQords> groups;
    int groupCount = 0;
    CCwPrj cashierAccount;

private:
    void drawEnableSheet();
    void drawIndexPage();
    void drawHeadingLine(int i);
    void drawColumnHeader(int i);
    void drawBookLine(int i);
    void drawBlankLine(int i);
    void drawPageFooter(int i);
    void cell(const QString& text, int alignment, int left, int top, int right, int bottom, int borderLeft,
              int borderTop, int borderRight, int borderBottom);
    int row(int i) const { return i - linesPerPage * currentPage; }
    int tagAt(int i) const { return i >= 0 && i < lines.size() ? lines.at(i).nEntry : -99; }
    // The height a page's lines share, in font units: the paper within its margins less the
    // title; and the height of one line at the spacing.
    int usableHeight() const;
    int lineHeight() const;
    void loadBookLines();
    QString itemTitle(int nTab, const QString& code) const;
};

CQoDocTemplate* MakeBookArchiveTemplate();
// Registers the template with the accounting and cashier modules (账簿打印).
void InstallBookArchive();

#pragma once

#include "books/pages/BookAccounts.h"

#include <QString>
#include <QStringList>

// The choices of the annual book archive, kept as the document's ten condition texts: year,
// the three operator columns (操作, 审核, 出纳), the three book kinds, the item shown, the line
// spacing and the attachments column.
struct CwArchiveConditions {
    QString year;
    int operatorColumns[3] = {1, 1, 1};
    CwArchiveKinds kinds = {1, 1, 0};
    QString currentItem = QStringLiteral("A");
    double spacing = .4;
    int attachmentsColumn = 0;
};

constexpr int kCwArchiveConditionCount = 10;

// The texts before the first archive: the year of the closed books (once December is closed
// the closed period reads as month 00 of the next year, so the year before), the enable sheet
// and a spacing of .4.
QStringList DefaultArchiveConditionTexts(const QString& closedPeriod);
// The conditions of the ten texts (kCwArchiveConditionCount of them); an empty text takes its
// choice's default.
CwArchiveConditions ReadArchiveConditions(const QStringList& texts);
QStringList ArchiveConditionTexts(const CwArchiveConditions& conditions);

// Pages of the index for the books at rows of two books a page.
int ArchiveIndexPageCount(int books, int rows);
// The number of an exported item (1 enable sheet, 2 index, 3 onwards the books), padded to
// the digits of the last item's number.
QString ArchiveItemNumber(int item, int books);
QString ArchiveBookKindName(int kind);
// The kinds chosen, in order; the cashier's archive is its memorandum book of them.
QString ArchiveBookName(const CwArchiveKinds& kinds, bool cashier);

// The ten column widths of a ledger page, in hundredths of its width.
enum { CwArchiveWidthDay = 0, CwArchiveWidthVoucher, CwArchiveWidthBill, CwArchiveWidthSummary,
       CwArchiveWidthQuantity, CwArchiveWidthPrice, CwArchiveWidthAmount, CwArchiveWidthDirection,
       CwArchiveWidthAttachments, CwArchiveWidthOperator, kCwArchiveWidths };
// The widths for a book of the layout bits (CwLayoutQuantity, CwLayoutForeign): the bill
// column only in the cashier's books, the summary what the other columns leave.
void ArchiveColumnWidths(int bits, bool cashier, bool attachmentsColumn, const int operatorColumns[3],
                         int widths[kCwArchiveWidths]);

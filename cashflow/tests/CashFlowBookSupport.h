#pragma once

// What the tests of the cash-flow items dialog and the cash-flow book do alike: wait for the
// items list, choose items in it, open the cash-flow book and add up its lines.

#include "books/accountbook/CwBookDoc.h"
#include "codetables/CQosetList.h"
#include "foundation/util/NumberText.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMap>
#include <QTreeWidgetItemIterator>

#include <memory>
#include <utility>

// Until the list has loaded its rows (it may load them in the background).
inline void WaitForItemList(CQosetList& list)
{
    QElapsedTimer t;
    t.start();
    while ((list.IsLoading() || list.IsLoaderRunning()) && t.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QCoreApplication::processEvents();
}

// The list's rows by their code (first column): the text of the column.
inline QMap<QString, QString> ItemListColumn(const CQosetList& list, int column)
{
    QMap<QString, QString> out;
    for (QTreeWidgetItemIterator it(const_cast<CQosetList*>(&list)); *it; ++it)
        out[(*it)->text(0).trimmed()] = (*it)->text(column);
    return out;
}

// Selects the rows of the codes, and only them.
inline void SelectItemsInList(CQosetList& list, const QStringList& codes)
{
    list.clearSelection();
    for (QTreeWidgetItemIterator it(&list); *it; ++it) {
        if (codes.contains((*it)->text(0).trimmed())) {
            list.setCurrentItem(*it);
            (*it)->setSelected(true);
        }
    }
}

// The cash-flow book of the accounting module (template 104 opened with the flag 118), its
// defaults read.
inline std::unique_ptr<CCwBookDoc> NewCashFlowBook(CQodbs* db)
{
    auto book = std::make_unique<CCwBookDoc>();
    book->SetDb(db);
    book->SetModuleNumber(1);
    book->SetDocKey(104);
    CQoOpenRequest request;
    request.key = 104;
    request.flag = 118;
    book->SetRequest(request);
    book->InitDefaults();
    return book;
}

// The book loaded: its voucher lines (its total rows left out) as their number and their net,
// receipts less payments.
inline std::pair<int, double> CashFlowBookLines(CCwBookDoc& book)
{
    book.BeforeLoad();
    book.LoadData();
    book.FillBody(1);
    const int debit = book.ShownColumnIndex(14);
    const int credit = book.ShownColumnIndex(19);
    const auto number = [](QString text) { return StrToDouble(text.remove(u',')); };
    int lines = 0;
    double net = 0;
    for (const QStringList& r : book.Rows()) {
        if (r.value(book.ShownCount() + CCwBookDoc::HidLineType) != QLatin1String("0"))
            continue;
        net += number(r.value(debit)) - number(r.value(credit));
        ++lines;
    }
    return {lines, net};
}

#pragma once

#include "ledger/CwDoc.h"
#include "vouchers/CwpzDoc.h"
#include "vouchers/CwpzView.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <QTest>

// Typing into the voucher window as a person does: a cell entered, its text typed.
inline void TypeVoucherCell(CCwpzView* view, int row, int column, const QString& text)
{
    view->SetCurrentCell(row, column, 0, QStringLiteral("TEXT"));
    view->TypeText(text);
}

// A header or footer field ("制证月", "出纳员" ...) cleared with Backspace and typed into; the
// cursor stays in it.
inline void TypeIntoVoucherHeader(CCwpzView* view, const QString& field, const QString& text)
{
    int side = 0, row = 0, position = 0;
    ASSERT_TRUE(view->VoucherDoc()->FindHeadFootField(field, side, row, position)) << field.toStdString();
    const QString area = side ? QStringLiteral("FOOT") : QStringLiteral("HEAD");
    const int shown = int(view->GetCellText(row, position, area).size());
    view->SetCurrentCell(row, position, shown, area);
    view->setFocus();
    for (int i = 0; i < shown; ++i)
        QTest::keyClick(view, Qt::Key_Backspace);
    view->TypeText(text);
}

// Such a field typed and left for the first summary cell, which commits it.
inline void TypeVoucherHeader(CCwpzView* view, const QString& field, const QString& text)
{
    ASSERT_NO_FATAL_FAILURE(TypeIntoVoucherHeader(view, field, text));
    view->SetCurrentCell(0, view->VoucherDoc()->ColumnOf(CCwDoc::KindSummary, 0), 0, QStringLiteral("TEXT"));
}

// Lines "account debit credit" ("-" for none) typed one under the other with the summary.
inline void TypeVoucherLines(CCwpzView* view, const QString& summary, const QStringList& lines)
{
    CCwpzDoc* doc = view->VoucherDoc();
    for (int r = 0; r < lines.size(); ++r) {
        const QStringList f = lines.at(r).split(u' ');
        if (r > 0) {
            doc->InsertRows(r);
            view->LoadLayout();
        }
        TypeVoucherCell(view, r, doc->ColumnOf(CCwDoc::KindSummary, 0), summary);
        TypeVoucherCell(view, r, doc->ColumnOf(CCwDoc::KindAccount, 0), f.value(0));
        if (f.value(1) != QStringLiteral("-"))
            TypeVoucherCell(view, r, doc->ColumnOf(CCwDoc::KindDebit, 0), f.value(1));
        if (f.value(2) != QStringLiteral("-"))
            TypeVoucherCell(view, r, doc->ColumnOf(CCwDoc::KindCredit, 0), f.value(2));
    }
    view->SetCurrentCell(0, doc->ColumnOf(CCwDoc::KindSummary, 0), 0, QStringLiteral("TEXT"));
}

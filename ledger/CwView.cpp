#include "ledger/CwView.h"

#include "codetables/CQodw.h"
#include "foundation/util/NumberText.h"
#include "ledger/CwDoc.h"
#include "sysadmin/Wbr.h"
#include "views/FormAreas.h"

#include <QApplication>

namespace {

bool isNonZero(double v)
{
    return qAbs(v) > 0.0000001;
}

double checkedNumberOf(const QString& text)
{
    return IsNumberText(text.trimmed(), -1, -1) ? StrToDouble(text.trimmed()) : 0.0;
}

QString plainAmountText(double v)
{
    return FormatNumberPrefixed(0, 0, 2, false, QString(), v).remove(u',');
}

} // namespace

CCwView::CCwView(CCwDoc* doc, QWidget* parent) : CForthView(doc, parent)
{
    setObjectName(QStringLiteral("CCwView"));
}

CCwDoc* CCwView::CwDoc() const
{
    return qobject_cast<CCwDoc*>(Document());
}

bool CCwView::WholeRowsSelected()
{
    int c1 = 0, r1 = 0, c2 = 0, r2 = 0;
    if (!GetSelectionRect(c1, r1, c2, r2))
        return false;
    CCwDoc* doc = CwDoc();
    return doc && c1 == 0 && c2 >= doc->ShownCount() - 1;
}

int CCwView::IsCellEditable(int row, int column, const QString& area)
{
    if (NormalizeAreaName(area) != kText)
        return 1;
    CCwDoc* doc = CwDoc();
    if (!doc || doc->ReadOnlyFlag())
        return 0;
    const int half = doc->IsSecondHalfColumn(column);
    int k = doc->KindOf(column) - CCwDoc::HalfOffset * half;
    if (k == CCwDoc::KindUnit)
        k = CCwDoc::KindAccount;
    if (k == CCwDoc::KindSummary)
        return 1;
    if (k >= 3 && k <= 9)
        return IsDeletingRows() ? 1 : 0;
    if (doc->ModuleNumber() != 1)
        return 1;
    const int category = StrToInt(doc->Hidden(row, half, CCwDoc::HidCategory));
    if (k == CCwDoc::KindAccount)
        return category == 0 || !doc->HalfHasAmounts(half, row) ? 1 : 0;
    if (category != 0)
        return 0;
    const int flags = StrToInt(doc->Hidden(row, half, CCwDoc::HidFlags));
    if (k == CCwDoc::KindQuantity || k == CCwDoc::KindPrice)
        return (flags & 1) ? 1 : 0;
    if (k == CCwDoc::KindForeign || k == CCwDoc::KindRate)
        return (flags & 2) ? 1 : 0;
    return 1;
}

void CCwView::CommitCellText(int row, int column, const QString& area, const QString& text)
{
    CCwDoc* doc = CwDoc();
    if (!doc || NormalizeAreaName(area) != kText)
        return;
    doc->SetCellText(row, column, kText, text);
    OnCellTextChanged(text, row, column, kText);
}

void CCwView::OnCellTextChanged(const QString& text, int row, int column, const QString& area)
{
    CCwDoc* doc = CwDoc();
    if (!doc || NormalizeAreaName(area) != kText)
        return;
    const int h = doc->IsSecondHalfColumn(column);
    const int k = doc->KindOf(column);
    const int b = CCwDoc::HalfOffset * h;
    if (k == b + CCwDoc::KindUnit) {
        ApplyUnitToRow(h, text, row, column);
    } else if (k == b + CCwDoc::KindAccount) {
        ApplyAccountToRow(h, text, row, column);
    } else if (k >= b + 10 && k < b + 30) {
        RecalculateRow(h, text, row, column);
        RedrawTotals();
    }
    viewport()->update();
}

void CCwView::ApplyUnitToRow(int half, const QString& text, int row, int column)
{
    CCwDoc* doc = CwDoc();
    doc->SetHidden(row, half, CCwDoc::HidUnitName, QString());
    QString& mark = doc->RowFlags()[row];
    if (column < mark.size())
        mark[column] = u'0';
    const QString code = text.trimmed();
    if (!code.isEmpty()) {
        CQodw unit;
        const int answer = unit.CheckCode(doc->Db(), 0, QString(), code);
        if (answer >= 1)
            doc->SetHidden(row, half, CCwDoc::HidUnitName, unit.GetName());
        if (answer != 1 || (!doc->RootUnit().isEmpty() && !code.startsWith(doc->RootUnit()))) {
            if (column < mark.size())
                mark[column] = u'1';
            QApplication::beep();
        }
    }
    const int ac = doc->ColumnOf(CCwDoc::KindAccount, half);
    if (ac >= 0)
        ApplyAccountToRow(half, doc->Rows()[row].value(ac), row, ac);
}

void CCwView::ApplyAccountToRow(int half, const QString& text, int row, int column)
{
    CCwDoc* doc = CwDoc();
    const QString unit = doc->GetCellValue(row, column, true);
    const bool accounting = doc->ModuleNumber() == 1;
    CCwPrj local;
    CCwPrj& account = accounting ? doc->Account() : local;
    account = CCwPrj();
    QStringList& cells = doc->Rows()[row];
    QString& marks = doc->RowFlags()[row];
    const int nameColumn = doc->ColumnOf(CCwDoc::KindName, half);
    if (nameColumn >= 0)
        cells[nameColumn].clear();
    doc->SetHidden(row, half, CCwDoc::HidName, QString());
    doc->SetHidden(row, half, CCwDoc::HidFlags, QStringLiteral("0"));
    doc->SetHidden(row, half, CCwDoc::HidCategory, QStringLiteral("0"));
    if (accounting) {
        doc->SetHidden(row, half, CCwDoc::HidDirection, QStringLiteral("1"));
        doc->SetHidden(row, half, CCwDoc::HidBudget, QStringLiteral("0"));
    }
    if (column < marks.size())
        marks[column] = u'0';
    QString code = text.trimmed();
    if (!code.isEmpty()) {
        const int valid = account.CheckAccountEntry(doc->Db(), qMax(1, doc->ModuleNumber()), doc->EntryMode() != 1,
                                                    true, doc->FullNames(), code, unit)
            ? 1
            : 0;
        if (accounting)
            doc->SetAccountFound(valid);
        // An account whose figures come from elsewhere may only go into a half without amounts.
        if (valid && !WholeRowsSelected() && account.GetAttribute(0) != 0
            && (!accounting || doc->HalfHasAmounts(half, row))) {
            account = CCwPrj();
            cells[column].clear();
            code.clear();
        }
        if (!code.isEmpty()) {
            if (valid) {
                doc->SetHidden(row, half, CCwDoc::HidFlags,
                               QString::number(account.GetAttribute(6) + 2 * account.GetAttribute(7)));
                if (accounting && account.GetAttribute(0) != 0)
                    doc->SetHidden(row, half, CCwDoc::HidCategory, QStringLiteral("1"));
            }
            doc->SetHidden(row, half, CCwDoc::HidName, account.GetName());
            if (nameColumn >= 0)
                cells[nameColumn] = account.GetName();
            if (accounting && account.GetLong(CQoPrj::ColDirection) < 0)
                doc->SetHidden(row, half, CCwDoc::HidDirection, QStringLiteral("-1"));
            const bool budget = account.GetAttribute(1) >= 7;
            bool fault = !valid;
            if (accounting && doc->EntryMode() == 2 && valid && (budget ? 1 : 0) != half)
                fault = true;
            if (fault) {
                if (column < marks.size())
                    marks[column] = u'1';
                QApplication::beep();
            }
            if (accounting && doc->HiddenCount() >= 7)
                doc->SetHidden(row, half, CCwDoc::HidBudget, QString::number(budget ? 1 : 0));
        }
    }
    const int flags = StrToInt(doc->Hidden(row, half, CCwDoc::HidFlags));
    const auto clear = [&](int kind) {
        const int c = doc->ColumnOf(kind, half);
        if (c >= 0)
            cells[c].clear();
    };
    if (!(flags & 1)) {
        clear(CCwDoc::KindQuantity);
        clear(CCwDoc::KindPrice);
    }
    if (!(flags & 2)) {
        clear(CCwDoc::KindForeign);
        clear(CCwDoc::KindRate);
    }
    const int old = doc->Flags();
    if (doc->RecomputeFlags()) {
        doc->SetFlags(old);
        RebuildGrid();
    }
    viewport()->update();
}

void CCwView::RecalculateRow(int half, const QString& text, int row, int column)
{
    CCwDoc* doc = CwDoc();
    QStringList& cells = doc->Rows()[row];
    const int cq = doc->ColumnOf(CCwDoc::KindQuantity, half);
    const int cw = doc->ColumnOf(CCwDoc::KindForeign, half);
    const int cp = doc->ColumnOf(CCwDoc::KindPrice, half);
    const int cx = doc->ColumnOf(CCwDoc::KindRate, half);
    const int cd = doc->ColumnOf(CCwDoc::KindDebit, half);
    const int cc = doc->ColumnOf(CCwDoc::KindCredit, half);
    const auto value = [&](int c) { return c < 0 ? 0.0 : (c == column ? checkedNumberOf(text) : checkedNumberOf(cells[c])); };
    double q = value(cq), w = value(cw), p = value(cp), x = value(cx), d = value(cd), c = value(cc);
    if (cp >= 0 && p < 0) {
        p = -p;
        cells[cp] = DoubleToText(p);
    }
    if (cx >= 0 && x < 0) {
        x = -x;
        cells[cx] = DoubleToText(x);
    }
    if (column == cd && isNonZero(d) && cc >= 0) {
        c = 0;
        cells[cc].clear();
    } else if (column == cc && isNonZero(c) && cd >= 0) {
        d = 0;
        cells[cd].clear();
    }
    if (column >= 0 && (column == cd || column == cc)) {
        const double a = isNonZero(d) ? d : c;
        if (cp >= 0 && isNonZero(q))
            cells[cp] = DoubleToText(qMax(0.0, a / q));
        if (cx >= 0 && isNonZero(w))
            cells[cx] = DoubleToText(qMax(0.0, a / w));
    }
    const auto putAmount = [&](double amount) {
        if (cd < 0)
            return;
        const int target = cc >= 0 && isNonZero(c) ? cc : cd;
        cells[target] = plainAmountText(RoundDecimal(2, amount));
    };
    if (column >= 0 && (column == cq || column == cp))
        putAmount(p * q);
    if (column >= 0 && (column == cw || column == cx))
        putAmount(x * w);
    viewport()->update();
}

void CCwView::ChangeAmountDirection(int toCredit)
{
    CCwDoc* doc = CwDoc();
    if (!doc || !CanEditCommand(43026 + toCredit))
        return;
    const int half = doc->IsSecondHalfColumn(m_cursorColumn);
    const int source = doc->ColumnOf(toCredit ? CCwDoc::KindDebit : CCwDoc::KindCredit, half);
    const int target = doc->ColumnOf(toCredit ? CCwDoc::KindCredit : CCwDoc::KindDebit, half);
    if (source < 0 || target < 0)
        return;
    const QString text = doc->Rows()[m_cursorRow].value(source);
    doc->SetCellText(m_cursorRow, target, kText, text);
    OnCellTextChanged(text, m_cursorRow, target, kText);
    SetCurrentCell(m_cursorRow, target, 0, kText);
}

void CCwView::OnCellEntered()
{
    CCwDoc* doc = CwDoc();
    const bool body = doc && NormalizeAreaName(m_cursorArea) == kText;
    if (body)
        doc->GetCellValue(m_cursorRow, m_cursorColumn, true);
    OnEnterCell(m_cursorRow, m_cursorColumn, m_cursorArea);
    if (body)
        doc->GetCellValue(m_cursorRow, m_cursorColumn, true);
}

int CCwView::FillRateFromTable(int row, int column, const QString& currency, const QString& date)
{
    CCwDoc* doc = CwDoc();
    if (!doc || currency.trimmed().isEmpty() || row < 0 || row >= doc->RowCount()
        || !doc->Rows().value(row).value(column).trimmed().isEmpty())
        return 0;
    QList<CQords> rates;
    if (CWbr::LoadRates(doc->Db(), currency.trimmed(), QString(), rates) <= 0)
        return 0;
    // Newest first: a rate holds from its day on, so the first one not after the date applies.
    for (const CQords& r : std::as_const(rates)) {
        if (!date.isEmpty() && r.GetStr(CWbr::ColDate).trimmed() > date.trimmed())
            continue;
        const double buying = r.GetDouble(CWbr::ColBuying);
        const QString text = DoubleToText(isNonZero(buying) ? buying : r.GetDouble(CWbr::ColSelling));
        if (text.isEmpty())
            return 0;
        doc->SetCellText(row, column, kText, text);
        OnCellTextChanged(text, row, column, kText);
        if (row == m_cursorRow && column == m_cursorColumn) {
            QString type;
            int length = 0, extra = 0;
            GetCellEditInfo(row, column, kText, m_editText, type, length, extra, 0);
        }
        viewport()->update();
        return 1;
    }
    return 0;
}

void CCwView::RebuildGrid()
{
    CCwDoc* doc = CwDoc();
    doc->ForEachHeadFootCell(0);
    QList<CQords> first;
    QList<CQords> second;
    doc->CollectHalfRecords(0, first);
    const bool two = doc->ModuleNumber() == 1 && doc->EntryMode() == 2;
    if (two)
        doc->CollectHalfRecords(1, second);
    doc->RecomputeFlags();
    doc->LoadData();
    doc->ForEachHeadFootCell(1);
    doc->Rows().clear();
    doc->RowFlags().clear();
    for (int i = 0; i < first.size(); ++i) {
        QStringList row;
        QString marks;
        doc->NewBlankRow(row, marks);
        doc->OnAccountEntered(0, row, marks, CCwBill(first.at(i)));
        if (two && i < second.size())
            doc->OnAccountEntered(1, row, marks, CCwBill(second.at(i)));
        doc->Rows() << row;
        doc->RowFlags() << marks;
    }
    if (doc->Rows().isEmpty())
        doc->InitBlankBody();
    if (m_cursorColumn >= doc->ShownCount())
        m_cursorColumn = qMax(0, doc->ShownCount() - 1);
    doc->SetReadOnlyFlag(doc->IsReadOnly());
    SetEditMode(!doc->ReadOnlyFlag());
    LoadLayout();
    UpdateScrollSizes(true);
}

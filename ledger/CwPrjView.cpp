/*
 * Shows and edits the opening balances in a window with an account tree on the left and a grid on
 * the right, both views of one document. The document carries the shared state: the tree pane
 * writes the chosen account or counterpart into it and refreshes, while the grid takes its
 * columns, row flags and read-only flag from it. Typing in the grid recalculates the related cells
 * of the same row, and the footer is worked out from signed totals. The frame adds the tree pane
 * when it is first shown, because the pane needs the grid's document. The accounting, cashier and
 * internal-transaction windows share one template and differ by the flag in the open request.
 */
#include "ledger/CwPrjView.h"

#include "accounts/AccountLookup.h"
#include "accounts/CQoPrj.h"
#include "accounts/CwDataType.h"
#include "accounts/CCwPrjDlg.h"
#include "accounts/CCwPrjModifyDlg.h"
#include "accounts/OpeningBalancesHook.h"
#include "codetables/CQodw.h"
#include "codetables/CodeTrees.h"
#include "controls/app/CommandIds.h"
#include "controls/app/CtrlIds.h"
#include "controls/dialogs/CTreeCombo.h"
#include "controls/lists/UnitHooks.h"
#include "documents/DocTemplate.h"
#include "foundation/util/DebitCredit.h"
#include "foundation/util/NumberText.h"
#include "ledger/CwPrjDoc.h"
#include "shell/AppAccessors.h"
#include "shell/ModuleIds.h"
#include "shell/QoApp.h"
#include "views/FormAreas.h"

#include <QComboBox>
#include <QLabel>
#include <QSplitter>

#include <cmath>

namespace {

// Magnitudes up to this count as zero, both before a division and when the side of a balance is
// chosen, so a rounding residue produces neither a huge price nor a false direction.
constexpr double kViewTiny = 1e-7;

double cellNumberOf(const QString& text)
{
    const QString t = text.trimmed();
    return t.isEmpty() ? 0.0 : StrToDouble(t);
}

// An amount as the grid keeps it: at most two decimals, no separators.
QString amountText(double amount)
{
    return FormatNumberPrefixed(0, 0, 2, false, QString(), amount).remove(u',');
}

} // namespace

// ----------------------------------------------------------------------------- the grid

CCwPrjView::CCwPrjView(CCwPrjDoc* doc, QWidget* parent) : CCwView(doc, parent)
{
    setObjectName(QStringLiteral("CCwPrjView"));
}

// Gives null when the view has no document or one of another class, so callers test the result
// before using it.
CCwPrjDoc* CCwPrjView::PrjDoc() const
{
    return qobject_cast<CCwPrjDoc*>(Doc());
}

void CCwPrjView::LoadLayout()
{
    CCwPrjDoc* doc = PrjDoc();
    if (!doc) {
        CCwView::LoadLayout();
        return;
    }
    // The read-only state is worked out once here and stored. IsCellEditable and
    // PickAccountForCell read the stored flag, so it has to be set before the base class lays out
    // the grid.
    doc->SetReadOnlyFlag(doc->IsReadOnly());
    SetEditMode(doc->ReadOnlyFlag() == 0);
    const auto toAmount = [&] {
        // The account list is filled in its amount column.
        if (doc->IsCombinationLayout())
            return;
        m_cursorRow = 0;
        // A hidden column has a negative index, in which case the cursor falls back to column 0.
        m_cursorColumn = qMax(0, doc->ShownColumnIndex(CCwPrjDoc::KindAmount));
        m_cursorArea = kText;
    };
    toAmount();
    CCwView::LoadLayout();
    // Repeated after the base load so that the cursor ends on the amount column wherever the base
    // load has left it.
    toAmount();
}

// Tests run from the widest reason to the narrowest: area, row deletion, read-only document, row
// flags, then column kind. A kind that no test names, such as the amount or an auxiliary code, is
// open for typing.
int CCwPrjView::IsCellEditable(int row, int column, const QString& area)
{
    if (NormalizeAreaName(area) != kText)
        return 0;
    CCwPrjDoc* doc = PrjDoc();
    if (!doc)
        return 0;
    // Comes before the read-only and row-flag tests, so during row deletion in the combination
    // layout a body cell passes whatever flags its row has.
    if (doc->IsCombinationLayout() && IsDeletingRows())
        return 1;
    if (doc->ReadOnlyFlag())
        return 0;
    // One blocking bit closes the whole row. Flags 10 (quantity 2 plus sub-accounts 8) refuse
    // typing everywhere, while flags 2 alone open quantity, price and amount but keep foreign
    // amount and rate closed.
    const int bits = doc->RowBits(row);
    if (bits & (CCwPrjDoc::RowInterface | CCwPrjDoc::RowSubAccounts | CCwPrjDoc::RowGroups))
        return 0;
    const int k = doc->KindOf(column);
    if (k == CCwDoc::KindAccount || k == CCwDoc::KindName || k == CCwPrjDoc::KindDirection)
        return 0;
    if (k == CCwDoc::KindQuantity || k == CCwDoc::KindPrice)
        return (bits & CCwPrjDoc::RowQuantity) ? 1 : 0;
    if (k == CCwDoc::KindForeign || k == CCwDoc::KindRate)
        return (bits & CCwPrjDoc::RowForeign) ? 1 : 0;
    return 1;
}

// Rows can be added where a row stands for a combination of auxiliary codes; in the other layout
// they mirror the chart of accounts. The account's attribute 0 must be zero as well.
int CCwPrjView::CanAddRows()
{
    CCwPrjDoc* doc = PrjDoc();
    return doc && doc->IsCombinationLayout() && doc->Account().GetAttribute(0) == 0 ? 1 : 0;
}

int CCwPrjView::EnterMovesDown()
{
    CCwPrjDoc* doc = PrjDoc();
    if (!doc || m_cursorArea != kText || doc->IsCombinationLayout())
        return 0;
    // Attributes 6 and 7 go with the quantity and foreign-currency columns. With either set there
    // is more than the amount to type in a row, so Enter does not jump straight to the next one.
    if (doc->Account().GetAttribute(6) || doc->Account().GetAttribute(7))
        return 0;
    return doc->KindOf(m_cursorColumn) == CCwPrjDoc::KindAmount ? 1 : 0;
}

QColor CCwPrjView::CellTextColour(const QoViewDC& dc, int row, int column, const QString& area)
{
    CCwPrjDoc* doc = PrjDoc();
    if (!doc || NormalizeAreaName(area) != kText)
        return CCwView::CellTextColour(dc, row, column, area);
    const int amount = doc->ShownColumnIndex(CCwPrjDoc::KindAmount);
    // The amount column stands for the whole row here: if its amount can be typed, the row keeps
    // normal colours, even in cells such as the name that are closed themselves.
    if (IsCellEditable(row, amount, kText)) {
        // The row's flag text has one character per column, and anything but 0 turns the cell
        // blue. With "010", column 1 is blue; a column past the end of the text counts as
        // unmarked.
        const QString marks = doc->RowFlags().value(row);
        if (column < marks.size() && marks.at(column) != u'0')
            return QColor(0, 0, 255);
        return CCwView::CellTextColour(dc, row, column, area);
    }
    // Grey marks a closed row on screen; a printout keeps the base colour.
    return dc.printing ? CCwView::CellTextColour(dc, row, column, area) : QColor(128, 128, 128);
}

// Keeps amount = price × quantity and amount = rate × foreign amount. A typed amount changes the
// price and rate, while any other typed factor changes the amount. With quantity 4, typing price
// 2.5 gives amount 10; typing amount 12 afterwards gives price 3.
void CCwPrjView::RecalculateRow(int, const QString& text, int row, int column)
{
    CCwPrjDoc* doc = PrjDoc();
    if (!doc || row < 0 || row >= doc->RowCount())
        return;
    QStringList& cells = doc->Rows()[row];
    const int cq = doc->ShownColumnIndex(CCwDoc::KindQuantity);
    const int cp = doc->ShownColumnIndex(CCwDoc::KindPrice);
    const int cw = doc->ShownColumnIndex(CCwDoc::KindForeign);
    const int cx = doc->ShownColumnIndex(CCwDoc::KindRate);
    const int cm = doc->ShownColumnIndex(CCwPrjDoc::KindAmount);
    // The edited column is read from the text passed in, since the stored cell may still hold the
    // old value. A hidden column counts as 0.
    const auto value = [&](int c) { return c < 0 ? 0.0 : (c == column ? cellNumberOf(text) : cellNumberOf(cells.value(c))); };
    const double q = value(cq), p = value(cp), w = value(cw), x = value(cx), m = value(cm);
    if (column == cm) {
        // Without a quantity the old price stays, as there is nothing to divide by. A negative
        // quotient becomes 0: amount -12 with quantity 4 gives price 0, not -3.
        if (cp >= 0 && std::fabs(q) > kViewTiny)
            cells[cp] = DoubleToText(qMax(0.0, m / q));
        if (cx >= 0 && std::fabs(w) > kViewTiny)
            cells[cx] = DoubleToText(qMax(0.0, m / w));
    } else if (cm >= 0 && (column == cq || column == cp)) {
        // The product is rounded to the two decimals an amount has: 3 × 0.333 = 0.999 is stored as
        // 1.
        cells[cm] = amountText(RoundDecimal(2, p * q));
    } else if (cm >= 0 && (column == cw || column == cx)) {
        cells[cm] = amountText(RoundDecimal(2, x * w));
    }
    // The cells were changed directly in the document's rows, so the grid has to be told to
    // repaint.
    viewport()->update();
}

// Turns signed totals into figures on the side of the balance by multiplying them with the
// direction d, which is 1, -1 or 0. Amount -300 with quantity -20 gives d = -1, so the footer
// reads 300, 20 and price 15 beside the direction word for -1.
QStringList CCwPrjView::FootTexts(const QStringList& totals) const
{
    CCwPrjDoc* doc = PrjDoc();
    QStringList out = totals;
    if (!doc)
        return out;
    const CCwPrj& account = doc->Account();
    const int cq = doc->ShownColumnIndex(CCwDoc::KindQuantity);
    const int cp = doc->ShownColumnIndex(CCwDoc::KindPrice);
    const int cw = doc->ShownColumnIndex(CCwDoc::KindForeign);
    const int cx = doc->ShownColumnIndex(CCwDoc::KindRate);
    const int cm = doc->ShownColumnIndex(CCwPrjDoc::KindAmount);
    const int cd = doc->ShownColumnIndex(CCwPrjDoc::KindDirection);
    const double a = cm >= 0 ? cellNumberOf(totals.value(cm)) : 0.0;
    // The quantity total counts when its column is shown and the account names a quantity unit;
    // otherwise it is 0 and has no say in the direction. The foreign total follows the same rule
    // with the currency.
    const double q = cq >= 0 && !account.GetStr(CQoPrj::ColQuantityUnit).trimmed().isEmpty()
        ? cellNumberOf(totals.value(cq))
        : 0.0;
    const double w = cw >= 0 && !account.GetStr(CQoPrj::ColCurrency).trimmed().isEmpty()
        ? cellNumberOf(totals.value(cw))
        : 0.0;
    const auto directionOf = [](double v) { return v > kViewTiny ? 1 : (v < -kViewTiny ? -1 : 0); };
    // The amount decides the direction first, then the quantity, then the foreign amount. Amount 0
    // with quantity -5 therefore still gives d = -1, and the footer shows quantity 5.
    int d = directionOf(a);
    if (d == 0)
        d = directionOf(q);
    if (d == 0)
        d = directionOf(w);
    // Skips a column that is hidden (index -1) or lies past the end of the totals. The value is
    // written with six decimals, such as 300.000000.
    const auto put = [&](int c, double v) {
        if (c >= 0 && c < out.size())
            out[c] = QString::asprintf("%lf", v);
    };
    if (account.GetAttribute(6)) {
        put(cq, d * q);
        // Divides the signed totals, so equal signs cancel: -300 / -20 = 15. A quantity of
        // practically zero gives price 0 instead of a division by zero.
        put(cp, std::fabs(d * q) > kViewTiny ? a / q : 0.0);
    }
    if (account.GetAttribute(7)) {
        put(cw, d * w);
        put(cx, std::fabs(d * w) > kViewTiny ? a / w : 0.0);
    }
    put(cm, d * a);
    if (cd >= 0 && cd < out.size())
        out[cd] = d == 1 ? DebitCreditText(1) : (d == -1 ? DebitCreditText(-1) : QStringLiteral("平"));
    return out;
}

// Draws the direction word and its lines itself, then hands the converted texts to the base class,
// so the remaining footer cells show the figures from FootTexts and not the raw signed totals.
void CCwPrjView::FillFootTotals(int cumulative, int footRow, const QStringList& totals, QoViewDC& dc)
{
    CCwPrjDoc* doc = PrjDoc();
    if (!doc) {
        CCwView::FillFootTotals(cumulative, footRow, totals, dc);
        return;
    }
    const QStringList texts = FootTexts(totals);
    const int cd = doc->ShownColumnIndex(CCwPrjDoc::KindDirection);
    if (cd >= 0) {
        DrawFootText(dc, texts.value(cd), cd, cd, footRow, QStringLiteral("MID"));
        DrawFootLines(cd, dc);
    }
    CCwView::FillFootTotals(cumulative, footRow, texts, dc);
}

bool CCwPrjView::IsCmdAvailable(int commandId)
{
    CCwPrjDoc* doc = PrjDoc();
    if (commandId == CmdFindAccount)
        return doc && NormalizeAreaName(CursorArea()) == kText;
    if (commandId == CmdAccountBook) {
        const QString area = NormalizeAreaName(CursorArea());
        if (!doc || area == QStringLiteral("HEAD") || area == QStringLiteral("FOOT")
            || area == QStringLiteral("FORMHEAD") || area == QStringLiteral("FORMFOOT"))
            return false;
        CQoApp* app = GetQoApp();
        // The last argument 0 asks for the right silently, which suits a check that merely enables
        // a command. ShowAccountBook passes 1 so that a refusal is shown to the operator.
        if (!app || !app->CheckModuleRight(doc->ModuleNumber(), 30, 0))
            return false;
        // With an account column the current row must hold a code; a row past the end yields an
        // empty text and so disables the command. Without that column the document's own account
        // applies to the row.
        const int account = doc->ShownColumnIndex(CCwDoc::KindAccount);
        if (account >= 0)
            return !doc->Rows().value(CursorRow()).value(account).trimmed().isEmpty();
        return !doc->Account().GetCode().trimmed().isEmpty();
    }
    return CCwView::IsCmdAvailable(commandId);
}

bool CCwPrjView::RunCommand(int commandId)
{
    if (commandId == CmdFindAccount) {
        // The command counts as handled even when it is unavailable, so it does not travel on to
        // the base class.
        if (IsCmdAvailable(commandId))
            PickAccountForCell();
        return true;
    }
    if (commandId == CmdAccountBook) {
        ShowAccountBook();
        return true;
    }
    return CCwView::RunCommand(commandId);
}

void CCwPrjView::SelectCellValue()
{
    if (PrjDoc() && NormalizeAreaName(CursorArea()) == kText)
        PickAccountForCell();
}

void CCwPrjView::PickAccountForCell()
{
    CCwPrjDoc* doc = PrjDoc();
    if (!doc || NormalizeAreaName(CursorArea()) != kText)
        return;
    const int row = CursorRow();
    const int column = CursorColumn();
    const QString unit = doc->GetCellValue(row, column, true);
    const bool editable = !doc->ReadOnlyFlag() && IsEditMode() && IsCellEditable(row, column, kText);
    const int kind = doc->KindOf(column);
    // The auxiliary kinds are consecutive, so the distance from KindAuxiliary is the group number,
    // and adding it to QoAccountSubjects selects that group's chart: group 2 uses
    // QoAccountSubjects + 2.
    if (kind >= CCwDoc::KindAuxiliary && kind < CCwDoc::KindAuxiliary + kQoAuxGroups) {
        // The cursor may stand below the last stored row, where the text is empty. Otherwise the
        // part before the first space is passed to the dialog as the code.
        const QString text = row < doc->RowCount() ? doc->Rows()[row].value(column).trimmed() : QString();
        CCwPrjDlg dlg(doc->Db(), editable ? 1 : 0, QoAccountSubjects + kind - CCwDoc::KindAuxiliary, this,
                      text.section(u' ', 0, 0));
        dlg.SetUnitCode(unit);
        // In a closed cell the dialog still opens for looking up, but its result is dropped.
        if (dlg.exec() != QDialog::Accepted || !editable)
            return;
        const QString code = dlg.Record().GetCode().section(kCodeListSeparator, 0, 0);
        // Blank rows are added until the cursor's row exists, because the code is about to be
        // written into it.
        while (doc->RowCount() <= row)
            doc->InitBlankBody();
        SetCellText(row, column, kText, code);
        CommitCellText(row, column, kText, code);
        MarkModified();
        SetCurrentCell(row, column, 0, kText);
        viewport()->update();
        return;
    }
    const int account = doc->ShownColumnIndex(CCwDoc::KindAccount);
    QString composite = account >= 0 ? doc->Rows().value(row).value(account).trimmed() : QString();
    // The account cell of this grid is never typed into: the picker only shows the chart there.
    PickAccount(unit, doc->Db(), doc->ModuleNumber(), 1, doc->EntryMode() != 1, composite, -1, this);
}

QStringList CCwPrjView::AccountBookConditions()
{
    CCwPrjDoc* doc = PrjDoc();
    if (!doc)
        return {};
    const int row = CursorRow();
    const QString unit = doc->GetCellValue(row, CursorColumn(), true);
    const int accountColumn = doc->ShownColumnIndex(CCwDoc::KindAccount);
    QString account;
    if (accountColumn >= 0) {
        account = doc->Rows().value(row).value(accountColumn).trimmed();
    } else {
        // The list gets one entry per group, empty where the group is unused or its column hidden,
        // so that an entry's position still tells JoinAccountCodes which group it belongs to.
        QStringList codes;
        const QString modes = doc->Account().GetStr(CQoPrj::ColAuxModes);
        for (int g = 0; g < kQoAuxGroups; ++g) {
            const int column = doc->ShownColumnIndex(CCwDoc::KindAuxiliary + g);
            codes << (GetAuxiliaryMode(g, modes) != 0 && column >= 0
                          ? doc->Rows().value(row).value(column).trimmed().section(u' ', 0, 0)
                          : QString());
        }
        account = JoinAccountCodes(codes, doc->Account().GetCode().trimmed(), QString());
    }
    const QString year = doc->GetRowPeriodText(row).left(4);
    return {unit, account, QStringLiteral("-3"), year + QStringLiteral("01"), year + QStringLiteral("12")};
}

void CCwPrjView::ShowAccountBook()
{
    CCwPrjDoc* doc = PrjDoc();
    CQoApp* app = GetQoApp();
    if (!doc || !app || !app->CheckModuleRight(doc->ModuleNumber(), 30, 1))
        return;
    const QStringList conditions = AccountBookConditions();
    // The form number depends on the module: 1 opens form 104, 5 opens 424 and any other module
    // 124.
    const int form = doc->ModuleNumber() == 1 ? 104 : (doc->ModuleNumber() == 5 ? 424 : 124);
    OpenDocumentForKey(form, QStringLiteral("标准账簿"), conditions);
}

// ----------------------------------------------------------------------------- the tree pane

CCwPrjFormView::CCwPrjFormView(CCwPrjDoc* doc, QWidget* parent) : CQosetFormView(761, doc, parent)
{
    setObjectName(QStringLiteral("CCwPrjFormView"));
    const int module = doc ? qMax(1, doc->ModuleNumber()) : 1;
    SetTableType(module);
    SetRecordPrototype(CCwPrj());
    SetTreeMaker([] { return new CCwPrjTree; });
    auto* dlg = new CCwPrjModifyDlg(doc ? doc->Db() : nullptr, this);
    dlg->SetBalanceOption(1);
    SetItemDialog(dlg);
    m_label = new QLabel(QStringLiteral("外联单位："), this);
    m_label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    SetCtrlId(m_label, kCounterpartLabel);
    auto* combo = new QComboBox(this);
    SetCtrlId(combo, kCounterpartCombo);
    if (doc) {
        // The base view receives the address of m_record, and RefreshDataView later reads the
        // chosen account from that same record.
        m_record.SetCode(doc->AccountCode());
        SetDataRecord(&m_record);
    }
}

CCwPrjDoc* CCwPrjFormView::PrjDoc() const
{
    return qobject_cast<CCwPrjDoc*>(Document());
}

// The selection comes from the document, not from the combo. Calling this again therefore puts the
// combo back on the unit in use, which OnCounterpartCloseUp relies on when a change is refused.
void CCwPrjFormView::fillCounterparts()
{
    CCwPrjDoc* doc = PrjDoc();
    if (!m_counterpart || !doc)
        return;
    CQodw external;
    QList<CQords> rows;
    if (external.FindByTypeCode(doc->Db(), 1, QString(), 1, &rows) < 0)
        rows.clear();
    QString selected = doc->CounterpartCode();
    FillCodeTreeCombo(external, m_counterpart, nullptr, QStringLiteral("全部"), QString(), &selected, rows, 1);
}

void CCwPrjFormView::OnInitialUpdate()
{
    CCwPrjDoc* doc = PrjDoc();
    if (doc && !doc->IsInternal()) {
        m_label->hide();
        if (QWidget* combo = FindCtrl(this, kCounterpartCombo))
            combo->hide();
        m_top = 0;
    } else if (doc) {
        auto* tree = new CTreeCombo(this);
        if (tree->CreateFromCombo(kCounterpartCombo, this)) {
            m_counterpart = tree;
            // Reacts to the closing of the list, not to moves inside it, so browsing the units
            // does not trigger a save and reload for each one.
            connect(tree, &CTreeCombo::notified, this, [this](int, int code) {
                if (code == QoCbnCloseUp)
                    OnCounterpartCloseUp();
            });
            fillCounterparts();
        } else {
            // m_counterpart stays null on this path, which makes fillCounterparts and
            // OnCounterpartCloseUp return at once.
            delete tree;
        }
        // The label and combo sit at y 2 with height 22 and so end at 24; 26 leaves two pixels
        // below them.
        m_top = 26;
    }
    CQosetFormView::OnInitialUpdate();
    if (auto* tree = dynamic_cast<CCwPrjTree*>(Tree())) {
        if (doc)
            tree->SetOpeningFilter(doc->IsInternal(), doc->CounterpartCode());
        // The item dialog edits balances here, and the tree deletes them.
        tree->SetBalancesShown(1);
        // The base refresh is called directly, bypassing the override that copies the account into
        // the document, so the document stays on its current account.
        tree->SetOpeningDeletedHandler([this] { CQosetFormView::RefreshDataView(); });
    }
}

void CCwPrjFormView::OnCounterpartCloseUp()
{
    CCwPrjDoc* doc = PrjDoc();
    if (!doc || !m_counterpart)
        return;
    const QString chosen = CodeOfTreeCombo(m_counterpart);
    if (chosen == doc->CounterpartCode())
        return;
    // Edits are saved while the document still names the old counterpart, since that code decides
    // which balances they belong to. If the save is refused, the unit stays and the combo is set
    // back.
    if (!doc->SaveModified()) {
        fillCounterparts();
        return;
    }
    doc->SetCounterpartCode(chosen);
    // The tree edits and deletes balances too, so its filter must move to the same unit as the
    // grid.
    if (auto* tree = dynamic_cast<CCwPrjTree*>(Tree()))
        tree->SetOpeningFilter(doc->IsInternal(), chosen);
    CQosetFormView::RefreshDataView();
}

void CCwPrjFormView::RefreshDataView()
{
    // The account has to reach the document before the base refresh, because the next Requery
    // loads whatever account is set there.
    if (CCwPrjDoc* doc = PrjDoc())
        doc->SetAccountCode(m_record.GetCode());
    CQosetFormView::RefreshDataView();
}

void CCwPrjFormView::LayoutControls()
{
    if (m_label && !m_label->isHidden()) {
        m_label->setGeometry(4, 2, 70, 22);
        // The combo takes the width to the right of x 76 but at least 40 pixels: a pane 300 wide
        // gives 224, one 100 wide gives 40 instead of 24.
        if (QWidget* combo = FindCtrl(this, kCounterpartCombo))
            combo->setGeometry(76, 2, qMax(40, width() - 76), 22);
    }
    CQosetFormView::LayoutControls();
}

// ----------------------------------------------------------------------------- the frame

CCwPrjChildFrm::CCwPrjChildFrm() : CFormChildFrm1(kResourceId)
{
    setObjectName(QStringLiteral("CCwPrjChildFrm"));
}

void CCwPrjChildFrm::showEvent(QShowEvent* event)
{
    placePanes();
    CFormChildFrm1::showEvent(event);
}

// Builds the two panes once. When no document is available it returns before m_placed is set, so a
// later show event tries again.
void CCwPrjChildFrm::placePanes()
{
    if (m_placed)
        return;
    auto* grid = qobject_cast<CCwPrjView*>(View());
    CCwPrjDoc* doc = grid ? grid->PrjDoc() : nullptr;
    if (!doc)
        return;
    m_placed = true;
    // Kept separately because the splitter takes the grid's place as the frame's view further
    // down.
    m_grid = grid;
    auto* tree = new CCwPrjFormView(doc);
    m_tree = tree;
    doc->AddView(tree);
    auto* splitter = new QSplitter(Qt::Horizontal);
    splitter->addWidget(tree);
    // QSplitter becomes the parent of both panes and so owns them from here on.
    splitter->addWidget(grid);
    // A quarter of the width for the tree, the rest for the grid.
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 3);
    // A frame that is still narrow counts as 400 wide, giving panes of 100 and 300; a width of
    // 1000 gives 250 and 750.
    const int w = qMax(400, width());
    splitter->setSizes({w / 4, 3 * w / 4});
    SetSplitter(splitter);
    SetView(splitter);
    tree->OnInitialUpdate();
}

CQoCmdTarget* CCwPrjChildFrm::CommandTarget() const
{
    // Until the panes are placed, and again once the grid is destroyed, the QPointer is null and
    // the base class supplies the target.
    return m_grid ? m_grid.data() : CFormChildFrm1::CommandTarget();
}

// ----------------------------------------------------------------------------- opening

CQoDocTemplate* MakeOpeningBalancesTemplate()
{
    RegisterFrameToolBar(CCwPrjChildFrm::kResourceId, {QoCmd::FileSave, 0, QoCmd::Copy, QoCmd::Paste, 0, QoCmd::Help});
    // The template creates just the document, the frame and the grid; the frame adds the tree pane
    // itself. A document of another class yields no view.
    return new CQoDocTemplate([]() -> CVrlDoc* { return new CCwPrjDoc; },
                              []() -> CQoChildFrm* { return new CCwPrjChildFrm; },
                              [](CVrlDoc* doc) -> QWidget* {
                                  auto* prj = qobject_cast<CCwPrjDoc*>(doc);
                                  return prj ? new CCwPrjView(prj) : nullptr;
                              },
                              100, 0);
}

// Looks up the shared template, registers it on first use and opens it with the given flag. The
// key is 100 for all three windows, so the flag alone tells the document which balances to keep.
static CVrlDoc* openWithFlag(int moduleId, int flag)
{
    CQoDocTemplate* docTemplate = FindTemplate(100);
    if (!docTemplate) {
        std::unique_ptr<CQoDocTemplate> made(MakeOpeningBalancesTemplate());
        made->SetModuleId(moduleId);
        AddDocTemplate(std::move(made));
        // Looked up again because ownership of the new template has moved into the registry and
        // the local pointer is empty.
        docTemplate = FindTemplate(100);
    }
    if (!docTemplate)
        return nullptr;
    CQoOpenRequest request;
    request.module = moduleId;
    request.key = 100;
    request.flag = flag;
    request.caption = flag == 115 ? QStringLiteral("年初余额调整") : QStringLiteral("年初余额");
    request.title = QStringLiteral("年初科目余额");
    request.icon = 129;
    request.noNew = 1;
    return docTemplate->OpenForRequest(request, 1, true, nullptr);
}

CVrlDoc* OpenOpeningBalances(int moduleId)
{
    return openWithFlag(moduleId, moduleId == QoModuleCashier ? 120 : 100);
}

CVrlDoc* OpenInternalOpeningBalances()
{
    return openWithFlag(1, 115);
}

void InstallOpeningBalances()
{
    SetAccountingTemplateMaker(100, [](int) { return MakeOpeningBalancesTemplate(); });
    SetOpeningBalancesOpener([](int flag) {
        // Maps the flag back to an opener: 115 is the internal part, 120 the cashier's module 2,
        // and any other value opens module 1 with flag 100.
        if (flag == 115)
            return OpenInternalOpeningBalances() != nullptr;
        return OpenOpeningBalances(flag == 120 ? 2 : 1) != nullptr;
    });
}

void InstallLedger()
{
    InstallLedgerServices();
    // The function tree's "年初余额" items open the ledger's window.
    InstallOpeningBalances();
}

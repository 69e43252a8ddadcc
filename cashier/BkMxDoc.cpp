/*
 * Builds the bill detail table: a row for each summed bill with its accounts, auxiliary codes,
 * amounts and the figures of a linked account. The conditions go from the stored list through
 * InitDefaults into the document's fields, from there into the dialog and back in AskConditions,
 * and SaveConditions writes them out in the same layout. QueryRows reads bills and linked balances
 * and fills the cells by column identifier, skipping columns that are not shown, so the columns
 * must be settled before it runs. DefineColumns and QueryRows share the arithmetic on identifiers
 * and have to change together.
 */
#include "cashier/BkMxDoc.h"

#include "accounts/AccountLookup.h"
#include "accounts/CQoPrj.h"
#include "cashier/BillKinds.h"
#include "cashier/YsBank.h"
#include "cashier/YsMoney.h"
#include "codetables/CVrlMonth.h"
#include "controls/app/CtrlIds.h"
#include "controls/dialogs/CQoEdit.h"
#include "documents/ConditionFields.h"
#include "documents/DocTemplate.h"
#include "documents/FormColumn.h"
#include "documents/FormHeadNote.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/SqlConditions.h"
#include "foundation/util/DateRangeCaption.h"
#include "foundation/util/MessageSink.h"
#include "foundation/util/NumberText.h"
#include "ledger/CCwBill.h"
#include "ledger/LedgerSelection.h"
#include "shell/ModuleIds.h"
#include "shell/QoDataType.h"
#include "views/ForthView.h"
#include "views/ViewDialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// The bill detail table's remembered query as its condition list stores it; an empty entry
// reads as the default here.
struct BillDetailConditions {
    // Has to equal the number of entries in kBillDetailFields: InitDefaults throws away a stored
    // list of another length, and SaveConditions writes this many.
    static constexpr int kEntries = 7;

    int range = 0;
    QString from;
    QString to;
    int accountType = 1;
    QString account;
    int kind = 0;
    int subKind = -1;
};

using BC = BillDetailConditions;
// The number is the entry's place in the stored list and serves reading and writing alike, so
// renumbering would load lists already stored into the wrong fields.
const QoConditionField<BC> kBillDetailFields[] = {
    {0, &BC::range}, {1, &BC::from}, {2, &BC::to}, {3, &BC::accountType}, {4, &BC::account}, {5, &BC::kind}, {6, &BC::subKind},
};

// Whether each auxiliary code the balance line carries begins the bill's code of its group.
bool lineMatchesBill(const CQords& line, const CQords& bill)
{
    // An empty code on the line sets no condition for its group, and a shorter one matches as a
    // prefix: 01 fits the bill code 0102 but not 0201. A line without codes therefore fits every
    // bill.
    for (int g = 0; g < kQoAuxGroups; ++g) {
        const QString code = line.GetStr(CCwBill::ColAux0 + g).trimmed();
        if (!code.isEmpty() && !bill.GetStr(CYsMoney::ColAux0 + g).trimmed().startsWith(code))
            return false;
    }
    return true;
}

} // namespace

// ----------------------------------------------------------------------------- the document

QString CBkMxDoc::Cell(int row, int identifier) const
{
    // A column that is not shown, or a row outside the table, reads as an empty string.
    const int column = ShownColumnIndex(identifier);
    return column < 0 || row < 0 || row >= m_rows.size() ? QString() : m_rows.at(row).value(column);
}

QString CBkMxDoc::LinkedYear() const
{
    // A date of seven or more characters is looked up in the calendar of its own year, because its
    // period may belong to another year: if 20241228 falls in period 202501, the result is 2025. A
    // shorter date such as 202403, or one without a period, gives its first four characters.
    if (to.size() >= 7) {
        const QString period = CVrlMonth(m_db, accountType, to.left(4)).GetPeriodOfDate(to);
        if (!period.isEmpty())
            return period.left(4);
    }
    return to.left(4);
}

void CBkMxDoc::InitDefaults()
{
    // The groups are read for their names, which DefineColumns turns into column captions.
    m_groups.clear();
    if (m_db)
        LoadAuxiliaryGroupList(m_db, QoAccountLedger, m_groups, 0);
    // A list of another layout is not this table's: it starts afresh.
    if (m_conditions.size() != BC::kEntries)
        m_conditions = QStringList(BC::kEntries, QString());
    BillDetailConditions c;
    ReadConditionFields<BC>(m_conditions, kBillDetailFields, c);
    range = c.range;
    from = c.from.trimmed();
    to = c.to.trimmed();
    // Just 1 and 2 are valid here; another stored value, such as 0, falls back to 1.
    accountType = c.accountType == 2 ? 2 : 1;
    account = c.account.trimmed();
    kind = c.kind;
    subKind = c.subKind;
    CQoDoc::InitDefaults();
}

void CBkMxDoc::SaveConditions()
{
    const BillDetailConditions c{range, from, to, accountType, account, kind, subKind};
    m_conditions = WriteConditionFields<BC>(c, kBillDetailFields, BC::kEntries);
    CQoDoc::SaveConditions();
}

int CBkMxDoc::AskConditions(int)
{
    // The dialog works on this copy of the unit and on its own copies of the conditions, so
    // cancelling leaves the document untouched.
    QString unit = m_unitCode;
    CBkMxDlg dlg(&unit, m_db, *this);
    if (QoRunDialog(&dlg) != QDialog::Accepted)
        return 0;
    SetUnit(unit);
    kind = dlg.kind;
    subKind = dlg.subKind;
    accountType = dlg.accountType;
    account = dlg.account;
    range = dlg.range;
    from = dlg.from;
    to = dlg.to;
    return 1;
}

void CBkMxDoc::QueryRows()
{
    // Rows and flags run in parallel, one flag string per row, so they are cleared together and
    // appended together at the end of the loop.
    m_rows.clear();
    m_rowFlags.clear();
    if (!m_db)
        return;
    // The dates are text with the year first, so comparing them as strings orders them by time.
    // The swap changes the document's own fields and must precede DefineVariables, which builds
    // the period caption from them.
    if (!to.isEmpty() && from > to)
        std::swap(from, to);
    DefineVariables();
    QoBillFilter filter;
    filter.kind = kind;
    filter.subKind = subKind;
    filter.unit = m_unitCode;
    filter.from = from;
    // Without an end the filter covers the start alone: from 202403 with an empty to asks for
    // 202403 to 202403.
    filter.to = to.isEmpty() ? from : to;
    QList<CQords> bills;
    CYsMoney reader;
    // A negative result is an error and leaves the table empty; 0 merely means that no bill
    // matches.
    if (reader.SumBillsByNumber(BuildBillFilter(filter, 1), bills, m_db) < 0) {
        m_db->ShowLastError();
        return;
    }
    QList<CQords> linked;
    CQoPrj linkedAccount;
    if ((ShownColumnIndex(IdOpening) >= 0 || ShownColumnIndex(IdAdditions) >= 0) && !account.isEmpty()
        && linkedAccount.FindByUnitCode(m_db, accountType, m_unitCode, account, 0) > 0) {
        // An account record with direction 0 is treated as direction 1.
        const int f = int(linkedAccount.GetLong(CQoPrj::ColDirection));
        if (SumLinkedAccountBalances(m_db, accountType, m_unitCode, account, f ? f : 1, LinkedYear(), filter.to, linked) < 0) {
            m_db->ShowLastError();
            return;
        }
    }
    // Names read once per code.
    QHash<QString, QString> names;
    const auto nameOf = [&](int nTab, const QString& unit, const QString& code) {
        if (code.isEmpty())
            return QString();
        // Table, unit and code are joined with tabs, so that unit 1 with code 23 cannot share an
        // entry with unit 12 and code 3.
        const QString key = QStringLiteral("%1\t%2\t%3").arg(nTab).arg(unit, code);
        const auto found = names.constFind(key);
        if (found != names.constEnd())
            return *found;
        QString name;
        // A negative table number asks for a bank account, which is found by code alone; of
        // several rows the one with the highest HDO gives the name.
        if (nTab < 0) {
            CYsBank bank;
            QList<CQords> rows;
            if (m_db->Query(QStringLiteral("Select * From YsBank Where KNO=%1 Order By HDO Desc").arg(QuoteText(code)), rows, &bank) > 0)
                name = rows.first().GetStr(CYsBank::ColName).trimmed();
        } else {
            CQoPrj record;
            if (record.FindByUnitCode(m_db, nTab, unit, code, 0) > 0)
                name = record.GetStr(CQoPrj::ColName).trimmed();
        }
        // A code without a record is kept with an empty name, so it is not queried again for the
        // next bill.
        names.insert(key, name);
        return name;
    };
    for (const CQords& bill : std::as_const(bills)) {
        QStringList row;
        QString flags;
        NewBlankRow(row, flags);
        // Writes a cell by identifier and does nothing for a column that is not shown, so the code
        // below can offer every value without testing.
        const auto put = [&](int identifier, const QString& text) {
            const int p = ShownColumnIndex(identifier);
            if (p >= 0 && p < row.size())
                row[p] = text;
        };
        const QString date = bill.GetStr(CYsMoney::ColDate).trimmed();
        const QString unit = bill.GetStr(CYsMoney::ColUnit).trimmed();
        // The date is cut by position: 20240315 gives 2024, 03 and 15, and a shorter date leaves
        // the later parts empty.
        put(IdYear, date.mid(0, 4));
        put(IdMonth, date.mid(4, 2));
        put(IdDay, date.mid(6, 2));
        put(IdNumber, bill.GetStr(CYsMoney::ColNumber).trimmed());
        put(IdSummary, bill.GetStr(CYsMoney::ColSummary));
        put(IdPayee, bill.GetStr(CYsMoney::ColPartyName));
        put(IdMaker, bill.GetStr(CYsMoney::ColMaker).trimmed());
        put(IdReviewer, bill.GetStr(CYsMoney::ColReviewer).trimmed());
        const QString voucher = bill.GetStr(CYsMoney::ColVoucher).trimmed();
        // A bill dated 20240315 with voucher 12 shows 20240315_12; one with a date but no voucher
        // shows the words for an empty voucher, and one without a date shows nothing.
        put(IdVoucher, date.isEmpty() ? QString() : (voucher.isEmpty() ? QStringLiteral("空凭证") : date + u'_' + voucher));
        // The order is paying account, receiving account, subject, the same as the captions in
        // DefineColumns. The first two are bank accounts, marked by -1; the subject's table
        // follows the account book stored in the bill.
        const struct {
            int column;
            int nTab;
        } blocks[] = {{CYsMoney::ColOwnAccount, -1},
                      {CYsMoney::ColPartyAccount, -1},
                      {CYsMoney::ColAccount, bill.GetInt(CYsMoney::ColAccountBook) == 2 ? QoAccountCashier : QoAccountLedger}};
        for (int b = 0; b < 3; ++b) {
            const QString code = bill.GetStr(blocks[b].column).trimmed();
            const QString name = nameOf(blocks[b].nTab, unit, code);
            // Each block takes three identifiers in a row, for code, name and both together, so
            // the subject block (b = 2) uses IdBlock + 6 to IdBlock + 8.
            put(IdBlock + 3 * b, code);
            put(IdBlock + 3 * b + 1, name);
            put(IdBlock + 3 * b + 2, code.isEmpty() ? QString() : code + u' ' + name);
        }
        for (int g = 0; g < kQoAuxGroups; ++g) {
            const QString code = bill.GetStr(CYsMoney::ColAux0 + g).trimmed();
            // Each auxiliary group has its own account table, numbered on from QoAccountSubjects.
            const QString name = nameOf(QoAccountSubjects + g, unit, code);
            put(IdAuxCode + g, code);
            put(IdAuxName + g, name);
            put(IdAuxBoth + g, code.isEmpty() ? QString() : code + u' ' + name);
        }
        double opening = 0;
        double additions = 0;
        // The first line that fits supplies the figures and ends the search, so the order of the
        // lines counts when several fit. The opening figure is read from the amount field and the
        // additions from the quantity field.
        for (const CQords& line : std::as_const(linked)) {
            if (lineMatchesBill(line, bill)) {
                opening = line.GetDouble(CCwBill::ColAmount);
                additions = line.GetDouble(CCwBill::ColQuantity);
                break;
            }
        }
        const double amount = bill.GetDouble(CYsMoney::ColAmount);
        // This is worked out for each bill separately, so it is skipped unless one of the two
        // columns that use it is shown.
        const double cumulative = ShownColumnIndex(IdCumulative) >= 0 || ShownColumnIndex(IdRemaining) >= 0
            ? GetCumulativeBillAmount(m_db, bill)
            : 0;
        put(IdOpening, DoubleToText(opening));
        put(IdAdditions, DoubleToText(additions));
        put(IdAmount, DoubleToText(amount));
        put(IdCumulative, DoubleToText(cumulative));
        // With opening 1000, additions 200 and cumulative 700 the cell shows 500; it goes negative
        // once the bills exceed the linked account's figures.
        put(IdRemaining, DoubleToText(opening + additions - cumulative));
        m_rows << row;
        m_rowFlags << flags;
    }
}

void CBkMxDoc::DefineVariables()
{
    CQoDoc::DefineVariables();
    // The head note for the period refers to this variable by name, so the two spellings must stay
    // alike.
    SetVariable(QStringLiteral("#book_time"), FormatDateRange(true, from, to), QStringLiteral("时间"));
    SetVariable(QStringLiteral("#pjlb"), GetBillKindCaption(kind, subKind), QStringLiteral("票据类别"));
}

void CBkMxDoc::SetDefaultTitle(CQoFormList& form)
{
    form.SetName(QStringLiteral("票据明细表"));
    form.SetPackedFlags(0);
    form.SetTopNum(2);
}

void CBkMxDoc::DefineColumns(CQoFormList& form)
{
    form.columns.clear();
    QList<CQoFormFormula>& c = form.columns;
    // The first argument is the column's identifier, with 100 added for a column shown by default,
    // as in 100 + IdAmount. The text gives caption, value type and alignment, separated by
    // slashes.
    const auto add = [&c](int type, int fact, int more, const QString& spec) { AddFormColumn(c, type, fact, 0, more, spec); };
    add(IdYear, 404, 0, QStringLiteral("年/STRING/MID"));
    add(IdMonth, 202, 0, QStringLiteral("月/STRING/MID"));
    add(IdDay, 202, 0, QStringLiteral("日/STRING/MID"));
    add(IdNumber, 1515, 0, QStringLiteral("票据号/STRING/LEFT"));
    add(IdSummary, 3030, 0, QStringLiteral("摘要/STRING/LEFT"));
    const char* const words[] = {"付款账户", "收款账户", "科目"};
    for (int b = 0; b < 3; ++b) {
        const QString word = QString::fromUtf8(words[b]);
        add(IdBlock + 3 * b, 606, 0, word + QStringLiteral("代码/STRING/LEFT"));
        add(IdBlock + 3 * b + 1, 2020, 0, word + QStringLiteral("名称/STRING/LEFT"));
        add(IdBlock + 3 * b + 2, 2020, 0, word + QStringLiteral("/STRING/LEFT"));
        // The payee's name comes right after the receiving account's three columns, hence the
        // insertion within the loop.
        if (b == 1)
            add(IdPayee, 606, 0, QStringLiteral("收款人/STRING/LEFT"));
    }
    // The name column of each group the linked account carries is shown by default.
    CQoPrj linked;
    // The default columns depend on the unit and the linked account, so these must be set before
    // the columns are defined. Without an account, or with an unknown one, no group counts as
    // carried.
    const bool found = m_db && !account.isEmpty() && linked.FindByUnitCode(m_db, accountType, m_unitCode, account, 0) > 0;
    for (int g = 0; g < kQoAuxGroups; ++g) {
        // A group missing from m_groups yields an empty record, and the field count is tested
        // before the name is read. Without a name there, the caption of the group's account table
        // is used.
        QString name = m_groups.value(g).GetValueCount() > CQoPrj::ColName
            ? m_groups.value(g).GetStr(CQoPrj::ColName).trimmed()
            : QString();
        if (name.isEmpty())
            name = CQoPrj().GetCaptionFor(m_db, QoAccountSubjects + g);
        const bool carried = found && linked.GetAuxiliaryModeAt(g) != 0;
        add(IdAuxCode + g, 1010, 0, name + QStringLiteral("代码/STRING/LEFT"));
        add((carried ? 100 : 0) + IdAuxName + g, 2020, 0, name + QStringLiteral("名称/STRING/LEFT"));
        add(IdAuxBoth + g, 2020, 0, name + QStringLiteral("/STRING/LEFT"));
    }
    add(100 + IdOpening, 1414, 2, QStringLiteral("关联科目年初数/NUMBER/RIGHT"));
    add(100 + IdAdditions, 1414, 2, QStringLiteral("关联科目数追加数/NUMBER/RIGHT"));
    add(100 + IdAmount, 1414, 2, QStringLiteral("本单数/NUMBER/RIGHT"));
    add(100 + IdCumulative, 1414, 2, QStringLiteral("累计数/NUMBER/RIGHT"));
    add(100 + IdRemaining, 1414, 2, QStringLiteral("关联对比结余数/NUMBER/RIGHT"));
    add(IdMaker, 606, 0, QStringLiteral("操作员/STRING/LEFT"));
    add(IdReviewer, 606, 0, QStringLiteral("审核员/STRING/LEFT"));
    add(IdVoucher, 606, 0, QStringLiteral("会计凭证/STRING/LEFT"));
    add(100 + IdNote, 1010, 0, QStringLiteral("备注/STRING/LEFT"));
}

void CBkMxDoc::DefineHeadNotes(CQoFormList& form)
{
    form.headNotes.clear();
    QList<CQoFormHeadNote>& n = form.headNotes;
    AddFormHeadNote(n, 0, 0, 0, 1, 0, QStringLiteral("主体"), QStringLiteral("单位：#co_name"));
    AddFormHeadNote(n, 0, 0, 45, 1, 0, QStringLiteral("时间"), QStringLiteral("#book_time"));
    AddFormHeadNote(n, 0, 0, 88, 1, 0, QStringLiteral("页码"), QStringLiteral("#normal_print第 #pp/#pt 页"));
    AddFormHeadNote(n, 0, 0, 89, 1, 0, QStringLiteral("套打页码"), QString());
    AddFormHeadNote(n, 1, 0, 0, 1, 0, QStringLiteral("主管"), QStringLiteral("会计主管：#co_manager"));
    AddFormHeadNote(n, 1, 0, 50, 1, 0, QStringLiteral("打印员"), QStringLiteral("打印：#cur_opr_name"));
}

// ----------------------------------------------------------------------------- the dialog

CBkMxDlg::CBkMxDlg(QString* unit, CQodbs* db, const CBkMxDoc& doc, QWidget* parent)
    : CQoVrlDlg(935, unit, db, parent), kind(doc.kind), subKind(doc.subKind), accountType(doc.accountType),
      range(doc.range), from(doc.from), to(doc.to), account(doc.account)
{
    setWindowTitle(QStringLiteral("打开票据明细表"));
    // The stored dates are cut up for the date boxes: 20240315 gives 2024, 03 and 15. The year
    // comes from the start date alone, since the dialog has one year box for both ends.
    m_period.year = from.left(4);
    m_period.yearFrom = from.left(4);
    m_period.monthFrom = from.mid(4, 2);
    m_period.dayFrom = from.mid(6, 2);
    m_period.monthTo = to.mid(4, 2);
    m_period.dayTo = to.mid(6, 2);
    m_period.rangeEndShown = range;
    m_period.emptyMonthAllowed = 1;
    auto* grid = new QGridLayout(this);
    int row = 0;
    const auto label = [&](int id, const QString& text) {
        auto* l = new QLabel(text, this);
        // The label goes into the current row without moving on; the last widget of each row
        // advances the counter. An id of 0 leaves the label without a control id.
        if (id)
            SetCtrlId(l, id);
        grid->addWidget(l, row, 0);
    };
    const auto combo = [&](int id) {
        auto* c = new QComboBox(this);
        SetCtrlId(c, id);
        return c;
    };
    label(IdUnitLabel, QStringLiteral("&H.单    位："));
    // OnInitDialog fills this box through the same number, 2001, so both places must agree.
    grid->addWidget(combo(2001), row++, 1, 1, 3);
    label(0, QStringLiteral("&T.报 告 期："));
    auto* dates = new QHBoxLayout;
    dates->addWidget(combo(IdYear));
    dates->addWidget(combo(IdFromMonth));
    dates->addWidget(combo(IdFromDay));
    auto* rangeCheck = new QCheckBox(QStringLiteral("至"), this);
    SetCtrlId(rangeCheck, IdRange);
    dates->addWidget(rangeCheck);
    dates->addWidget(combo(IdToMonth));
    dates->addWidget(combo(IdToDay));
    grid->addLayout(dates, row++, 1, 1, 3);
    label(0, QStringLiteral("&L.票据类别："));
    m_kind = combo(IdKind);
    m_subKind = combo(IdSubKind);
    grid->addWidget(m_kind, row, 1);
    grid->addWidget(m_subKind, row++, 2);
    label(0, QStringLiteral("&K.关联科目："));
    m_book = combo(IdBook);
    grid->addWidget(m_book, row, 1);
    m_account = new CQoEdit(this);
    SetCtrlId(m_account, IdAccount);
    m_account->SetInputFormat(QStringLiteral("STRING DIGIT"), 30);
    m_account->setMaxLength(30);
    m_account->setText(account);
    grid->addWidget(m_account, row, 2);
    auto* pick = new QPushButton(QStringLiteral("…"), this);
    SetCtrlId(pick, IdPick);
    grid->addWidget(pick, row++, 3);
    m_name = new QLineEdit(this);
    m_name->setReadOnly(true);
    SetCtrlId(m_name, IdAccountName);
    grid->addWidget(m_name, row++, 2, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (const auto& [id, text] : {std::pair{1, "&O.打开"}, std::pair{2, "&X.取消"}}) {
        auto* b = new QPushButton(QString::fromUtf8(text), this);
        SetCtrlId(b, id);
        buttons->addWidget(b);
    }
    grid->addLayout(buttons, row, 0, 1, 4);
    // The signals activated and textEdited are sent for the user's actions only, so filling the
    // controls from code does not run these handlers.
    connect(m_kind, QOverload<int>::of(&QComboBox::activated), this, [this] { OnKindCloseUp(); });
    connect(m_book, QOverload<int>::of(&QComboBox::activated), this, [this] { OnBookCloseUp(); });
    connect(m_account, &QLineEdit::textEdited, this, [this] { refreshName(); });
    connect(pick, &QPushButton::clicked, this,
            [this] { PickAccountIntoEdit(UnitCode(), Db(), accountType, 2, false, m_account, m_name); });
}

QWidget* CBkMxDlg::Ctrl(int id) const
{
    return FindCtrl(this, id);
}

void CBkMxDlg::OnInitDialog()
{
    // The period fields set in the constructor are in place before the base class initialises the
    // dialog.
    CQoVrlDlg::OnInitDialog();
    InitUnitCombo(IdUnitLabel, 2001, -1, 0, QStringLiteral("全部"));
    for (int k = 0; k < kQoBillKindCount; ++k)
        m_kind->addItem(GetBillKindCaption(k, -1));
    m_kind->setCurrentIndex(qBound(0, kind, kQoBillKindCount - 1));
    // OnKindCloseUp rebuilds the sub kinds and resets subKind to -1, so the value handed in is
    // kept aside and put back afterwards.
    const int keptSubKind = subKind;
    OnKindCloseUp();
    subKind = keptSubKind;
    // The blank entry at the top shifts the list by one: -1 selects index 0, the blank, and 0
    // selects index 1.
    m_subKind->setCurrentIndex(subKind + 1);
    for (int module : {int(QoModuleAccounting), int(QoModuleCashier)}) {
        // A module whose data type is not found gets no entry, so the box can hold fewer than two
        // books.
        if (CQoDataType* type = FindDataType(module))
            m_book->addItem(type->Caption());
    }
    m_book->setCurrentIndex(m_book->count() >= 2 && accountType == 2 ? 1 : 0);
    refreshName();
}

void CBkMxDlg::OnKindCloseUp()
{
    // An empty box reports index -1, which becomes kind 0.
    kind = qMax(0, m_kind->currentIndex());
    QList<int> codes;
    QStringList captions;
    BuildShortList(kind, codes, captions);
    m_subKind->clear();
    m_subKind->addItem(QString());
    m_subKind->addItems(captions);
    subKind = -1;
    m_subKind->setCurrentIndex(0);
    // A kind without sub kinds keeps just the blank entry, and the box is hidden.
    m_subKind->setVisible(!captions.isEmpty());
}

void CBkMxDlg::OnBookCloseUp()
{
    // With both books listed, index 0 is type 1 and index 1 is type 2; with fewer entries the type
    // is 2. The name is looked up again only on a real change, since the same code can name
    // another account in the other book.
    const int type = m_book->count() >= 2 ? m_book->currentIndex() + 1 : 2;
    if (type != accountType) {
        accountType = type;
        refreshName();
    }
}

void CBkMxDlg::refreshName()
{
    LookupAccountFromEdit(UnitCode(), Db(), accountType, m_account, m_name, nullptr, false);
}

int CBkMxDlg::CheckAndAccept()
{
    // The controls are read afresh here, so the accepted values do not depend on which handlers
    // ran before.
    kind = qMax(0, m_kind->currentIndex());
    subKind = m_subKind->count() > 1 ? m_subKind->currentIndex() - 1 : -1;
    accountType = m_book->count() >= 2 ? m_book->currentIndex() + 1 : 2;
    account = m_account->text().trimmed();
    CQoPrj found;
    // An empty account is accepted and means that no account is linked. An unknown one is refused
    // with 0, and the focus goes back to the field.
    if (!account.isEmpty() && found.FindByUnitCode(Db(), accountType, UnitCode(), account, 0) <= 0) {
        QoShowMessage(QStringLiteral("关联科目不存在！"), QoMsgKind::Error);
        m_account->setFocus();
        return 0;
    }
    // A hidden box counts as empty, so year 2024 and month 03 with the day box hidden give 202403.
    // Because visibility is tested, this has to run while the dialog is still on screen.
    const auto text = [this](int id) {
        auto* c = qobject_cast<QComboBox*>(Ctrl(id));
        return c && c->isVisible() ? c->currentText().trimmed().left(id == IdYear ? 4 : 2) : QString();
    };
    auto* check = qobject_cast<QCheckBox*>(Ctrl(IdRange));
    range = check && check->isChecked() ? 1 : 0;
    const QString year = text(IdYear);
    from = year + text(IdFromMonth) + text(IdFromDay);
    // Both ends use the one year: 2024 with 03, 01 and 03, 31 gives 20240301 to 20240331. Without
    // a range the end equals the start; ends entered in reverse are swapped later in QueryRows.
    to = range ? year + text(IdToMonth) + text(IdToDay) : from;
    return 1;
}

// ----------------------------------------------------------------------------- the template

CQoDocTemplate* MakeBillDetailTemplate()
{
    // The template gets two factories, one making the document and one making the view on it; the
    // view's factory casts to CQoDoc, which the document made here satisfies.
    return new CQoDocTemplate([]() -> CVrlDoc* { return new CBkMxDoc; }, nullptr,
                              [](CVrlDoc* doc) -> QWidget* { return new CForthView(qobject_cast<CQoDoc*>(doc)); },
                              CBkMxDoc::kTemplateKey, 1);
}

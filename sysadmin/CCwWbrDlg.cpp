/*
 * Lets the operator keep exchange rates per foreign currency, each a day with a foreign and a base
 * amount. The main dialog hands the currency chosen in its combo to the list, which loads that
 * currency's rows and opens the small dialog to add or change one. The small dialog saves the rate
 * itself and gives back the day as saved; the list then reloads and selects that day. The currency
 * has to be set in the list before it reloads, because its loads, edits and deletions all use that
 * code. Log entries are written after the database has accepted a change.
 */
#include "sysadmin/CCwWbrDlg.h"

#include "accounts/AccountCombos.h"
#include "accounts/CWbt.h"
#include "accounts/ListDlgButtons.h"
#include "accounts/Wbr.h"
#include "codetables/CQodw.h"
#include "codetables/PeriodChecks.h"
#include "controls/app/CommandIds.h"
#include "controls/app/CtrlIds.h"
#include "controls/dialogs/CQoEdit.h"
#include "controls/dialogs/DlgButtons.h"
#include "foundation/database/QoListServices.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/RecordSql.h"
#include "foundation/util/MessageSink.h"
#include "foundation/util/NumberText.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kLogTask = 3;

QString amountText(double value)
{
    return FormatNumberPrefixed(0, 0, 6, false, QString(), value).trimmed();
}

double valueOf(const QString& text)
{
    QString plain = text;
    plain.remove(u',');
    return plain.trimmed().toDouble();
}

// A null item gives an empty day, so callers may pass a missing selection.
QString dateOfItem(const QTreeWidgetItem* item)
{
    return item ? item->text(0).trimmed() : QString();
}

} // namespace

// ---------------------------------------------------------------------------------------------
// One rate

CCwWbrModifyDlg::CCwWbrModifyDlg(CQodbs* db, const QString& currency, const QString& date, bool adding, QWidget* parent)
    : CQoAppDlg(765, nullptr, db, parent)
    , m_currency(currency)
    , m_date(date)
    , m_adding(adding)
{
    auto* grid = new QGridLayout;
    m_year = new CQoEdit(this);
    m_month = new CQoEdit(this);
    m_day = new CQoEdit(this);
    SetCtrlId(m_year, 1009);
    SetCtrlId(m_month, 1062);
    SetCtrlId(m_day, 1063);
    auto* dateRow = new QHBoxLayout;
    dateRow->addWidget(m_year, 2);
    dateRow->addWidget(new QLabel(QStringLiteral("年"), this));
    dateRow->addWidget(m_month, 1);
    dateRow->addWidget(new QLabel(QStringLiteral("月"), this));
    dateRow->addWidget(m_day, 1);
    dateRow->addWidget(new QLabel(QStringLiteral("日"), this));
    m_foreign = new CQoEdit(this);
    m_base = new CQoEdit(this);
    SetCtrlId(m_foreign, 1010);
    SetCtrlId(m_base, 1011);
    const auto label = [this](const QString& text, QWidget* buddy) {
        auto* l = new QLabel(text, this);
        // The buddy is the field that the label's "&" shortcut moves to; for the date that is the
        // year.
        l->setBuddy(buddy);
        return l;
    };
    grid->addWidget(label(QStringLiteral("&1.设置时间："), m_year), 0, 0);
    grid->addLayout(dateRow, 0, 1);
    grid->addWidget(label(QStringLiteral("&2.外 币 数："), m_foreign), 1, 0);
    grid->addWidget(m_foreign, 1, 1);
    grid->addWidget(label(QStringLiteral("&3.本位币数："), m_base), 2, 0);
    grid->addWidget(m_base, 2, 1);
    auto* buttons = new QHBoxLayout;
    AddOkCancelButtons(buttons, this, QStringLiteral("&S.确认")).ok->setDefault(true);
    auto* lay = new QVBoxLayout(this);
    lay->addLayout(grid);
    lay->addLayout(buttons);
}

void CCwWbrModifyDlg::OnInitDialog()
{
    CQoAppDlg::OnInitDialog();
    setWindowTitle(m_adding ? QStringLiteral("增加汇率...") : QStringLiteral("修改汇率..."));
    QString date = m_date;
    if (m_adding) {
        date = CompleteDateText(QString());
        // A new rate starts at 100 foreign units with no base amount. The operator has to enter
        // one, as an empty field reads as 0 and is refused on OK.
        m_foreign->setText(QStringLiteral("100"));
        m_base->clear();
    } else {
        QList<CQords> rows;
        CWbr::LoadRates(Db(), m_currency, m_date, rows);
        for (const CQords& row : std::as_const(rows)) {
            // Rows of other days are passed over; if none matches, neither amount is filled in.
            if (row.GetStr(CWbr::ColDate) != m_date)
                continue;
            m_foreign->setText(DoubleToText(row.GetDouble(CWbr::ColBuying)));
            m_base->setText(DoubleToText(row.GetDouble(CWbr::ColSelling)));
        }
    }
    SetDateEditFormat(m_day, date, m_year, m_month);
    m_foreign->SetInputFormat(QStringLiteral("NUMBER"), 14, 6);
    m_base->SetInputFormat(QStringLiteral("NUMBER"), 14, 6);
}

// Each refusal returns 0 before m_saved is set, so SavedDate() stays empty until a save has
// succeeded.
int CCwWbrModifyDlg::CheckAndAccept()
{
    QString date;
    if (!ParseDateText(m_month, m_year, m_day, date))
        return 0;
    CWbr rate;
    // GetStr() and GetDouble() give access to the record's own fields, so these assignments fill
    // its key and amounts.
    rate.GetStr(CWbr::ColCurrency) = m_currency;
    rate.GetStr(CWbr::ColDate) = date;
    rate.GetDouble(CWbr::ColBuying) = valueOf(m_foreign->text());
    rate.GetDouble(CWbr::ColSelling) = valueOf(m_base->text());
    // One test refuses zero, empty, unreadable and negative amounts; 0.000001 itself still passes.
    if (rate.GetDouble(CWbr::ColBuying) < 1e-6) {
        QoShowMessage(QStringLiteral("外币数不合理，重输一数!"), QoMsgKind::Error);
        m_foreign->setFocus();
        return 0;
    }
    if (rate.GetDouble(CWbr::ColSelling) < 1e-6) {
        QoShowMessage(QStringLiteral("本位币数不合理，重输一数!"), QoMsgKind::Error);
        m_base->setFocus();
        return 0;
    }
    // A changed day replaces the row the dialog was opened with.
    CWbr old;
    old.GetStr(CWbr::ColCurrency) = m_currency;
    old.GetStr(CWbr::ColDate) = m_date;
    // When adding there is no earlier row, so no old key is passed. When changing, old holds the
    // day before the edit and rate the day now entered; the two may be equal.
    if (!CQordsSql::SaveInTrans(rate, Db(), 0, m_adding, m_adding ? nullptr : &old)) {
        Db()->ShowLastError();
        return 0;
    }
    m_saved = date;
    GetQoListServices().WriteQoLog(Db(), 0, kLogTask,
                                   (m_adding ? QStringLiteral("设置外币(%1)的汇率，时间：%2")
                                             : QStringLiteral("修改外币(%1)的汇率，时间：%2"))
                                       .arg(m_currency, date));
    return 1;
}

// ---------------------------------------------------------------------------------------------
// The rates of a currency

CZwWbrList::CZwWbrList(QWidget* parent)
    : CQoListCtrl(parent)
{
    setRootIsDecorated(false);
    setAllColumnsShowFocus(true);
    // Several rows can be marked for one deletion, while opening and changing need exactly one,
    // which IsCmdAllowed checks.
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setHeaderLabels({QStringLiteral("设置日期"), QStringLiteral("外币数"), QStringLiteral("本位币数")});
    for (int c = 0; c < 3; ++c)
        setColumnWidth(c, 90);
}

void CZwWbrList::Reload()
{
    // Cleared before the tests, so that an empty currency or a failed load leaves an empty list
    // and not the rows of the currency shown before.
    clear();
    QList<CQords> rows;
    if (m_currency.isEmpty() || CWbr::LoadRates(Db(), m_currency, QString(), rows) < 0)
        return;
    for (const CQords& row : std::as_const(rows)) {
        auto* item = new QTreeWidgetItem(this);
        // This column is also the row's key: dateOfItem reads the day back from it to select,
        // change and delete, so it must show the day exactly as stored.
        item->setText(0, row.GetStr(CWbr::ColDate));
        item->setText(1, amountText(row.GetDouble(CWbr::ColBuying)));
        item->setText(2, amountText(row.GetDouble(CWbr::ColSelling)));
        item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
        item->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
    }
}

void CZwWbrList::SelectDate(const QString& date)
{
    clearSelection();
    // The fallback also serves callers that pass an empty date; with no rows at all nothing is
    // selected.
    QTreeWidgetItem* chosen = topLevelItemCount() > 0 ? topLevelItem(0) : nullptr;
    for (int i = 0; i < topLevelItemCount(); ++i) {
        if (dateOfItem(topLevelItem(i)) == date)
            chosen = topLevelItem(i);
    }
    if (chosen) {
        setCurrentItem(chosen);
        chosen->setSelected(true);
    }
}

// Both the right and the access to the unit are needed; the second is asked only when the first is
// granted.
bool CZwWbrList::mayChange() const
{
    return QoListClassOf(CWbr()).CheckRight(0, u'W', false) != 0 && CheckUnitAccess(QString(), false);
}

int CZwWbrList::IsCmdAllowed(int commandId)
{
    switch (commandId) {
    case QoCmd::New:
    case QoCmd::Delete: return mayChange() ? 1 : 0;
    // Open asks for no right here, but OpenItem runs ModifyItem, which tests the Modify command
    // itself.
    case QoCmd::Open: return selectedItems().size() == 1 ? 1 : 0;
    case QoCmd::Modify: return selectedItems().size() == 1 && mayChange() ? 1 : 0;
    case QoCmd::Copy:
    case QoCmd::Cut:
    case QoCmd::Paste: return 0;
    default: return 1;
    }
}

void CZwWbrList::AddItem()
{
    if (!IsCmdAllowed(QoCmd::New) || !CheckYearOpen())
        return;
    // One rate after another, until the operator cancels.
    for (;;) {
        // A new dialog for each round starts from fresh defaults, while the list behind it already
        // shows the rate just saved.
        CCwWbrModifyDlg dlg(Db(), m_currency, QString(), true, this);
        if (dlg.exec() != QDialog::Accepted)
            break;
        Reload();
        SelectDate(dlg.SavedDate());
    }
}

void CZwWbrList::ModifyItem()
{
    // The Enter key gets here without a command button, so the right and the single selected row
    // must be tested in this method.
    if (!IsCmdAllowed(QoCmd::Modify) || !CheckYearOpen())
        return;
    CCwWbrModifyDlg dlg(Db(), m_currency, dateOfItem(selectedItems().value(0)), false, this);
    if (dlg.exec() != QDialog::Accepted)
        return;
    Reload();
    // The day itself may have been changed, so the saved one is looked up and not the one the
    // dialog was opened with.
    SelectDate(dlg.SavedDate());
}

void CZwWbrList::OnDelete()
{
    // IsCmdAllowed looks only at the rights for Delete, so an empty selection is caught here,
    // before the question is asked.
    if (!IsCmdAllowed(QoCmd::Delete) || !CheckYearOpen() || selectedItems().isEmpty())
        return;
    if (QoAskQuestion(QStringLiteral("真的要删除吗？"), QoMsgYesNo) != QoAnswerYes)
        return;
    QList<CQords> rows;
    QString note = QStringLiteral("删除科目<%1>下列时间的汇率：").arg(m_currency);
    QString first;
    // Going through the rows from the top keeps the days of the log note in list order and makes
    // first the topmost deleted day.
    for (int i = 0; i < topLevelItemCount(); ++i) {
        if (!topLevelItem(i)->isSelected())
            continue;
        CWbr rate;
        rate.GetStr(CWbr::ColCurrency) = m_currency;
        rate.GetStr(CWbr::ColDate) = dateOfItem(topLevelItem(i));
        if (first.isEmpty())
            first = rate.GetStr(CWbr::ColDate);
        note += u' ' + rate.GetStr(CWbr::ColDate);
        rows << rate;
    }
    CWbr record;
    if (CQordsSql::DeleteRecordsInTrans(record, Db(), 0, &rows) < 0) {
        Db()->ShowLastError();
        return;
    }
    Reload();
    SelectDate(first);
    GetQoListServices().WriteQoLog(Db(), 0, kLogTask, note);
}

// ---------------------------------------------------------------------------------------------
// The dialog

CCwWbrDlg::CCwWbrDlg(CQodbs* db, QWidget* parent)
    : CQoVrlDlg(764, nullptr, db, parent)
{
    setWindowTitle(QStringLiteral("外币汇率..."));
    auto* lay = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    m_combo = new QComboBox(this);
    SetCtrlId(m_combo, 1091);
    auto* caption = new QLabel(QStringLiteral("&W.外币："), this);
    caption->setBuddy(m_combo);
    top->addWidget(caption);
    top->addWidget(m_combo, 1);
    lay->addLayout(top);
    m_list = new CZwWbrList(this);
    SetCtrlId(m_list, 1033);
    m_list->SetDb(db);
    lay->addWidget(m_list, 1);
    lay->addLayout(MakeListDlgButtons(this, 1030, 1036, 1037));
    // These ids must be the ones given to MakeListDlgButtons above, since they tie each button to
    // its command.
    AddCmdButton(1030, QoCmd::New);
    AddCmdButton(1036, QoCmd::Modify);
    AddCmdButton(1037, QoCmd::Delete);
    // activated comes only from a choice by the user, not from setCurrentIndex(), so OnInitDialog
    // has to call OnCurrencyChosen itself.
    connect(m_combo, qOverload<int>(&QComboBox::activated), this, [this](int) { OnCurrencyChosen(); });
    resize(360, 320);
}

QWidget* CCwWbrDlg::GetLinkedList()
{
    return m_list;
}

void CCwWbrDlg::OnInitDialog()
{
    CQoVrlDlg::OnInitDialog();
    m_combo->clear();
    const int n = FillCurrencyCombo(Db(), m_combo, QString());
    // The rates belong to a currency: the combo offers no empty item.
    if (m_combo->count() > 0 && m_combo->itemText(0).trimmed().isEmpty())
        m_combo->removeItem(0);
    // The combo is counted again because removing the blank item may have emptied it.
    if (n <= 0 || m_combo->count() == 0) {
        QoShowMessage(QStringLiteral("未设置外币！"), QoMsgKind::Error);
        // Closed once it is shown: a dialog being opened cannot close yet.
        QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
        return;
    }
    m_combo->setCurrentIndex(0);
    OnCurrencyChosen();
}

void CCwWbrDlg::OnCurrencyChosen()
{
    // The code is the item's text up to the first space: "USD Dollar" gives "USD".
    const QString code = m_combo->currentText().section(u' ', 0, 0).trimmed();
    // Choosing the same currency again keeps the rows and the selection. The list starts with an
    // empty code, so the first real one is loaded.
    if (code == m_list->Currency())
        return;
    m_list->SetCurrency(code);
    m_list->Reload();
    m_list->setFocus();
    m_list->SelectDate(QString());
    // Comes last because which buttons are allowed depends on the row just selected.
    UpdateCmdButtons();
}

void CCwWbrDlg::OnEnterKey()
{
    m_list->ModifyItem();
}

int RunExchangeRatesDialog(CQodbs* db)
{
    CCwWbrDlg dlg(db);
    // The result is not needed: each edit was saved when it was made, so closing the dialog has
    // nothing to confirm or undo.
    dlg.exec();
    return 1;
}

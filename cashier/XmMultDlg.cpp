/*
 * Asks for the unit, the account and the period a multi-column book opens with, leaving out what
 * its template already fixes. The constructor works out which parts are open and builds the full
 * set of controls; OnInitDialog then removes the rows not needed and closes the gaps. On
 * acceptance the fixed parts are put back and the document judges the whole set. The flags for the
 * open parts, set once in the constructor, steer both later stages.
 */
#include "cashier/XmMultDlg.h"

#include "accounts/AccountLookup.h"
#include "accounts/CQoPrj.h"
#include "cashier/XmMultDoc.h"
#include "codetables/CQodw.h"
#include "controls/app/CtrlIds.h"
#include "controls/dialogs/DlgLayout.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/database/Qodbs.h"
#include "foundation/util/MessageSink.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Returns the control in its own type, so that creation, id and place fit in one expression. The
// id is what FindCtrl looks for later.
template <typename W>
W* multPlace(int id, const QRect& rect, W* w)
{
    SetCtrlId(w, id);
    w->setGeometry(rect);
    return w;
}

} // namespace

CXmMultDlg::CXmMultDlg(CQodbs* db, CXmMultDoc* doc, const QString saved[3], const QString& account, QWidget* parent)
    : CQoVrlDlg(948, nullptr, db, parent)
    , m_doc(doc)
    , m_ask{doc->FixedYear().isEmpty(), doc->FixedMonth().isEmpty(), doc->FixedDay().isEmpty()}
{
    setWindowTitle(QStringLiteral("多栏记账"));
    const QString fixedUnit = doc->TemplateUnit();
    const QString fixedAccount = doc->TemplateAccount();
    // The unit is asked only when the book does not spread over units itself and the template's
    // unit is not a leaf.
    m_askUnit = doc->BookDimension() != CXmMultDoc::DimUnits && !CheckLeafUnit(fixedUnit, db);
    if (doc->BookDimension() != CXmMultDoc::DimAccounts && !fixedAccount.isEmpty()) {
        CQoPrj check;
        // Not finding the account is an ordinary answer here, so error display is switched off for
        // the check.
        CQoShowErrors quiet(db, false);
        m_askAccount = check.CheckCode(db, doc->AccountType(), doc->GetUnitCode(), fixedAccount) != 1;
    } else {
        // With no account in the template, it is asked unless the accounts are the book's own
        // dimension.
        m_askAccount = doc->BookDimension() != CXmMultDoc::DimAccounts;
    }
    // The template's unit acts as a prefix: with 01, the document's unit 0102 is kept, while 02 is
    // replaced by 01. An empty prefix accepts every unit.
    const QString unit = doc->GetUnitCode().startsWith(fixedUnit) ? doc->GetUnitCode() : fixedUnit;
    SetUnitCode(unit);
    m_account = account.startsWith(fixedAccount) ? account : fixedAccount;

    multPlace(IdUnitLabel, DialogUnitRect(7, 8, 40, 12), new QLabel(QStringLiteral("&D.单位："), this));
    multPlace(IdUnit, DialogUnitRect(50, 8, 150, 12), new QComboBox(this));
    multPlace(IdAccountLabel, DialogUnitRect(7, 26, 40, 12), new QLabel(QStringLiteral("&K.科目："), this));
    m_accountCombo = multPlace(IdAccount, DialogUnitRect(50, 26, 60, 12), new QComboBox(this));
    m_accountCombo->setEditable(true);
    m_accountCombo->setEditText(m_account);
    auto* pick = multPlace(IdPickAccount, DialogUnitRect(112, 26, 12, 12), new QPushButton(QStringLiteral("…"), this));
    auto* name = multPlace(IdAccountName, DialogUnitRect(126, 26, 74, 12), new QLabel(this));
    multPlace(IdTimeLabel, DialogUnitRect(7, 44, 40, 12), new QLabel(QStringLiteral("&T.时间："), this));
    multPlace(IdYear, DialogUnitRect(50, 44, 42, 12), new QComboBox(this));
    multPlace(IdMonth, DialogUnitRect(96, 44, 32, 12), new QComboBox(this));
    multPlace(IdDay, DialogUnitRect(132, 44, 32, 12), new QComboBox(this));
    multPlace(1, DialogUnitRect(96, 62, 50, 14), new QPushButton(QStringLiteral("打开(&O)"), this))->setDefault(true);
    multPlace(2, DialogUnitRect(150, 62, 50, 14), new QPushButton(QStringLiteral("取消(&X)"), this));
    resize(DialogUnitRect(0, 0, 210, 84).size());
    m_period.year = saved[0];
    m_period.month = saved[1];
    m_period.day = saved[2];
    // A part that is not asked may stay empty, because its box is hidden and the user could not
    // fill it.
    m_period.emptyYearAllowed = m_ask[0] ? 0 : 1;
    m_period.emptyMonthAllowed = m_ask[1] ? 0 : 1;
    m_period.emptyDayAllowed = m_ask[2] ? 0 : 1;
    const int type = doc->AccountType();
    // The unit is read at each edit, so the lookup follows the current one. textEdited fires for
    // typing only, not for text set by code, hence the separate first lookup in OnInitDialog.
    connect(m_accountCombo->lineEdit(), &QLineEdit::textEdited, this, [this, name, type] {
        LookupAccountFromEdit(UnitCode(), Db(), type, m_accountCombo->lineEdit(), name, nullptr, false);
    });
    connect(pick, &QPushButton::clicked, this, [this, name, type] {
        PickAccountIntoEdit(UnitCode(), Db(), type, 2, false, m_accountCombo->lineEdit(), name);
    });
}

// Hides a row and moves what lies below up by the distance to the next row. With rows at 16, 52
// and 88, removing the one at 52 moves 88 to 52 and makes the dialog 36 lower.
void CXmMultDlg::removeRow(int labelId, std::initializer_list<int> ids)
{
    QWidget* label = FindCtrl(this, labelId);
    // A row already hidden is left alone; otherwise its gap would be closed twice.
    if (!label || label->isHidden())
        return;
    const QList<int> rows = CollectControlRows(this);
    const int at = int(rows.indexOf(label->y()));
    // A label not found among the rows, or in the last one, gives a distance of 0: the row is
    // hidden and nothing moves.
    const int next = at >= 0 && at + 1 < rows.size() ? rows.at(at + 1) : label->y();
    const int dy = next - label->y();
    label->hide();
    for (int id : ids)
        if (QWidget* w = FindCtrl(this, id))
            w->hide();
    // isHidden tells an explicitly hidden control even before the dialog is shown, when isVisible
    // is false for each child.
    for (QWidget* w : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (!w->isHidden() && w->y() > label->y())
            w->move(w->x(), w->y() - dy);
    resize(width(), height() - dy);
}

void CXmMultDlg::OnInitDialog()
{
    CQoVrlDlg::OnInitDialog();
    // Needs the ids of year, month and day to be consecutive.
    for (int i = 0; i < 3; ++i) {
        if (!m_ask[i])
            FindCtrl(this, IdYear + i)->hide();
    }
    // The row goes only when all three parts are fixed; the boxes are hidden by then, so no ids
    // are passed.
    if (!m_ask[0] && !m_ask[1] && !m_ask[2])
        removeRow(IdTimeLabel, {});
    if (!m_askAccount)
        removeRow(IdAccountLabel, {IdAccount, IdPickAccount, IdAccountName});
    else
        LookupAccountFromEdit(UnitCode(), Db(), m_doc->AccountType(), m_accountCombo->lineEdit(),
                              FindCtrl(this, IdAccountName), nullptr, false);
    // The unit box is filled only when the unit is asked, and the row also goes when filling it
    // yields nothing.
    if (!m_askUnit || !InitUnitCombo(IdUnitLabel, IdUnit, -1, 0, QString(), UnitCode()))
        removeRow(IdUnitLabel, {IdUnit});
}

int CXmMultDlg::CheckAndAccept()
{
    QString unit = UnitCode();
    if (!unit.startsWith(m_doc->TemplateUnit()))
        unit = m_doc->TemplateUnit();
    // Only the text before the first space counts: "1002 银行" gives 1002.
    QString account = m_askAccount ? m_accountCombo->currentText().trimmed().section(u' ', 0, 0) : m_account;
    if (!account.startsWith(m_doc->TemplateAccount()))
        account = m_doc->TemplateAccount();
    // Fixed parts overwrite whatever the saved period or the hidden boxes left in m_period, before
    // the document checks it.
    const QString fixed[3] = {m_doc->FixedYear(), m_doc->FixedMonth(), m_doc->FixedDay()};
    QString* chosen[3] = {&m_period.year, &m_period.month, &m_period.day};
    for (int i = 0; i < 3; ++i)
        if (!m_ask[i])
            *chosen[i] = fixed[i];
    CQodbs* db = Db();
    int control = 0;
    // Cleared first, so that a text found after the check comes from this check.
    db->SetErrorText(QString());
    if (!m_doc->CheckConditions(unit, account, m_period.year, m_period.month, m_period.day, &control)) {
        const QString text = db->GetLastError();
        QoShowMessage(text.isEmpty() ? QStringLiteral("有错误") : text, QoMsgKind::Error);
        // The refused control may belong to a removed row, which cannot take the focus.
        if (QWidget* w = FindCtrl(this, control); w && w->isVisible())
            w->setFocus();
        return 0;
    }
    // The account is kept only after the check has passed; a refusal leaves the former one.
    m_account = account;
    return 1;
}

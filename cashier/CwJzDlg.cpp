/*
 * Builds the dialog that chooses unit, cashier account, period and reconciliation mode for the
 * register. The constructor places the controls under fixed ids and splits the given dates into
 * m_period, and the later steps find most controls again by id. OnInitDialog adapts the layout
 * when there are no units and shows the account's name. CheckAndAccept joins the dates again,
 * checks the entries in turn and leaves the results in the members that the getters return.
 */
#include "cashier/CwJzDlg.h"

#include "accounts/AccountLookup.h"
#include "accounts/CQoPrj.h"
#include "codetables/CQodw.h"
#include "controls/app/CtrlIds.h"
#include "controls/dialogs/DlgLayout.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/database/Qodbs.h"
#include "foundation/util/MessageSink.h"
#include "ledger/CCwBill.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Gives the control its id and place and returns it with its own type, so that creation, placing
// and further settings fit in one expression. The id matters because FindCtrl looks the control up
// by it later.
template <typename W>
W* jzPlace(int id, const QRect& rect, W* w)
{
    SetCtrlId(w, id);
    w->setGeometry(rect);
    return w;
}

} // namespace

CCwJzDlg::CCwJzDlg(CQodbs* db, const QString& unit, const QString& from, const QString& to, const QString& account,
                   bool external, QWidget* parent)
    : CQoVrlDlg(789, nullptr, db, parent)
    , m_from(from)
    , m_to(to)
    , m_account(account)
    , m_external(external)
{
    SetUnitCode(unit);
    setWindowTitle(QStringLiteral("记账"));
    jzPlace(1042, DialogUnitRect(7, 8, 40, 12), new QLabel(QStringLiteral("&D.单位："), this));
    jzPlace(2001, DialogUnitRect(50, 8, 150, 12), new QComboBox(this));
    jzPlace(1043, DialogUnitRect(7, 26, 40, 12), new QLabel(QStringLiteral("&K.科目："), this));
    m_edit = jzPlace(1038, DialogUnitRect(50, 26, 60, 12), new QLineEdit(account, this));
    m_edit->setMaxLength(30);
    auto* pick = jzPlace(1039, DialogUnitRect(112, 26, 12, 12), new QPushButton(QStringLiteral("…"), this));
    auto* name = jzPlace(1040, DialogUnitRect(126, 26, 74, 12), new QLabel(this));
    jzPlace(1044, DialogUnitRect(7, 44, 40, 12), new QLabel(QStringLiteral("&T.时间："), this));
    jzPlace(2007, DialogUnitRect(50, 44, 40, 12), new QComboBox(this));
    jzPlace(2008, DialogUnitRect(92, 44, 30, 12), new QComboBox(this));
    jzPlace(2009, DialogUnitRect(124, 44, 30, 12), new QComboBox(this));
    jzPlace(2013, DialogUnitRect(156, 44, 30, 12), new QCheckBox(QStringLiteral("至"), this));
    jzPlace(2010, DialogUnitRect(50, 60, 40, 12), new QComboBox(this));
    jzPlace(2011, DialogUnitRect(92, 60, 30, 12), new QComboBox(this));
    jzPlace(2012, DialogUnitRect(124, 60, 30, 12), new QComboBox(this));
    auto* mode = jzPlace(1041, DialogUnitRect(7, 78, 120, 12), new QCheckBox(QStringLiteral("&Z.与外部对账模式"), this));
    mode->setChecked(external);
    jzPlace(1, DialogUnitRect(96, 96, 50, 14), new QPushButton(QStringLiteral("打开(&O)"), this))->setDefault(true);
    jzPlace(2, DialogUnitRect(150, 96, 50, 14), new QPushButton(QStringLiteral("取消(&X)"), this));
    resize(DialogUnitRect(0, 0, 210, 118).size());
    // Dates are digits in the order year, month, day: 20240315 gives 2024, 03 and 15. A shorter
    // one such as 202403 leaves the day empty, which the two flags below allow for.
    m_period.yearFrom = from.left(4);
    m_period.monthFrom = from.mid(4, 2);
    m_period.dayFrom = from.mid(6, 2);
    m_period.yearTo = to.left(4);
    m_period.monthTo = to.mid(4, 2);
    m_period.dayTo = to.mid(6, 2);
    // The end date is shown only if it differs from the start, so a range of a single day opens as
    // a plain date.
    m_period.rangeEndShown = from != to ? 1 : 0;
    m_period.emptyMonthAllowed = 1;
    m_period.emptyDayAllowed = 1;
    // textEdited fires for typing but not for setText, so text set by the program does not start a
    // lookup here.
    connect(m_edit, &QLineEdit::textEdited, this, [this, name] {
        LookupAccountFromEdit(UnitCode(), Db(), QoAccountCashier, m_edit, name, nullptr, false);
    });
    connect(pick, &QPushButton::clicked, this, [this, name] {
        PickAccountIntoEdit(UnitCode(), Db(), QoAccountCashier, 2, false, m_edit, name);
    });
}

void CCwJzDlg::OnInitDialog()
{
    if (auto* check = qobject_cast<QCheckBox*>(FindCtrl(this, 2013)))
        check->setChecked(m_period.rangeEndShown != 0);
    CQoVrlDlg::OnInitDialog();
    if (!InitUnitCombo(1042, 2001, -1, 0, QStringLiteral("全部"), UnitCode())) {
        // Without units the rows below move up and the dialog shrinks to its buttons.
        QWidget* unitLabel = FindCtrl(this, 1042);
        QWidget* accountLabel = FindCtrl(this, 1043);
        // The distance between the two labels is the height of one row, 18 dialog units in this
        // layout, here measured in pixels. It must be taken before the rows move.
        const int dy = accountLabel->y() - unitLabel->y();
        unitLabel->hide();
        FindCtrl(this, 2001)->hide();
        MoveAllRowsFrom(this, accountLabel, unitLabel);
        resize(width(), height() - dy);
    }
    // The code passed to the constructor raised no edit signal, so its name is looked up once
    // here.
    LookupAccountFromEdit(UnitCode(), Db(), QoAccountCashier, m_edit, FindCtrl(this, 1040), nullptr, false);
}

// Checks run in the order period, unit, account, and the first failure returns 0, mostly with the
// focus on a control to correct. The members are overwritten along the way, so after a refusal
// they can hold values that were not accepted.
int CCwJzDlg::CheckAndAccept()
{
    m_range = m_period.rangeEndShown != 0;
    m_from = m_period.yearFrom + m_period.monthFrom + m_period.dayFrom;
    // Without a range the end equals the start. Empty parts simply shorten the string: 2024, 03
    // and no day give 202403.
    m_to = m_range ? m_period.yearTo + m_period.monthTo + m_period.dayTo : m_from;
    QString fromPeriod, toPeriod;
    CQodbs* db = Db();
    if (!CCwBill::CheckPeriodSpan(db, m_from, m_to, fromPeriod, toPeriod)) {
        QoShowMessage(db->GetLastError(), QoMsgKind::Error);
        if (QWidget* w = FindCtrl(this, 2011))
            w->setFocus();
        return 0;
    }
    if (!CheckUnitAccess(UnitCode(), true)) {
        if (QWidget* w = FindCtrl(this, 2001))
            w->setFocus();
        return 0;
    }
    // Only the text before the first space counts as the code, so "1001 现金" yields 1001.
    m_account = m_edit->text().trimmed().section(u' ', 0, 0);
    m_external = qobject_cast<QCheckBox*>(FindCtrl(this, 1041))->isChecked();
    // An empty code is accepted without a chart lookup and leaves m_found at 0; callers recognise
    // this case by the empty AccountCode.
    if (m_account.isEmpty()) {
        m_found = 0;
        return 1;
    }
    CQoPrj check;
    // CheckAccount gets a pointer to this copy, so m_account keeps the code as entered.
    QString code = m_account;
    CQoShowErrors quiet(db, false);
    const QString unit = UnitCode();
    m_found = check.CheckAccount(db, QoAccountCashier, &code, &unit, 0);
    if (m_found == 0) {
        QoShowMessage(QStringLiteral("账户不存在！"), QoMsgKind::Error);
        m_edit->setFocus();
        return 0;
    }
    // A negative result also refuses the entry, but without the message for a missing account.
    return m_found > 0 ? 1 : 0;
}

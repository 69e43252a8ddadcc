/*
 * Two modal dialogs compute a value and hand it back to their caller: one evaluates a typed
 * expression with CCaculate, the other works out simple interest between two dates. Both keep
 * their state in members: takeValues copies the controls into them, the calculation works on them,
 * and showValues writes them back. The expression is calculated on request, while the interest
 * follows each change of an input. The interest inputs are kept in the registry from one use to
 * the next. InstallCalculators registers both dialogs as hooks and has to run before they can be
 * opened that way.
 */
#include "calculator/CalculatorDlgs.h"

#include "calculator/Caculate.h"
#include "controls/app/Calculators.h"
#include "controls/app/CommandIds.h"
#include "controls/app/CtrlIds.h"
#include "controls/dialogs/CQoEdit.h"
#include "foundation/util/AppRegPath.h"
#include "foundation/util/DateText.h"
#include "foundation/util/NumberText.h"
#include "foundation/util/QoRegKey.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// The button numbers serve twice: SetCtrlId marks the control with them, and OnCommand and
// GetCtrlTip switch on the same values.
enum {
    IdExpression = 1000,
    IdSend = 1001,
    IdClear = 1002,
    IdCalculate = 1003,
    IdResult = 1004,
    IdPrincipal = 1040,
    IdKind = 1041,
    IdRate = 1042,
    IdUnit = 1043,
    IdStart = 1044,
    IdEnd = 1045,
    IdDays = 1046,
    IdCalendar = 1047,
    IdEqualMonth = 1048,
    IdInterest = 1049,
};

QPushButton* makeButton(QWidget* parent, const QString& text, int id)
{
    auto* button = new QPushButton(text, parent);
    SetCtrlId(button, id);
    // Qt makes push buttons in a dialog auto-default, so whichever had the focus would take over
    // Enter. Turning that off leaves Enter with the one button chosen as default.
    button->setAutoDefault(false);
    return button;
}

// A label whose letter moves the focus to its control.
QLabel* buddyLabel(QWidget* parent, const QString& text, QWidget* buddy)
{
    auto* label = new QLabel(text, parent);
    label->setBuddy(buddy);
    return label;
}

// found passes on whether the value could be read, so callers keep their preset instead of
// overwriting it with the empty text returned otherwise.
QString regValue(const QString& name, bool* found)
{
    QString text;
    *found = CQoRegKey().ReadString(QoRegRoot::CurrentUser, GetAppRegPath(), name, text);
    return text;
}

void writeReg(const QString& name, const QString& text)
{
    CQoRegKey().WriteString(QoRegRoot::CurrentUser, GetAppRegPath(), name, text);
}

// The compact form is used both for the saved dates and for the day-counting helpers, which take
// dates as text.
QString dateText(const QDateTime& value)
{
    return value.date().toString(QStringLiteral("yyyyMMdd"));
}

} // namespace

// ---- Calculator ----

CQoComputer::CQoComputer(int canSend, const QString& expression, QWidget* parent)
    : CQoDlg(700, parent)
    , m_canSend(canSend)
    , m_expression(expression)
{
    setWindowTitle(QStringLiteral("澜启星计算器"));
    auto* layout = new QVBoxLayout(this);
    m_expressionEdit = new QPlainTextEdit(this);
    SetCtrlId(m_expressionEdit, IdExpression);
    // Tab would otherwise be inserted into the expression, and the keyboard could not leave the
    // field.
    m_expressionEdit->setTabChangesFocus(true);
    // The expression is typed in plain characters; an input method has nothing to compose here.
    m_expressionEdit->setInputMethodHints(Qt::ImhLatinOnly | Qt::ImhNoPredictiveText);
    m_expressionEdit->setFixedHeight(m_expressionEdit->fontMetrics().lineSpacing() * 4);
    // A multi-line edit takes Enter as a line break itself, so the dialog has to see the key
    // first; eventFilter does that.
    m_expressionEdit->installEventFilter(this);
    layout->addWidget(m_expressionEdit);
    auto* resultRow = new QHBoxLayout;
    resultRow->addWidget(new QLabel(QStringLiteral("计算结果："), this));
    m_resultEdit = new QLineEdit(this);
    m_resultEdit->setReadOnly(true);
    SetCtrlId(m_resultEdit, IdResult);
    resultRow->addWidget(m_resultEdit, 1);
    layout->addLayout(resultRow);
    auto* buttons = new QHBoxLayout;
    m_calculate = makeButton(this, QStringLiteral("&D.计算"), IdCalculate);
    m_send = makeButton(this, QStringLiteral("&S.送数"), IdSend);
    buttons->addWidget(m_calculate);
    buttons->addWidget(makeButton(this, QStringLiteral("&C.清空"), IdClear));
    buttons->addWidget(m_send);
    buttons->addWidget(makeButton(this, QStringLiteral("&X.取消"), QoCmd::Cancel));
    layout->addLayout(buttons);
}

void CQoComputer::OnInitDialog()
{
    CQoDlg::OnInitDialog();
    // When the caller cannot take a value, sending is disabled and Enter calculates; otherwise
    // Enter calculates and sends.
    m_send->setEnabled(m_canSend != 0);
    const int defaultId = m_canSend ? IdSend : IdCalculate;
    SetDefaultId(defaultId);
    (m_canSend ? m_send : m_calculate)->setDefault(true);
    showValues();
    m_expressionEdit->setFocus();
    // Setting the text leaves the cursor at its start, so it is moved after showValues. Typing
    // then continues a passed-in expression.
    m_expressionEdit->moveCursor(QTextCursor::End);
}

bool CQoComputer::eventFilter(QObject* watched, QEvent* e)
{
    // Enter in the expression presses the default button, as in a one-line edit.
    if (watched == m_expressionEdit && e->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(e);
        // Enter with Ctrl or Alt is left to the edit. Shift is not excluded, so Shift+Enter
        // presses the default button too.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            keyPressEvent(key);
            // Reporting the key as handled keeps the edit from also inserting a line break.
            return true;
        }
    }
    return CQoDlg::eventFilter(watched, e);
}

void CQoComputer::takeValues()
{
    m_expression = m_expressionEdit->toPlainText();
    m_result = m_resultEdit->text();
}

void CQoComputer::showValues()
{
    // Writing the text again would reset the cursor and the undo history, so it is done only when
    // the text differs.
    if (m_expressionEdit->toPlainText() != m_expression)
        m_expressionEdit->setPlainText(m_expression);
    m_resultEdit->setText(m_result);
}

// The result field receives either the number or the error message, and only the return value
// tells which, so a caller must check it before using m_result.
bool CQoComputer::Calculate()
{
    takeValues();
    // A fresh calculator each time, so no error or variable of an earlier expression can affect
    // this one.
    CCaculate calc;
    double value = 0;
    const bool ok = calc.EvaluateNumber(m_expression, value);
    if (ok) {
        m_result = DoubleToText(value);
    } else {
        int code = 0;
        int position = 0;
        // The message goes straight into m_result and is shown where the number would be; the code
        // and position are not displayed.
        calc.GetError(code, m_result, position);
    }
    showValues();
    return ok;
}

void CQoComputer::Clear()
{
    m_expression.clear();
    m_result.clear();
    showValues();
}

void CQoComputer::Send()
{
    // Calculating again matters: the expression may have been edited since the result was shown.
    // On failure the dialog stays open with the message visible.
    if (m_canSend && Calculate())
        done(QDialog::Accepted);
}

bool CQoComputer::OnCommand(int commandId)
{
    switch (commandId) {
    case IdCalculate:
        Calculate();
        return true;
    case IdSend:
        Send();
        return true;
    case IdClear:
        Clear();
        return true;
    default:
        // Cancel and OK have no case here and are left to the base dialog.
        return CQoDlg::OnCommand(commandId);
    }
}

int CQoComputer::CheckAndAccept()
{
    // OK is the send: only a computed value may go back.
    return m_canSend && Calculate() ? 1 : 0;
}

QString CQoComputer::GetCtrlTip(int ctrlId)
{
    switch (ctrlId) {
    case IdExpression:
        return QStringLiteral("请在此输入需要计算的算式。算式中可以使用括号。"
                              "可以进行加+、减-、乘*、除/、幂^、逻辑或||、逻辑与&&、"
                              "逻辑非!运算。可以使用abs、sin、iif、caseif、caseone等数学函数。"
                              "在任何位置，任何时候，按下F12键，可调用计算器进行计算。");
    case IdSend:
        return QStringLiteral("执行计算后，关闭计算器，将计算结果返回调用计算器的编辑框中。");
    default:
        return CQoDlg::GetCtrlTip(ctrlId);
    }
}

// ---- Interest calculator ----

CQoLxDlg::CQoLxDlg(int canSend, QWidget* parent)
    : CQoDlg(778, parent)
    , m_canSend(canSend)
{
    setWindowTitle(QStringLiteral("计息器"));
    // The period starts as 1 January of this year up to today; OnInitDialog replaces either date
    // when a saved one can be read.
    const QDate today = QDate::currentDate();
    m_start = QDateTime(QDate(today.year(), 1, 1), QTime(0, 0));
    m_end = QDateTime(today, QTime(0, 0));

    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    m_principalEdit = new CQoEdit(this);
    SetCtrlId(m_principalEdit, IdPrincipal);
    m_kindCombo = new QComboBox(this);
    SetCtrlId(m_kindCombo, IdKind);
    m_unitLabel = new QLabel(QStringLiteral("百分之"), this);
    SetCtrlId(m_unitLabel, IdUnit);
    m_rateEdit = new CQoEdit(this);
    SetCtrlId(m_rateEdit, IdRate);
    m_startEdit = new QDateEdit(this);
    SetCtrlId(m_startEdit, IdStart);
    m_endEdit = new QDateEdit(this);
    SetCtrlId(m_endEdit, IdEnd);
    for (QDateEdit* edit : {m_startEdit, m_endEdit}) {
        edit->setCalendarPopup(true);
        edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    }
    grid->addWidget(buddyLabel(this, QStringLiteral("&B.本  金："), m_principalEdit), 0, 0);
    grid->addWidget(m_principalEdit, 0, 1, 1, 3);
    grid->addWidget(buddyLabel(this, QStringLiteral("&L.利  率："), m_kindCombo), 1, 0);
    grid->addWidget(m_kindCombo, 1, 1);
    grid->addWidget(m_unitLabel, 1, 2);
    grid->addWidget(m_rateEdit, 1, 3);
    grid->addWidget(buddyLabel(this, QStringLiteral("&F.起息日："), m_startEdit), 2, 0);
    grid->addWidget(m_startEdit, 2, 1, 1, 3);
    grid->addWidget(buddyLabel(this, QStringLiteral("&T.止息日："), m_endEdit), 3, 0);
    grid->addWidget(m_endEdit, 3, 1, 1, 3);
    layout->addLayout(grid);

    auto* group = new QGroupBox(QStringLiteral("&F.计月方法"), this);
    auto* groupRow = new QHBoxLayout(group);
    // Radio buttons with the same parent exclude each other in Qt, so both are created inside the
    // group box.
    m_calendarRadio = new QRadioButton(QStringLiteral("实月"), group);
    SetCtrlId(m_calendarRadio, IdCalendar);
    m_equalRadio = new QRadioButton(QStringLiteral("等月"), group);
    SetCtrlId(m_equalRadio, IdEqualMonth);
    groupRow->addWidget(m_calendarRadio);
    groupRow->addWidget(m_equalRadio);
    layout->addWidget(group);

    auto* results = new QGridLayout;
    m_daysEdit = new QLineEdit(this);
    m_daysEdit->setReadOnly(true);
    SetCtrlId(m_daysEdit, IdDays);
    m_interestEdit = new QLineEdit(this);
    m_interestEdit->setReadOnly(true);
    SetCtrlId(m_interestEdit, IdInterest);
    results->addWidget(buddyLabel(this, QStringLiteral("&D.天  数："), m_daysEdit), 0, 0);
    results->addWidget(m_daysEdit, 0, 1);
    results->addWidget(new QLabel(QStringLiteral("天（含起、止息日）"), this), 0, 2);
    results->addWidget(buddyLabel(this, QStringLiteral("&C.利  息："), m_interestEdit), 1, 0);
    results->addWidget(m_interestEdit, 1, 1);
    layout->addLayout(results);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    // The send button carries the general OK number, not IdSend, so it is handled by the base
    // dialog and OnCommand needs no override here.
    auto* ok = makeButton(this, QStringLiteral("&S.送数"), QoCmd::Ok);
    ok->setDefault(true);
    buttons->addWidget(ok);
    buttons->addWidget(makeButton(this, QStringLiteral("&X.取消"), QoCmd::Cancel));
    layout->addLayout(buttons);
}

// The order matters: saved inputs go into the members, the controls get their formats and items,
// showValues fills them, and only then are the signals connected. Connected earlier, the filling
// would start calculations on half-set controls.
void CQoLxDlg::OnInitDialog()
{
    CQoDlg::OnInitDialog();
    bool found = false;
    QString text = regValue(QStringLiteral("Qo_Lx_MY"), &found);
    if (found)
        m_principal = text;
    text = regValue(QStringLiteral("Qo_Lx_CL"), &found);
    // The kind indexes arrays of three in Recalculate, so a saved number outside 0 to 2 is pulled
    // into that range.
    if (found)
        m_kind = std::clamp(StrToInt(text), 0, 2);
    text = regValue(QStringLiteral("Qo_Lx_RATE"), &found);
    if (found)
        m_rate = text;
    text = regValue(QStringLiteral("Qo_Lx_DENG"), &found);
    if (found)
        m_equalMonth = StrToInt(text);
    for (int i = 0; i < 2; ++i) {
        text = regValue(QStringLiteral("Qo_Lx_T%1").arg(i), &found);
        const QDateTime date = found ? DateTextToOleDate(text) : QDateTime();
        // A missing or unreadable date leaves the constructor's preset; each of the two dates is
        // decided on its own.
        if (date.isValid())
            (i == 0 ? m_start : m_end) = date;
    }
    if (QWidget* ok = FindCtrl(this, QoCmd::Ok))
        ok->setEnabled(m_canSend != 0);
    m_principalEdit->SetInputFormat(QStringLiteral("NUMBER 0"), 16, 2);
    m_rateEdit->SetInputFormat(QStringLiteral("NUMBER 0"), 8, 6);
    // The positions 0, 1 and 2 are the values of m_kind, so this order is tied to kUnits and
    // kDaysOfKind. The items must exist before showValues can select one.
    m_kindCombo->addItems({QStringLiteral("年利率"), QStringLiteral("月利率"), QStringLiteral("日利率")});
    showValues();

    const auto recalc = [this] {
        // showValues changes the controls and so fires these same signals. Without the flag it
        // would re-enter Recalculate, which would read controls not all updated yet.
        if (!m_showing)
            Recalculate();
    };
    connect(m_principalEdit, &QLineEdit::textChanged, this, recalc);
    connect(m_rateEdit, &QLineEdit::textChanged, this, recalc);
    connect(m_kindCombo, &QComboBox::currentIndexChanged, this, recalc);
    // clicked comes from the user alone; setChecked in showValues does not emit it. It also fires
    // once per choice, where toggled would fire for both buttons.
    connect(m_calendarRadio, &QRadioButton::clicked, this, recalc);
    connect(m_equalRadio, &QRadioButton::clicked, this, recalc);
    connect(m_startEdit, &QDateEdit::dateChanged, this, recalc);
    connect(m_endEdit, &QDateEdit::dateChanged, this, recalc);
    // The days and the interest are still empty at this point, as nothing has been calculated from
    // the loaded inputs.
    Recalculate();
}

void CQoLxDlg::takeValues()
{
    m_principal = m_principalEdit->text();
    // A combo box without a selection reports -1, which must not become an array index.
    m_kind = std::max(0, m_kindCombo->currentIndex());
    m_rate = m_rateEdit->text();
    m_start = QDateTime(m_startEdit->date(), QTime(0, 0));
    m_end = QDateTime(m_endEdit->date(), QTime(0, 0));
    m_equalMonth = m_equalRadio->isChecked() ? 1 : 0;
}

void CQoLxDlg::showValues()
{
    m_showing = true;
    // The comparison protects typing: setText moves the cursor to the end, which would disturb an
    // edit in the middle of the number.
    if (m_principalEdit->text() != m_principal)
        m_principalEdit->setText(m_principal);
    m_kindCombo->setCurrentIndex(m_kind);
    // The unit text is set by Recalculate and is still empty when the dialog is filled for the
    // first time.
    m_unitLabel->setText(m_unit.isEmpty() ? QStringLiteral("百分之") : m_unit);
    if (m_rateEdit->text() != m_rate)
        m_rateEdit->setText(m_rate);
    m_startEdit->setDate(m_start.date());
    m_endEdit->setDate(m_end.date());
    m_calendarRadio->setChecked(m_equalMonth == 0);
    m_equalRadio->setChecked(m_equalMonth != 0);
    m_daysEdit->setText(m_days);
    m_interestEdit->setText(m_interest);
    m_showing = false;
}

void CQoLxDlg::Recalculate()
{
    // The old kind is kept before takeValues overwrites it, because the rate in the edit is still
    // expressed in that kind when the combo box has just changed.
    const int before = m_kind;
    takeValues();
    const int now = m_kind;
    static const QString kUnits[] = {QStringLiteral("百"), QStringLiteral("千"), QStringLiteral("万")};
    m_unit = kUnits[now] + QStringLiteral("分之");

    // The rate is entered in percent a year, per mille a month or per ten thousand a day.
    static const double kDaysOfKind[] = {360.0, 30.0, 1.0};
    // Everything is reduced to a rate per day as a plain fraction: 3.6 percent a year is 3.6 / 100
    // / 360 = 0.0001.
    const double daily = StrToDouble(m_rate) / std::pow(10.0, before + 2) / kDaysOfKind[before];
    // A new kind rewrites the rate so that the interest stays the same: 0.0001 a day becomes
    // 0.0001 × 30 × 1000 = 3 per mille a month, or 1 per ten thousand a day. With the kind
    // unchanged the typed text is left alone.
    if (now != before)
        m_rate = DoubleToText(daily * kDaysOfKind[now] * std::pow(10.0, now + 2));

    // Both the start and the end day bear interest.
    int days = DaysBetweenDates(dateText(m_start), NextDateText(dateText(m_end)), m_equalMonth != 0);
    // A negative count, as from an end date before the start, is treated as no days and yields no
    // negative interest.
    days = std::max(days, 0);
    // No days are shown as an empty field, not as 0.
    m_days = days ? QString::number(days) : QString();
    // Rounding comes last, on the whole product, so the daily rate keeps its full precision: 30
    // days × 10000 × 0.0001 = 30.
    m_interest = DoubleToText(RoundDecimal(2, days * StrToDouble(m_principal) * daily));
    showValues();
}

QString CQoLxDlg::GetCtrlTip(int ctrlId)
{
    QString tip;
    switch (ctrlId) {
    case IdStart:
        tip = QStringLiteral("计息时含起息日。");
        break;
    case IdEnd:
        tip = QStringLiteral("计息时含止息日。");
        break;
    case IdCalendar:
        tip = QStringLiteral("计息天数以实际天数计算，与月大月小无关。");
        break;
    case IdEqualMonth:
        tip = QStringLiteral("计息时段若跨月末日时，大月31日不计息，平年2月加两个计息日、"
                             "闰年2月加1个计息日。也就是说等月法下每个月都按30天算。");
        break;
    default:
        // Returning here keeps the indent and the shortcut hint below to the four tips of this
        // dialog.
        return CQoDlg::GetCtrlTip(ctrlId);
    }
    return QStringLiteral("　　") + tip + QStringLiteral("\n　　任何位置，任何时候，按下Ctrl+F12键，可以调出计息器计息。");
}

void CQoLxDlg::SaveInputs(const QString& principal, int kind, const QString& rate, int equalMonth,
                          const QDateTime& start, const QDateTime& end)
{
    // The names and forms must match what OnInitDialog reads; a name changed on one side alone
    // would lose the saved input.
    writeReg(QStringLiteral("Qo_Lx_MY"), principal);
    writeReg(QStringLiteral("Qo_Lx_CL"), QString::number(kind));
    writeReg(QStringLiteral("Qo_Lx_RATE"), rate);
    writeReg(QStringLiteral("Qo_Lx_DENG"), QString::number(equalMonth));
    writeReg(QStringLiteral("Qo_Lx_T0"), dateText(start));
    writeReg(QStringLiteral("Qo_Lx_T1"), dateText(end));
}

void CQoLxDlg::done(int result)
{
    // Qt's accept and reject both end in done, so the inputs are saved on cancel as well. They are
    // taken from the controls before the base call closes the dialog.
    takeValues();
    SaveInputs(m_principal, m_kind, m_rate, m_equalMonth, m_start, m_end);
    CQoDlg::done(result);
}

// ---- Installation ----

void InstallCalculators()
{
    QoCalculatorHooks hooks;
    // writable becomes the dialog's canSend. The result is written only after acceptance, so on
    // cancel the caller's text stays as it was.
    hooks.calculator = [](QWidget* parent, bool writable, const QString& start, QString* result) {
        CQoComputer dlg(writable ? 1 : 0, start, parent);
        if (dlg.exec() != QDialog::Accepted)
            return false;
        *result = dlg.Result();
        return true;
    };
    // The same contract as the calculator, but without a start text: this dialog begins from its
    // saved inputs.
    hooks.interest = [](QWidget* parent, bool writable, QString* result) {
        CQoLxDlg dlg(writable ? 1 : 0, parent);
        if (dlg.exec() != QDialog::Accepted)
            return false;
        *result = dlg.Interest();
        return true;
    };
    SetQoCalculatorHooks(std::move(hooks));
}

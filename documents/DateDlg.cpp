/*
 * Asks for a year, month and day and optionally a unit in a dialog whose rows close up around what
 * is left out. The constructor creates the full set of controls under fixed numeric ids and
 * presets the period; OnInitDialog finds them again by id, hides the rows not wanted and refits
 * the window. The caller's choices are read in OnInitDialog, so they must be set after
 * construction and before the dialog starts.
 */
#include "documents/DateDlg.h"

#include "codetables/PeriodChecks.h"
#include "controls/app/CtrlIds.h"
#include "controls/app/EnableControls.h"
#include "controls/dialogs/DlgLayout.h"

#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

// Dialog units of the layout to pixels.
template <typename W>
W* Add(QWidget* dlg, int id, const QRect& rect, W* w)
{
    SetCtrlId(w, id);
    w->setGeometry(rect);
    return w;
}

QLabel* Label(QWidget* dlg, int id, const QString& text, const QRect& rect)
{
    auto* label = Add(dlg, id, rect, new QLabel(text, dlg));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

} // namespace

CQoDateDlg::CQoDateDlg(CQodbs* db, QWidget* parent)
    : CQoVrlDlg(840, nullptr, db, parent)
{
    setWindowTitle(QStringLiteral("日期"));
    setFont(QFont(QStringLiteral("宋体"), 11));
    auto* prompt = Add(this, 1052, DialogUnitRect(13, 7, 183, 74), new QPlainTextEdit(this));
    prompt->setReadOnly(true);
    Label(this, 2000, QStringLiteral("单位："), DialogUnitRect(13, 86, 34, 12));
    Add(this, 2001, DialogUnitRect(50, 86, 130, 12), new QComboBox(this));
    Label(this, 2002, QStringLiteral("时间："), DialogUnitRect(13, 103, 34, 12));
    Add(this, 2004, DialogUnitRect(50, 103, 42, 12), new QComboBox(this));
    Add(this, 2005, DialogUnitRect(102, 103, 35, 12), new QComboBox(this));
    Add(this, 2006, DialogUnitRect(145, 103, 35, 12), new QComboBox(this));
    auto* ok = Add(this, 1, DialogUnitRect(93, 121, 50, 14), new QPushButton(QStringLiteral("&S.确定"), this));
    ok->setDefault(true);
    Add(this, 2, DialogUnitRect(146, 121, 50, 14), new QPushButton(QStringLiteral("&X.取消"), this));
    resize(DialogUnitRect(0, 0, 210, 145).size());
    // Today's date fitted to the data file's year; the day stays open.
    const QString today = CompleteDateText(QString());
    // The first four characters are the year and the next two the month: 20240315 gives 2024 and
    // 03.
    m_period.year = today.left(4);
    m_period.month = today.mid(4, 2);
    m_period.day.clear();
}

void CQoDateDlg::OnInitDialog()
{
    // Set before the base class initialises, so that a hidden month or day is already allowed to
    // be empty when its code runs.
    if (!m_showMonth)
        m_period.emptyMonthAllowed = 1;
    if (!m_showDay)
        m_period.emptyDayAllowed = 1;
    CQoVrlDlg::OnInitDialog();
    QWidget* prompt = FindCtrl(this, 1052);
    QWidget* ok = FindCtrl(this, 1);
    if (auto* edit = qobject_cast<QPlainTextEdit*>(prompt))
        edit->setPlainText(m_prompt);
    if (m_prompt.isEmpty()) {
        prompt->hide();
        // The combo takes its new place first because the row move uses it as reference; the
        // window is fitted last, against the OK button.
        PlaceControlBeside(false, FindCtrl(this, 2001), prompt, 10, -1);
        MoveControlRows(this, FindCtrl(this, 2000), FindCtrl(this, 2001), 10);
        FitWindowToControl(this, ok, 30);
    }
    if (!m_title.isEmpty())
        setWindowTitle(m_title);
    if (!m_timeLabel.isEmpty())
        if (auto* label = qobject_cast<QLabel*>(FindCtrl(this, 2002)))
            label->setText(m_timeLabel + QStringLiteral("："));
    if (!m_showMonth)
        FindCtrl(this, 2005)->hide();
    if (!m_showDay)
        FindCtrl(this, 2006)->hide();
    // The answer replaces the request, so the unit row also goes when it was asked for but
    // InitUnitCombo returned 0.
    m_showUnit = InitUnitCombo(2000, 2001, -1, m_showUnit, QStringLiteral("全部"));
    if (!m_showUnit) {
        EnableCtrlsInRange(this, 2000, 2001, 0, 0);
        MoveControlRows(this, FindCtrl(this, 2004), FindCtrl(this, 2001), 2);
        FitWindowToControl(this, ok, 30);
    }
}

/*
 * Collects the conditions of an analysis document: unit, period, allowed and excluded codes, row
 * keys and, depending on the mode, interest rates or a range of days. The caller fills the public
 * fields first; OnInitDialog then writes them to the controls and hides the rows the mode does not
 * use. The pick buttons update the filters and row keys as soon as their own dialogs are accepted,
 * while rates, days and the check box pass through DoDataExchange. CheckAndAccept saves the
 * controls before it validates, so its checks work on the fields.
 */
#include "books/analysis/CwFxDlg.h"

#include "accounts/CQoPrj.h"
#include "books/accountbook/BookPeriodRow.h"
#include "books/analysis/CwColDlg.h"
#include "books/analysis/CwColGrid.h"
#include "books/analysis/CwKmDlg.h"
#include "controls/app/CtrlIds.h"
#include "controls/dialogs/CQoEdit.h"
#include "controls/dialogs/DlgButtons.h"
#include "foundation/util/CharClass.h"
#include "foundation/util/MessageSink.h"
#include "foundation/util/NumberText.h"
#include "ledger/LedgerQueries.h"
#include "views/ViewDialogs.h"

#include <QBoxLayout>

#include <algorithm>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>

namespace {

// An id of 0 leaves the label without a control id. With a buddy, the letter after & in the text
// becomes the shortcut that moves the focus to that widget.
QLabel* addFxLabel(const QString& text, QWidget* parent, QBoxLayout* row, int id = 0, QWidget* buddy = nullptr)
{
    auto* l = new QLabel(text, parent);
    if (id)
        SetCtrlId(l, id);
    if (buddy)
        l->setBuddy(buddy);
    row->addWidget(l);
    return l;
}

} // namespace

CCwFxDlg::CCwFxDlg(const QString& unit, CQodbs* db, int templateId, QWidget* parent)
    : CQoVrlDlg(templateId, nullptr, db, parent)
    , m_givenUnit(unit)
{
    // -1 marks a free slot; CheckAndAccept takes an array of nothing but negative keys as no
    // column chosen.
    rowKeys.fill(-1);
    keyLevels.fill(-1);
    SetUnitCode(unit);
    setWindowTitle(QStringLiteral("财务分析"));
    m_box = new QVBoxLayout(this);

    // AddBookDialogRow fills a QHBoxLayout pointer by reference, which cannot bind to the
    // QBoxLayout pointer used here, so the result passes through the local h.
    auto row = [this](QBoxLayout*& layout) {
        QHBoxLayout* h = nullptr;
        QWidget* w = AddBookDialogRow(this, h, m_box);
        layout = h;
        return w;
    };
    QBoxLayout* r = nullptr;

    m_unitRow = row(r);
    auto* unitCombo = new QComboBox(m_unitRow);
    SetCtrlId(unitCombo, 2001);
    addFxLabel(QStringLiteral("&H.单    位："), m_unitRow, r, 1052, unitCombo);
    r->addWidget(unitCombo, 1);

    QWidget* periodRow = row(r);
    m_periodLabel = new QLabel(QStringLiteral("&T.报 告 期："), periodRow);
    if (templateId != 779)
        SetCtrlId(m_periodLabel, 1116);
    // The cast holds because row() has just stored a QHBoxLayout in r.
    m_rangeBox = AddBookPeriodRow(periodRow, static_cast<QHBoxLayout*>(r), m_periodLabel).range;

    // codeRow hands no layout to its row, so each one is placed here, and the order of these calls
    // is the order on screen.
    m_box->addWidget(codeRow(QStringLiteral("&K.允许科目："), 1241, 1054, 1058, m_allowedEdit));
    m_box->addWidget(codeRow(QStringLiteral("&P.排除科目："), 1242, 1061, 1062, m_excludedEdit));
    m_box->addWidget(codeRow(QStringLiteral("&C.科 目 栏："), 1239, 1051, 1053, m_columnsEdit));

    // Created for every template because DoDataExchange uses it without a null test; the block
    // below puts it into a row only when the template is not 779.
    m_unreviewedBox = new QCheckBox(QStringLiteral("&L.包含未核会计凭证"), this);
    SetCtrlId(m_unreviewedBox, 1047);

    // The query dialog of the tables lays out rows of its own in place of these.
    if (templateId != 779) {
        // With template 779 the rate and day controls stay null. Modes 1 to 3 use them unchecked,
        // so those modes need another template.
        m_rateRow = row(r);
        m_rateKindCombo = new QComboBox(m_rateRow);
        SetCtrlId(m_rateKindCombo, 1000);
        addFxLabel(QStringLiteral("&L.利    率："), m_rateRow, r, 0, m_rateKindCombo);
        r->addWidget(m_rateKindCombo);
        for (int i = 0; i < 2; ++i) {
            m_rateEdits[i] = new CQoEdit(m_rateRow);
            SetCtrlId(m_rateEdits[i], i == 0 ? 1206 : 1209);
            addFxLabel(i == 0 ? QStringLiteral("借向：") : QStringLiteral("贷向："), m_rateRow, r);
            r->addWidget(m_rateEdits[i], 1);
            addFxLabel(QStringLiteral("‰"), m_rateRow, r, i == 0 ? 0 : 1094);
        }

        m_dayCountRow = row(r);
        m_dayCountCombo = new QComboBox(m_dayCountRow);
        SetCtrlId(m_dayCountCombo, 1001);
        addFxLabel(QStringLiteral("&Y.计月方法："), m_dayCountRow, r, 1095, m_dayCountCombo);
        r->addWidget(m_dayCountCombo);
        r->addStretch(1);

        m_dayRow = row(r);
        for (int i = 0; i < 2; ++i) {
            m_dayEdits[i] = new CQoEdit(m_dayRow);
            SetCtrlId(m_dayEdits[i], i == 0 ? 1096 : 1097);
        }
        m_dayLabel = addFxLabel(QStringLiteral("&D.周转天数："), m_dayRow, r, 1098, m_dayEdits[0]);
        r->addWidget(m_dayEdits[0], 1);
        addFxLabel(QStringLiteral("～"), m_dayRow, r);
        r->addWidget(m_dayEdits[1], 1);
        addFxLabel(QStringLiteral("天"), m_dayRow, r, 1099);

        m_checkRow = row(r);
        r->addStretch(1);
        r->addWidget(m_unreviewedBox);
    }

    m_buttonRow = row(r);
    AddOkCancelButtons(r, m_buttonRow, QStringLiteral("&O.打开")).ok->setDefault(true);

    // The activated signal comes only from a choice by the user. The setCurrentIndex calls in
    // DoDataExchange do not raise it, so loading the fields never converts the rates.
    if (m_rateKindCombo)
        connect(m_rateKindCombo, qOverload<int>(&QComboBox::activated), this, [this] { OnRateKindChanged(); });
}

// The edit is read-only and merely mirrors a field: the text changes when the dialog behind the
// button is accepted. The new edit goes back through the reference, so each caller passes the
// member that keeps it.
QWidget* CCwFxDlg::codeRow(const QString& caption, int labelId, int editId, int buttonId, QLineEdit*& edit)
{
    QHBoxLayout* r = nullptr;
    QWidget* w = AddBookDialogRow(this, r);
    edit = new QLineEdit(w);
    edit->setReadOnly(true);
    SetCtrlId(edit, editId);
    addFxLabel(caption, w, r, labelId, edit);
    r->addWidget(edit, 1);
    r->addWidget(MakePickButton(w, buttonId));
    return w;
}

QWidget* CCwFxDlg::AddRow(QBoxLayout*& row)
{
    QHBoxLayout* h = nullptr;
    QWidget* w = AddBookDialogRow(this, h);
    row = h;
    // Inserting at the index of the button row keeps the buttons last and stacks later rows in the
    // order of the calls.
    m_box->insertWidget(m_box->indexOf(m_buttonRow), w);
    return w;
}

bool CCwFxDlg::IsGroupInUse(int g) const
{
    // Bounded by the key range as well as the list length, so -1 or a key beyond a short group
    // list counts as not in use.
    return g >= 0 && g < kCkRowKeys && g < groups.size() && !groups.at(g).GetCode().isEmpty();
}

QString CCwFxDlg::DescribeRowKeys() const
{
    return FormatKeyColumnsText(groups, QList<int>(rowKeys.begin(), rowKeys.end()),
                                QList<int>(keyLevels.begin(), keyLevels.end()));
}

QString CCwFxDlg::FilterText(const CCwBill& filter)
{
    QStringList codes;
    // Relies on the fifteen auxiliary columns of the record being consecutive from ColAux0.
    for (int g = 0; g < 15; ++g)
        codes << filter.GetStr(CCwBill::ColAux0 + g);
    return JoinAccountCodes(codes, filter.GetStr(CCwBill::ColAccount), filter.GetStr(CCwBill::ColUnit));
}

void CCwFxDlg::OnInitDialog()
{
    if (!rangeAllowed)
        m_period.rangeEndShown = 0;
    if (mode >= 1 && mode <= 3)
        m_period.emptyMonthAllowed = 1;
    CQoVrlDlg::OnInitDialog();
    // The document's unit, not the one the dialog remembered last.
    SetUnitCode(m_givenUnit);
    setWindowTitle(QStringLiteral("打开：%1").arg(title));
    if (!InitUnitCombo(1052, 2001, -1, 0, QStringLiteral("全部"), UnitCode()))
        m_unitRow->hide();
    if (!rangeAllowed)
        m_rangeBox->hide();
    ShowRangeEndCombos();
    m_allowedEdit->setText(FilterText(filters[0]));
    m_excludedEdit->setText(FilterText(filters[1]));
    m_columnsEdit->setText(DescribeRowKeys());
    DoDataExchange(false);

    if (mode < 1 || mode > 3) {
        // The null test below covers template 779, which has none of these rows.
        for (QWidget* w : {m_rateRow, m_dayCountRow, m_dayRow})
            if (w)
                w->hide();
    } else {
        // The cashier books hold no unreviewed vouchers to leave out.
        if (bookKind == 2) {
            includeUnreviewed = 1;
            m_unreviewedBox->hide();
            if (m_checkRow)
                m_checkRow->hide();
        }
        if (mode == 1) {
            m_periodLabel->setText(QStringLiteral("&T.计息时段："));
            m_rateKindCombo->clear();
            m_rateKindCombo->addItems({QStringLiteral("日利率"), QStringLiteral("月利率"), QStringLiteral("年利率")});
            for (int i = 0; i < 2; ++i) {
                m_rateEdits[i]->SetInputFormat(QStringLiteral("NUMBER"), 16, 6);
                // A rate of 0 is shown as an empty field, so the operator starts from a blank and
                // not from a value that CheckAndAccept would refuse.
                rateTexts[i] = rates[i] == 0 ? QString() : DoubleToText(rates[i]);
            }
            m_dayCountCombo->clear();
            m_dayCountCombo->addItems({QStringLiteral("实月法"), QStringLiteral("等月法")});
            m_dayRow->hide();
        } else {
            for (CQoEdit* e : m_dayEdits)
                e->SetInputFormat(QStringLiteral("NUMBER 0"), 5, 0);
            m_rateRow->hide();
            m_dayCountRow->hide();
            if (mode == 3)
                m_dayLabel->setText(QStringLiteral("&D.账    龄："));
        }
        // The transfer is repeated because the first one ran while the combos were still empty,
        // when an index could not be selected, and before includeUnreviewed and rateTexts were set
        // above.
        DoDataExchange(false);
    }
    adjustSize();
}

void CCwFxDlg::DoDataExchange(bool save)
{
    if (save) {
        includeUnreviewed = m_unreviewedBox->isChecked() ? 1 : 0;
        // The mode guard keeps the rate and day controls untouched in mode 0, where they may not
        // exist.
        if (mode >= 1 && mode <= 3) {
            // In modes 2 and 3 the rate combo has no items and its index is -1; the stored kind is
            // then kept.
            if (m_rateKindCombo->currentIndex() >= 0)
                rateKind = m_rateKindCombo->currentIndex();
            for (int i = 0; i < 2; ++i) {
                rateTexts[i] = m_rateEdits[i]->text().trimmed();
                dayLimits[i] = m_dayEdits[i]->text().trimmed();
            }
        }
        return;
    }
    m_unreviewedBox->setChecked(includeUnreviewed != 0);
    if (mode >= 1 && mode <= 3) {
        m_rateKindCombo->setCurrentIndex(rateKind);
        m_dayCountCombo->setCurrentIndex(dayCountMethod);
        for (int i = 0; i < 2; ++i) {
            m_rateEdits[i]->setText(rateTexts[i]);
            m_dayEdits[i]->setText(dayLimits[i]);
        }
    }
}

int CCwFxDlg::CheckAndAccept()
{
    DoDataExchange(true);
    // One key of 0 or more is enough, in whichever slot it stands.
    if (std::all_of(rowKeys.begin(), rowKeys.end(), [](int g) { return g < 0; })) {
        QoShowMessage(QStringLiteral("未选择科目栏！"), QoMsgKind::Error);
        if (QWidget* b = FindCtrl(this, 1053))
            b->setFocus();
        return 0;
    }
    if (mode == 1) {
        for (int i = 0; i < 2; ++i) {
            rates[i] = StrToDouble(rateTexts[i]);
            // Both rates are required. The bound refuses zero, negative values and anything up to
            // 0.000001, and the focus goes to the first field that fails.
            if (rates[i] <= 1e-6) {
                QoShowMessage(QStringLiteral("日利率是一个千分数，且不得小于或等“0”，请重输!"), QoMsgKind::Error);
                m_rateEdits[i]->setFocus();
                return 0;
            }
        }
        dayCountMethod = m_dayCountCombo->currentIndex();
    } else if (mode == 2 || mode == 3) {
        for (int i = 0; i < 2; ++i) {
            // Either end of the range may stay empty; it then skips the digit check and takes no
            // part in the swap below.
            if (dayLimits[i].isEmpty())
                continue;
            if (!IsAllDigits(dayLimits[i])) {
                m_dayEdits[i]->setFocus();
                return 0;
            }
            // The round trip through a number drops leading zeros, so 007 becomes 7.
            dayLimits[i] = QString::number(dayLimits[i].toInt());
        }
        // A reversed range is put in order without a message: 30 and 7 become 7 and 30. The
        // comparison is on numbers because as text 30 would sort before 7.
        if (!dayLimits[0].isEmpty() && !dayLimits[1].isEmpty() && dayLimits[1].toInt() < dayLimits[0].toInt())
            std::swap(dayLimits[0], dayLimits[1]);
        // Shows the operator the limits as they were normalised and swapped.
        DoDataExchange(false);
    }
    return 1;
}

void CCwFxDlg::OnRateKindChanged()
{
    // Taken before the save below, which overwrites rateKind with the newly chosen kind. Without
    // it the unit of the typed rates would be lost.
    const int before = rateKind;
    DoDataExchange(true);
    const int k = m_rateKindCombo->currentIndex();
    for (QString& text : rateTexts) {
        // Through the daily rate: a month is 30 days, a year 12 months.
        double v = StrToDouble(text);
        // The tests build on each other: a yearly rate passes both divisions, a monthly one only
        // the first. From yearly 36 to monthly, 36 / 30 / 12 gives 0.1 per day, and 0.1 * 30 gives
        // 3.
        if (before > 0)
            v /= 30;
        if (before > 1)
            v /= 12;
        if (k > 0)
            v *= 30;
        if (k > 1)
            v *= 12;
        text = DoubleToText(v);
    }
    rateKind = k;
    DoDataExchange(false);
}

bool CCwFxDlg::OnCommand(int commandId)
{
    switch (commandId) {
    case 1053:
        ChooseAccountColumns();
        return true;
    case 1058:
        PickAccountFilter(0);
        return true;
    case 1062:
        PickAccountFilter(1);
        return true;
    default:
        return CQoVrlDlg::OnCommand(commandId);
    }
}

void CCwFxDlg::ChooseAccountColumns()
{
    CCwColDlg dlg(Db(), this);
    CCwColGrid* grid = dlg.Grid();
    // The grid works on copies that are taken back only after acceptance, so cancelling leaves the
    // row keys and levels as they were.
    grid->groups = groups;
    grid->groupCount = groupCount;
    grid->rowKeys = rowKeys;
    grid->keyLevels = keyLevels;
    if (QoRunDialog(&dlg) != QDialog::Accepted)
        return;
    rowKeys = grid->rowKeys;
    keyLevels = grid->keyLevels;
    m_columnsEdit->setText(DescribeRowKeys());
}

void CCwFxDlg::PickAccountFilter(int which)
{
    // The index must be 0 or 1. The dialog starts from the current filter, and its result replaces
    // the whole record on acceptance.
    CCwKmDlg dlg(UnitCode(), Db(), bookKind, filters[which], this);
    dlg.gridFlag = groupCount;
    dlg.groups = groups;
    if (QoRunDialog(&dlg) != QDialog::Accepted)
        return;
    filters[which] = dlg.Filter();
    (which == 0 ? m_allowedEdit : m_excludedEdit)->setText(FilterText(filters[which]));
}

// The group is both input and output: it changes when its item is not in the list. The list
// depends on the current row keys, so it has to be filled again after they change.
void CCwFxDlg::FillGroupCombo(QComboBox* combo, int& group, int excluded, bool withEmpty) const
{
    combo->clear();
    if (withEmpty)
        combo->addItem(QString());
    for (int g = 0; g < groups.size() && g < kCkRowKeys; ++g) {
        if (!IsGroupInUse(g) || g == excluded || std::find(rowKeys.begin(), rowKeys.end(), g) != rowKeys.end())
            continue;
        combo->addItem(QStringLiteral("%1%2").arg(QChar(u'A' + g), groups.at(g).GetName()));
    }
    auto select = [&]() {
        if (group < 0 && withEmpty) {
            combo->setCurrentIndex(0);
            return true;
        }
        // Matched by letter and not by position, since left-out groups shift the items. With A a
        // row key, B in use and no empty item, group 2 is found by its C at index 1.
        for (int i = 0; i < combo->count(); ++i) {
            const QString t = combo->itemText(i);
            if (!t.isEmpty() && group >= 0 && t.at(0) == QChar(u'A' + group)) {
                combo->setCurrentIndex(i);
                return true;
            }
        }
        return false;
    };
    if (select())
        return;
    // The account may itself be a row key or the excluded group. The second search then fails too,
    // and the combo shows no selection while the group keeps the account's number.
    group = withEmpty ? -1 : kQoKeyAccount;
    if (!select())
        combo->setCurrentIndex(-1);
}

#include "vouchers/CerMakerDlg.h"

#include "accounts/AccountCombos.h"
#include "accounts/CCerCls.h"
#include "codetables/CQodw.h"
#include "codetables/CVrlMonth.h"
#include "codetables/PeriodChecks.h"
#include "controls/app/CtrlIds.h"
#include "controls/dialogs/CQoEdit.h"
#include "controls/dialogs/WaitWnd.h"
#include "controls/lists/PeriodCombos.h"
#include "documents/DocTemplate.h"
#include "foundation/database/CQoList.h"
#include "foundation/database/QoListServices.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/database/Qodbs.h"
#include "foundation/util/MessageSink.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include <cmath>

namespace {
CCerMakerDlg::StepHook& makerStepHook()
{
    static CCerMakerDlg::StepHook hook;
    return hook;
}

void runMakerStep(const char* step)
{
    if (makerStepHook())
        makerStepHook()(step);
}
} // namespace

CCerMakerDlg::StepHook CCerMakerDlg::SetStepHook(StepHook hook)
{
    StepHook previous = std::move(makerStepHook());
    makerStepHook() = std::move(hook);
    return previous;
}

CCerMakerDlg::CCerMakerDlg(int book, QString* unitCode, CQodbs* db, QWidget* parent)
    : CQoVrlDlg(798, unitCode, db, parent), m_book(book), m_conn(db)
{
    setWindowTitle(QStringLiteral("凭证生成器"));
    m_header.GetStr(CCwBill::ColDate) = db->GetServerTime(QStringLiteral("%Y%m%d"));
    m_header.GetStr(CCwBill::ColFlag) = QStringLiteral("0");
    m_header.GetStr(CCwBill::ColMaker) = GetCurrentOperatorCode();

    auto* grid = new QGridLayout(this);
    int row = 0;
    const auto label = [&](int id, const QString& text) {
        auto* l = new QLabel(text, this);
        SetCtrlId(l, id);
        grid->addWidget(l, row, 0);
        return l;
    };
    const auto edit = [&](int id) {
        auto* e = new CQoEdit(this);
        SetCtrlId(e, id);
        return e;
    };
    label(2000, QStringLiteral("单位："));
    auto* unit = new QComboBox(this);
    SetCtrlId(unit, 2001);
    grid->addWidget(unit, row++, 1);

    label(IdDateLabel, QStringLiteral("&1.制作时间："));
    auto* date = new QHBoxLayout;
    for (const auto& [id, unitText] : {std::pair{int(IdYear), "年"}, std::pair{int(IdMonth), "月"},
                                       std::pair{int(IdDay), "日"}}) {
        date->addWidget(edit(id));
        date->addWidget(new QLabel(QString::fromUtf8(unitText), this));
    }
    grid->addLayout(date, row++, 1);

    label(IdNumberLabel, QStringLiteral("&2.凭证号："));
    auto* number = new QHBoxLayout;
    auto* letters = new QComboBox(this);
    SetCtrlId(letters, IdLetters);
    number->addWidget(letters);
    number->addWidget(edit(IdSequence));
    auto* max = new QPushButton(QStringLiteral("&B.最大号"), this);
    SetCtrlId(max, IdMaxNumber);
    number->addWidget(max);
    grid->addLayout(number, row++, 1);

    label(IdAttachLabel, QStringLiteral("&3.附件数："));
    grid->addWidget(edit(IdAttachments), row++, 1);

    label(IdCashierLabel, QStringLiteral("&4.出纳："));
    auto* cashier = new QComboBox(this);
    SetCtrlId(cashier, IdCashier);
    grid->addWidget(cashier, row++, 1);

    label(IdEntryLabel, QStringLiteral("&5.分录类型："));
    auto* entry = new QListWidget(this);
    SetCtrlId(entry, IdEntryType);
    grid->addWidget(entry, row++, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (const auto& [id, text] : {std::pair{1, "确认(&S)"}, std::pair{2, "取消(&X)"}}) {
        auto* b = new QPushButton(QString::fromUtf8(text), this);
        SetCtrlId(b, id);
        buttons->addWidget(b);
    }
    grid->addLayout(buttons, row, 0, 1, 2);
    m_grid = grid;
    m_buttons = buttons;
    m_buttonRow = row;
}

void CCerMakerDlg::AddMakerRow(QWidget* label, QLayout* field)
{
    m_grid->removeItem(m_buttons);
    m_grid->addWidget(label, m_buttonRow, 0);
    m_grid->addLayout(field, m_buttonRow, 1);
    m_grid->addLayout(m_buttons, ++m_buttonRow, 0, 1, 2);
}

QWidget* CCerMakerDlg::Ctrl(int id) const
{
    return FindCtrl(this, id);
}

QString CCerMakerDlg::letters() const
{
    auto* combo = qobject_cast<QComboBox*>(Ctrl(IdLetters));
    return combo && !combo->isHidden() ? combo->currentText().trimmed() : QString();
}

void CCerMakerDlg::OnInitDialog()
{
    CQoVrlDlg::OnInitDialog();
    InitUnitCombo(2000, 2001, -1, 0, QStringLiteral("全部"), UnitCode());
    m_header.GetStr(CCwBill::ColFlag) = QStringLiteral("0");
    m_header.GetStr(CCwBill::ColMaker) = GetCurrentOperatorCode();
    auto* year = qobject_cast<CQoEdit*>(Ctrl(IdYear));
    SetDateEditFormat(qobject_cast<CQoEdit*>(Ctrl(IdDay)), m_header.GetStr(CCwBill::ColDate), year,
                      qobject_cast<CQoEdit*>(Ctrl(IdMonth)));

    const bool mayMake = GetQoListServices().CheckModuleRight(ModuleOfBook(m_book), 12, false) != 0;
    Ctrl(1)->setEnabled(okEnabled && mayMake);

    auto* sequence = qobject_cast<CQoEdit*>(Ctrl(IdSequence));
    auto* letterCombo = qobject_cast<QComboBox*>(Ctrl(IdLetters));
    if (m_book == QoLedgerBook2) {
        // The cashier book numbers no vouchers: its rows are dated only.
        for (const int id : {int(IdCashierLabel), int(IdCashier), int(IdNumberLabel), int(IdLetters), int(IdSequence),
                             int(IdMaxNumber), int(IdAttachLabel), int(IdAttachments)})
            Ctrl(id)->hide();
        qobject_cast<QLabel*>(Ctrl(IdDateLabel))->setText(QStringLiteral("&1.记账时间："));
    } else {
        sequence->SetInputFormat(QStringLiteral("STRING DIGIT"), 4);
        if (m_book == QoLedgerBook1)
            FillVoucherClassCombo(m_conn, letterCombo, false);
        if (m_book != QoLedgerBook1 || letterCombo->count() == 0)
            letterCombo->hide();
        else
            letterCombo->setCurrentIndex(0);
        FillOperatorCombo(qobject_cast<QComboBox*>(Ctrl(IdCashier)), m_header.GetStr(CCwBill::ColCashier), true);
    }
    Ctrl(IdEntryLabel)->hide();
    Ctrl(IdEntryType)->hide();
    qobject_cast<CQoEdit*>(Ctrl(IdAttachments))->SetInputFormat(QStringLiteral("STRING DIGIT"), 4);
    qobject_cast<CQoEdit*>(Ctrl(IdAttachments))->setText(QString::number(m_header.GetLong(CCwBill::ColAttachments)));
    InitMaker();
    adjustSize();
    if (m_book != QoLedgerBook2)
        proposeNumber(false);
}

bool CCerMakerDlg::OnCommand(int commandId)
{
    if (commandId == IdMaxNumber) {
        OnMaxNumber();
        return true;
    }
    return CQoVrlDlg::OnCommand(commandId);
}

void CCerMakerDlg::OnMaxNumber()
{
    proposeNumber(true);
}

void CCerMakerDlg::proposeNumber(bool tell)
{
    {
        CQoShowErrors quiet(m_conn, false);
        if (!ReadVoucherHeader()) {
            // On opening, a date the operator has not chosen yet is no error of his.
            const QString error = m_conn->GetLastError();
            if (tell)
                QoShowMessage(error.isEmpty() ? QStringLiteral("有错误") : error, QoMsgKind::Error);
            return;
        }
    }
    if (m_book == QoLedgerBook1)
        m_header.NextVoucherNumber(m_conn, m_book, false, letters(), m_header.GetStr(CCwBill::ColMonth),
                                   m_header.GetUnit());
    auto* combo = qobject_cast<QComboBox*>(Ctrl(IdLetters));
    const QString shownLetters = m_header.GetVoucherClassLetters();
    if (!combo->isHidden() && combo->findText(shownLetters) >= 0)
        combo->setCurrentIndex(combo->findText(shownLetters));
    auto* sequence = qobject_cast<CQoEdit*>(Ctrl(IdSequence));
    sequence->setText(m_header.GetVoucherSequence());
    sequence->setFocus();
}

bool CCerMakerDlg::ReadVoucherHeader()
{
    m_header.SetUnit(UnitCode());
    m_lines.clear();
    QString date;
    QString message;
    if (!ParseDateText(Ctrl(IdMonth), Ctrl(IdYear), Ctrl(IdDay), date, &message)) {
        m_conn->SetErrorText(message);
        return false;
    }
    m_header.GetStr(CCwBill::ColDate) = date;
    QString period;
    if (!CVrlMonth(m_conn, ModuleOfBook(m_book), date.left(4)).CheckDate(date, &period, &message)) {
        m_conn->SetErrorText(message);
        Ctrl(IdYear)->setFocus();
        return false;
    }
    m_header.GetStr(CCwBill::ColMonth) = period;
    if (m_book != QoLedgerBook2) {
        const QString sequence = qobject_cast<CQoEdit*>(Ctrl(IdSequence))->text().trimmed();
        m_header.SetVoucherNumber(letters(), sequence.rightJustified(4, u'0'));
        m_header.GetLong(CCwBill::ColAttachments) = qobject_cast<CQoEdit*>(Ctrl(IdAttachments))->text().toInt();
    }
    return true;
}

bool CCerMakerDlg::BuildEntryLines()
{
    if (m_book == QoLedgerBook2)
        return true;
    m_header.ApplyHeaderToLines(m_conn, m_lines, {});
    if (mergeLines)
        CombineSameAccountRows(m_lines, m_conn);
    // Amounts that would show as 0.00 in the books are nothing to book.
    m_lines.removeIf([](const CQords& line) { return std::fabs(line.GetDouble(CCwBill::ColAmount)) < 0.01; });
    SortLedgerRows(m_lines);
    if (!m_lines.isEmpty()) {
        CCerCls cls;
        const int found = cls.LoadByLetters(m_header.GetVoucherClassLetters(), m_conn, false);
        if (found < 0)
            return false;
        if (found > 0 && !CheckVoucherClassRules(m_conn, cls, m_lines)) {
            Ctrl(IdYear)->setFocus();
            return false;
        }
    }
    if (checkLines && !m_lines.isEmpty() && !m_header.CheckVoucherPerUnit(m_conn, m_book, m_lines, true))
        return false;
    return true;
}

bool CCerMakerDlg::SaveVouchers()
{
    if (m_lines.isEmpty())
        return true;
    if (m_book == QoLedgerBook1) {
        if (m_header.SaveVoucher(m_conn, m_book, m_lines, nullptr, nullptr, nullptr, true) < 0) {
            Ctrl(IdSequence)->setFocus();
            return false;
        }
        return true;
    }
    m_header.GetStr(CCwBill::ColNumber).clear();
    for (int i = 0; i < m_lines.size(); ++i) {
        CCwBill row(m_lines.at(i));
        const QString unit = row.GetUnit();
        CopyLedgerFields(row, m_header, true, m_conn);
        row.SetUnit(unit);
        row.GetStr(CCwBill::ColReconcile) = QStringLiteral("3");
        if (row.InsertRecord(m_conn, m_book, i + 1, 1, 0, 0) != 1)
            return false;
    }
    return true;
}

bool CCerMakerDlg::AfterVouchersSaved(int)
{
    return true;
}

void CCerMakerDlg::OpenResult()
{
    if (m_book == QoLedgerBook1) {
        OpenFormDocument(101, {QStringLiteral("%1_%2_%3").arg(m_header.GetStr(CCwBill::ColMonth),
                                                             m_header.GetStr(CCwBill::ColNumber), UnitCode())});
        return;
    }
    const QString date = m_header.GetStr(CCwBill::ColDate);
    if (!UnitCode().isEmpty() && CheckLeafUnit(UnitCode(), m_conn))
        OpenFormDocument(121, {date, date, QString(), UnitCode()});
    else
        OpenFormDocument(125, {UnitCode(), QString(), QStringLiteral("-1"), date, date});
}

int CCerMakerDlg::runGeneration()
{
    CQoShowErrors quiet(m_conn, false);
    CQoTransaction trans(m_conn);
    if (!trans)
        return -1;
    if (!ReadVoucherHeader() || !CollectSourceLines())
        return -1;
    if (!m_lines.isEmpty() && !BuildEntryLines())
        return -1;
    if (!SaveVouchers())
        return -1;
    const int count = int(m_lines.size());
    m_lines.clear();
    // Nothing to book: the run leaves the data file as it was. Above all it never deletes a
    // voucher by the number typed, which may be somebody else's.
    if (count == 0)
        return 0;
    runMakerStep("saved");
    if (!AfterVouchersSaved(count))
        return -1;
    if (!trans.Commit())
        return -1;
    m_savedLines = count;
    return 1;
}

int CCerMakerDlg::CheckAndAccept()
{
    QString cashier;
    GetComboSelPrefix3(qobject_cast<QComboBox*>(Ctrl(IdCashier)), cashier);
    m_header.GetStr(CCwBill::ColCashier) = cashier.trimmed();
    if (!CheckYearOpen())
        return 0;
    m_savedLines = 0;
    int outcome = 0;
    {
        CQoWaitWnd wait;
        m_conn->SetErrorText(QString());
        outcome = runGeneration();
    }
    if (outcome < 0) {
        const QString error = m_conn->GetLastError();
        QoShowMessage(error.isEmpty() ? QStringLiteral("有错误") : error, QoMsgKind::Error);
        return 0;
    }
    if (outcome == 0) {
        QoShowMessage(QStringLiteral("没有生成有效的分录行！"), QoMsgKind::Info);
        return 1;
    }
    OpenResult();
    return 1;
}

/*
 * Builds and runs the form on which the operator fills in a voucher's unit, date, number,
 * attachments and cashier before lines are generated. The constructor creates the controls under
 * fixed ids, and OnInitDialog then formats and fills them, hides what the book does not need and
 * proposes a number. On OK, CheckAndAccept stores the cashier and hands the generation three
 * callbacks, which read the header, collect the lines and link the source data back through
 * virtual methods. The header and the lines live in m_generation, so the controls are only copied
 * into it by ReadVoucherHeader. Error texts travel in the connection or in the outcome of the run.
 */
#include "vouchers/CerMakerDlg.h"

#include "accounts/AccountCombos.h"
#include "codetables/CQodw.h"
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


CCerMakerDlg::CCerMakerDlg(int book, QString* unitCode, CQodbs* db, QWidget* parent)
    : CQoVrlDlg(798, unitCode, db, parent), m_book(book), m_conn(db), m_generation(db, book)
{
    setWindowTitle(QStringLiteral("凭证生成器"));
    Header().GetStr(CCwBill::ColDate) = db->GetServerTime(QStringLiteral("%Y%m%d"));
    Header().GetStr(CCwBill::ColFlag) = QStringLiteral("0");
    Header().GetStr(CCwBill::ColMaker) = GetCurrentOperatorCode();

    // Every control gets its id here because the other methods find it only through Ctrl(id). The
    // label lambda uses the current row and leaves it unchanged; the field placed beside the label
    // advances it.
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
    // The buttons sit in the last row without advancing it, so m_buttonRow is their own row, the
    // place where AddMakerRow puts its next field.
    m_grid = grid;
    m_buttons = buttons;
    m_buttonRow = row;
}

// The button layout is taken out without being deleted, the new row takes its place and the
// buttons return one row lower. With the buttons in row 6, the new field lands in 6 and the
// buttons in 7, so repeated calls stack in call order.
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

// A hidden class list means that the voucher has no class letters, so the result is empty.
// isHidden() is used because it is already right while the dialog itself is not yet shown, as when
// OnInitDialog proposes the first number.
QString CCerMakerDlg::letters() const
{
    auto* combo = qobject_cast<QComboBox*>(Ctrl(IdLetters));
    return combo && !combo->isHidden() ? combo->currentText().trimmed() : QString();
}

void CCerMakerDlg::OnInitDialog()
{
    CQoVrlDlg::OnInitDialog();
    InitUnitCombo(2000, 2001, -1, 0, QStringLiteral("全部"), UnitCode());
    Header().GetStr(CCwBill::ColFlag) = QStringLiteral("0");
    Header().GetStr(CCwBill::ColMaker) = GetCurrentOperatorCode();
    auto* year = qobject_cast<CQoEdit*>(Ctrl(IdYear));
    SetDateEditFormat(qobject_cast<CQoEdit*>(Ctrl(IdDay)), Header().GetStr(CCwBill::ColDate), year,
                      qobject_cast<CQoEdit*>(Ctrl(IdMonth)));

    // OK needs both the operator's right in the book's module and a subclass that has left
    // okEnabled on, which is why a subclass must clear it before this runs.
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
        // Only book 1 has voucher classes. With none to choose from the list is hidden, which
        // makes letters() return an empty text.
        if (m_book != QoLedgerBook1 || letterCombo->count() == 0)
            letterCombo->hide();
        else
            letterCombo->setCurrentIndex(0);
        FillOperatorCombo(qobject_cast<QComboBox*>(Ctrl(IdCashier)), Header().GetStr(CCwBill::ColCashier), true);
    }
    Ctrl(IdEntryLabel)->hide();
    Ctrl(IdEntryType)->hide();
    qobject_cast<CQoEdit*>(Ctrl(IdAttachments))->SetInputFormat(QStringLiteral("STRING DIGIT"), 4);
    qobject_cast<CQoEdit*>(Ctrl(IdAttachments))->setText(QString::number(Header().GetLong(CCwBill::ColAttachments)));
    // The subclass adds its rows once the base's controls are filled, and before adjustSize so
    // that the dialog grows to fit them. The number comes last, since it is read back from the
    // finished controls.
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

// Reads the controls into the header, lets book 1 replace the number there with the next one, and
// copies letters and sequence back to the controls. Reading the header also empties Lines().
void CCerMakerDlg::proposeNumber(bool tell)
{
    {
        // The connection shows no errors of its own within this block; a failure is reported
        // below, and only when tell is set.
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
        Header().NextVoucherNumber(m_conn, m_book, false, letters(), Header().GetStr(CCwBill::ColMonth),
                                   Header().GetUnit());
    // The header decides which class is shown, but the list moves only when it holds those
    // letters; otherwise the choice stays as it was.
    auto* combo = qobject_cast<QComboBox*>(Ctrl(IdLetters));
    const QString shownLetters = Header().GetVoucherClassLetters();
    if (!combo->isHidden() && combo->findText(shownLetters) >= 0)
        combo->setCurrentIndex(combo->findText(shownLetters));
    auto* sequence = qobject_cast<CQoEdit*>(Ctrl(IdSequence));
    sequence->setText(Header().GetVoucherSequence());
    sequence->setFocus();
}

// Serves both the number proposal and the run itself. The old lines are dropped first, so a second
// attempt never adds to those of a failed one. A date that cannot be parsed leaves its message in
// the connection.
bool CCerMakerDlg::ReadVoucherHeader()
{
    Header().SetUnit(UnitCode());
    Lines().clear();
    QString date;
    QString message;
    if (!ParseDateText(Ctrl(IdMonth), Ctrl(IdYear), Ctrl(IdDay), date, &message)) {
        m_conn->SetErrorText(message);
        return false;
    }
    if (!m_generation.SetHeaderDate(date)) {
        Ctrl(IdYear)->setFocus();
        return false;
    }
    if (m_book != QoLedgerBook2) {
        const QString sequence = qobject_cast<CQoEdit*>(Ctrl(IdSequence))->text().trimmed();
        // The sequence is padded to four digits: 7 becomes 0007 and an empty field 0000. An
        // attachment field that holds no number counts as 0.
        Header().SetVoucherNumber(letters(), sequence.rightJustified(4, u'0'));
        Header().GetLong(CCwBill::ColAttachments) = qobject_cast<CQoEdit*>(Ctrl(IdAttachments))->text().toInt();
    }
    return true;
}

// The base has no source data to link, so it accepts every save.
bool CCerMakerDlg::AfterVouchersSaved(int)
{
    return true;
}

// Book 1 opens the saved voucher under one key of month, number and unit. Other books open a list
// for the voucher's date: one document for a leaf unit, another for an empty unit or one with
// units below it.
void CCerMakerDlg::OpenResult()
{
    if (m_book == QoLedgerBook1) {
        OpenFormDocument(101, {QStringLiteral("%1_%2_%3").arg(Header().GetStr(CCwBill::ColMonth),
                                                             Header().GetStr(CCwBill::ColNumber), UnitCode())});
        return;
    }
    const QString date = Header().GetStr(CCwBill::ColDate);
    if (!UnitCode().isEmpty() && CheckLeafUnit(UnitCode(), m_conn))
        OpenFormDocument(121, {date, date, QString(), UnitCode()});
    else
        OpenFormDocument(125, {UnitCode(), QString(), QStringLiteral("-1"), date, date});
}

// Returns 0 when the year check or the run fails and 1 otherwise, including a run that produced no
// lines.
int CCerMakerDlg::CheckAndAccept()
{
    QString cashier;
    GetComboSelPrefix3(qobject_cast<QComboBox*>(Ctrl(IdCashier)), cashier);
    Header().GetStr(CCwBill::ColCashier) = cashier.trimmed();
    if (!CheckYearOpen())
        return 0;
    // Cleared before the run, so that SavedLineCount() cannot report an earlier success after a
    // failure. The two switches are copied on each run, so a subclass may change them up to this
    // moment.
    m_savedLines = 0;
    m_generation.mergeLines = mergeLines;
    m_generation.checkLines = checkLines;
    CQoVoucherGeneration::Outcome outcome;
    {
        // The wait window lives only in this block and is gone before any message or result is
        // shown.
        CQoWaitWnd wait;
        outcome = m_generation.Run({[this] { return ReadVoucherHeader(); }, [this] { return CollectSourceLines(); },
                                    [this](int lineCount) { return AfterVouchersSaved(lineCount); }});
    }
    // A negative result is a failure. The field named in the outcome gets the focus, so the
    // operator returns to the input to correct.
    if (outcome.result < 0) {
        if (outcome.field == CQoVoucherGeneration::Field::Date)
            Ctrl(IdYear)->setFocus();
        else if (outcome.field == CQoVoucherGeneration::Field::Number)
            Ctrl(IdSequence)->setFocus();
        QoShowMessage(outcome.message.isEmpty() ? QStringLiteral("有错误") : outcome.message, QoMsgKind::Error);
        return 0;
    }
    if (outcome.result == 0) {
        QoShowMessage(QStringLiteral("没有生成有效的分录行！"), QoMsgKind::Info);
        return 1;
    }
    m_savedLines = outcome.savedLines;
    OpenResult();
    return 1;
}

/*
 * Runs the two dialogs of the annual book archive: one takes the conditions of the whole archive,
 * the other a page or a range of pages to print. In both the caller sets the public members first,
 * OnInitDialog copies them into the controls, and CheckAndAccept reads them back and tests them,
 * giving 1 to accept and 0 after a refusal. fillControls and readControls are mirror images, so a
 * new choice has to be added to both. The page setup menu works directly on the document's card,
 * which the first dialog reaches through doc.
 */
#include "books/archive/ZwBookDlg.h"

#include "books/archive/ZwBookDoc.h"
#include "codetables/QosetServices.h"
#include "controls/app/CtrlIds.h"
#include "controls/dialogs/CQoEdit.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/SqlConditions.h"
#include "foundation/util/MessageSink.h"
#include "foundation/util/NumberText.h"
#include "ledger/CCwBill.h"
#include "ledger/LedgerSelection.h"
#include "shell/ModuleIds.h"
#include "views/CardPageSetupDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {

// Returns the pointer with its own type, so a control can be created, numbered and handed to a
// layout in one expression.
template <typename W>
W* withId(W* w, int id)
{
    SetCtrlId(w, id);
    return w;
}

// An id below zero leaves the label without a control id, which suits captions that FindCtrl need
// not reach.
QLabel* rightLabel(const QString& text, QWidget* parent, int id = -1)
{
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    if (id >= 0)
        SetCtrlId(label, id);
    return label;
}

const QString& instructions()
{
    static const QString text = QStringLiteral("    操作说明：\r\n")
        + QStringLiteral("    1、使用本模块功能打印年度账簿存档。此处能打印账簿启用表、")
        + QStringLiteral("账簿目录、所有账页，并能为所有账页自动编制连续页码。\r\n")
        + QStringLiteral("    2、账页按一级科目分批打印，也可以指定打印某一页账页。\r\n")
        + QStringLiteral("    3、账簿分总账、明细账、辅助账三种，可以三种账簿合在一起打印，")
        + QStringLiteral("也可以三种账簿分别打印。\r\n")
        + QStringLiteral("    总账：一级科目或有子目的科目的账簿。账簿记录以一个月汇总成一行输出。")
        + QStringLiteral("总账可以不打印，以年度“余额及发生额表”来代替。\r\n")
        + QStringLiteral("    明细账：末级科目的账簿。若此科目不带辅助核算，账簿记录按凭证行原样输出；")
        + QStringLiteral("若带辅助核算，账簿记录按方向忽略辅助科目后汇总输出。\r\n")
        + QStringLiteral("    辅助账：带辅助核算的末级科目的账簿，账簿按所带的辅助核算项的末级科目")
        + QStringLiteral("相互匹配后设立。账簿记录按凭证行原样输出。辅助账账页太多，可以不打印，")
        + QStringLiteral("以相应的辅助账明细表来替代，如各种收、支明细表。\r\n")
        + QStringLiteral("    4、账簿均采用三栏式账页。金额式账页带余额方向栏、可选择是否需要")
        + QStringLiteral("操作、审核、出纳员栏。数量金额式、复币式账页没有余额方向栏和操作、审核、出纳员栏。\r\n")
        + QStringLiteral("    若确需要多栏式账页，请使用“标准账簿”模块功能手动逐一打印。\r\n");
    return text;
}

} // namespace

// ----------------------------------------------------------------------------- 打印账簿

CZwBookDlg::CZwBookDlg(QString* unitCode, CQodbs* db, int moduleNumber, QWidget* parent)
    : CQoVrlDlg(889, unitCode, db, parent), module(moduleNumber)
{
    setWindowTitle(QStringLiteral("打印账簿"));
    auto* grid = new QGridLayout(this);
    grid->addWidget(rightLabel(QStringLiteral("独立核算单位："), this, 2000), 0, 0);
    grid->addWidget(withId(new QComboBox(this), 2001), 0, 1, 1, 4);
    grid->addWidget(rightLabel(QStringLiteral("年度："), this, 2002), 1, 0);
    grid->addWidget(withId(new QComboBox(this), 2004), 1, 1);
    grid->addWidget(rightLabel(QStringLiteral("行距："), this), 1, 2);
    m_spacing = withId(new CQoEdit(this), 1112);
    grid->addWidget(m_spacing, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("倍字高"), this), 1, 4);
    // The order here fixes the indexes of m_checks: 0 is the attachments box, 1 to 3 are the
    // operator columns, 4 to 6 the book kinds. fillControls, readControls and the hiding in
    // OnInitDialog count on it.
    const struct {
        int id;
        const char16_t* caption;
    } checks[] = {{1107, u"附件数"}, {1101, u"操作员"}, {1102, u"审核员"}, {1103, u"出纳员"},
                  {1104, u"(父级汇)总账"}, {1105, u"明细账"}, {1106, u"辅助账"}};
    for (int k = 0; k < 7; ++k)
        m_checks[k] = withId(new QCheckBox(QString::fromUtf16(checks[k].caption), this), checks[k].id);
    grid->addWidget(rightLabel(QStringLiteral("可选择栏："), this, 1123), 2, 0);
    for (int k = 0; k < 4; ++k)
        grid->addWidget(m_checks[k], 2, 1 + k);
    grid->addWidget(rightLabel(QStringLiteral("账簿种类："), this, 1124), 3, 0);
    // Boxes 4 to 6 go to grid columns 1 to 3, under the first three boxes of the row above.
    for (int k = 4; k < 7; ++k)
        grid->addWidget(m_checks[k], 3, k - 3);
    m_instructions = withId(new QPlainTextEdit(this), 1108);
    m_instructions->setReadOnly(true);
    m_instructions->setMinimumHeight(160);
    grid->addWidget(m_instructions, 4, 0, 1, 5);
    auto* buttons = new QHBoxLayout;
    m_setup = withId(new QPushButton(QStringLiteral("页面设置"), this), 1109);
    auto* ok = withId(new QPushButton(QStringLiteral("&O.打开"), this), 1);
    ok->setDefault(true);
    buttons->addWidget(m_setup);
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(withId(new QPushButton(QStringLiteral("&X.取消"), this), 2));
    grid->addLayout(buttons, 5, 0, 1, 5);

    m_menu = new QMenu(this);
    // The position in this list is the part number that PrepareCard expects, so the texts must
    // stay in the order enable sheet, index, ledger pages.
    const QString items[] = {QStringLiteral("账簿启用表"), QStringLiteral("目录"), QStringLiteral("账页")};
    for (int part = 0; part < 3; ++part) {
        QAction* action = m_menu->addAction(items[part]);
        action->setData(43500 + part);
        connect(action, &QAction::triggered, this, [this, part] { OnPageSetupMenu(part); });
    }
    m_setup->setMenu(m_menu);
    m_period.emptyMonthAllowed = 1;
    m_period.emptyDayAllowed = 1;
}

void CZwBookDlg::OnInitDialog()
{
    m_period.year = year;
    CQoVrlDlg::OnInitDialog();
    // The sign is dropped before the value is shown; CheckAndAccept does the same with what was
    // typed.
    spacing = qAbs(spacing);
    // One integer digit and two decimals: the spacing is a fraction of the font height, which
    // a format of whole numbers could not take.
    m_spacing->SetInputFormat(QStringLiteral("NUMBER 0"), 1, 2);
    // Without a choice of units the label and the combo box are hidden together.
    if (!InitUnitCombo(2000, 2001, -1, 0, QStringLiteral("全部"))) {
        FindCtrl(this, 2000)->hide();
        FindCtrl(this, 2001)->hide();
    }
    // The cashier gets no choice of columns. The hidden boxes are still filled and read, but
    // AskConditions then sets the operator columns itself.
    if (module == QoModuleCashier) {
        FindCtrl(this, 1123)->hide();
        for (int k = 0; k < 4; ++k)
            m_checks[k]->hide();
    }
    // With no auxiliary groups there can be no auxiliary books. The kind is cleared as well as
    // hidden, because fillControls would otherwise tick a box the user cannot see and readControls
    // would return it as chosen.
    if (groupCount == 0) {
        m_checks[6]->hide();
        kinds[CwArchiveAuxiliary] = 0;
    }
    // Comes after the hiding, so the window is sized for the controls that remain.
    adjustSize();
    m_instructions->setPlainText(instructions());
    fillControls();
}

void CZwBookDlg::fillControls()
{
    m_spacing->setText(FormatNumberPrefixed(0, 0, 2, true, QString(), spacing));
    m_checks[0]->setChecked(attachmentsColumn != 0);
    for (int k = 0; k < 3; ++k) {
        m_checks[1 + k]->setChecked(operatorColumns[k] != 0);
        m_checks[4 + k]->setChecked(kinds[k] != 0);
    }
}

// Overwrites the members even when CheckAndAccept refuses afterwards; the next attempt simply
// reads the controls again.
void CZwBookDlg::readControls()
{
    spacing = StrToDouble(m_spacing->text());
    attachmentsColumn = m_checks[0]->isChecked() ? 1 : 0;
    for (int k = 0; k < 3; ++k) {
        operatorColumns[k] = m_checks[1 + k]->isChecked() ? 1 : 0;
        kinds[k] = m_checks[4 + k]->isChecked() ? 1 : 0;
    }
    // Only the first four characters of the entry are the year. If the combo box is not found,
    // year keeps its value.
    if (auto* combo = qobject_cast<QComboBox*>(FindCtrl(this, 2004)))
        year = combo->currentText().left(4);
}

// PrepareCard loads the part's card and title cell into the document, and the setup dialog then
// edits those two objects in place. Without a document there is nothing to edit.
void CZwBookDlg::OnPageSetupMenu(int part)
{
    if (!doc)
        return;
    doc->PrepareCard(part);
    CVrlCardPageSetupDlg dialog(doc, this);
    dialog.EditCell(doc->titleCell, doc->card);
}

// The tests on the typed values come first and the database count last, so a wrong entry is
// refused without a query.
int CZwBookDlg::CheckAndAccept()
{
    readControls();
    const QString closed = GetQosetServices().GetClosedPeriodText(false);
    // The closed period is year and month in six digits. With "202300" the year 2022 passes, since
    // 2022 is below 2023, while 2023 is refused because the period is not "202312". With "202211"
    // the year 2022 is refused too.
    if (StrToInt(year) >= StrToInt(closed.left(4)) && closed != year + QStringLiteral("12")) {
        QoShowMessage(year + QStringLiteral("年度账簿没有年结！"), QoMsgKind::Error);
        FindCtrl(this, 2004)->setFocus();
        return 0;
    }
    // A negative entry counts as its absolute value, so -0.5 becomes 0.5, and exactly 2 is still
    // accepted.
    spacing = qAbs(spacing);
    if (spacing > 2) {
        QoShowMessage(QStringLiteral("行距太大！"), QoMsgKind::Error);
        m_spacing->setFocus();
        return 0;
    }
    if (!kinds[0] && !kinds[1] && !kinds[2]) {
        QoShowMessage(QStringLiteral("没有选择账簿种类！"), QoMsgKind::Error);
        m_checks[4]->setFocus();
        return 0;
    }
    // The selection runs from the year to the same year, so the count covers the ledger rows of
    // that year. Without a database the count is 0 and no question is asked.
    LedgerSelection ofYear;
    ofYear.from = year;
    ofYear.to = year;
    const int rows = Db() ? Db()->CountRecords(CCwBill::GetBookTableName(false, module, 0), QString(),
                                               QStringLiteral("Where ") + BuildLedgerWhere(ofYear).Inline())
                          : 0;
    // Exactly kLongRunRows rows still pass without a question.
    if (rows <= kLongRunRows)
        return 1;
    const QString question = QStringLiteral("　　本年度账簿记录已有 %1 条。").arg(rows)
        + QStringLiteral("打印账页前，需要逐户生成所有账户的账页，") + QStringLiteral("才能为账页连续编制页码。这可能需要几分钟")
        + QStringLiteral("甚至于几十分钟，真的要继续吗？");
    // No and Cancel have the same effect: only Yes accepts the dialog.
    return QoAskQuestion(question, QoMsgYesNoCancel) == QoAnswerYes ? 1 : 0;
}

// ----------------------------------------------------------------------------- 打印账页

CZwBookPrintDlg::CZwBookPrintDlg(QWidget* parent) : CQoVrlDlg(908, nullptr, nullptr, parent)
{
    setWindowTitle(QStringLiteral("打印账页"));
    auto* grid = new QGridLayout(this);
    // The page number in this caption is replaced in OnInitDialog, once pageOffset and currentPage
    // are known.
    m_current = withId(new QRadioButton(QStringLiteral("打印当前页：第5页"), this), 1115);
    m_range = withId(new QRadioButton(QStringLiteral("打印当指定页："), this), 1116);
    m_from = withId(new CQoEdit(this), 1114);
    m_to = withId(new CQoEdit(this), 1113);
    grid->addWidget(m_current, 0, 0, 1, 5);
    grid->addWidget(m_range, 1, 0);
    grid->addWidget(m_from, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("页到"), this), 1, 2);
    grid->addWidget(m_to, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("页"), this), 1, 4);
    auto* buttons = new QHBoxLayout;
    auto* ok = withId(new QPushButton(QStringLiteral("&P.打印"), this), 1);
    ok->setDefault(true);
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(withId(new QPushButton(QStringLiteral("&X.取消"), this), 2));
    grid->addLayout(buttons, 2, 0, 1, 5);
    // Both buttons lead to the same slot, because choosing either one can switch the page edits on
    // or off.
    connect(m_current, &QRadioButton::clicked, this, &CZwBookPrintDlg::OnRangeChoice);
    connect(m_range, &QRadioButton::clicked, this, &CZwBookPrintDlg::OnRangeChoice);
}

void CZwBookPrintDlg::OnInitDialog()
{
    CQoVrlDlg::OnInitDialog();
    for (CQoEdit* edit : {m_from, m_to})
        edit->SetInputFormat(QStringLiteral("NUMBER 0"), 4);
    if (part == 0)
        setWindowTitle(QStringLiteral("打印账簿启用表"));
    else if (part == 1)
        setWindowTitle(QStringLiteral("打印账簿目录"));
    // currentPage counts from 0 within the item and pageOffset is the number of pages before it:
    // offset 12 and current page 3 give page 16.
    m_current->setText(QStringLiteral("打印当前页：第 %1 页").arg(pageOffset + currentPage + 1));
    fillControls();
    // fillControls sets the buttons from currentChoice alone; reading them back brings rangeChoice
    // into line with what is shown.
    readControls();
    // An item of a single page leaves no range to choose, so its edits stay disabled even when the
    // range button is on.
    const bool several = fromPage != toPage;
    m_from->setEnabled(several && rangeChoice);
    m_to->setEnabled(several && rangeChoice);
}

void CZwBookPrintDlg::fillControls()
{
    m_current->setChecked(currentChoice != 0);
    m_range->setChecked(currentChoice == 0);
    m_from->setText(QString::number(fromPage));
    m_to->setText(QString::number(toPage));
}

void CZwBookPrintDlg::readControls()
{
    currentChoice = m_current->isChecked() ? 1 : 0;
    rangeChoice = m_range->isChecked() ? 1 : 0;
    fromPage = StrToInt(m_from->text());
    toPage = StrToInt(m_to->text());
}

void CZwBookPrintDlg::OnRangeChoice()
{
    // The choice is read first, since rangeChoice still holds the state before the click.
    readControls();
    if (fromPage != toPage) {
        m_from->setEnabled(rangeChoice != 0);
        m_to->setEnabled(rangeChoice != 0);
    }
}

int CZwBookPrintDlg::CheckAndAccept()
{
    readControls();
    // The current page replaces whatever stands in the edits, so both choices go through the same
    // range test below.
    if (currentChoice)
        fromPage = toPage = pageOffset + currentPage + 1;
    // A range typed backwards is turned round: 9 to 5 becomes 5 to 9.
    if (toPage < fromPage)
        std::swap(fromPage, toPage);
    // The limits are running page numbers of the archive, not pages within the item: offset 12
    // with 4 pages accepts 13 to 16.
    if (pageOffset + 1 <= fromPage && toPage <= pageOffset + pageCount) {
        // Shows the range as it was accepted, after a swap or the choice of the current page.
        fillControls();
        return 1;
    }
    QoShowMessage(QStringLiteral("起止页码应在 %1 ～ %2 之间！").arg(pageOffset + 1).arg(pageOffset + pageCount),
                  QoMsgKind::Error);
    m_from->setFocus();
    return 0;
}

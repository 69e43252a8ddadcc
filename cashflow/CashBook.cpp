/*
 * Provides the cash book and the dialog it shares with the cash analysis table. The tree narrows
 * the chart to the cash accounts, and the dialog turns the operator's choice into one account code
 * or, for the root, a joined list of codes. CheckAndAccept writes the choice to the dialog's
 * public members, from which the calling document copies it after the dialog is accepted.
 * InstallCashBooks registers the templates of both forms.
 */
#include "cashflow/CashBook.h"

#include "accounts/CwDataType.h"
#include "books/accountbook/BookPeriodRow.h"
#include "books/accountbook/CwBookActiveDlg.h"
#include "books/accountbook/CwBookView.h"
#include "cashflow/CashAnalysis.h"
#include "cashflow/CashFlowLinks.h"
#include "codetables/CQosetList.h"
#include "controls/app/CommandIds.h"
#include "controls/app/CtrlIds.h"
#include "documents/DocTemplate.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/database/Qodbs.h"
#include "foundation/util/MessageSink.h"
#include "views/ViewDialogs.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>

// ---------------------------------------------------------------------------------------------
// The tree

void CZwDeshBookTree::FilterRows(CQodbs* db, QList<CQords>& rows)
{
    QStringList cash;
    if (!db || !ReadCashAccountCodes(db, cash))
        cash.clear();
    // With cash account 1001, rows 10, 1001 and 100101 stay and 1002 goes. The test runs both ways
    // because parents are needed to reach the account and sub-accounts belong to it. With an empty
    // list none_of is true for every row, so all rows are removed.
    rows.removeIf([&cash](const CQords& row) {
        const QString code = CQoset(row).GetCode();
        return std::none_of(cash.begin(), cash.end(),
                            [&code](const QString& c) { return code.startsWith(c) || c.startsWith(code); });
    });
}

void CZwDeshBookTree::OnRowsFetched(QList<CQords>& rows)
{
    // The base handles the fetched rows first, and the filter then works on what it leaves. An
    // error in reading the cash links is not shown here; it appears as a tree without accounts.
    CCwPrjTree::OnRowsFetched(rows);
    CQoShowErrors quiet(Db(), false);
    FilterRows(Db(), rows);
}

void CZwDeshBookTree::FillItems()
{
    CCwPrjTree::FillItems();
    if (QTreeWidgetItem* root = topLevelItem(0))
        root->setText(0, QStringLiteral(" 现金"));
}

int CZwDeshBookTree::IsCmdAllowed(int commandId)
{
    QTreeWidgetItem* item = currentItem();
    // The item is checked for null before the comparison, since an empty tree has neither a
    // current item nor a root. The selection is stored before the command is allowed, so that
    // opening works on the root.
    if (commandId == QoCmd::Open && item && item == topLevelItem(0)) {
        StoreSelection();
        return 1;
    }
    return CCwPrjTree::IsCmdAllowed(commandId);
}

// ---------------------------------------------------------------------------------------------
// The dialog

CZwDeshBookDlg::CZwDeshBookDlg(QWidget* parent, CQodbs* db, const QString& code, int form)
    : CQosetDlg(804, CCwPrj(), db, QoAccountLedger, 2, QString(), parent, new CCwPrjList, new CZwDeshBookTree)
    , m_code(code)
    , m_form(form)
    , m_cashTree(static_cast<CZwDeshBookTree*>(Tree()))
{
    // The cast in the initialiser list holds because the base was given a CZwDeshBookTree just
    // before; passing it another tree class would break it.
    SetCtrlId(m_cashTree, 1401);
    Panel().mode = 2;
    SetStartCode(code);

    auto* panel = new QWidget(this);
    auto* box = new QVBoxLayout(panel);
    box->setContentsMargins(0, 0, 0, 0);
    QHBoxLayout* row = nullptr;

    QWidget* checks = AddBookDialogRow(panel, row, box);
    m_counterpartBox = new QCheckBox(checks);
    SetCtrlId(m_counterpartBox, IdCounterpart);
    m_levelLabel = new QLabel(checks);
    SetCtrlId(m_levelLabel, IdLevelLabel);
    m_levelCombo = new QComboBox(checks);
    SetCtrlId(m_levelCombo, IdLevel);
    // The buddy link makes the label's shortcut key move the focus to the level combo.
    m_levelLabel->setBuddy(m_levelCombo);
    row->addWidget(m_counterpartBox);
    row->addWidget(m_levelLabel);
    row->addWidget(m_levelCombo, 1);

    QWidget* options = AddBookDialogRow(panel, row, box);
    m_unreviewedBox = new QCheckBox(QStringLiteral("&A.包含未审核凭证"), options);
    SetCtrlId(m_unreviewedBox, IdUnreviewed);
    m_auxBox = new QCheckBox(QStringLiteral("&F.辅助账"), options);
    SetCtrlId(m_auxBox, IdAuxBook);
    row->addWidget(m_unreviewedBox);
    row->addWidget(m_auxBox);
    row->addStretch(1);

    QWidget* period = AddBookDialogRow(panel, row, box);
    auto* periodLabel = new QLabel(QStringLiteral("&T.时间："), period);
    AddBookPeriodRow(period, row, periodLabel);

    // Below the chart, above the open and cancel buttons.
    if (auto* outer = qobject_cast<QVBoxLayout*>(layout()))
        outer->insertWidget(outer->count() - 1, panel);
    // Connected last, because the handler goes through readControls, which uses the boxes created
    // above.
    connect(m_counterpartBox, &QCheckBox::toggled, this, [this] { OnCounterpartCheck(); });
}

void CZwDeshBookDlg::OnInitDialog()
{
    const QString given = m_code;
    Panel().mode = 2;
    CQosetDlg::OnInitDialog();
    OnTabChanged(2);
    setWindowTitle(QStringLiteral("打开现金收支明细账"));
    m_counterpartBox->setChecked(m_counterpartMode > 0);
    m_unreviewedBox->setChecked(m_withUnreviewed);
    m_auxBox->setChecked(m_auxBook);
    FillAccountLevelCombo(m_levelCombo, m_counterpartLevel);
    // Several accounts: the root stands for them.
    if (given.indexOf(u';', 1) > 0 || given.isEmpty()) {
        if (QTreeWidgetItem* root = m_cashTree->topLevelItem(0)) {
            m_cashTree->setCurrentItem(root);
            m_cashTree->StoreSelection();
        }
    }
    if (m_form == 1) {
        // The analysis table has no auxiliary book and always counts by rows.
        m_auxBox->hide();
        // A hidden box keeps its check mark, and both OnCounterpartCheck and CheckAndAccept still
        // read it. The analysis table hands over mode 6 by default, which leaves the box checked
        // and the level combo open to the operator.
        m_counterpartBox->hide();
    }
    m_levelLabel->setText(QStringLiteral("&C.以对方科目为%1，对方科目至：")
                              .arg(m_form == 1 ? QStringLiteral("行") : QStringLiteral("栏")));
    // Needed besides the signal: setChecked emits toggled only on a change, so a box that stays
    // unchecked would leave the combo enabled.
    OnCounterpartCheck();
}

void CZwDeshBookDlg::readControls()
{
    // Form 1 gives false whatever the hidden box holds.
    m_auxBook = m_form == 0 && m_auxBox->isChecked();
    m_withUnreviewed = m_unreviewedBox->isChecked();
}

void CZwDeshBookDlg::OnCounterpartCheck()
{
    readControls();
    m_levelCombo->setEnabled(m_counterpartBox->isChecked());
    m_levelCombo->show();
}

int CZwDeshBookDlg::CheckAndAccept()
{
    readControls();
    StoreSelection();
    QString code = Record().GetCode();
    // The root has no account of its own, so a code left in the record is dropped and the empty
    // code then stands for all cash accounts. This applies only while the tree is visible;
    // otherwise the record's code counts.
    if (m_cashTree->isVisible() && m_cashTree->currentItem() == m_cashTree->topLevelItem(0))
        code.clear();
    if (code.isEmpty()) {
        QString all;
        // A negative result is a failed read and shows the database error; zero means there is no
        // cash account and gives a warning. Both refuse before m_code, the counterpart mode and
        // the level are written.
        const int found = CollectCashAccountCodes(Db(), all);
        if (found < 0) {
            Db()->ShowLastError();
            return 0;
        }
        if (found == 0) {
            QoShowMessage(QString::fromUtf16(kNoCashAccountText), QoMsgKind::Warning);
            return 0;
        }
        code = all;
    }
    m_code = code;
    m_counterpartMode = m_counterpartBox->isChecked() ? 6 : 0;
    m_counterpartLevel = ComboLeadingNumber(m_levelCombo->currentText(), -1);
    return 1;
}

// ---------------------------------------------------------------------------------------------
// The book

int CZwDeshBookDoc::AskConditions(int)
{
    CZwDeshBookDlg dlg(nullptr, m_db, QString());
    dlg.SetUnitCode(GetUnitCode());
    dlg.m_code = m_condition.GetStr(CCwBill::ColAccount);
    dlg.SetStartCode(dlg.m_code);
    dlg.m_auxBook = m_chosenAuxDetail;
    dlg.m_withUnreviewed = m_withUnreviewed;
    // The document's format can hold other values, but the dialog knows only 6 and 0, so anything
    // else becomes 0.
    dlg.m_counterpartMode = m_chosenFormat == 6 ? 6 : 0;
    dlg.m_counterpartLevel = m_depth;
    setDialogPeriod(dlg.m_period);
    // Nothing in the document has changed yet when the dialog is cancelled.
    if (QoRunDialog(&dlg) != QDialog::Accepted)
        return 0;
    SetUnit(dlg.UnitCode());
    m_condition = CCwBill();
    m_condition.SetUnit(dlg.UnitCode());
    m_condition.GetStr(CCwBill::ColAccount) = dlg.m_code;
    m_auxDetail = m_chosenAuxDetail = dlg.m_auxBook;
    m_withUnreviewed = dlg.m_withUnreviewed;
    m_format = m_chosenFormat = dlg.m_counterpartMode;
    // Counterpart columns are accounts.
    m_columnOption = m_chosenColumnOption = dlg.m_counterpartMode == 6 ? -1 : -3;
    m_depth = dlg.m_counterpartLevel;
    m_byPeriod = true;
    takeDialogPeriod(dlg.m_period);
    // Built after the condition has its unit and account. The list has one entry even when the
    // account text joins several codes, so the current index is 0 in either case.
    m_accounts = {m_condition};
    m_current = 0;
    return 1;
}

// ---------------------------------------------------------------------------------------------
// Registration

void InstallCashBooks()
{
    SetAccountingTemplateMaker(111, [](int) -> CQoDocTemplate* {
        return new CQoDocTemplate([]() -> CVrlDoc* { return new CZwDeshBookDoc; }, nullptr,
                                  [](CVrlDoc* doc) -> QWidget* {
                                      auto* book = dynamic_cast<CCwBookDoc*>(doc);
                                      // A document of another class gives no view instead of a
                                      // wrong cast.
                                      return book ? new CCwBookView(book) : nullptr;
                                  },
                                  111, 1);
    });
    SetAccountingTemplateMaker(138, [](int) { return MakeCashAnalysisTemplate(); });
}

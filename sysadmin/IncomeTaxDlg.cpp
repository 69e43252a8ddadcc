/*
 * Shows the salary income-tax table for editing and works out the tax of a typed salary from it.
 * The list dialog hands single rows to the modify dialog, and reads the stored table again at
 * every recalculation, so an edited row takes effect without a cached copy to refresh. The row
 * with the lowest code gives the basic deduction and the others go to ComputeIncomeTax as
 * brackets. An empty table is filled with the default rows on opening. The function at the end
 * registers the dialog with the application and hands the sent tax back as text.
 */
#include "sysadmin/IncomeTaxDlg.h"

#include "codetables/CQosetList.h"
#include "controls/app/CtrlIds.h"
#include "controls/app/KelApp.h"
#include "controls/dialogs/CQoEdit.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/RecordSql.h"
#include "foundation/util/MessageSink.h"
#include "foundation/util/NumberText.h"
#include "shell/AppAccessors.h"
#include "shell/QoApp.h"
#include "sysadmin/IncomeTax.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

double numberOf(const QString& text)
{
    QString plain = text;
    plain.remove(u',');
    return plain.trimmed().toDouble();
}

QString fixedText(double value, int decimals)
{
    return QString::number(value, 'f', decimals);
}

// The stored rows by number: the deduction first, then the brackets.
int loadTable(CQodbs* db, QList<CQords>& rows)
{
    // The count from Select is returned unchanged; a negative one means the read failed, and the
    // caller must then not rely on rows.
    CQoIncomTax record;
    const int n = CQordsSql::Select(record, db, 0, QString(), &rows);
    // Codes are compared as numbers because as text "10" would sort before "2". The callers depend
    // on this order: code 0 has to come first and the brackets have to ascend.
    std::stable_sort(rows.begin(), rows.end(), [](const CQords& a, const CQords& b) {
        return CQoIncomTax(a).GetCode().trimmed().toInt() < CQoIncomTax(b).GetCode().trimmed().toInt();
    });
    return n;
}

} // namespace

// ----------------------------------------------------------------------------- one row

CQoIncomTaxModifyDlg::CQoIncomTaxModifyDlg(CQodbs* db, QWidget* parent)
    : CQosetModifyDlg(777, db, parent)
{
    auto* grid = new QGridLayout;
    m_startLabel = new QLabel(QStringLiteral("&B.起点金额："), this);
    SetCtrlId(m_startLabel, 1242);
    m_start = new CQoEdit(this);
    SetCtrlId(m_start, 1040);
    m_startLabel->setBuddy(m_start);
    m_rateLabel = new QLabel(QStringLiteral("&R.税率："), this);
    SetCtrlId(m_rateLabel, 1240);
    m_rate = new CQoEdit(this);
    SetCtrlId(m_rate, 1041);
    m_rateLabel->setBuddy(m_rate);
    m_percent = new QLabel(QStringLiteral("％"), this);
    SetCtrlId(m_percent, 1241);
    grid->addWidget(m_startLabel, 0, 0);
    grid->addWidget(m_start, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("元"), this), 0, 2);
    grid->addWidget(m_rateLabel, 1, 0);
    grid->addWidget(m_rate, 1, 1);
    grid->addWidget(m_percent, 1, 2);
    // The base constructor must already have built a vertical layout; the two fields go in behind
    // its first item. Without such a layout the grid is not placed.
    if (auto* box = qobject_cast<QVBoxLayout*>(layout()))
        box->insertLayout(1, grid);
}

// The base loads the record first, and its failure ends the call before any field is touched.
// Formats are set before the texts, with two decimals for the amount and six for the rate, so that
// a fine rate survives being shown and read back.
int CQoIncomTaxModifyDlg::LoadItem()
{
    if (!CQosetModifyDlg::LoadItem())
        return 0;
    setWindowTitle(QStringLiteral("修改薪酬所得税税率"));
    CQoset& record = Record();
    m_start->SetInputFormat(QStringLiteral("NUMBER 0"), record.GetColumnWidth(CQoIncomTax::ColStart), 2);
    m_rate->SetInputFormat(QStringLiteral("NUMBER 0"), record.GetColumnWidth(CQoIncomTax::ColRate), 6);
    m_start->setText(fixedText(record.GetDouble(CQoIncomTax::ColStart), 2));
    m_rate->setText(fixedText(record.GetDouble(CQoIncomTax::ColRate), 6));
    // Only an existing row with code 0 is the deduction. While a row is being added the rate stays
    // visible, whatever code it carries.
    const bool deduction = Mode() == ModeModify && record.GetCode().trimmed() == QLatin1String("0");
    m_startLabel->setText(deduction ? QStringLiteral("&B.金额：") : QStringLiteral("&B.起点金额："));
    // Visibility is set in both directions on each load, because the list dialog keeps one
    // instance of this dialog for all rows. A hidden rate field still holds the record's rate,
    // which CheckAndAccept writes back.
    for (QWidget* w : {static_cast<QWidget*>(m_rateLabel), static_cast<QWidget*>(m_rate), static_cast<QWidget*>(m_percent)})
        w->setVisible(!deduction);
    return 1;
}

// Copies the typed values into the record before the base goes on, so that the base works with the
// new start and rate and not with those loaded.
int CQoIncomTaxModifyDlg::CheckAndAccept()
{
    Record().GetDouble(CQoIncomTax::ColStart) = numberOf(m_start->text());
    Record().GetDouble(CQoIncomTax::ColRate) = numberOf(m_rate->text());
    return CQosetModifyDlg::CheckAndAccept();
}

// Explains the number and description fields in terms of this table, where code 0 is the yearly
// deduction and the brackets count up from 1. Other controls keep the base's tip.
QString CQoIncomTaxModifyDlg::GetCtrlTip(int ctrlId)
{
    if (ctrlId == 1406)
        return QStringLiteral("序号为0表示“基本费用扣除额(年度)”，")
            + QStringLiteral("其余表示应税所得额对应的税率档次，从小到大，从1开始编排序号。");
    if (ctrlId == 1407)
        return QStringLiteral("说明税率对应的应税所得额起止数。");
    return CQosetModifyDlg::GetCtrlTip(ctrlId);
}

// ----------------------------------------------------------------------------- the calculator

CQoIncomTaxDlg::CQoIncomTaxDlg(CQodbs* db, bool offerSend, QWidget* parent)
    : CQosetDlg(776, CQoIncomTax(), db, 0, 0, QString(), parent), m_offerSend(offerSend)
{
    setWindowTitle(QStringLiteral("薪酬所得税税率"));
    SetItemDialog(new CQoIncomTaxModifyDlg(db, this));
    Panel().unitSetting = 0;
    Panel().treeAllowed = 0;

    auto* grid = new QGridLayout;
    // The ids 1040 and 1041 also occur in the row dialog, where they mark start and rate, so an id
    // is only meaningful together with its dialog.
    const auto edit = [this](int id, bool readOnly) {
        auto* e = new CQoEdit(this);
        SetCtrlId(e, id);
        e->setReadOnly(readOnly);
        e->setAlignment(Qt::AlignRight);
        return e;
    };
    m_salary = edit(1040, false);
    m_deduction = edit(1043, true);
    m_other = edit(1042, false);
    m_tax = edit(1041, true);
    auto* salaryLabel = new QLabel(QStringLiteral("&G.薪酬数："), this);
    salaryLabel->setBuddy(m_salary);
    auto* otherLabel = new QLabel(QStringLiteral("&Q.其他扣除数："), this);
    otherLabel->setBuddy(m_other);
    grid->addWidget(salaryLabel, 0, 0);
    grid->addWidget(m_salary, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("元"), this), 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("基本扣除数："), this), 0, 3);
    grid->addWidget(m_deduction, 0, 4);
    grid->addWidget(otherLabel, 1, 0);
    grid->addWidget(m_other, 1, 1);
    auto* taxLabel = new QLabel(QStringLiteral("&T.税金数："), this);
    taxLabel->setBuddy(m_tax);
    grid->addWidget(taxLabel, 1, 3);
    grid->addWidget(m_tax, 1, 4);
    auto* defaults = new QPushButton(QStringLiteral("&F.取默认值"), this);
    SetCtrlId(defaults, 1243);
    m_send = new QPushButton(QStringLiteral("&S.送数"), this);
    SetCtrlId(m_send, 1417);
    grid->addWidget(defaults, 2, 3);
    grid->addWidget(m_send, 2, 4);
    // Places the calculator just before the last item of the base's layout.
    if (auto* box = qobject_cast<QVBoxLayout*>(layout()))
        box->insertLayout(box->count() - 1, grid);
    // Only the two editable fields trigger a recalculation. OnAmountChanged itself sets the
    // deduction and the tax, and since those are not connected it cannot call itself again.
    connect(m_salary, &QLineEdit::textChanged, this, [this] { OnAmountChanged(); });
    connect(m_other, &QLineEdit::textChanged, this, [this] { OnAmountChanged(); });
    connect(defaults, &QPushButton::clicked, this, [this] { SetDefaults(); });
    connect(m_send, &QPushButton::clicked, this, [this] { OnSend(); });
}

void CQoIncomTaxDlg::OnInitDialog()
{
    CQodbs* db = Panel().db;
    // A missing connection is given the same -1 as a failed count, so one test covers both.
    const int rows = db ? db->CountRecords(CQoIncomTax().GetTableName(0), QString(), QString()) : -1;
    if (rows < 0) {
        // Queued so that the dialog is rejected from the event loop and not in the middle of its
        // own initialisation. The base initialisation is skipped in this case.
        QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
        return;
    }
    // The defaults go in before the base initialises, so that it already finds them. If this fails
    // the error is shown and the dialog still opens, with a table that has no rows.
    if (rows == 0 && !InstallDefaultIncomeTaxTable(db))
        db->ShowLastError();
    CQosetDlg::OnInitDialog();
    m_salary->SetInputFormat(QStringLiteral("NUMBER 0"), 16, 2);
    m_other->SetInputFormat(QStringLiteral("NUMBER 0"), 16, 2);
    m_send->setEnabled(m_offerSend);
    List()->setToolTip(QStringLiteral("　　薪酬新得税税率表，若与实际不符，可增加、删除、修改之。\n") + List()->toolTip()
                       + QStringLiteral("\n　　任何位置，任何时候，按下Shift+F12键，可以调出计税器算税。"));
    // Shows the deduction and a first tax before anything is typed.
    OnAmountChanged();
}

void CQoIncomTaxDlg::OnViewCommand()
{
    OnAmountChanged();
}

// Taxable amount is salary less basic deduction less other deductions. With a first row of 60000,
// a salary of 100,000 and other deductions of 10,000, the brackets are applied to 30000.
void CQoIncomTaxDlg::OnAmountChanged()
{
    QList<CQords> rows;
    // A failed read is treated like an empty table: the deduction field is cleared, 0 is deducted
    // and ComputeIncomeTax receives no brackets.
    if (loadTable(Panel().db, rows) < 0)
        rows.clear();
    double deduction = 0;
    if (!rows.isEmpty()) {
        // The deduction is recognised by its place, not its code, so this relies on row 0 being
        // present. It is removed afterwards because ComputeIncomeTax expects brackets only.
        deduction = rows.first().GetDouble(CQoIncomTax::ColStart);
        m_deduction->setText(FormatNumberPrefixed(0, 2, 2, true, QString(), deduction).trimmed());
        rows.removeFirst();
    } else {
        m_deduction->clear();
    }
    const double taxable = numberOf(m_salary->text()) - deduction - numberOf(m_other->text());
    const double tax = ComputeIncomeTax(taxable, rows);
    m_tax->setText(FormatNumberPrefixed(0, 2, 2, false, QString(), tax).trimmed());
}

// Anything but Yes leaves the table alone. A failed reset also keeps the old rows, as the
// replacement is all or none, so the views are refilled and the tax recomputed only after success.
void CQoIncomTaxDlg::SetDefaults()
{
    if (QoAskQuestion(QStringLiteral("真的要取默认值吗？"), QoMsgYesNoCancel) != QoAnswerYes)
        return;
    CQodbs* db = Panel().db;
    if (!ResetIncomeTaxTable(db)) {
        db->ShowLastError();
        return;
    }
    RefillViews();
    OnAmountChanged();
}

void CQoIncomTaxDlg::OnSend()
{
    // Recomputes first, so that the number sent matches the table as stored now. Accepted then
    // tells the installed handler to fetch SentText().
    OnAmountChanged();
    m_sent = m_tax->text();
    m_sent.remove(u',');
    done(QDialog::Accepted);
}

// Does nothing without an application object. The handler's value decides whether sending is
// offered; it returns 1 and fills result, which may be null, only when the dialog was accepted.
void InstallIncomeTaxDialog()
{
    if (CQoApp* app = GetQoApp())
        app->SetIncomeTaxDialog([](CQodbs* db, int value, QString* result) {
            CQoIncomTaxDlg dialog(db, value != 0, GetKelApp()->GetMainWindow());
            if (dialog.exec() != QDialog::Accepted)
                return 0;
            if (result)
                *result = dialog.SentText();
            return 1;
        });
}

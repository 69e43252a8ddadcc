/*
 * Lists the indicator balances that belong to one bill line and can hand a chosen row back to the
 * caller. The link between the controlling and the controlled account is resolved first and
 * decides which columns exist; the rows are then queried through the same link and written in the
 * same column order. If the link cannot be resolved, the dialog does not open. The list and the
 * stored rows share one index, which is how a selection becomes a record. ShowIndicatorBalance
 * runs the whole sequence for a document.
 */
#include "budget/YzYeDlg.h"

#include "codetables/CQodw.h"
#include "controls/app/CommandIds.h"
#include "controls/app/CtrlIds.h"
#include "controls/app/ListControlHelpers.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/RecordSql.h"
#include "foundation/util/MessageSink.h"
#include "foundation/util/NumberText.h"
#include "ledger/CwDoc.h"
#include "views/ViewDialogs.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QVBoxLayout>

namespace {

constexpr int kTemplate = 982;
constexpr int kOpen = 43005;

QString amountCell(double value)
{
    return FormatNumberPrefixed(0, 2, 2, false, QString(), value).trimmed();
}

} // namespace

// ----------------------------------------------------------------------------- the list

CYzYeList::CYzYeList(QWidget* parent)
    : CQoListCtrl(parent)
{
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setAllColumnsShowFocus(true);
}

void CYzYeList::BuildContextMenu(QMenu* menu)
{
    // Deleting an action also takes it out of the menu. IsCmdAllowed refuses the same commands
    // except Copy, so a change to one set usually concerns the other.
    for (const int id : {QoCmd::Cut, QoCmd::Copy, QoCmd::Paste, 43004, 43006, 43007})
        delete FindMenuCommand(menu, id);
    auto* dlg = qobject_cast<CYzYeDlg*>(window());
    if (!dlg || !dlg->IsChooseMode())
        delete FindMenuCommand(menu, kOpen);
}

int CYzYeList::IsCmdAllowed(int commandId)
{
    switch (commandId) {
    case kOpen: {
        // The dialog is found through the list's window, so the open command is off in a window of
        // another class.
        auto* dlg = qobject_cast<CYzYeDlg*>(window());
        return dlg && dlg->IsChooseMode() ? 1 : 0;
    }
    case QoCmd::Cut:
    case QoCmd::Paste:
    case 43004:
    case 43006:
    case 43007:
        return 0;
    default:
        return 1;
    }
}

void CYzYeList::GetIconIds(QList<unsigned>& ids)
{
    ids << 548;
}

int CYzYeList::GetRegName(int& id, QString& title)
{
    auto* dlg = qobject_cast<CQoDlg*>(window());
    // The hosting dialog lends its own template number; 982 serves when the window is not a
    // CQoDlg.
    id = dlg ? dlg->TemplateId() : kTemplate;
    title = QStringLiteral("指标余额表");
    return 1;
}

void CYzYeList::OpenItem()
{
    // Checked first, so that a disabled open command cannot trigger the dialog's OK.
    if (!IsCmdEnabled(kOpen))
        return;
    if (auto* dlg = qobject_cast<CQoDlg*>(window()))
        dlg->OnOK();
}

// ----------------------------------------------------------------------------- the dialog

CYzYeDlg::CYzYeDlg(QString* unitCode, CQodbs* db, int book, bool choose, const CCwBill& line, bool isNew,
                   const CCwBill* header, QWidget* parent)
    : CQoVrlDlg(kTemplate, unitCode, db, parent)
    , m_book(book)
    , m_choose(choose)
    , m_line(line)
    , m_isNew(isNew)
    , m_header(header ? *header : CCwBill())
{
    setWindowTitle(QStringLiteral("预算指标余额表"));
    auto* layout = new QVBoxLayout(this);
    auto* accounts = new QHBoxLayout;
    m_controlling = new QLineEdit(this);
    m_controlled = new QLineEdit(this);
    for (QLineEdit* edit : {m_controlling, m_controlled})
        edit->setReadOnly(true);
    SetCtrlId(m_controlling, 1163);
    SetCtrlId(m_controlled, 1164);
    accounts->addWidget(m_controlling, 1);
    accounts->addWidget(new QLabel(QStringLiteral("--->"), this));
    accounts->addWidget(m_controlled, 1);
    layout->addLayout(accounts);
    m_list = new CYzYeList(this);
    m_list->SetDb(db);
    SetCtrlId(m_list, 1179);
    layout->addWidget(m_list, 1);
    // Enter (and the list's open command) is OK, which closes only in choose mode.
    SetDefaultId(1);
    resize(1000, 280);
}

int CYzYeDlg::DoModal()
{
    // LoadLink has already shown its message when this gives up, so the caller needs no message of
    // its own.
    if (!m_linked && !LoadLink())
        return QDialog::Rejected;
    return QoRunDialog(this);
}

bool CYzYeDlg::LoadLink()
{
    CQodbs* db = Db();
    int resolved = 0;
    {
        // Errors are held back while the link is resolved and reported once below, with a fixed
        // text when the connection has none to give.
        CQoShowErrors quiet(db, false);
        resolved = ResolveIndicatorLink(db, m_line, m_book, m_link);
    }
    if (resolved != 1) {
        const QString error = db->GetLastError();
        QoShowMessage(error.isEmpty() ? QStringLiteral("有错误") : error, QoMsgKind::Error);
        return false;
    }
    {
        CQoShowErrors quiet(db, false);
        m_groups.clear();
        CQoPrj groups;
        CQordsSql::Select(groups, db, QoAccountGroups, QStringLiteral("Order By KNO"), &m_groups);
    }
    m_controlling->setText(m_link.controlling.ExpandKeyTemplate(QStringLiteral("KNO NA")));
    m_controlled->setText(m_link.controlled.ExpandKeyTemplate(QStringLiteral("KNO NA")));

    QList<int> widths;
    QStringList captions;
    QList<int> formats;
    const auto add = [&](int width, const QString& caption, int format) {
        widths << width;
        captions << caption;
        formats << format;
    };
    // From here the columns must follow the order in which FillBalances adds its cells: unit,
    // shared groups, three figures. Both places test unitFlag and SharesGroup; if one changes
    // alone, values slide under the wrong captions.
    if (m_link.unitFlag)
        add(180, QStringLiteral("单位"), QoColumnLeft);
    for (int g = 0; g < kQoAuxGroups; ++g) {
        if (!m_link.SharesGroup(g))
            continue;
        // A group is looked up by its two-digit index: group 2 is found as "02" and its column is
        // headed "C." and the name. A group missing from the table keeps its column, with the
        // letter alone.
        const int at = CQoset::FindCodeInArray(ZeroPadInt(g, 2), m_groups);
        const QString name = at >= 0 ? m_groups.at(at).GetName() : QString();
        add(180, QStringLiteral("%1.%2").arg(QChar(u'A' + g), name), QoColumnLeft);
    }
    add(100, QStringLiteral("指标数"), QoColumnRight);
    // The word for the used part: distributed in book 5, otherwise spent when the controlled
    // account's direction is positive and completed when it is not. The second figure is then
    // headed 已使用数, for instance.
    const QString used = m_book == QoLedgerBook5 ? QStringLiteral("分配")
        : m_link.controlled.GetLong(CQoPrj::ColDirection) > 0 ? QStringLiteral("使用")
                                                              : QStringLiteral("完成");
    add(100, QStringLiteral("已%1数").arg(used), QoColumnRight);
    add(100, QStringLiteral("余额"), QoColumnRight);
    m_list->InsertColumns(widths, captions, formats);
    // Set only at the end, so a failed attempt can be repeated, while a successful one is not run
    // again and does not insert the columns twice.
    m_linked = true;
    return true;
}

void CYzYeDlg::FillBalances()
{
    CQodbs* db = Db();
    // List and rows are emptied together, because a position in the list is later used as an index
    // into m_rows.
    m_list->clear();
    m_rows.clear();
    int n = 0;
    {
        CQoShowErrors quiet(db, false);
        n = QueryIndicatorBalance(db, m_line, m_book, m_link, m_rows, m_isNew, m_header);
    }
    // Only a negative count is an error. No rows at all is a normal result and leaves the list
    // empty without a message.
    if (n < 0) {
        const QString error = db->GetLastError();
        QoShowMessage(error.isEmpty() ? QStringLiteral("有错误") : error, QoMsgKind::Error);
        return;
    }
    CQoShowErrors quiet(db, false);
    for (const CCwBill& row : m_rows) {
        QStringList cells;
        if (m_link.unitFlag) {
            CQodw unit;
            // A code that is not found in its table is shown bare, so the row still tells which
            // unit it is about.
            cells << (!row.GetUnit().isEmpty() && unit.FindByCode(db, row.GetUnit(), 0) > 0
                          ? unit.ExpandKeyTemplate(QStringLiteral("KNO NA"))
                          : row.GetUnit());
        }
        for (int g = 0; g < kQoAuxGroups; ++g) {
            if (!m_link.SharesGroup(g))
                continue;
            const QString code = row.GetStr(CCwBill::ColAux0 + g);
            CQoPrj subject;
            // Subjects are looked up under the unit of the bill line, not that of the balance row.
            cells << (!code.isEmpty() && subject.FindByUnitCode(db, QoAccountSubjects + g, m_line.GetUnit(), code, 0) > 0
                          ? subject.ExpandKeyTemplate(QStringLiteral("KNO NA"))
                          : code);
        }
        // The query delivers its figures in the amount, quantity and foreign fields, which here
        // stand for the indicator, the used part and the balance, in the order of the captions.
        cells << amountCell(row.GetDouble(CCwBill::ColAmount)) << amountCell(row.GetDouble(CCwBill::ColQuantity))
              << amountCell(row.GetDouble(CCwBill::ColForeign));
        AppendListRow(m_list, cells, 0);
    }
}

void CYzYeDlg::OnInitDialog()
{
    CQoVrlDlg::OnInitDialog();
    m_list->Reload();
    // After DoModal the link already stands; this covers a dialog that was started another way.
    if (!m_linked && !LoadLink()) {
        reject();
        return;
    }
    FillBalances();
}

int CYzYeDlg::CheckAndAccept()
{
    if (!m_choose)
        return 0;
    QList<int> selected;
    // Exactly one row must be selected; with none or several, OK is refused.
    if (GetListSelectedItems(m_list, selected) != 1)
        return 0;
    m_chosen = selected.first();
    return 1;
}

int CYzYeDlg::GetRectValueName(QString* out)
{
    QString name;
    const int resizable = CQoVrlDlg::GetRectValueName(&name);
    // The book number is appended so that each book has a name of its own: book 5 adds "_5". When
    // the base class returns 0, out stays untouched.
    if (resizable && out)
        *out = name + QStringLiteral("_%1").arg(m_book);
    return resizable;
}

// On false, chosen keeps its value. Outside choose mode that is the expected result, since
// CheckAndAccept then refuses every OK.
bool ShowIndicatorBalance(CCwDoc* doc, bool choose, const CCwBill& line, CCwBill& chosen, QWidget* parent)
{
    const bool isNew = doc->OpenMode() == 0;
    CCwBill header;
    if (const CCwBill* current = doc->GetHeaderRecord())
        header = *current;
    // For a document that is not new, month and number are taken from the second header record and
    // the other fields from the current one, so the balance query sees this mixture.
    if (const CCwBill* stored = doc->GetSecondHeaderRecord(); stored && !isNew) {
        header.GetStr(CCwBill::ColMonth) = stored->GetStr(CCwBill::ColMonth);
        header.GetStr(CCwBill::ColNumber) = stored->GetStr(CCwBill::ColNumber);
    }
    CYzYeDlg dlg(nullptr, doc->Db(), doc->ModuleNumber(), choose, line, isNew, &header, parent);
    if (dlg.DoModal() != QDialog::Accepted || dlg.ChosenRow() < 0 || dlg.ChosenRow() >= dlg.Rows().size())
        return false;
    chosen = dlg.Rows().at(dlg.ChosenRow());
    return true;
}

/*
 * Lets the user edit voucher data collectors: a list dialog opens an item dialog for the
 * interface, the fields taken from it directly, the link fields and the account links. The item
 * dialog holds a working copy of the collector, its links and the interface's columns, which the
 * three grids read and write through their owner pointer. A field choice reads the grids back
 * quietly and rebuilds the link grid, whose columns follow from the fields. On accept the grids
 * are read again, errors are reported, the copy goes into the record, and collector and links are
 * stored together.
 */
#include "vouchers/external/ZwDrvDlg.h"

#include "accounts/AccountLookup.h"
#include "accounts/CQoPrj.h"
#include "codetables/CQodw.h"
#include "controls/app/CtrlIds.h"
#include "controls/dialogs/CQoEdit.h"
#include "controls/grid/GridEditors.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/RecordSql.h"
#include "foundation/util/MessageSink.h"
#include "foundation/util/TextPieces.h"
#include "ledger/CCwBill.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

namespace {

// Empty until SetZwDrvFieldLoader fills it. Without a loader no interface counts as found, so
// CheckAndAccept refuses every collector.
ZwDrvFieldLoader& zwFieldLoader()
{
    static ZwDrvFieldLoader loader;
    return loader;
}

// While this is empty, LoadItem leaves the interface combo without entries.
ZwDrvInterfaceLister& zwInterfaceLister()
{
    static ZwDrvInterfaceLister lister;
    return lister;
}

// While this is empty, ToggleCheck falls back to the PickAccount dialog.
CZwsDrvGrid::AccountPicker& zwAccountPicker()
{
    static CZwsDrvGrid::AccountPicker picker;
    return picker;
}

// The failing cell becomes current and, unless the read-back is silent, the reason is shown.
bool zwGridFails(CMSFlexGrid* grid, CQodbs* db, int row, int col)
{
    // Callers may mark a row that does not exist: CollectLinks marks row 1 even when the grid has
    // only its header. The current cell then stays where it is, but the failure is still reported.
    if (row >= grid->FixedRows() && row < grid->Rows()) {
        grid->SetRow(row);
        grid->SetCol(col);
    }
    if (db->GetShowErrors()) {
        const QString text = db->GetLastError();
        QoShowMessage(text.isEmpty() ? QStringLiteral("有错误") : text, QoMsgKind::Error);
    }
    return false;
}

// The interface field's name, with its caption after a space when that says more.
QString zwFieldText(const CQoDbColArray& columns, const QString& name)
{
    // A name the interface does not have is returned unchanged, so a stored field stays visible
    // after the interface has changed, until CollectFields rejects it.
    const int found = FindColumn(name, columns);
    if (found < 0 || name.isEmpty())
        return name;
    const CQoDbCol& column = columns.at(found);
    if (column.caption.isEmpty() || column.caption == name)
        return name;
    // The name must come first and be followed by a space, because CollectFields gets it back with
    // GetFirstWord.
    return name + u' ' + column.caption;
}

// Builds its entries by the same rule as zwFieldText, so a cell's text equals the entry for its
// field. The empty first entry lets the user take a field out again.
void zwFillFieldCombo(QComboBox* combo, const CQoDbColArray& columns)
{
    combo->clear();
    combo->addItem(QString());
    for (const CQoDbCol& column : columns) {
        if (!column.caption.isEmpty() && column.caption != column.field)
            combo->addItem(column.field + u' ' + column.caption);
        else
            combo->addItem(column.field);
    }
}

} // namespace

// Hands back the loader that was set before, so a caller can restore it later.
ZwDrvFieldLoader SetZwDrvFieldLoader(ZwDrvFieldLoader loader)
{
    return std::exchange(zwFieldLoader(), std::move(loader));
}

ZwDrvInterfaceLister SetZwDrvInterfaceLister(ZwDrvInterfaceLister lister)
{
    return std::exchange(zwInterfaceLister(), std::move(lister));
}

// ---------------------------------------------------------------------------------------------
// Fields taken directly

CZwDrvCkGrid::CZwDrvCkGrid(CZwDrvModifyDlg* owner, QWidget* parent)
    : CMSFlexGrid(parent), m_owner(owner)
{
}

// Editor kind 1 is the combo: GetCellValue tests for it before filling the list, so the two must
// change together.
CQoGridCol CZwDrvCkGrid::GetDefaultColumnDesc(int, int col)
{
    CQoGridCol d;
    if (col == 0) {
        d.caption = QStringLiteral("项目");
        d.width = 1700;
        d.alignment = 7;
    } else {
        d.caption = QStringLiteral("字段");
        d.width = 2550;
        d.alignment = 1;
        d.locked = 0;
        d.editorKind = 1;
    }
    return d;
}

// Builds m_rowColumns along with the rows: grid row i + 1 shows collector column m_rowColumns[i].
// CollectFields and its error marking depend on this mapping, so rows must not be added or
// reordered without it.
void CZwDrvCkGrid::FillRows()
{
    SetTextMatrix(0, 0, GetDefaultColumnDesc(0, 0).caption);
    SetTextMatrix(0, 1, GetDefaultColumnDesc(0, 1).caption);
    m_rowColumns.clear();
    QStringList captions;
    const auto add = [&](int column, const QString& caption) {
        m_rowColumns << column;
        captions << caption + QStringLiteral("：");
    };
    add(CZwDrv::ColAccount, QStringLiteral("会计科目"));
    add(CZwDrv::ColDebitAccount, QStringLiteral("借方会计科目"));
    add(CZwDrv::ColCreditAccount, QStringLiteral("贷方会计科目"));
    QMap<int, CQoPrj> groups;
    // Without a connection, or when the groups cannot be loaded, the grid has no auxiliary rows,
    // only those for accounts and amounts.
    if (m_owner->Conn() && LoadAuxiliaryGroups(m_owner->Conn(), groups)) {
        // The group index gives both letter and column: key 2 becomes "C." plus the group's name
        // and collector column 8 + 2 = 10.
        for (auto it = groups.cbegin(); it != groups.cend(); ++it)
            add(CZwDrv::ColAux0 + it.key(), QStringLiteral("%1.%2").arg(QChar(u'A' + it.key())).arg(it->GetName()));
    }
    add(CZwDrv::ColAmount, QStringLiteral("金额"));
    add(CZwDrv::ColDebitAmount, QStringLiteral("借方金额"));
    add(CZwDrv::ColCreditAmount, QStringLiteral("贷方金额"));
    SetRows(1 + int(m_rowColumns.size()));
    const CZwDrv& c = m_owner->Collector();
    for (int i = 0; i < m_rowColumns.size(); ++i) {
        SetTextMatrix(i + 1, 0, captions.at(i));
        SetTextMatrix(i + 1, 1, zwFieldText(m_owner->InterfaceColumns(), c.GetStr(m_rowColumns.at(i))));
    }
}

// The list is refilled before the base class handles the cell, so it offers the fields of the
// interface chosen now.
QString CZwDrvCkGrid::GetCellValue(int row, int col)
{
    if (GetColumnDesc(row, col).editorKind == 1)
        zwFillFieldCombo(ComboEditor(), m_owner->InterfaceColumns());
    return CMSFlexGrid::GetCellValue(row, col);
}

// The link grid's columns depend on the fields chosen here, so each choice rebuilds it.
// CZwDrvNeedGrid inherits this for the link fields.
void CZwDrvCkGrid::OnEditorComboChanged()
{
    CMSFlexGrid::OnEditorComboChanged();
    m_owner->RefreshLinkGrid();
}

// Reads the whole grid even after an error, so that quiet callers, which ignore the result, still
// get every usable field into the collector. Only the first failure is marked and reported.
bool CZwDrvCkGrid::CollectFields()
{
    CZwDrv& c = m_owner->Collector();
    CQodbs* db = m_owner->Conn();
    // Clears columns 5 to 25, including auxiliary columns that have no row in the grid. Only
    // fields present in a row are set again below.
    for (int col = CZwDrv::ColAccount; col <= CZwDrv::ColCreditAmount; ++col)
        c.GetStr(col).clear();
    int marked = -1;
    for (int i = 0; i < m_rowColumns.size() && i + 1 < Rows(); ++i) {
        QString name = GetFirstWord(TextMatrix(i + 1, 1).trimmed());
        if (!name.isEmpty() && FindColumn(name, m_owner->InterfaceColumns()) < 0) {
            if (marked < 0) {
                db->SetErrorText(name + QStringLiteral("不存在"));
                marked = i + 1;
            }
            // An unknown name is stored as empty, so the collector never takes a field the
            // interface lacks.
            name.clear();
        }
        c.GetStr(m_rowColumns.at(i)) = name;
    }
    // The checks below empty what they reject; the first failure found is the one shown.
    QString message = marked >= 0 ? db->GetLastError() : QString();
    if (!c.CheckDuplicateFields(db, CZwDrv::ColAccount, CZwDrv::ColCreditAmount) && marked < 0) {
        // The error field holds a collector column, which has to be turned into a row. With
        // auxiliary groups 0 and 1 the rows stand for columns 5, 6, 7, 8, 9, 23, 24 and 25, so a
        // duplicate in column 23 is index 5 and marks row 6.
        marked = int(m_rowColumns.indexOf(db->GetErrorField().toInt())) + 1;
        message = db->GetLastError();
    }
    if (!c.CheckExclusiveFields(db) && marked < 0) {
        // This check names no column here, so the first row is marked.
        marked = 1;
        message = db->GetLastError();
    }
    if (marked >= 0) {
        // Later checks may have replaced the connection's error text, so the message belonging to
        // the marked row is put back before it is shown.
        db->SetErrorText(message);
        return zwGridFails(this, db, marked, 1);
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Link fields

CZwDrvNeedGrid::CZwDrvNeedGrid(CZwDrvModifyDlg* owner, QWidget* parent)
    : CZwDrvCkGrid(owner, parent)
{
}

CQoGridCol CZwDrvNeedGrid::GetDefaultColumnDesc(int row, int col)
{
    CQoGridCol d = CZwDrvCkGrid::GetDefaultColumnDesc(row, col);
    if (col == 0) {
        d.caption.clear();
        d.width = 300;
        d.alignment = 4;
    } else {
        d.width = 2800;
    }
    return d;
}

// Shows only the link fields in use, numbered from 1 without gaps, so the row number need not
// match the V index.
void CZwDrvNeedGrid::FillRows()
{
    SetTextMatrix(0, 1, GetDefaultColumnDesc(0, 1).caption);
    m_rowColumns.clear();
    const CZwDrv& c = m_owner->Collector();
    for (int i = 0; i < kZwDrvLinkFields; ++i) {
        if (c.Has(CZwDrv::ColLink0 + i))
            m_rowColumns << CZwDrv::ColLink0 + i;
    }
    SetRows(1 + int(m_rowColumns.size()));
    for (int i = 0; i < m_rowColumns.size(); ++i) {
        SetTextMatrix(i + 1, 0, QString::number(i + 1));
        SetTextMatrix(i + 1, 1, zwFieldText(m_owner->InterfaceColumns(), c.GetStr(m_rowColumns.at(i))));
    }
}

// Unlike the base version, this packs the fields: empty rows and unknown names take no place. Rows
// "a", "", "b" give V0 = a and V1 = b, with rowOfField holding 1 and 3.
bool CZwDrvNeedGrid::CollectFields()
{
    CZwDrv& c = m_owner->Collector();
    CQodbs* db = m_owner->Conn();
    for (int i = 0; i < kZwDrvLinkFields; ++i)
        c.GetStr(CZwDrv::ColLink0 + i).clear();
    int marked = -1;
    int taken = 0;
    QList<int> rowOfField;
    // Runs over the grid's rows and not over m_rowColumns, so rows beyond those FillRows made are
    // read as well.
    for (int row = 1; row < Rows(); ++row) {
        QString name = GetFirstWord(TextMatrix(row, 1).trimmed());
        if (name.isEmpty())
            continue;
        if (FindColumn(name, m_owner->InterfaceColumns()) < 0) {
            if (marked < 0) {
                db->SetErrorText(name + QStringLiteral("不存在"));
                marked = row;
            }
            continue;
        }
        // Only a further valid field after the tenth is an error; empty or unknown rows were
        // skipped before this point.
        if (taken == kZwDrvLinkFields) {
            if (marked < 0) {
                db->SetErrorText(QStringLiteral("关联字段最多只能有%1个").arg(kZwDrvLinkFields));
                marked = row;
            }
            break;
        }
        c.GetStr(CZwDrv::ColLink0 + taken) = name;
        rowOfField << row;
        ++taken;
    }
    // Kept because the duplicate check writes its own error text, while an earlier marked row must
    // be shown with its own message.
    const QString first = db->GetLastError();
    if (!c.CheckDuplicateFields(db, CZwDrv::ColLink0, CZwDrv::ColLast)) {
        if (marked < 0)
            marked = rowOfField.value(db->GetErrorField().toInt() - CZwDrv::ColLink0, 1);
        else
            db->SetErrorText(first);
    }
    if (marked >= 0)
        return zwGridFails(this, db, marked, 1);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Account links

CZwsDrvGrid::CZwsDrvGrid(CZwDrvModifyDlg* owner, QWidget* parent)
    : CMSFlexGrid(parent), m_owner(owner)
{
}

// Returns the former picker so that it can be restored. The picker gets the current account text,
// may replace it, and returns whether an account was chosen.
CZwsDrvGrid::AccountPicker CZwsDrvGrid::SetAccountPicker(AccountPicker picker)
{
    return std::exchange(zwAccountPicker(), std::move(picker));
}

CQoGridCol CZwsDrvGrid::GetDefaultColumnDesc(int, int col)
{
    CQoGridCol d;
    if (col == 0) {
        d.width = 500;
        d.alignment = 4;
        return d;
    }
    // Grid column 0 holds the row number, so link columns are shifted by one. m_shown must be up
    // to date before the base class asks for descriptions; an index outside it gives -1.
    const int column = m_shown.value(col - 1, -1);
    d.caption = m_owner->Collector().GetLinkColumnCaption(m_owner->InterfaceColumns(), column);
    d.locked = UsesLinks() ? 0 : 1;
    if (column == CZwsDrv::ColDirection) {
        d.width = 700;
        d.alignment = 4;
        d.editorKind = 1;
    } else if (column == CZwsDrv::ColAccount) {
        d.width = 4000;
        d.alignment = 1;
        d.editorKind = 2;
    } else {
        d.width = 3000;
        d.alignment = 1;
    }
    return d;
}

// Which columns appear depends on the collector's fields, so both field grids are read back first.
// This happens quietly, since half-finished input is normal while editing; CheckAndAccept reports
// the errors.
void CZwsDrvGrid::SetupColumns()
{
    {
        CQoShowErrors quiet(m_owner->Conn(), false);
        m_owner->FieldGrid()->CollectFields();
        m_owner->LinkFieldGrid()->CollectFields();
    }
    m_owner->Collector().GetLinkColumns(m_shown);
    // Empties only the list in memory, but the rows are gone from the dialog: choosing linked
    // fields again starts without links.
    if (!UsesLinks())
        m_owner->Links().clear();
    CMSFlexGrid::SetupColumns();
}

void CZwsDrvGrid::FillRows()
{
    for (int c = 1; c < Cols(); ++c)
        SetTextMatrix(0, c, GetDefaultColumnDesc(0, c).caption);
    const QList<CQords>& links = m_owner->Links();
    SetRows(1 + int(links.size()));
    for (int r = 0; r < links.size(); ++r) {
        const CZwsDrv link(links.at(r));
        SetTextMatrix(r + 1, 0, QString::number(r + 1));
        for (int c = 0; c < m_shown.size(); ++c) {
            const int column = m_shown.at(c);
            QString text;
            if (column == CZwsDrv::ColDirection) {
                // The sign carries the direction: negative is credit, while zero and positive
                // values show as debit. CollectLinks writes back -1 or 1.
                text = link.GetLong(CZwsDrv::ColDirection) < 0 ? QStringLiteral("贷") : QStringLiteral("借");
            } else if (column == CZwsDrv::ColAccount) {
                text = link.GetAccountKey();
                CQoPrj account;
                // Silent, because a link may name an account that the unit does not have. The cell
                // then shows the stored key; otherwise it shows code and name, of which the
                // read-back keeps only the first word.
                CQoShowErrors quiet(m_owner->Conn(), false);
                if (!text.isEmpty()
                    && account.CheckAccountEntry(m_owner->Conn(), QoAccountLedger, true, true, 0, text,
                                                 m_owner->LinkUnit()))
                    text = account.GetCode() + u' ' + account.GetName();
            } else {
                text = link.GetStr(column);
            }
            SetTextMatrix(r + 1, c + 1, text);
        }
    }
}

QString CZwsDrvGrid::GetCellValue(int row, int col)
{
    if (m_shown.value(col - 1, -1) == CZwsDrv::ColDirection) {
        QComboBox* combo = ComboEditor();
        combo->clear();
        combo->addItems({QStringLiteral("借"), QStringLiteral("贷")});
    }
    return CMSFlexGrid::GetCellValue(row, col);
}

// Acts only in the account column. Text in an open editor takes precedence over the cell's, so the
// picker starts from what the user has typed so far.
void CZwsDrvGrid::ToggleCheck()
{
    const int row = Row();
    const int col = Col();
    if (m_shown.value(col - 1, -1) != CZwsDrv::ColAccount)
        return;
    QString composite = GetFirstWord(TextMatrix(row, col).trimmed());
    if (CQoGridEdit* edit = EditEditor(); edit && edit->isVisibleTo(viewport()))
        composite = GetFirstWord(edit->text().trimmed());
    bool picked = false;
    if (zwAccountPicker())
        picked = zwAccountPicker()(composite);
    else
        picked = PickAccount(m_owner->LinkUnit(), m_owner->Conn(), QoAccountLedger, 1, true, composite, -1, this) == 1;
    if (!picked)
        return;
    // Editor and cell both get the picked account before the edit is ended, so the old text cannot
    // come back from either of them.
    if (CQoGridEdit* edit = EditEditor())
        edit->setText(composite);
    SetTextMatrix(row, col, composite);
    EndCellEdit();
    HideCellEditors();
}

// Rebuilds the owner's links from the grid. Rows after a failure are still read, so
// RefreshLinkGrid, which ignores the result, does not lose them. When links are not used, the list
// ends empty and this is a success.
bool CZwsDrvGrid::CollectLinks()
{
    QList<CQords>& links = m_owner->Links();
    links.clear();
    if (!UsesLinks())
        return true;
    CQodbs* db = m_owner->Conn();
    const CZwDrv& collector = m_owner->Collector();
    const QString unit = m_owner->LinkUnit();
    int markRow = -1;
    int markCol = -1;
    // Keeps the first failure only. An empty message means that the account check has already left
    // its reason in the connection.
    const auto mark = [&](int r, int c, const QString& message) {
        if (markRow >= 0)
            return;
        if (!message.isEmpty())
            db->SetErrorText(message);
        markRow = r;
        markCol = c;
    };
    for (int r = 1; r < Rows(); ++r) {
        bool blank = true;
        for (int c = 0; c < m_shown.size(); ++c) {
            // The direction does not count: a row holding nothing but "借" is blank and is skipped
            // without an error.
            if (m_shown.at(c) != CZwsDrv::ColDirection && !TextMatrix(r, c + 1).trimmed().isEmpty())
                blank = false;
        }
        if (blank)
            continue;
        CZwsDrv link;
        link.GetStr(CZwsDrv::ColCode) = collector.GetCode();
        for (int c = 0; c < m_shown.size(); ++c) {
            const int column = m_shown.at(c);
            const QString text = TextMatrix(r, c + 1);
            if (column == CZwsDrv::ColDirection) {
                if (text.trimmed().isEmpty())
                    mark(r, c + 1, QStringLiteral("没有指定方向"));
                link.GetLong(CZwsDrv::ColDirection) = text.trimmed() == QStringLiteral("贷") ? -1 : 1;
            } else if (column == CZwsDrv::ColAccount) {
                link.SetAccountKey(GetFirstWord(text.trimmed()));
                // After the first failure keys are stored but no longer checked, as another check
                // could overwrite the error text that belongs to the marked cell.
                if (markRow >= 0)
                    continue;
                const QString code = link.GetStr(CZwsDrv::ColAccount);
                CQoPrj account;
                if (account.CheckAccount(db, QoAccountLedger, &code, &unit) != 1) {
                    mark(r, c + 1, QString());
                    continue;
                }
                account.FindByUnitCode(db, QoAccountLedger, unit, code, 0);
                // A group the account does not use loses its subject. A group filled from an
                // interface field needs no subject in the link. The rest must name an existing
                // one: if the account uses groups 0 and 1 and the collector has P0, only group 1
                // is checked.
                for (int g = 0; g < kQoAuxGroups; ++g) {
                    QString& aux = link.GetStr(CZwsDrv::ColAux0 + g);
                    if (account.GetAuxiliaryModeAt(g) == 0) {
                        aux.clear();
                        continue;
                    }
                    if (collector.Has(CZwDrv::ColAux0 + g))
                        continue;
                    CQoPrj subject;
                    if (subject.CheckAccount(db, QoAccountSubjects + g, &aux, &unit) != 1) {
                        mark(r, c + 1, QString());
                        break;
                    }
                }
            } else {
                link.GetStr(column) = text;
            }
        }
        // Remembers the grid row, which differs from the list position once blank rows are
        // skipped: with rows 1 and 3 filled, the second link carries "3".
        link.Text3() = QString::number(r);
        links << link;
    }
    // A collector that uses links needs at least one. An earlier failure takes precedence over
    // this message.
    if (links.isEmpty() && markRow < 0)
        mark(1, 1, QStringLiteral("没有设置会计科目和外部数据关联表"));
    if (markRow >= 0)
        return zwGridFails(this, db, markRow, markCol);
    return true;
}

// ---------------------------------------------------------------------------------------------
// The item dialog

CZwDrvModifyDlg::CZwDrvModifyDlg(CQodbs* db, const CQodw* unit, QWidget* parent)
    : CQosetModifyDlg(973, db, parent), m_db(db), m_unit(unit)
{
    SetTable(CZwDrv(), 0);
    auto* form = new QGridLayout;
    int row = 0;
    const auto label = [&](const QString& text, QWidget* buddy) {
        auto* l = new QLabel(text, this);
        l->setBuddy(buddy);
        return l;
    };
    m_drv = new QComboBox(this);
    SetCtrlId(m_drv, IdInterface);
    form->addWidget(label(QStringLiteral("&3.接口："), m_drv), row, 0);
    form->addWidget(m_drv, row++, 1, 1, 2);
    m_summary = new CQoEdit(this);
    SetCtrlId(m_summary, IdSummary);
    m_help = new QPushButton(QStringLiteral("?"), this);
    SetCtrlId(m_help, IdSummaryHelp);
    m_help->setAutoDefault(false);
    form->addWidget(label(QStringLiteral("&4.摘要："), m_summary), row, 0);
    form->addWidget(m_summary, row, 1);
    form->addWidget(m_help, row++, 2);
    m_fields = new CZwDrvCkGrid(this, this);
    SetCtrlId(m_fields, IdFieldGrid);
    m_linkFields = new CZwDrvNeedGrid(this, this);
    SetCtrlId(m_linkFields, IdLinkFieldGrid);
    m_linkGrid = new CZwsDrvGrid(this, this);
    SetCtrlId(m_linkGrid, IdLinkGrid);
    form->addWidget(label(QStringLiteral("&5.能够直接使用的字段："), m_fields), row, 0, 1, 2);
    form->addWidget(label(QStringLiteral("&6.需要和会计科目关联的字段："), m_linkFields), row++, 2);
    form->addWidget(m_fields, row, 0, 1, 2);
    form->addWidget(m_linkFields, row++, 2);
    form->addWidget(label(QStringLiteral("&7.分录行字段关联："), m_linkGrid), row++, 0, 1, 3);
    form->addWidget(m_linkGrid, row++, 0, 1, 3);
    m_merge = new QCheckBox(QStringLiteral("&8.合并分录行"), this);
    SetCtrlId(m_merge, IdMerge);
    form->addWidget(m_merge, row++, 0, 1, 3);
    if (auto* box = qobject_cast<QBoxLayout*>(layout()))
        box->insertLayout(1, form);
    // Runs only after all three grids exist, because the link grid reaches the two field grids
    // through the dialog.
    for (CMSFlexGrid* grid : {static_cast<CMSFlexGrid*>(m_fields), static_cast<CMSFlexGrid*>(m_linkFields),
                              static_cast<CMSFlexGrid*>(m_linkGrid)})
        grid->CreateGrid();
    // Qt sends activated for the user's choices only, not for setCurrentIndex, so LoadItem calls
    // OnCloseUpInterface itself.
    connect(m_drv, &QComboBox::activated, this, [this](int) { OnCloseUpInterface(); });
    connect(m_help, &QPushButton::clicked, this, [this] { OnSummaryHelp(); });
}

QString CZwDrvModifyDlg::LinkUnit() const
{
    return m_unit ? m_unit->GetCode() : QString();
}

int CZwDrvModifyDlg::LoadItem()
{
    // A new collector starts with the links of the one the list stood on.
    if (CZwDrv::LoadLinks(m_db, Record().GetCode(), m_links) < 0)
        return 0;
    // Must be reset on every way out; while it is set, OnCloseUpInterface reloads the columns even
    // for an unchanged interface code.
    m_initialising = true;
    if (!CQosetModifyDlg::LoadItem()) {
        m_initialising = false;
        return 0;
    }
    // Edits go into this copy; the record receives them only in CheckAndAccept, once all grids
    // have passed.
    m_collector = CZwDrv(Record());
    m_summary->SetInputFormat(QStringLiteral("STRING"), m_collector.GetColumnWidth(CZwDrv::ColSummary));
    m_summary->setText(m_collector.GetStr(CZwDrv::ColSummary));
    m_merge->setChecked(m_collector.GetLong(CZwDrv::ColMerge) != 0);
    m_drv->clear();
    QStringList items;
    if (zwInterfaceLister() && zwInterfaceLister()(m_db, items) < 0) {
        m_initialising = false;
        return 0;
    }
    int selected = -1;
    for (int i = 0; i < items.size(); ++i) {
        m_drv->addItem(items.at(i));
        if (GetFirstWord(items.at(i)) == m_collector.GetStr(CZwDrv::ColDrv))
            selected = i;
    }
    // If the stored interface is not in the list, the first entry is selected, and the call below
    // then writes that one into the working copy.
    m_drv->setCurrentIndex(selected >= 0 ? selected : (m_drv->count() > 0 ? 0 : -1));
    m_drvCode = QString();
    OnCloseUpInterface();
    // The order matters: setting up the link grid reads both field grids back into m_collector, so
    // they must show its fields first, or the fields would be lost.
    m_fields->SetupColumns();
    m_linkFields->SetupColumns();
    m_linkGrid->SetupColumns();
    m_initialising = false;
    return 1;
}

// Covers the interface, summary and merge flag only; the grids write their own part of the
// collector.
void CZwDrvModifyDlg::fromControls()
{
    m_collector.GetStr(CZwDrv::ColDrv) = GetFirstWord(m_drv->currentText().trimmed());
    m_collector.GetStr(CZwDrv::ColSummary) = m_summary->text();
    m_collector.GetLong(CZwDrv::ColMerge) = m_merge->isChecked() ? 1 : 0;
}

void CZwDrvModifyDlg::OnCloseUpInterface()
{
    // Comes before the early return because CheckAndAccept relies on this call to pick up the
    // summary and merge flag even when the interface is unchanged.
    fromControls();
    const QString code = m_collector.GetStr(CZwDrv::ColDrv);
    if (!m_initialising && code == m_drvCode)
        return;
    m_drvCode = code;
    m_columns.clear();
    m_drvFound = false;
    if (!code.isEmpty() && zwFieldLoader()) {
        CQoShowErrors quiet(m_db, false);
        // Any result but 1 counts as not found, and columns already delivered are dropped. The
        // loader's message is not shown here but stays in the connection for CheckAndAccept.
        m_drvFound = zwFieldLoader()(m_db, m_unit, code, m_columns) == 1;
        if (!m_drvFound)
            m_columns.clear();
    }
    restartEditors();
}

// An open combo would still list the former interface's fields, so its edit is started anew. The
// link grid is left out because its editors do not list interface fields.
void CZwDrvModifyDlg::restartEditors()
{
    for (CMSFlexGrid* grid : {static_cast<CMSFlexGrid*>(m_fields), static_cast<CMSFlexGrid*>(m_linkFields)}) {
        if (grid->VisibleEditor())
            grid->StartCellEdit();
    }
}

// The links must be collected before SetupColumns replaces m_shown, since the cells can only be
// read with the column mapping they were filled by.
void CZwDrvModifyDlg::RefreshLinkGrid()
{
    {
        CQoShowErrors quiet(m_db, false);
        m_linkGrid->CollectLinks();
    }
    m_linkGrid->SetupColumns();
}

void CZwDrvModifyDlg::OnSummaryHelp()
{
    QoShowMessage(QStringLiteral("摘要中可以使用的变量：\r\n\r\n") + QStringLiteral("起始时间 #BeginDate\r\n")
                      + QStringLiteral("终止时间 #EndDate\r\n") + QStringLiteral("当前核算单位名 #UnitName\r\n")
                      + QStringLiteral("外部数据字段 [字段名]，如：[be_code]、[支付类型]、[文号]\r\n"),
                  QoMsgKind::Info);
}

int CZwDrvModifyDlg::CheckAndAccept()
{
    OnCloseUpInterface();
    if (!m_drvFound) {
        // A reason left by the loader is more exact than the general message, so that one is used
        // only when the connection has no text.
        if (m_db->GetLastError().isEmpty())
            m_db->SetErrorText(QStringLiteral("没有指定数据接口"));
        if (m_db->GetShowErrors())
            QoShowMessage(m_db->GetLastError(), QoMsgKind::Error);
        m_drv->setFocus();
        return 0;
    }
    m_db->SetErrorText(QString());
    // The links come last because their checks ask the collector which groups its fields fill. The
    // first grid that fails ends the check, so the user sees one message at a time.
    if (!m_fields->CollectFields() || !m_linkFields->CollectFields() || !m_linkGrid->CollectLinks())
        return 0;
    // Starts at column 2: code and name stay as the record has them, since this dialog's own
    // controls do not edit them.
    for (int c = CZwDrv::ColDrv; c <= CZwDrv::ColLast; ++c)
        Record().GetValue(c) = m_collector.GetValue(c);
    return CQosetModifyDlg::CheckAndAccept();
}

// In add mode no old record is passed, which makes SaveCollector store a new collector. The links
// are those the last CollectLinks call read.
int CZwDrvModifyDlg::SaveItem(CQoQuestion& question)
{
    return SaveCollector(m_db, TableType(), Record(), Mode() == ModeAdd ? nullptr : &Unchanged(), m_links, question);
}

// ---------------------------------------------------------------------------------------------
// The collector list

CZwDrvDlg::CZwDrvDlg(const CQodw* unit, CQodbs* db, const QString& code, QWidget* parent)
    : CQosetDlg(760, CZwDrv(), db, 0, 0, QString(), parent)
{
    setWindowTitle(QStringLiteral("凭证外部数据采集器"));
    // The item dialog keeps db and unit as pointers and uses them at each load, check and save, so
    // both must outlive this window.
    m_item = new CZwDrvModifyDlg(db, unit, this);
    SetItemDialog(m_item);
    if (!code.isEmpty())
        SetStartCode(code);
}

/*
 * Lets the operator list, add and change the external data interfaces, and installs the question
 * for their passwords. The definitions dialog owns one reader, which the list and the item dialog
 * share. The list decides by type: a fixed source name goes to the item dialog through the base
 * class, while another type is edited by its plug-in and saved by EditWithPlugin. The item dialog
 * works on a copy of the record, lays itself out for a file or a database source, and writes back
 * on acceptance. A database definition is first tried with a real fetch, so a query that fails is
 * not accepted.
 */
#include "exchange/QoDrvDlg.h"

#include "codetables/CQodw.h"
#include "controls/app/CtrlIds.h"
#include "controls/dialogs/CheckListDlg.h"
#include "exchange/QoDrvGrid.h"
#include "exchange/QoDrvPlugin.h"
#include "foundation/database/Qodbs.h"

#include <QApplication>
#include <QBoxLayout>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolButton>

// ---- The list ----

CQoDrvList::CQoDrvList(CQoDrvData* reader, QWidget* parent)
    : CQosetList(parent)
    , m_reader(reader)
{
}

// Offers the fixed source names followed by the plug-ins, so the chosen index refers to the joined
// list.
void CQoDrvList::AddItem()
{
    if (!IsCmdAllowed(43004))
        return;
    QStringList names;
    ListDataSourceNames(names);
    QStringList plugins;
    ListBillPlugins(plugins);
    names += plugins;
    const int chosen = ShowCheckListDlg(QString(), QStringLiteral("数据接口类型"), names, 0);
    if (chosen < 0 || chosen >= names.size())
        return;
    const QString type = names.at(chosen);
    if (IsDataSourceName(type)) {
        // LoadItem writes m_type into a new record, so the type has to be in place before the base
        // class starts the add.
        if (auto* item = qobject_cast<CQoDrvModifyDlg*>(ItemDialog()))
            item->m_type = type;
        CQosetList::AddItem();
        return;
    }
    StoreSelection();
    Record().GetStr(CQoDrv::ColDrv) = type;
    // A saved record answers 1, and the operator is offered another new one of the same type until
    // a cancel or a failure answers 0. The type is set again each time because EditWithPlugin has
    // reloaded the list and replaced Record() meanwhile.
    while (EditWithPlugin(1) != 0)
        Record().GetStr(CQoDrv::ColDrv) = type;
}

void CQoDrvList::ModifyItem()
{
    if (!IsCmdAllowed(43006))
        return;
    const int selected = StoreSelection();
    if (IsDataSourceName(Record().GetStr(CQoDrv::ColDrv))) {
        CQosetList::ModifyItem();
        return;
    }
    if (selected == 1)
        EditWithPlugin(0);
}

// Answers 1 only after the record has been saved; no reader, no free code, a cancelled plug-in and
// a failed save all answer 0. The loop in AddItem relies on this to end.
int CQoDrvList::EditWithPlugin(int add)
{
    if (!m_reader)
        return 0;
    // Taken before the plug-in runs: it keeps the type the record is saved under and serves as the
    // previous state when an existing record is modified.
    const CQoDrv old(Record());
    m_reader->m_drv.Copy(CQoDrv(Record()));
    if (add) {
        QString code;
        if (CQoDrv().ProposeNextCode(m_db, 0, QString(), QString(), code) < 0)
            return 0;
        m_reader->m_drv.SetCode(code);
    }
    if (EditWithBillPlugin(*m_reader, add, this) == 0)
        return 0;
    // The plug-in hands the record back; it is saved here, under the plug-in's name.
    CQoDrv record(m_reader->m_drv);
    record.GetStr(CQoDrv::ColDrv) = old.GetStr(CQoDrv::ColDrv);
    // Passwords are asked when a fetch needs them, never stored.
    record.GetStr(CQoDrv::ColPwd).clear();
    CQoset previous(old);
    const int saved = add ? record.InsertQuiet(m_db, 0) : record.ModifyQuiet(m_db, 0, previous);
    if (saved <= 0) {
        if (m_db)
            m_db->ShowLastError();
        return 0;
    }
    emit commandDone();
    Reload();
    // The saved record goes into Record() between Reload and RestoreSelection, so that the
    // selection is restored from it and not from the earlier one.
    Record().Copy(record);
    RestoreSelection();
    return 1;
}

// ---- One interface ----

CQoDrvModifyDlg::CQoDrvModifyDlg(CQodbs* db, CQoDrvData* reader, QWidget* parent)
    : CQosetModifyDlg(972, db, parent)
    , m_db(db)
    , m_reader(reader)
{
    setWindowTitle(QStringLiteral("数据接口"));
    auto* form = new QFormLayout;
    m_typeText = new QLabel(this);
    SetCtrlId(m_typeText, 1001);
    form->addRow(QStringLiteral("接口类型："), m_typeText);
    // One row per connection column, in display order. Later code finds the widgets in m_conn by
    // column, not by position, so rows can be reordered here.
    const struct {
        int column, labelId, editId;
        const char* label;
    } conn[] = {{CQoDrv::ColDsn, 1235, 1000, "&A.数据地址："},
                {CQoDrv::ColUid, 1236, 1004, "&U.用户名："},
                {CQoDrv::ColPwd, 1238, 1005, "&P.密码："},
                {CQoDrv::ColDba, 1237, 1190, "&B.数据库："}};
    for (const auto& c : conn) {
        auto* label = new QLabel(QString::fromUtf8(c.label), this);
        SetCtrlId(label, c.labelId);
        auto* edit = new QLineEdit(this);
        SetCtrlId(edit, c.editId);
        label->setBuddy(edit);
        if (c.column == CQoDrv::ColPwd)
            edit->setEchoMode(QLineEdit::Password);
        if (c.column == CQoDrv::ColDba) {
            auto* row = new QHBoxLayout;
            row->addWidget(edit);
            m_browse = new QToolButton(this);
            m_browse->setText(QStringLiteral("…"));
            row->addWidget(m_browse);
            form->addRow(label, row);
            connect(m_browse, &QToolButton::clicked, this, [this, edit] {
                const QString path = QFileDialog::getOpenFileName(this, QString(), edit->text(),
                                                                  QStringLiteral("数据库文件(*.mdb *.accdb *.db *.vqd);;所有文件(*)"));
                if (!path.isEmpty())
                    edit->setText(path);
            });
        } else {
            form->addRow(label, edit);
        }
        m_conn.append({c.column, label, edit});
    }
    m_queryLabel = new QLabel(QStringLiteral("&Q.SQL查询："), this);
    SetCtrlId(m_queryLabel, 1239);
    m_query = new QPlainTextEdit(this);
    SetCtrlId(m_query, 1006);
    m_queryLabel->setBuddy(m_query);
    form->addRow(m_queryLabel, m_query);
    m_hint = new QPlainTextEdit(this);
    SetCtrlId(m_hint, 1007);
    m_hint->setReadOnly(true);
    m_hint->setPlainText(QStringLiteral("SQL语句中可以使用的环境变量有：#BeginDate（起始时间）、") +
                         QStringLiteral("#EndDate（终止时间）、#UnitID（当前核算单位ID）。"));
    m_hint->setMaximumHeight(60);
    form->addRow(m_hint);
    m_grid = new CQoDrvdGrid(this);
    SetCtrlId(m_grid, 1068);
    m_grid->m_db = db;
    // The grid edits m_work and not the record, so changed field names reach the record only when
    // CheckAndAccept copies SEN over.
    m_grid->m_drv = &m_work;
    m_grid->hide();
    form->addRow(m_grid);
    if (auto* box = qobject_cast<QBoxLayout*>(layout()))
        box->insertLayout(1, form);
}

// Null for a column other than the four connection columns. ConnLabel does the same, and its
// callers use the result unchecked, so they must ask for one of those four.
QLineEdit* CQoDrvModifyDlg::ConnEdit(int column) const
{
    for (const auto& [c, label, edit] : m_conn) {
        if (c == column)
            return edit;
    }
    return nullptr;
}

QLabel* CQoDrvModifyDlg::ConnLabel(int column) const
{
    for (const auto& [c, label, edit] : m_conn) {
        if (c == column)
            return label;
    }
    return nullptr;
}

int CQoDrvModifyDlg::LoadItem()
{
    if (!CQosetModifyDlg::LoadItem())
        return 0;
    CQoset& record = Record();
    const bool isNew = Mode() == ModeAdd;
    if (isNew) {
        // A new interface starts blank, whatever connection text or query Record() still held.
        for (int c : {int(CQoDrv::ColDsn), int(CQoDrv::ColUid), int(CQoDrv::ColPwd), int(CQoDrv::ColDba)})
            record.GetStr(c).clear();
        record.GetBinary(CQoDrv::ColSen) = QString();
        record.GetStr(CQoDrv::ColDrv) = m_type;
    }
    // Copied after the type has been set, because layoutForDatabase reads the type from m_work.
    m_work.Copy(CQoDrv(record));
    m_typeText->setText(record.GetStr(CQoDrv::ColDrv));
    const QString type = record.GetStr(CQoDrv::ColDrv);
    if (type == QLatin1String("XBase") || type == QLatin1String("Excel"))
        LayoutForFileSource();
    else
        layoutForDatabase(isNew);
    return 1;
}

// Hides the database inputs and reuses the DSN label as the heading of the field name grid. The
// same dialog serves both kinds of source, so each layout must undo the other: layoutForDatabase
// hides the grid and restores this label's text.
void CQoDrvModifyDlg::LayoutForFileSource()
{
    for (const auto& [c, label, edit] : m_conn) {
        label->setVisible(false);
        edit->setVisible(false);
    }
    m_browse->setVisible(false);
    m_queryLabel->setVisible(false);
    m_query->setVisible(false);
    m_hint->setVisible(false);
    QLabel* first = ConnLabel(CQoDrv::ColDsn);
    first->setText(QStringLiteral("&C.栏名："));
    first->setVisible(true);
    m_grid->m_db = m_db;
    m_grid->setVisible(true);
    m_grid->FillNames();
}

void CQoDrvModifyDlg::layoutForDatabase(bool isNew)
{
    const QString type = m_work.GetDrv();
    m_grid->setVisible(false);
    ConnLabel(CQoDrv::ColDsn)->setText(QStringLiteral("&A.数据地址："));
    if (isNew) {
        // The defaults of the source kind are taken over except for the password, which stays
        // empty.
        const CQoConnInfo defaults(GetDataSourceKind(type));
        CQoConnInfo info;
        info.server = defaults.server;
        info.user = defaults.user;
        info.catalog = defaults.catalog;
        m_work.SetConnInfo(info);
        m_work.SetQueryText(QStringLiteral("Select * From [表名]"));
    }
    for (const auto& [c, label, edit] : m_conn) {
        // Hiding also decides what is stored: CheckAndAccept saves a hidden input as empty text.
        const bool used = DataSourceUsesField(type, c);
        label->setVisible(used);
        edit->setVisible(used);
        // The limit is set before the text because QLineEdit cuts text to its maximum length; 255
        // applies when the column states no width.
        edit->setMaxLength(m_work.GetColumnWidth(c) > 0 ? m_work.GetColumnWidth(c) : 255);
        edit->setText(m_work.GetStr(c));
    }
    m_browse->setVisible(type == QLatin1String("Access"));
    m_queryLabel->setVisible(true);
    m_query->setVisible(true);
    m_hint->setVisible(true);
    m_query->setPlainText(m_work.GetQueryText());
    adjustSize();
}

// Moves the inputs into the record before the base class accepts it. For a file source only the
// field names are stored and no file is read; for a database source the query is run, and a
// negative result keeps the dialog open. A query that finds no rows passes.
int CQoDrvModifyDlg::CheckAndAccept()
{
    CQoset& record = Record();
    const QString type = record.GetStr(CQoDrv::ColDrv);
    if (type == QLatin1String("XBase") || type == QLatin1String("Excel")) {
        if (!m_grid->StoreNames())
            return 0;
        record.GetBinary(CQoDrv::ColSen) = m_work.GetBinary(CQoDrv::ColSen);
    } else {
        // isHidden tells whether the input itself was hidden by the layout, regardless of whether
        // the dialog is on screen. For Oracle, for example, the DBA input is hidden and DBA is
        // stored empty.
        for (const auto& [c, label, edit] : m_conn)
            record.GetStr(c) = !edit->isHidden() ? edit->text().trimmed() : QString();
        record.GetBinary(CQoDrv::ColSen) = m_query->toPlainText();
        if (m_reader) {
            // The copy still carries the typed password. For a server source the fetch remembers
            // it in memory, so later fetches need not ask, while ValidateRecord empties it in the
            // record to be saved.
            m_reader->m_drv.Copy(CQoDrv(record));
            if (m_reader->FetchData() < 0) {
                // Shown here only when the connection does not show errors itself, so the operator
                // does not see the message twice.
                if (m_db && !m_db->GetShowErrors())
                    m_db->ShowLastError();
                return 0;
            }
        }
    }
    return CQosetModifyDlg::CheckAndAccept();
}

// ---- The definitions dialog ----

CQoDrvDlg::CQoDrvDlg(CQodw* unit, CQodbs* db, const QString& code, QWidget* parent)
    : CQosetDlg(760, CQoDrv(), db, 0, 0, QString(), parent, new CQoDrvList(&m_reader))
{
    // The base class receives the list before m_reader is constructed. This works because the
    // list's constructor merely stores the address; it must not read through it. The reader can
    // therefore be filled only from here on.
    m_reader.m_unit = unit;
    m_reader.m_db = db;
    if (auto* list = qobject_cast<CQoDrvList*>(List()))
        list->m_db = db;
    m_item = new CQoDrvModifyDlg(db, &m_reader, this);
    SetItemDialog(m_item);
    if (!code.isEmpty())
        SetStartCode(code);
}

void InstallDrvPasswordQuestion()
{
    SetDrvPasswordAsker([](const CQoDrv& drv, QString& password) {
        // A program without windows (a tool run from a script) has nobody to ask.
        if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
            return true;
        // Cancelling leaves ok false, so the fetch fails without a message and nothing is
        // remembered: the next fetch asks again. An empty password that is confirmed counts as an
        // answer and is kept.
        bool ok = false;
        password = QInputDialog::getText(QApplication::activeWindow(), drv.GetName(),
                                         QStringLiteral("请输入用户“%1”的密码：").arg(drv.GetStr(CQoDrv::ColUid)),
                                         QLineEdit::Password, QString(), &ok);
        return ok;
    });
}

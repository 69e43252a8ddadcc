/*
 * Shows the records of a code table as list rows and runs the commands on them. Reload searches
 * the database around m_record, sets up the columns and passes the rows to buildRows, either at
 * once or on a loader thread; appendRow and finishLoading then fill the list. The parent in
 * m_record is the level shown, and its code holds the selection, with several codes joined by a
 * separator. Commands therefore call StoreSelection first, act on m_record, then call Reload and
 * RestoreSelection, in that order. In mode 0 the first column holds codes without the parent's
 * prefix, which has to be added back when they are read.
 */
#include "codetables/CQosetList.h"
#include "codetables/CQoCodeCard.h"
#include "codetables/CQosetCommands.h"
#include "codetables/CQosetCompareDlg.h"

#include "codetables/CQosetModifyDlg.h"
#include "codetables/CQosetUpdateCodeLenDlg.h"
#include "codetables/PeriodChecks.h"
#include "foundation/database/QoTransaction.h"
#include "controls/lists/OwnerRecord.h"
#include "foundation/database/Qodbs.h"
#include "foundation/util/MessageSink.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QThread>

// What one load hands to the thread that builds its rows: copies, so the list may be
// changed while they are built.
struct CQosetList::Load {
    // Compared with m_generation when a row or the end of the load reaches the list.
    quint64 generation = 0;
    QList<CQords> rows;
    CQoDbColArray columns;
    // A scratch record that buildRows overwrites with each row in turn, so building never writes
    // to m_record.
    CQoset work;
    QStringList selected;
    // The same flag as m_stop: StopLoader sets it on the list's thread and buildRows reads it
    // before each row.
    std::shared_ptr<std::atomic_bool> stop;
};

CQosetList::CQosetList(QWidget* parent)
    : CQoListCtrl(parent)
{
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setRootIsDecorated(false);
}

// The loader captures this and posts calls to it, so it has to end before the members are
// destroyed.
CQosetList::~CQosetList()
{
    StopLoader();
}

QString CQosetList::OwnerUnit() const
{
    const QoOwnerRecord owner = FindOwnerRecord(this);
    return owner.window ? owner.unitCode : m_unit;
}

// The record starts as a copy of the root with the root's own code as parent, so the first load
// shows what lies under the root. SetupImageList comes last because GetIconIds reads m_root and
// m_tab.
void CQosetList::Setup(CQodbs* db, const CQoset& root, int nTab, int mode, const QString& unit)
{
    SetDb(db);
    m_root = root;
    m_record = root;
    m_record.SetParent(root.GetCode());
    m_tab = nTab;
    m_mode = mode;
    m_unit = unit;
    SetupImageList();
}

void CQosetList::GetIconIds(QList<unsigned>& ids)
{
    // The table can bring its own icon; a result of zero or less falls back to 318.
    const int own = m_root.SetClass().GetRightNo(m_tab, 21);
    ids << 500 << 501 << 508 << 547 << unsigned(own > 0 ? own : 318) << 542;
}

// A finished thread stays in m_loader until the next StopLoader, so a pointer that is not null
// does not yet mean that rows are being built.
bool CQosetList::IsLoaderRunning() const
{
    return m_loader != nullptr && m_loader->isRunning();
}

// Sets the flag before waiting, as otherwise the wait would last until every row was built. Each
// wait gives up after 10 ms to let events through; user input is held back so that no click or key
// starts another command in the meantime. The thread object may be deleted only after it has
// ended. Without a loader this returns at once.
bool CQosetList::StopLoader()
{
    if (m_loader == nullptr)
        return true;
    if (m_stop)
        m_stop->store(true);
    // The loader's rows arrive as queued calls: the wait keeps handling them (they are
    // dropped once the load is outdated) so the loader is never blocked by a full queue.
    while (!m_loader->wait(10))
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    delete m_loader;
    m_loader = nullptr;
    return true;
}

// An entry's position in m_columns is also its column number in the list; rowTexts and
// finishLoading rely on that, so the two must be rebuilt together.
void CQosetList::SetupColumns()
{
    clear();
    setColumnCount(0);
    m_columns.clear();
    ListColumns(m_columns);
    QList<int> widths;
    QStringList captions;
    QList<int> formats;
    for (const CQoDbCol& c : std::as_const(m_columns)) {
        widths << c.listWidth;
        captions << c.caption;
        formats << (c.alignment == 1 ? 1 : c.alignment == 2 ? 2 : 0);
    }
    InsertColumns(widths, captions, formats);
}

// The cases go from strongest to weakest: no code, then a row with a unit of its own, then the
// row's own image number, then the default for the kind of table.
int CQosetList::RowImage(const CQoset& row) const
{
    if (row.GetCode().isEmpty())
        return 5;
    if (row.HasUnitColumn() && !row.GetUnit().isEmpty())
        return 2;
    QString text;
    // Column -1 gives the image number as text: "7" yields 7, while an empty, non-numeric or
    // negative text falls through to the default.
    row.GetCellText(text, m_tab, -1, true);
    bool ok = false;
    const int image = text.toInt(&ok);
    if (ok && image >= 0)
        return image;
    return IsHierarchical() ? 0 : 4;
}

int CQosetList::ListColumns(CQoDbColArray& columns) const
{
    return m_record.GetListColumns(m_tab, columns);
}

QString CQosetList::CellText(const CQoset& row, int column) const
{
    QString text;
    row.GetCellText(text, m_tab, column, true);
    return text;
}

// Makes one text per column, in column order. In mode 0 a hierarchical code loses its parent's
// prefix: code "100102" under parent "1001" shows as "02". StoreSelection, RestoreSelection and
// appendRow put the prefix back, so a change here has to be made there too.
QStringList CQosetList::rowTexts(const CQoset& row, const CQoDbColArray& columns) const
{
    QStringList texts;
    for (const CQoDbCol& c : columns) {
        QString text;
        if (c.kind == QoKindCode) {
            text = row.GetCode();
            const QString parent = row.GetParent();
            if (m_mode == 0 && IsHierarchical() && !parent.isEmpty() && text.startsWith(parent))
                text = text.mid(parent.size());
        } else {
            text = CellText(row, c.tag);
        }
        texts << text;
    }
    return texts;
}

// Ends any earlier load, searches, then builds the rows. The caller's record, including the codes
// to select, is the same afterwards. Up to 1000 rows are in the list on return; from 1001 on they
// arrive later through the event loop, and loadFinished marks the end.
void CQosetList::Reload()
{
    StopLoader();
    // Calls still queued by the stopped loader carry the old number and are ignored from here on.
    ++m_generation;
    m_loading = 1;
    // The search below may move the record's parent to the root, so the caller's state is kept and
    // put back.
    const CQoset copy(m_record);
    m_rows.clear();
    clear();
    if (m_mode == 2 || Db() == nullptr) {
        m_loading = 0;
        emit loadFinished();
        return;
    }
    // All levels are listed from the root down, whatever level the record stood on.
    if (m_mode == 1 && IsHierarchical())
        m_record.SetParent(m_root.GetCode());
    CQoset finder(m_record);
    if (!m_filter.isEmpty()) {
        // A failed search leaves an empty list, not a partial one.
        if (finder.FindByMnemonic(Db(), m_tab, OwnerUnit(), m_filter, m_rows) < 0)
            m_rows.clear();
    } else if (!SelectOwnRows(m_rows)) {
        // 2 asks for the rows of one level, 1 for those of all levels below the parent.
        const int findMode = m_mode == 0 ? 2 : 1;
        if (finder.FindByUnitCode(Db(), m_tab, OwnerUnit(), m_record.GetParent(), findMode, &m_rows) < 0)
            m_rows.clear();
    }
    OnRowsFetched(m_rows);
    SetupColumns();
    if (m_record.SetClass().HasOperatorRights(m_tab) && m_filter.isEmpty() && !m_rows.isEmpty())
        finder.ComputeGrantsAllOperators(Db(), m_tab, OwnerUnit(), m_record.GetParent(), m_mode == 0 ? 2 : 1, &m_rows);
    // Put back before the load takes its copies, so that work starts from the caller's parent and
    // code and not from the search position.
    m_record.Copy(copy);

    auto load = std::make_shared<Load>();
    load->generation = m_generation;
    load->rows = m_rows;
    load->columns = m_columns;
    load->work = CQoset(m_record);
    load->selected = m_record.GetCode().split(kCodeListSeparator, Qt::SkipEmptyParts);
    m_stop = std::make_shared<std::atomic_bool>(false);
    load->stop = m_stop;
    if (HasMoreRows()) {
        // Read here, before the thread starts, so that the loader never touches the list's
        // connection object.
        const int kind = Db()->GetKind();
        const QoSqlEngine engine = Db()->GetEngine();
        const QString name = Db()->GetDataFileName(true);
        const CQoConnInfo info = Db()->GetConnInfo();
        m_loader = QThread::create([this, load, kind, engine, name, info] {
            // A connection of its own: the list's connection stays with the dialog's thread.
            CQodbs own(kind);
            own.SetEngine(engine);
            if (!own.Open(name, info))
                return;
            buildRows(&own, load);
            own.Close();
        });
        m_loader->start();
    } else {
        buildRows(Db(), load);
    }
    // An inline load has already emitted loadFinished by now; this undoes whatever its receivers
    // did to the record.
    m_record.Copy(copy);
}

// Runs on either thread. On the list's own thread rows are added directly; on the loader they are
// posted as queued calls, since widgets may be touched only on their own thread. The texts and the
// image are captured by value because the loop moves on before the call runs. A stopped load
// returns without finishLoading.
void CQosetList::buildRows(CQodbs* db, const std::shared_ptr<Load>& load)
{
    OnBuildingRows(db);
    const bool inline_ = QThread::currentThread() == thread();
    for (const CQords& r : std::as_const(load->rows)) {
        if (load->stop->load())
            return;
        load->work.Copy(r);
        const QStringList texts = rowTexts(load->work, load->columns);
        const int image = RowImage(load->work);
        if (inline_)
            appendRow(load->generation, texts, image);
        else
            QMetaObject::invokeMethod(this, [this, g = load->generation, texts, image] { appendRow(g, texts, image); },
                                      Qt::QueuedConnection);
    }
    if (inline_)
        finishLoading(load->generation);
    else
        QMetaObject::invokeMethod(this, [this, g = load->generation] { finishLoading(g); }, Qt::QueuedConnection);
}

// Selects rows itself during a threaded load because RestoreSelection, called right after Reload,
// finds the list still empty then. Inline loads leave m_loader null and skip this.
void CQosetList::appendRow(quint64 generation, const QStringList& texts, int image)
{
    if (generation != m_generation)
        return;
    QTreeWidgetItem* item = AddRow(texts, image);
    // While rows arrive the record's rows are selected as soon as they are in the list.
    if (m_loader != nullptr && !texts.isEmpty()) {
        QString code = texts.first();
        // Reverses the shortening in rowTexts: "02" under "1001" is compared as "100102".
        if (m_mode == 0 && IsHierarchical())
            code = m_record.GetParent() + code;
        if (m_record.GetCode().split(kCodeListSeparator, Qt::SkipEmptyParts).contains(code)) {
            item->setSelected(true);
            setCurrentItem(item, 0, QItemSelectionModel::NoUpdate);
            scrollToItem(item);
        }
    }
}

// Optional columns can be judged empty only now that all rows are in; the code and name columns
// always stay. Clearing m_rows also makes HasMoreRows false until the next load.
void CQosetList::finishLoading(quint64 generation)
{
    if (generation != m_generation)
        return;
    for (int c = int(m_columns.size()) - 1; c >= 0; --c) {
        const CQoDbCol& col = m_columns.at(c);
        if (col.optional && col.kind != QoKindCode && col.kind != QoKindName && IsColumnEmpty(c))
            setColumnHidden(c, true);
    }
    m_rows.clear();
    m_loading = 0;
    emit loadFinished();
}

// Reads the codes back from the first column, skipping rows without one. With nothing selected,
// the record's code becomes the shown parent's in a hierarchical table and empty otherwise.
// selectionStored goes out once with the bare codes and, if there are any, again when the record
// is complete.
int CQosetList::StoreSelection(int* under)
{
    QStringList codes;
    const bool prefix = m_mode == 0 && IsHierarchical() && !m_record.GetParent().isEmpty();
    for (int i = 0; i < topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = topLevelItem(i);
        if (!item->isSelected() || item->text(0).isEmpty())
            continue;
        codes << (prefix ? m_record.GetParent() + item->text(0) : item->text(0));
    }
    if (under)
        *under = 0;
    if (codes.isEmpty())
        m_record.SetCode(IsHierarchical() ? m_record.GetParent() : QString());
    else
        m_record.SetCode(codes.join(kCodeListSeparator));
    emit selectionStored();
    if (codes.size() == 1) {
        const QString code = codes.first();
        if (under) {
            QList<CQords> found;
            CQoset finder(m_record);
            // Find mode 1 returns the record itself first and then everything below it, so 4 rows
            // found mean 3 under it. If nothing is found, under stays 0 and the record keeps just
            // the code.
            const int n = finder.FindByUnitCode(Db(), m_tab, OwnerUnit(), code, 1, &found);
            if (n > 0) {
                m_record.Copy(found.first());
                *under = n - 1;
            }
        } else {
            m_record.FindByUnitCode(Db(), m_tab, OwnerUnit(), code, 0);
        }
        emit selectionStored();
    } else if (codes.size() > 1) {
        // Parent and unit are saved because InitSchema resets the record; several records share no
        // other field values worth keeping.
        const QString parent = m_record.GetParent();
        const QString unit = m_record.GetUnit();
        m_record.InitSchema();
        m_record.SetCode(codes.join(kCodeListSeparator));
        if (IsHierarchical())
            m_record.SetParent(parent);
        if (m_record.UsesUnit(m_tab))
            m_record.SetUnit(unit);
        emit selectionStored();
    }
    return int(codes.size());
}

// The first match becomes the current row; NoUpdate keeps that from altering the selection of the
// others. An empty list returns 0.
int CQosetList::RestoreSelection()
{
    const QStringList codes = m_record.GetCode().split(kCodeListSeparator, Qt::SkipEmptyParts);
    const QString parent = m_record.GetParent();
    const bool strip = m_mode == 0 && IsHierarchical() && !parent.isEmpty();
    clearSelection();
    int n = 0;
    for (int i = 0; i < topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = topLevelItem(i);
        const QString code = strip ? parent + item->text(0) : item->text(0);
        if (codes.contains(code)) {
            item->setSelected(true);
            if (n++ == 0) {
                setCurrentItem(item, 0, QItemSelectionModel::NoUpdate);
                scrollToItem(item);
            }
        }
    }
    if (n == 0 && topLevelItemCount() > 0) {
        topLevelItem(0)->setSelected(true);
        scrollToItem(topLevelItem(0));
        n = 1;
    }
    return n;
}

// Builds the copied texts in a fixed order: the record's key values, the unit, the table number,
// the common parent, then one code segment per row. A return of 0 leaves texts empty.
int CQosetList::GetCopyTexts(QStringList& texts)
{
    texts.clear();
    QList<QTreeWidgetItem*> items;
    for (int i = 0; i < topLevelItemCount(); ++i)
        if (topLevelItem(i)->isSelected())
            items << topLevelItem(i);
    if (items.isEmpty())
        return 0;
    QString parent;
    QStringList segments;
    // Here the first column holds whole codes, so each row is looked up for its parent. "1001" and
    // "1002" under "10" give the segments "01" and "02"; a row with another parent ends the copy
    // with a message.
    if (m_mode == 1 && IsHierarchical()) {
        for (QTreeWidgetItem* item : std::as_const(items)) {
            CQoset r(m_record);
            if (r.FindByUnitCode(Db(), m_tab, OwnerUnit(), item->text(0), 0) <= 0)
                return 0;
            if (segments.isEmpty())
                parent = r.GetParent();
            else if (r.GetParent() != parent) {
                QoShowMessage(m_record.ReplaceTerms(QStringLiteral("所选择##rds@并不是同父同级##rds@，不能做成批操作！"),
                                                    m_tab),
                              QoMsgKind::Error);
                return 0;
            }
            segments << r.GetCode().mid(parent.size());
        }
    } else {
        parent = IsHierarchical() ? m_record.GetParent() : QString();
        for (QTreeWidgetItem* item : std::as_const(items))
            segments << item->text(0);
    }
    m_record.KeyValuesToTexts(texts);
    texts << OwnerUnit() << QString::number(m_tab) << parent << segments;
    return int(texts.size());
}

bool CQosetList::CanWrite() const
{
    return m_root.SetClass().CheckRight(m_tab, u'W', false) != 0;
}

// Counts the selection once, then decides by command. A row without a code blocks the commands
// that need a real record, and a filter blocks most changes, since filtered rows do not represent
// one level.
int CQosetList::IsCmdAllowed(int id)
{
    int selected = 0;
    bool emptyCode = false;
    for (int i = 0; i < topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = topLevelItem(i);
        if (!item->isSelected())
            continue;
        ++selected;
        emptyCode = emptyCode || item->text(0).isEmpty();
    }
    const bool filtered = !m_filter.isEmpty();
    const bool hier = IsHierarchical();
    switch (id) {
    case 43004:
    case 43177:
    case 57637:
        if (filtered)
            return 0;
        // In mode 0 new records go under the shown level, so the selection does not matter.
        // Elsewhere the selected record becomes the parent, so there may be at most one.
        if (m_mode == 0)
            return CanWrite();
        return !emptyCode && selected < 2 && CanWrite();
    case 43005: return !emptyCode && (selected == 1 || (selected > 0 && (m_purpose == 3 || ModifiesSeveral())));
    case 43006:
        return !filtered && !emptyCode && (selected == 1 || (selected > 0 && ModifiesSeveral())) && CanWrite();
    case 43007: return !filtered && !emptyCode && selected > 0 && CanWrite();
    case 43012: {
        if (filtered || m_mode != 0 || !hier)
            return 0;
        // Going up stops at the root: with root "10", parent "1001" may go up, but "10" itself may
        // not. With an empty root, any non-empty parent may.
        const QString parent = m_record.GetParent();
        const QString root = m_root.GetCode();
        return root.isEmpty() ? !parent.isEmpty() : parent != root && parent.startsWith(root);
    }
    case 43013: return hier && !filtered && m_mode == 0 && selected == 1;
    case 43176: return !filtered && !emptyCode && GetPublicPrivateText() != 0;
    case 43220: return m_root.SetClass().GetTemplateKind(Db(), m_tab) > 0 && CanWrite();
    case 43224:
    case 43225: return selected > 0 && GetCodeCardRunner() != nullptr;
    case 43183: return 1;
    case 43222: return CanWrite();
    case 43223: return selected > 0 && AreCodeLengthsChangeable(m_root, m_tab) && CanWrite();
    case 57634: return !filtered && !emptyCode && selected > 0;
    case 57635: return !filtered && !emptyCode && hier && CanWrite();
    default: return 1;
    }
}

// Each code is deleted in a transaction of its own, so one refusal does not undo the others. A
// failed start, delete or commit leaves the code counted in remaining.
void CQosetList::OnDelete()
{
    if (!IsCmdAllowed(43007) || !CheckYearOpen())
        return;
    if (QoAskQuestion(m_record.ReplaceTerms(QStringLiteral("真的要删除所选择##rds@吗？"), m_tab), QoMsgYesNoCancel)
        != QoAnswerYes)
        return;
    StoreSelection();
    const CQoset copy(m_record);
    const QStringList codes = m_record.GetCode().split(kCodeListSeparator, Qt::SkipEmptyParts);
    int remaining = int(codes.size());
    for (const QString& code : codes) {
        // Receivers of selectionStored see the one code about to be deleted; the full selection is
        // put back after the loop.
        m_record.SetCode(code);
        emit selectionStored();
        // A single record's refusal is shown; of several, the summary tells how many stayed.
        CQoTransaction trans(Db(), codes.size() == 1 ? CQoTransaction::ShowErrors : CQoTransaction::CallerShows);
        CQoset target(m_record);
        if (trans && target.DeleteRecord(Db(), m_tab, OwnerUnit(), code, true) > 0 && trans.Commit()) {
            --remaining;
        } else {
            trans.Rollback();
            if (codes.size() == 1)
                break;
        }
    }
    {
        CQoTransaction trans(Db(), CQoTransaction::ShowErrors);
        if (trans && AfterDelete())
            trans.Commit();
    }
    if (remaining < int(codes.size()))
        emit commandDone();
    m_record.Copy(copy);
    // Of 5 codes with 2 refused, the message names 2 and the list is reloaded; with all 5 refused
    // it says so and the list stays as it is.
    if (codes.size() > 1 && remaining > 0) {
        const QString middle = remaining == int(codes.size()) ? QStringLiteral("都")
                                                              : QStringLiteral("还有%1##numna@").arg(remaining);
        QoShowMessage(m_record.ReplaceTerms(QStringLiteral("所选择##rds@") + middle + QStringLiteral("不能被删除"), m_tab),
                      QoMsgKind::Info);
        if (remaining == int(codes.size()))
            return;
    } else if (remaining == int(codes.size())) {
        return;
    }
    Reload();
    RestoreSelection();
}

// Returns true for each command handled here, even when it was not allowed to run, so that it is
// not passed on to the base class.
bool CQosetList::RunCommand(int commandId)
{
    switch (commandId) {
    case 43012:
        if (IsCmdEnabled(commandId))
            GoToParentLevel();
        return true;
    case 43013:
        if (IsCmdEnabled(commandId))
            GoToChildLevel();
        return true;
    case 43176: OnPublicPrivate(); return true;
    case 43177: OnImportFromExcel(); return true;
    case 43183: OnRenumber(); return true;
    case 43222: OnRemoveDuplicates(); return true;
    case 43220:
    case 43223:
        if (IsCmdAllowed(commandId) && CheckYearOpen()) {
            StoreSelection();
            const bool changed = commandId == 43220
                ? RunTemplateCorrection(this, Db(), m_record, m_tab)
                : RunCodeLengthChange(this, Db(), m_record, m_tab, m_record.GetCode().section(kCodeListSeparator, 0, 0));
            if (changed) {
                emit commandDone();
                Reload();
                RestoreSelection();
            }
        }
        return true;
    case 43224:
    case 43225:
        if (IsCmdAllowed(commandId)) {
            StoreSelection();
            RunCodeCards(m_record, Db(), m_tab, OwnerUnit(), commandId == 43225 ? 1 : 0, this);
        }
        return true;
    default: return CQoListCtrl::RunCommand(commandId);
    }
}

// Loads the parent's own record, whose parent is the next level to show. From level "1001" under
// "10", the list shows "10" again with "1001" selected.
void CQosetList::GoToParentLevel()
{
    if (!IsCmdAllowed(43012))
        return;
    const QString former = m_record.GetParent();
    CQoset parent(m_record);
    if (parent.FindByUnitCode(Db(), m_tab, OwnerUnit(), former, 0) > 0)
        m_record.Copy(parent);
    else
        m_record.Copy(m_root);
    // Set after the copy, which brings a code of its own, so that RestoreSelection finds the level
    // just left.
    m_record.SetCode(former);
    emit selectionStored();
    Reload();
    RestoreSelection();
    ShowParentPath();
}

void CQosetList::GoToChildLevel()
{
    if (!IsCmdAllowed(43013))
        return;
    int under = 0;
    if (StoreSelection(&under) != 1)
        return;
    EnterItem(under);
}

// Expects StoreSelection to have loaded the record to enter, as its code becomes the new parent.
// RestoreSelection would not fit here: the code is now the parent's and is not among its own
// children.
void CQosetList::EnterItem(int under)
{
    if (!IsHierarchical())
        return;
    // Entering a record without sub-items starts a new level: that needs the write right.
    if (under == 0 && !CanWrite())
        return;
    m_record.SetParent(m_record.GetCode());
    Reload();
    clearSelection();
    if (topLevelItemCount() > 0)
        topLevelItem(0)->setSelected(true);
    ShowParentPath();
}

void CQosetList::AddItem()
{
    if (m_itemDlg == nullptr || !IsCmdAllowed(43004))
        return;
    const int selected = StoreSelection();
    // Kept apart from m_record, which takes on each saved record, so that every further record
    // starts from the same place.
    CQoset position(m_record);
    if (m_mode == 1 && IsHierarchical())
        position.SetParent(selected > 0 ? m_record.GetCode() : m_root.GetCode());
    const CQoset copy(m_record);
    bool changed = false;
    m_itemDlg->SetUnitCode(OwnerUnit());
    m_itemDlg->SetRecord(CQosetModifyDlg::ModeAdd, position);
    while (m_itemDlg->DoModal() == QDialog::Accepted) {
        changed = true;
        m_record.Copy(m_itemDlg->Record());
        emit commandDone();
        Reload();
        RestoreSelection();
        // The next record under the same parent.
        m_itemDlg->SetRecord(CQosetModifyDlg::ModeAdd, position);
    }
    if (!changed)
        m_record.Copy(copy);
}

// Several selected records go to ModifySeveral, one goes to the item dialog. The list is reloaded
// only if something changed.
void CQosetList::ModifyItem()
{
    if (m_itemDlg == nullptr || !IsCmdAllowed(43006))
        return;
    const int selected = StoreSelection();
    if (selected > 1) {
        if (ModifySeveral()) {
            emit commandDone();
            Reload();
            RestoreSelection();
        }
        return;
    }
    if (selected != 1)
        return;
    if (!RunModifyItemDialog(m_itemDlg, OwnerUnit(), m_record))
        return;
    emit commandDone();
    Reload();
    RestoreSelection();
}

void CQosetList::OpenItem()
{
    if (!IsCmdAllowed(43005))
        return;
    int under = 0;
    const int n = StoreSelection(&under);
    auto accept = [this] {
        if (auto* dlg = qobject_cast<QDialog*>(window()))
            dlg->accept();
    };
    // A record counts as enterable only in mode 0. Purpose 0 enters or modifies; 1 accepts only a
    // record with nothing under it; 2 accepts any single record; 3 accepts one or more.
    const bool enter = m_mode == 0 && n == 1 && under > 0;
    switch (m_purpose) {
    case 0:
        if (enter)
            EnterItem(under);
        else
            ModifyItem();
        break;
    case 1:
        if (n == 1 && under == 0)
            accept();
        else if (enter)
            EnterItem(under);
        else
            ModifyItem();
        break;
    case 2:
        if (n == 1)
            accept();
        else
            ModifyItem();
        break;
    case 3:
        if (n > 0)
            accept();
        else
            ModifyItem();
        break;
    default: break;
    }
}

// A failed lookup returns early and leaves the former text and level in place.
void CQosetList::ShowParentPath()
{
    if (m_mode != 0 || !IsHierarchical() || m_pathEdit.isNull())
        return;
    const QString code = m_record.GetParent();
    QString text;
    int level = 1;
    if (!code.isEmpty()) {
        CQoset parent(m_record);
        QList<CQords> path;
        if (parent.LoadPath(Db(), m_tab, OwnerUnit(), code, path) < 0
            || parent.FindByUnitCode(Db(), m_tab, OwnerUnit(), code, 0) <= 0)
            return;
        text = parent.GetCode() + u' ' + parent.GetName();
        // The path holds the parent's ancestors and, where it is given whole, the parent.
        int ancestors = 0;
        for (const CQords& r : std::as_const(path))
            if (CQoset(r).GetCode() != code)
                ++ancestors;
        // The shown rows lie one level below the parent: for parent "100101" with ancestors "10"
        // and "1001", 2 + 2 gives level 4. An empty parent means level 1.
        level = ancestors + 2;
    }
    m_pathEdit->setText(text);
    if (m_levelText)
        m_levelText->setText(QStringLiteral("当前级次：%1").arg(level));
}

// Both are held as QPointer, so a control destroyed before the list reads as null; the texts
// change at the next ShowParentPath.
void CQosetList::SetPathControls(QLineEdit* path, QLabel* level)
{
    m_pathEdit = path;
    m_levelText = level;
}

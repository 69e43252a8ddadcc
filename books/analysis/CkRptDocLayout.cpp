// The analysis report's batch mode, options, head fields, header blocks and the adapting of a
// stored template.
#include "books/analysis/CkRptDoc.h"

#include "accounts/CCwBz.h"
#include "accounts/CQoPrj.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/database/RecordSql.h"
#include "foundation/util/NumberText.h"
#include "ledger/LedgerQueries.h"
#include "shell/ModuleIds.h"

#include <algorithm>
#include <utility>

namespace {

// The index is the value of option "F" and of amountUnit, so the order is fixed and ApplyOptions
// admits 0 to 6 only.
const char* const kAmountUnitCaptions[] = {"分", "元", "百元", "千元", "万元", "百万元", "亿元"};

// The value of the option item with the key; empty when it is not in the list.
QString optionValue(const QList<CQoAtrib>& list, const QString& key, bool* present = nullptr)
{
    // A missing option and one with an empty value both give empty text; present tells them apart.
    const int i = FindAtribIndex(key, list);
    if (present)
        *present = i >= 0;
    return i >= 0 ? list.at(i).value : QString();
}

} // namespace

// ----------------------------------------------------------------------------- batch mode

int CCkRptDoc::EnumerateBatchItems()
{
    // The allowed codes the user gave, not the item a load put in their place (unless they
    // were given anew since).
    if (m_batchColumn >= 0 && filters[0].GetStr(m_batchColumn) == m_batchApplied)
        filters[0].GetStr(m_batchColumn) = m_batchPattern;
    // Forgetting the column makes the next BeforeLoad save the user's codes afresh before it puts
    // an item in.
    m_batchColumn = -1;
    batchItems.clear();
    batchIndex = 0;
    if (batchGroup < 0 || !m_db)
        return -1;
    // A level of 0 or below is passed on as -1, so the caller need not tell "none" from "not set".
    return SelectUsedKeyRows(m_db, AnalysisFilter(), batchGroup, batchLevel > 0 ? batchLevel : -1,
                             includeIntermediate != 0, batchItems);
}

void CCkRptDoc::BeforeLoad()
{
    CQoDoc::BeforeLoad();
    if (batchGroup >= 0 && batchGroup < kCkRowKeys && batchIndex >= 0 && batchIndex < batchItems.size()) {
        const int column = KeyColumnPosition(batchGroup);
        // The user's codes are saved only when the filter no longer holds the item put there last.
        // With "5" given and the items "501" and "502", the first load saves "5" and applies
        // "501"; the second finds "501" still there, keeps "5" as the saved text and applies
        // "502".
        if (m_batchColumn != column || filters[0].GetStr(column) != m_batchApplied) {
            m_batchColumn = column;
            m_batchPattern = filters[0].GetStr(column);
        }
        m_batchApplied = batchItems.at(batchIndex);
        filters[0].GetStr(column) = m_batchApplied;
    }
    // Both filters are searched after the batch item went in, so a batch run counts as filtered as
    // well.
    bool filtered = false;
    for (int g = 0; g < kCkRowKeys; ++g)
        for (const CCwBill& f : filters)
            filtered = filtered || !f.GetStr(KeyColumnPosition(g)).isEmpty();
    const bool applies = m_module == QoModuleAccounting && reportFamily == 1
        && (subKind == 0 || subKind == 1 || subKind == 2 || subKind == 6) && rowKeys[0] == kQoKeyAccount && !filtered;
    // The setting is only ever cleared here; once the conditions fit again, the user has to choose
    // it anew.
    if (!applies)
        accountClassLeading = 0;
}

void CCkRptDoc::Requery()
{
    // BeforeLoad has to come first, because it puts the current batch item into the filters that
    // select the rows.
    BeforeLoad();
    LoadData();
    FillBody(1);
    AfterLoad();
}

void CCkRptDoc::GetCommandTip(int commandId, int* hide, QString& text)
{
    // The base answers first, so the texts and the hide flag set below replace its own for these
    // commands.
    CQoDoc::GetCommandTip(commandId, hide, text);
    switch (commandId) {
    case 43012:
    case 43013:
        text = commandId == 43012 ? QStringLiteral("上一张") : QStringLiteral("下一张");
        // Stepping to another sheet makes sense only with at least two batch items.
        if (hide)
            *hide = batchItems.size() < 2 ? 1 : 0;
        break;
    case 43044:
        text = QStringLiteral("查账");
        break;
    default:
        break;
    }
}

int CCkRptDoc::ExportToArchive(int unitMode, CQoArchive& parent, QList<CQoArchive>& entries, CCtrlThread* task,
                               int flags)
{
    const bool unitKey = std::find(rowKeys.begin(), rowKeys.end(), kQoKeyUnit) != rowKeys.end();
    return CQoDoc::ExportToArchive(unitKey ? 0 : unitMode, parent, entries, task, flags);
}

// ----------------------------------------------------------------------------- options

bool ParseRowKeysText(const QList<CQords>& groups, const QString& text, std::array<int, kCkRowKeys>& keys,
                      std::array<int, kCkRowKeys>& levels)
{
    // Both arrays are cleared at once and filled item by item, so a false result leaves them
    // partly filled; a caller that wants to keep its old keys must parse into temporaries, as
    // ApplyOptions does.
    keys.fill(-1);
    levels.fill(-1);
    QString plain = text;
    plain.replace(u'，', u',').replace(u'（', u'(').replace(u'）', u')');
    int n = 0;
    for (QString item : plain.split(u',', Qt::SkipEmptyParts)) {
        item = item.trimmed();
        if (item.isEmpty())
            continue;
        int level = -1;
        const qsizetype open = item.indexOf(u'(');
        if (open >= 0) {
            const qsizetype close = item.indexOf(u')', open);
            bool ok = false;
            // Without a closing bracket the rest of the item is taken as the level. "科目(2)" gives
            // level 2 and the name "科目", while empty brackets or other text make the whole parse
            // fail.
            level = item.mid(open + 1, close < 0 ? -1 : close - open - 1).trimmed().toInt(&ok);
            if (!ok)
                return false;
            item = item.left(open).trimmed();
        }
        int found = -1;
        // A group whose field 2 is empty goes by its letter, the others by the name in field 4;
        // the first match wins.
        for (int g = 0; g < groups.size() && g < kCkRowKeys && found < 0; ++g) {
            const CQords& d = groups.at(g);
            const QString name = d.GetStr(2).isEmpty() ? QString(QChar(u'A' + g)) : d.GetStr(4);
            if (name == item)
                found = g;
        }
        // A letter is accepted for a named group too, but only after no name matched: "C" then
        // means group 2.
        if (found < 0 && item.size() == 1 && item.at(0) >= u'A' && item.at(0) < QChar(u'A' + kCkRowKeys))
            found = item.at(0).unicode() - u'A';
        if (found < 0 || n >= kCkRowKeys)
            return false;
        keys[n] = found;
        // Key columns exist for the levels 1 to 4 only, so "科目(7)" is read as if no level had been
        // given.
        levels[n] = level > 4 ? -1 : level;
        ++n;
    }
    // Text with no items, such as "" or ",", is refused rather than taken as an empty set of keys.
    return n > 0;
}

int CCkRptDoc::GetOptions(QList<CQoAtrib>& list)
{
    CQoDoc::GetOptions(list);
    // ApplyOptions reads this text back through ParseRowKeysText, so the format written and the
    // format parsed have to stay in step.
    list << CQoAtrib(QStringLiteral("B"), QStringLiteral("科目栏科目类别和级次"),
                     FormatKeyColumnsText(groups, QList<int>(rowKeys.begin(), rowKeys.end()),
                                          QList<int>(keyLevels.begin(), keyLevels.end())));
    list << CQoAtrib(QStringLiteral("C"), QStringLiteral("根科目"), filters[0].AccountKey());
    list << CQoAtrib(QStringLiteral("D"), QStringLiteral("排除科目"), filters[1].AccountKey());
    if (OffersCarryFlagOption()) {
        std::vector<CQoAtrib> flags;
        // Without a database the option is still offered, just with no flags to choose from.
        if (m_db) {
            CCwBz flag;
            QList<CQords> rows;
            CQordsSql::Select(flag, m_db, 0, QStringLiteral("Order By RN"), &rows);
            for (const CQords& row : rows) {
                CQoAtrib choice(row.GetStr(CCwBz::ColCode), row.GetStr(CCwBz::ColName), row.GetStr(CCwBz::ColCode));
                flags.push_back(choice);
            }
        }
        CQoAtrib item(QStringLiteral("E"), QStringLiteral("会计凭证结转标志"), QString(), flags);
        // No flag chosen: every voucher.
        item.defaultValue = carryFlag >= 0 ? QString::number(carryFlag) : QString();
        item.value = item.defaultValue;
        list << item;
    }
    std::vector<CQoAtrib> units;
    for (int i = 0; i < 7; ++i)
        units.push_back(CQoAtrib(i, QString::fromUtf8(kAmountUnitCaptions[i])));
    list << CQoAtrib(QStringLiteral("F"), QStringLiteral("金额单位"), QStringLiteral("0"), units);
    return int(list.size());
}

// Options left out are not neutral: the filters, carry flag and amount unit fall back to their
// defaults. Only the row keys survive a missing, blank or unreadable "B".
int CCkRptDoc::ApplyOptions(QList<CQoAtrib>& list)
{
    CQoDoc::ApplyOptions(list);
    // The unit and the periods come with the data set: the caller set them before.
    SetUnit(m_unitCode);
    if (!BatchStart().isEmpty()) {
        periodFrom = BatchStart();
        // A start without an end means a single period, so both fields become equal and rangeFlag
        // turns out 0.
        periodTo = BatchEnd().isEmpty() ? BatchStart() : BatchEnd();
        rangeFlag = periodFrom != periodTo ? 1 : 0;
        // A table made for others keeps every level of its rows, as the archive's does: a
        // flat table by account and item shows only the crossings and drops the account's
        // own row, which carries the amounts booked without an item.
        classLed = 1;
    }
    bool given = false;
    const QString keysText = optionValue(list, QStringLiteral("B"), &given);
    if (given && !keysText.trimmed().isEmpty()) {
        // Parsed into temporaries so that text that cannot be read leaves the present keys and
        // levels untouched.
        std::array<int, kCkRowKeys> keys;
        std::array<int, kCkRowKeys> levels;
        if (ParseRowKeysText(groups, keysText, keys, levels)) {
            rowKeys = keys;
            keyLevels = levels;
        }
    }
    // Whole filters are replaced, which also drops the codes given for units and auxiliary groups;
    // "C" and "D" then bring back account codes only.
    filters[0] = CCwBill();
    filters[1] = CCwBill();
    const QString allowed = optionValue(list, QStringLiteral("C"), &given);
    if (given && !allowed.trimmed().isEmpty())
        filters[0].SetAccountCodes(allowed.trimmed());
    const QString excluded = optionValue(list, QStringLiteral("D"), &given);
    if (given && !excluded.trimmed().isEmpty())
        filters[1].SetAccountCodes(excluded.trimmed());
    carryFlag = -1;
    const QString flag = optionValue(list, QStringLiteral("E"), &given);
    if (given && !flag.trimmed().isEmpty())
        carryFlag = StrToInt(flag.trimmed());
    amountUnit = StrToInt(optionValue(list, QStringLiteral("F")));
    if (amountUnit < 0 || amountUnit > 6)
        amountUnit = 0;
    // The options carry no batch, and a group left over would let BeforeLoad overwrite the allowed
    // codes just set.
    batchGroup = -1;
    batchItems.clear();
    batchIndex = 0;
    return 1;
}

// ----------------------------------------------------------------------------- head fields

void CCkRptDoc::GetHeadFields(QStringList& names, QStringList& texts)
{
    // A group earns a head field when codes are either allowed or excluded for it.
    const auto has = [this](int g) {
        const int column = KeyColumnPosition(g);
        return !filters[0].GetStr(column).isEmpty() || !filters[1].GetStr(column).isEmpty();
    };
    names << QStringLiteral("编表单位");
    texts << QStringLiteral("编表单位：#co_name");
    if (has(kQoKeyUnit)) {
        names << QStringLiteral("单位");
        texts << QStringLiteral("单位：#dw_code#dw_name#dw_link#no_dw_code#no_dw_name");
    }
    if (has(kQoKeyAccount)) {
        names << QStringLiteral("科目");
        texts << QStringLiteral("科目：#cw_code#cw_name#cw_link#no_cw_code#no_cw_name");
    }
    for (int i = 0; i < 15; ++i) {
        if (!has(i))
            continue;
        // The letter replaces every %1 in the text, so group 1 yields "#fzB_code", "#fzB_name" and
        // so on.
        const QChar c(u'A' + i);
        names << GroupName(i);
        texts << QStringLiteral("#fz_grp%1_name：#fz%1_code#fz%1_name#fz%1_link#no_fz%1_code#no_fz%1_name").arg(c);
    }
    // This has to stay the last field, since InsertHeadField places additional ones directly
    // before it.
    names << QStringLiteral("金额单位");
    texts << QStringLiteral("金额单位：#jedw");
}

void CCkRptDoc::DefineHeadNotes(CQoFormList& form)
{
    QList<CQoFormHeadNote>& notes = form.headNotes;
    notes.clear();
    QStringList names;
    QStringList texts;
    GetHeadFields(names, texts);
    const int n = int(names.size());
    // The left column takes the larger half. With five fields half is 3: fields 0 to 2 fill rows 0
    // to 2 at position 0, fields 3 and 4 become p 4 and 5 and land on rows 1 and 2 at position 70.
    // With four fields, both columns fill two rows.
    const int half = (n + 1) / 2;
    AddFormHeadNote(notes, 0, qMax(0, (n - 1) / 2), 45, 10, 0, QStringLiteral("时间"), QStringLiteral("#report_time"));
    for (int i = 0; i < n; ++i) {
        // The first half fills the left column from the top, the rest the right column ending
        // on the last row.
        const int p = n % 2 == 1 && i >= half ? i + 1 : i;
        AddFormHeadNote(notes, 0, p % half, 70 * (p / half), 11, 0, names.at(i), texts.at(i));
    }
    AddFormHeadNote(notes, 1, 0, 50, 1, 0, QStringLiteral("页码"), QString());
    AddFormHeadNote(notes, 1, 0, 51, 1, 0, QStringLiteral("套打页码"), QString());
    AddFormHeadNote(notes, 1, 0, 0, 1, 0, QStringLiteral("主管"), QStringLiteral("会计主管：#co_manager"));
    AddFormHeadNote(notes, 1, 0, 80, 1, 0, QStringLiteral("制表"), QStringLiteral("制表：#cur_opr_name"));
}

// ----------------------------------------------------------------------------- stored templates

int CCkRptDoc::BuildDefaultTemplate()
{
    return ApplyShownColumns(m_template);
}

// Reads from the column identifiers how the stored template was built, compares that with classLed
// and rowKeys, and rebuilds only on a difference. The counts of the old columns pass to
// BuildDefaultTopWords through members, which is why they are set before the rebuild and reset
// after it.
void CCkRptDoc::AdjustTemplate(CQoFormList& form)
{
    if (dynamicHead)
        DefineHeadNotes(form);
    m_classLedTemplate = 0;
    m_templateKeys.fill(-1);
    int n = 0;
    for (const CQoFormFormula& column : std::as_const(form.columns)) {
        const int id = column.Identifier();
        if (id == 1 && column.IsShown())
            m_classLedTemplate = 1;
        // Each group owns five identifiers from 10 + 5 * g: the first is the key column itself,
        // the next four its levels. Identifier 20 thus means group 2, while 21 to 24 are skipped
        // here. Hidden columns count too.
        if (id >= 10 && id < 10 + 5 * kCkRowKeys && (id - 10) % 5 == 0 && n < kCkRowKeys)
            m_templateKeys[n++] = (id - 10) / 5;
    }
    if (m_classLedTemplate == (classLed ? 1 : 0) && m_templateKeys == rowKeys)
        return;
    // The amount columns and their blocks stay; the key columns follow the row keys.
    m_oldKeyColumns = 0;
    // These counts describe the old layout and must be taken before DefineColumns changes the
    // columns.
    m_oldShownColumns = 0;
    m_oldKeysFirst = true;
    bool amountSeen = false;
    for (const CQoFormFormula& column : std::as_const(form.columns)) {
        if (!column.IsShown())
            continue;
        ++m_oldShownColumns;
        if (column.Identifier() == 0) {
            amountSeen = true;
        } else {
            ++m_oldKeyColumns;
            if (amountSeen)
                m_oldKeysFirst = false;
        }
    }
    DefineColumns(form);
    ApplyShownColumns(form);
    BuildDefaultTopWords(form);
    // Back to -1, or a later call of BuildDefaultTopWords would take itself to be adapting a
    // template and keep old blocks.
    m_oldKeyColumns = -1;
    m_oldShownColumns = -1;
    m_classLedTemplate = classLed ? 1 : 0;
    m_templateKeys = rowKeys;
    CQodbs* db = form.Db() ? form.Db() : m_db;
    // Without a database the adapted template is still used, only not stored.
    if (!db)
        return;
    CQoTransaction trans(db, CQoTransaction::ShowErrors);
    // Columns and header blocks refer to each other by position, so they are committed together or
    // not at all.
    if (trans && form.SaveColumns(GetFormNumber()) && form.SaveTopWords(GetFormNumber()))
        trans.Commit();
}

// ----------------------------------------------------------------------------- header blocks

void CCkRptDoc::BuildDefaultTopWords(CQoFormList& form)
{
    int newKeys = 0;
    for (const CQoFormFormula& column : std::as_const(form.columns))
        if (column.IsShown() && column.Identifier() != 0)
            ++newKeys;
    // The blocks over the amount columns of a template being adapted are kept, moved by the
    // change in the number of key columns.
    QList<CQoFormTopWord> kept;
    // Old blocks can be moved as a whole only if all key columns stood in front, the number of
    // header rows is unchanged and the blocks fit the old columns; otherwise the base's default
    // blocks are used.
    if (m_oldKeyColumns >= 0 && m_oldKeysFirst && !form.topWords.isEmpty()
        && MaxHeaderRow(form.topWords) == form.TopNum()
        && CheckTopWords(m_oldShownColumns, form.TopNum(), form.topWords)) {
        // Going from two key columns to four gives a shift of 2, so a block over columns 3 to 5
        // moves to 5 to 7. A negative shift moves blocks left.
        const int shift = newKeys - m_oldKeyColumns;
        for (CQoFormTopWord block : std::as_const(form.topWords)) {
            if (block.Col1() <= m_oldKeyColumns)
                continue;
            block.SetRect(block.Col1() + shift, block.Row1(), block.Col2() + shift, block.Row2());
            kept << block;
        }
    }
    CQoDoc::BuildDefaultTopWords(form);
    if (!kept.isEmpty()) {
        // The base made blocks for the amount columns as well; they go, or they would lie under
        // the kept ones.
        form.topWords.erase(std::remove_if(form.topWords.begin(), form.topWords.end(),
                                           [newKeys](const CQoFormTopWord& b) { return b.Col1() > newKeys; }),
                            form.topWords.end());
        form.topWords << kept;
    }
    // Comes last because it removes or relabels blocks that the base has just made over the key
    // columns.
    AddKeyColumnBlocks(form);
}

void CCkRptDoc::AddKeyColumnBlocks(CQoFormList& form)
{
    static const QChar circled[] = {QChar(0x2460), QChar(0x2461), QChar(0x2462), QChar(0x2463)};
    const int top = form.TopNum();
    int last = kCkRowKeys - 1;
    while (last >= 0 && rowKeys[last] < 0)
        --last;
    for (int j = last; j >= 0; --j) {
        const int g = rowKeys[j];
        if (g < 0)
            continue;
        QList<int> ids;
        // For group 2 the flat table looks for the identifiers 20 to 24, the class-led one only
        // for the levels 21 to 24.
        if (!classLed)
            ids << 10 + 5 * g;
        for (int k = 1; k <= 4; ++k)
            ids << 10 + 5 * g + k;
        int first = -1;
        QList<int> found;
        MarkColumnsByIdArray(form, first, found, ids);
        if (found.isEmpty() || first < 0)
            continue;
        const int count = int(found.size());
        CQoFormTopWord block;
        // Block columns count from 1 but first from 0, hence the + 1. A class-led header gives the
        // group name the upper half and leaves the lower half to the level numbers; with two
        // header rows that is one row each.
        block.Set(first + 1, 1, first + count, classLed ? top / 2 : top, GroupName(g));
        QList<CQoFormTopWord>& blocks = form.topWords;
        if (!classLed) {
            // The name block spans the full height here, so blocks lying wholly within its columns
            // must go first or they would overlap it.
            blocks.erase(std::remove_if(blocks.begin(), blocks.end(),
                                        [first, count](const CQoFormTopWord& b) {
                                            return b.Col1() >= first + 1 && b.Col2() <= first + count;
                                        }),
                         blocks.end());
        } else {
            for (int c = 0; c < count; ++c) {
                // The distance from the group's base identifier is the level: 22 - 20 = 2 shows as
                // ②. The bound keeps the index inside the four signs.
                const int level = found.at(c) - (10 + 5 * g);
                for (CQoFormTopWord& b : blocks)
                    if (b.Col1() == first + 1 + c && b.Col2() == first + 1 + c)
                        b.Set(b.Col1(), top / 2 + 1, b.Col2(), top, QString(circled[qBound(1, level, 4) - 1]));
            }
        }
        blocks << block;
    }
}

void CCkRptDoc::AddDefaultValueColumns(QList<CQoFormFormula>& columns,
                                       std::initializer_list<CCkDefaultColumn> defaults) const
{
    // For the accounting book the prefix is empty, so each "%s" simply disappears from the column
    // text.
    const QString prefix = ModuleBook() == 1 ? QString() : QStringLiteral("xm");
    for (const CCkDefaultColumn& c : defaults)
        AddFormColumn(columns, 100, c.fact, c.less, c.more, QString::fromUtf8(c.text).replace(QStringLiteral("%s"), prefix));
}

void CCkRptDoc::InsertHeadField(QStringList& names, QStringList& texts, const QString& name, const QString& text)
{
    // Worked out once, before either list grows, so name and text land at the same index and stay
    // paired. With three fields the new one takes index 2 and the old last moves to 3; an empty
    // list takes it at 0.
    const qsizetype at = names.isEmpty() ? 0 : names.size() - 1;
    names.insert(at, name);
    texts.insert(at, text);
}

/*
 * Pastes code table records from a clipboard list at the position this record stands at, as a move
 * within one data file or as a copy that may come from another. The entries are taken off in
 * order: extra key values, source unit, source table, source parent, then one code segment per
 * record. Units, rights and the target level are settled before the transaction opens; the loop
 * then moves each row through ModifyRecord or inserts copies along with their dependent rows. On
 * success the record's code is the list of new codes; a failure in the loop puts the record back
 * as it was.
 */
#include "codetables/CQodw.h"
#include "codetables/CQoset.h"
#include "codetables/CQosetSql.h"

#include "controls/app/ProgressHook.h"
#include "foundation/database/QoListServices.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/RecordSql.h"
#include "foundation/database/SqlConditions.h"
#include "foundation/util/CodeNumbers.h"
#include "foundation/util/QoQuestion.h"


namespace {

// The key columns other than unit, code and parent, whose values the clipboard carries first.
QList<int> extraKeyColumns(const CQords& record)
{
    // The order of GetColumns decides which clipboard text belongs to which key, so whoever fills
    // the clipboard must list the key values in that order.
    QList<int> out;
    const CQoDbColArray columns = record.GetColumns();
    for (int i = 0; i < columns.size(); ++i) {
        const CQoDbCol& c = columns.at(i);
        if (c.key && !c.computed && c.kind != QoKindUnit && c.kind != QoKindCode && c.kind != QoKindParent)
            out << i;
    }
    return out;
}

// Text is taken as it is. For a number column an empty or malformed text gives false, and the
// value has been overwritten by then.
bool setFromText(CQov& value, const QString& text)
{
    bool ok = true;
    if (value.IsTextClass())
        value.TextRef() = text;
    else if (value.GetType() == QoTypeDouble)
        value.DoubleRef() = text.toDouble(&ok);
    else
        value.IntRef() = text.toInt(&ok);
    return ok;
}

// "00", "A1" and numbers beyond 64 bits all count as not positive; a copy within the same place
// then takes a new number.
bool isPositiveNumber(const QString& text)
{
    bool ok = false;
    const qlonglong n = text.toLongLong(&ok);
    return ok && n > 0;
}

} // namespace

// Returns the number of records pasted; 0 when the source is not open, a question was raised or no
// row to move was found; -1 when refused or failed. After a question the caller runs the whole
// paste again with the answer; entries is passed by value, so the caller's list is still complete.
int CQoset::PasteRecords(const QString& unit, QStringList entries, bool cut, bool sameFile, CQodbs* db, int nTab,
                         CQodbs* source, CQoQuestion& question)
{
    // The operator's choice of a public copy.
    constexpr int kConsentPublic = 1;
    if (!source || !source->IsOpen())
        return 0;
    const auto fail = [&](const QString& message) {
        Refuse(db, nTab, message);
        return -1;
    };

    // The extra key values of the copied table type come first.
    CQoset keys(*this);
    bool keysRead = true;
    bool sameKeys = true;
    for (const int column : extraKeyColumns(keys)) {
        if (entries.isEmpty()) {
            keysRead = false;
            break;
        }
        // setFromText stands left of the && so that a key after a failed one still takes its own
        // entry off the list.
        keysRead = setFromText(keys.GetValue(column), entries.takeFirst()) && keysRead;
        sameKeys = sameKeys && keys.IsValueEqual(*this, column);
    }
    if (!keysRead || entries.size() < 3)
        return fail(QStringLiteral("剪贴板信息不足！"));
    // A cut that crosses data files or key values is carried out as a copy, and the source rows
    // stay.
    const bool move = cut && sameFile && sameKeys;
    const bool hierarchical = UsesHierarchy(nTab);
    const QString targetParent = hierarchical ? GetParent() : QString();
    QString sourceUnit = entries.takeFirst();
    bool typeOk = false;
    const int sourceTab = entries.takeFirst().toInt(&typeOk);
    const QString sourceParent = entries.takeFirst();
    // An empty segment would address the source parent itself, a segment with a separator a
    // list of codes: either refuses the paste.
    for (const QString& entry : std::as_const(entries)) {
        if (entry.trimmed().isEmpty() || entry.contains(kCodeListSeparator))
            return fail(QStringLiteral("剪贴板信息不足！"));
    }
    if (!typeOk || entries.isEmpty())
        return fail(QStringLiteral("剪贴板信息不足！"));
    // In a move, a unit that fails the leaf check counts as no unit, which means public rows; the
    // target unit is treated the same way below. That result is no refusal, so the earlier error
    // text is put back.
    if (move) {
        const QString before = db->GetLastError();
        if (!CheckLeafUnit(sourceUnit, db))
            sourceUnit.clear();
        db->SetErrorText(before);
    }

    CQoset parent = NewOfClass();
    if (!targetParent.isEmpty()) {
        if (parent.FindByUnitCode(db, nTab, unit, targetParent, 0) < 1)
            return fail(QStringLiteral("当前##father@“%1”不存在！").arg(targetParent));
        const int under = parent.CountByCode(db, nTab, unit, targetParent, 3);
        if (under < 0)
            return fail(db->GetLastError());
        // With nothing under it the parent is still a leaf, and the paste would turn it into a
        // branch. That is refused while its code is booked.
        if (under == 0) {
            const int used = CQoset(parent).IsCodeInUse(db, nTab);
            if (used < 0)
                return fail(db->GetLastError());
            if (used > 0)
                return fail(QStringLiteral("当前##father@“%1”为末级且已被引用，不能在此粘贴！").arg(targetParent));
        }
    }

    QString targetUnit;
    if (move) {
        const QString before = db->GetLastError();
        targetUnit = CheckLeafUnit(unit, db) ? unit : QString();
        db->SetErrorText(before);
        if (sourceUnit != targetUnit)
            return fail(QStringLiteral("不能跨单位移动##rds@！"));
        if (sourceUnit.isEmpty() && UsesUnit(nTab) && !HasUnitAccess(db, QString(), QString(), false))
            return fail(QStringLiteral("你没有全部子单位的数据操作权，不能移动公有##rds@！"));
        if (sourceTab != nTab)
            return fail(QStringLiteral("不能跨类别移动##rds@！"));
        if (sourceParent == targetParent)
            return fail(QStringLiteral("不能原地移动##rds@！"));
    } else {
        int ask = 0;
        // The -1 is non-zero and so prefers private: where both kinds are possible the record
        // comes back with the current unit, and ask is set if the parent is public. Yes then
        // empties the unit, No leaves it, and without an answer the method ends before anything is
        // written.
        if (!CheckPublicPrivatePosition(db, nTab, parent, unit, GetCurrentOperatorCode(), ask, -1))
            return -1;
        if (ask) {
            if (question.IsGranted(kConsentPublic)) {
                SetUnit(QString());
            } else if (!question.IsDeclined(kConsentPublic)) {
                question.Raise(ReplaceTerms(QStringLiteral("此##rds@是公有##rds@吗？\n\n选“是”，公有##rds@\n选“否”，"
                                                           "当前单位的私有##rds@"),
                                            nTab),
                               kConsentPublic, QoMsgYesNoCancel, CQoQuestion::DeclineGoesOn);
                return 0;
            }
        }
        targetUnit = GetUnit();
    }

    // Cannot be true for a move, which has already been refused for an equal parent, so
    // renumbering concerns copies only.
    const bool samePlace = sameFile && sourceUnit == targetUnit && sourceTab == nTab && sourceParent == targetParent;
    // The first segment's length stands for every entry when row codes are cut further down.
    const int sourceLength = int(entries.first().size());
    int targetLength = sourceLength;
    QString counter;
    {
        QList<CQords> children;
        CQoset finder = NewOfClass();
        if (hierarchical && finder.FindByUnitCodeSubUnits(db, nTab, QString(), targetParent, 2, &children) < 0)
            return fail(db->GetLastError());
        if (!hierarchical && finder.FindByUnitCodeSubUnits(db, nTab, QString(), QString(), 1, &children) < 0)
            return fail(db->GetLastError());
        // The level's segment length is its longest code less the parent: under 1002 a child
        // 100201 gives 2. Without children the source length stays.
        int longest = 0;
        for (const CQords& child : std::as_const(children))
            longest = qMax<int>(longest, int(child.GetCode().size()));
        if (!children.isEmpty()) {
            if (hierarchical)
                targetLength = longest - int(targetParent.size());
            QString proposed;
            if (!finder.ProposeNextCode(db, nTab, targetUnit, targetParent, proposed))
                return -1;
            // Only the segment is kept, because the loop puts targetParent in front again.
            counter = proposed.mid(targetParent.size());
        }
    }

    // Taken after the unit was decided, so restoring it keeps the public or private choice and
    // drops only what a move copied into the record.
    const CQoset before(*this);
    CQoTransaction trans(db);
    if (!trans)
        return -1;
    CQoStepProgress progress(int(entries.size()));
    QString log = (move ? QStringLiteral("移动") : QStringLiteral("复制")) + QStringLiteral("##rds@：");
    QStringList newCodes;
    bool stopped = false;
    for (const QString& entry : std::as_const(entries)) {
        progress.Step();
        QString segment = entry;
        if (hierarchical) {
            // Segments are fitted on the left: for length 2, both 5 and 005 become 05.
            if (segment.size() < targetLength)
                segment = QString(targetLength - segment.size(), u'0') + segment;
            else if (segment.size() > targetLength)
                segment = segment.right(targetLength);
        }
        QString newTop = targetParent + segment;
        bool renumbered = false;
        if (samePlace) {
            CQoset probe = NewOfClass();
            const int existing = probe.CountByCode(db, nTab, targetUnit, newTop, 0);
            if (existing < 0) {
                stopped = true;
                break;
            }
            if (existing > 0 || !isPositiveNumber(segment)) {
                // The row takes the counter as it stands, and the step prepares the next clash:
                // with 04 proposed, the first renumbered row gets 04.
                segment = counter;
                if (counter.isEmpty() || !StepCodeNumber(counter, true)) {
                    Refuse(db, nTab, QStringLiteral("无法连续产生当前位置##code@"));
                    stopped = true;
                    break;
                }
                newTop = targetParent + segment;
                renumbered = true;
            }
        }
        newCodes << newTop;
        const QString sourceCode = (hierarchical ? sourceParent : QString()) + entry;
        if (log.size() > 10 && !log.endsWith(u'：'))
            log += u';';
        log += sourceCode;

        if (move) {
            CQoset old = NewOfClass();
            const int found = old.FindByUnitCode(source, sourceTab, sourceUnit, sourceCode, 0);
            if (found < 0) {
                stopped = true;
                break;
            }
            // A source row that is no longer there is skipped. Its new code has to leave the list,
            // which feeds both the log and the returned count.
            if (found == 0) {
                newCodes.removeLast();
                continue;
            }
            // The record becomes the old row with only code and parent changed, while old keeps
            // the former state for ModifyRecord.
            Copy(old);
            SetCode(newTop);
            if (hierarchical)
                SetParent(targetParent);
            int merge = 0;
            int sameName = 1;
            if (!ModifyRecord(db, nTab, old, merge, sameName)) {
                stopped = true;
                break;
            }
            continue;
        }

        QList<CQords> rows;
        CQoset finder = NewOfClass();
        if (finder.FindByUnitCode(source, sourceTab, sourceUnit, sourceCode, 1, &rows) < 0) {
            stopped = true;
            break;
        }
        // Everything after this length is kept. From parent 1002, entry 01 to parent 2202 with
        // length 3, tail is 6 and newTop 2202001: row 1002010503 becomes 22020010503, and its
        // parent 10020105 becomes 220200105.
        const int tail = int((hierarchical ? sourceParent.size() : 0) + sourceLength);
        bool first = true;
        for (const CQords& row : std::as_const(rows)) {
            CQoset copy(row);
            for (const int column : extraKeyColumns(copy))
                copy.GetValue(column) = GetValue(column);
            copy.SetUnit(targetUnit);
            const QString rowCode = copy.GetCode();
            copy.SetCode(newTop + rowCode.mid(tail));
            if (hierarchical) {
                const QString rowParent = copy.GetParent();
                copy.SetParent(rowParent == sourceParent
                                   ? targetParent
                                   : copy.GetCode().left(targetParent.size() + targetLength) + rowParent.mid(tail));
            }
            // Only the first row read for an entry is marked as a copy, and not twice; the rows
            // after it keep their names.
            if (first && renumbered && !copy.GetName().contains(QStringLiteral("(复件)")))
                copy.SetName(QStringLiteral("(复件)") + copy.GetName());
            first = false;
            if (!copy.InsertQuiet(db, nTab)) {
                stopped = true;
                break;
            }
        }
        if (stopped)
            break;
        CQoset dependent(*this);
        // Succeeds without copying anything when the two variants are stored in different tables.
        if (!dependent.CopyDependentRows(db, nTab, targetUnit, newTop, source, sourceTab, sourceUnit, sourceCode)) {
            stopped = true;
            break;
        }
    }
    progress.End();
    if (stopped) {
        Copy(before);
        return -1;
    }
    const QString joined = newCodes.join(kCodeListSeparator);
    // The log entry is written before the commit, so a paste that cannot be logged is not
    // committed.
    if (!WriteLog(db, nTab, u'W', ReplaceTerms(QStringLiteral("%1 --> %2").arg(log, joined), nTab))) {
        Copy(before);
        return -1;
    }
    if (!trans.Commit()) {
        Copy(before);
        return -1;
    }
    // The loop may have left a moved row in the record; the target position comes back first, then
    // the new codes as one list.
    Copy(before);
    SetCode(joined);
    return int(newCodes.size());
}

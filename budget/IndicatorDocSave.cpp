/*
 * Turns the grid of an indicator document into ledger rows and saves them once every check has
 * passed. SaveIndicatorDocument checks the header first, loads the auxiliary groups, has
 * BuildIndicatorRows turn the cells into rows, compares these with what a distribution draws on,
 * and only then hands them to the header's SaveDocument. Results travel in the shared
 * QoIndicatorSave: groups must be filled before rows are built, and the fault position tells the
 * caller which cell was refused. Refusals return 0 and leave their reason in the connection.
 */
#include "budget/IndicatorDocSave.h"

#include "budget/IndicatorBalances.h"
#include "budget/IndicatorHeaderChecks.h"
#include "codetables/PeriodChecks.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/database/Qodbs.h"
#include "foundation/util/DateText.h"
#include "foundation/util/NumberText.h"
#include "foundation/util/QoQuestion.h"
#include "ledger/CCwBill.h"

namespace {

int refuse(CQodbs* db, const QString& message)
{
    db->SetErrorText(message);
    return 0;
}

// Checks a code of group g for the cell and puts it into K or D; 1, or 0 with the reason.
int takeCode(CQodbs* db, const QString& unit, CYsZb& row, int group, const QString& code, bool source)
{
    CQoPrj subject;
    if (subject.CheckCode(db, QoAccountSubjects + group, unit, code) != 1)
        return 0;
    // Both column runs are indexed by group, so group 4 lands four columns after the first own or
    // source column.
    row.GetStr((source ? int(CYsZb::ColSourceAux0) : int(CCwBill::ColAux0)) + group) = code;
    return 1;
}

} // namespace

int IndicatorGroupKind(const QList<CQords>& groups, int group)
{
    // An index outside the loaded list yields 0, which matches neither kind BuildIndicatorRows
    // accepts, so a letter without a loaded group is refused.
    if (group < 0 || group >= groups.size())
        return 0;
    const QString lb = groups.at(group).GetStr(CQoPrj::ColAttributes);
    return lb.size() > 1 && lb.at(1).isDigit() ? lb.at(1).digitValue() : 0;
}

QoIndicatorBody::QoIndicatorBody()
{
    // Zero is a valid cell index, so every pair must start at -1; otherwise groups the template
    // leaves out would read the first cell.
    for (auto& pair : aux)
        pair[0] = pair[1] = -1;
}

// Stops at the first faulty cell. Rows built before it stay in the output list, so the list is
// usable only when the result is 1.
int BuildIndicatorRows(CQodbs* db, QoIndicatorSave& save, QList<CQords>& out)
{
    out.clear();
    QoIndicatorBody& body = save.body;
    const CYsZb& header = save.header;
    const bool revenue = save.item.GetCode().startsWith(u'1');
    int& column = save.faultColumn;
    for (int r = 0; r < body.cells.size(); ++r) {
        save.faultRow = r;
        QStringList& cells = body.cells[r];
        CYsZb built(header);
        // Works on the cells themselves, so the filled code remains in the body for the caller.
        // Nothing is copied unless the template shows both cells, and two empty cells stay empty.
        const auto fillPair = [&cells](int a, int b) {
            if (a < 0 || b < 0)
                return;
            if (cells[a].trimmed().isEmpty())
                cells[a] = cells[b];
            if (cells[b].trimmed().isEmpty())
                cells[b] = cells[a];
        };
        fillPair(body.account[0], body.account[1]);
        int accountGroup[2] = {-1, -1};
        for (int side = 0; side < 2; ++side) {
            if (body.account[side] < 0)
                continue;
            column = body.account[side];
            const QString text = cells[column].trimmed();
            if (text.isEmpty() || text.at(0) < u'A' || text.at(0) > u'Z')
                return refuse(db, QStringLiteral("没有指定科目所属的科目组"));
            // The leading letter picks the group and the rest is the code: "E1002" gives group 4
            // and code "1002". A lowercase letter has already been refused above.
            const int g = text.at(0).unicode() - u'A';
            // An item whose code begins with 1 needs a group of kind 4, any other item one of kind
            // 5.
            if (g >= kQoAuxGroups || IndicatorGroupKind(save.groups, g) != (revenue ? 4 : 5))
                return refuse(db, QStringLiteral("科目所属的科目组不正确"));
            if (!takeCode(db, header.GetUnit(), built, g, text.mid(1), side == 1))
                return 0;
            accountGroup[side] = g;
        }
        if (body.account[0] >= 0 && body.account[1] >= 0 && accountGroup[0] != accountGroup[1])
            return refuse(db, QStringLiteral("科目、源科目不是同一组科目"));
        for (int g = 0; g < kQoAuxGroups; ++g) {
            fillPair(body.aux[g][0], body.aux[g][1]);
            for (int side = 0; side < 2; ++side) {
                if (body.aux[g][side] < 0)
                    continue;
                column = body.aux[g][side];
                if (!takeCode(db, header.GetUnit(), built, g, cells[column].trimmed(), side == 1))
                    return 0;
            }
        }
        // Covers templates that show no source column, where the pair filling does nothing: the
        // row then draws on its own code.
        for (int g = 0; g < kQoAuxGroups; ++g) {
            QString& from = built.GetStr(CYsZb::ColSourceAux0 + g);
            if (from.isEmpty())
                from = built.GetStr(CCwBill::ColAux0 + g);
        }
        // Text that is no number counts as 0 and is refused below. Without an amount column the
        // row keeps the amount copied from the header.
        if (body.amount >= 0) {
            const QString text = cells[body.amount].trimmed();
            built.GetDouble(CCwBill::ColAmount) = RoundDecimal(2, IsNumberText(text, -1, -1) ? text.toDouble() : 0);
        }
        if (qAbs(built.GetDouble(CCwBill::ColAmount)) < 0.001) {
            column = body.amount;
            return refuse(db, QStringLiteral("金额为零"));
        }
        out << built;
    }
    // The position followed the cell being checked, so it is cleared once no cell is at fault.
    save.faultRow = save.faultColumn = -1;
    return 1;
}

int SaveIndicatorDocument(CQodbs* db, QoIndicatorSave& save, CQoQuestion* question)
{
    CQoShowErrors quiet(db, false);
    save.faultRow = save.faultColumn = -1;
    save.written = 0;
    CYsZb& header = save.header;
    const bool stored = save.stored;
    if (header.GetStr(CCwBill::ColSummary).trimmed().isEmpty())
        return refuse(db, QStringLiteral("摘要不能为空"));
    {
        // Checked on a copy, so the header keeps the date as the form left it.
        QString date = header.GetStr(CCwBill::ColDate);
        QString message;
        if (ValidateDateText(date, &message) != 0)
            return refuse(db, message);
    }
    // A stored document must have both its old and its new month open, since a save removes rows
    // from one and writes them to the other. A new document has no old month, and the empty text
    // is skipped.
    for (const QString& month : {stored ? save.saved.GetStr(CCwBill::ColMonth) : QString(),
                                 header.GetStr(CCwBill::ColMonth)}) {
        QString error;
        if (!month.isEmpty() && !CheckPeriodOpen(month, &error))
            return refuse(db, error);
    }
    QString message;
    // Rewrites the number in the header, so it must precede the number check and the copying of
    // the header into rows.
    if (!NormalizeIndicatorNumber(header.GetStr(CCwBill::ColDocument), message))
        return refuse(db, message);
    int field = 0;
    if (CheckIndicatorFormalNumber(db, header, stored ? &save.saved : nullptr, field) != 1)
        return 0;
    if (LoadAuxiliaryGroupList(db, QoAccountProject, save.groups, 2) < 0)
        return 0;
    QString modes;
    if (!CheckIndicatorItem(db, save.item, header.GetUnit(), header.GetStr(CCwBill::ColAccount), save.sourceItem,
                            save.groups, modes))
        return 0;
    // The body's columns follow the modes the document was laid out with; if the item's modes
    // differ by now, the cells would no longer fit them.
    if (!modes.isEmpty()) {
        CQoPrj before;
        CQoPrj now;
        before.GetStr(CQoPrj::ColAuxModes) = save.modeText;
        now.GetStr(CQoPrj::ColAuxModes) = modes;
        if (!before.SameAuxiliaryModes(now))
            return refuse(db, QStringLiteral("当前指标项目和其源指标项目的辅助核算模式发生了变化"));
    }
    save.sourceDocument = CYsZb();
    const QString kind = save.item.GetCode().left(2);
    const QString source = header.GetStr(CYsZb::ColSourceDocument).trimmed();
    if (kind == QStringLiteral("33")) {
        if (source.isEmpty())
            return refuse(db, QStringLiteral("没有指定上级指标来源"));
        const int found =
            save.sourceDocument.LoadDocumentSummary(db, header.GetUnit(), header.GetStr(CCwBill::ColMonth), source);
        if (found == 0)
            return refuse(db, QStringLiteral("指定的上级指标来源不存在"));
        if (found < 0)
            return 0;
    }
    QList<CQords> built;
    if (!BuildIndicatorRows(db, save, built))
        return 0;
    const QString storedNumber = stored ? save.saved.GetStr(CCwBill::ColDocument) : QString();
    // Kinds other than 32 and 33 have no balance to check and keep this 1; 2 marks an overrun that
    // needs consent.
    int balance = 1;
    if (kind == QStringLiteral("32"))
        balance = CheckReserveBalance(db, header.GetUnit(), save.modeText, storedNumber, built);
    else if (kind == QStringLiteral("33"))
        balance = CheckDistributionAgainstSource(db, header.GetUnit(), header.GetStr(CCwBill::ColMonth), source,
                                                 save.modeText, storedNumber, built);
    if (balance <= 0)
        return 0;
    // The operator decides on an overrun before anything is written, told what it draws on.
    if (balance == 2 && !(question && question->IsGranted(1))) {
        const QString draws = kind == QStringLiteral("32")
            ? QStringLiteral("本级预留指标")
            : QStringLiteral("上级专款") + CYsZb(header.GetUnit(), header.GetStr(CCwBill::ColMonth), source).GetIdentityText();
        // The shortfall list is still the connection's last error here and must be read before
        // refuse replaces it.
        const QString text = QStringLiteral("%1分配%2，以下指标余额不足：\n").arg(header.GetIdentityText(), draws)
            + db->GetLastError() + QStringLiteral("继续吗？");
        // The question is raised and the save ends unwritten. After consent the caller saves
        // again, and all checks run anew before this point is passed. Without a question object an
        // overrun is simply refused.
        if (question)
            question->Raise(text, 1);
        return refuse(db, text);
    }
    // Adjustment rows join only after the balance check, which therefore sees just the rows from
    // the grid.
    if (kind == QStringLiteral("32") || kind == QStringLiteral("33")) {
        QList<CQords> adjustments;
        BuildAdjustmentRows(save.modeText, built, adjustments);
        built += adjustments;
    }
    for (int i = 0; i < built.size(); ++i) {
        CQords& r = built[i];
        r.GetStr(CCwBill::ColSource) = QStringLiteral("0");
        r.GetStr(CCwBill::ColInternal) = QStringLiteral("0");
        r.GetValue(CCwBill::ColBalance).SetFromText(QStringLiteral("1"));
        r.GetValue(CCwBill::ColReconcile).SetFromText(QStringLiteral("3"));
        r.GetValue(CCwBill::ColLine).SetFromText(QString::number(i));
    }
    // The save keeps its rows, its checks against the stored document and its log line in a
    // transaction of its own.
    const int written = header.SaveDocument(db, built, !stored, save.saved);
    if (written < 0)
        return 0;
    // Includes the adjustment rows, and stays 0 when the save fails.
    save.written = written;
    return 1;
}

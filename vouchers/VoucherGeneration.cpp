/*
 * Run drives one voucher generation inside a single transaction: the maker's callbacks fill
 * m_header and m_lines, buildEntryLines normalises and checks them, saveLines writes them, and
 * afterSaved links the maker's data back before Commit. A step that returns false ends the run
 * with -1 and the connection's last error, and leaving without Commit drops what was written.
 */
#include "vouchers/VoucherGeneration.h"

#include "accounts/CCerCls.h"
#include "codetables/CVrlMonth.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/database/Qodbs.h"

#include <cmath>

namespace {
CQoVoucherGeneration::StepHook& generationStepHook()
{
    // One hook serves the whole process, not one generation object; it starts empty, and
    // runGenerationStep then does nothing.
    static CQoVoucherGeneration::StepHook hook;
    return hook;
}

void runGenerationStep(const char* step)
{
    if (generationStepHook())
        generationStepHook()(step);
}
} // namespace

// Hands back the hook that was set before, so a caller can restore it afterwards.
CQoVoucherGeneration::StepHook CQoVoucherGeneration::SetStepHook(StepHook hook)
{
    StepHook previous = std::move(generationStepHook());
    generationStepHook() = std::move(hook);
    return previous;
}

CQoVoucherGeneration::CQoVoucherGeneration(CQodbs* db, int book) : m_db(db), m_book(book) {}

bool CQoVoucherGeneration::SetHeaderDate(const QString& date)
{
    m_header.GetStr(CCwBill::ColDate) = date;
    QString period;
    QString message;
    if (!CVrlMonth(m_db, ModuleOfBook(m_book), date.left(4)).CheckDate(date, &period, &message)) {
        m_db->SetErrorText(message);
        return false;
    }
    // The period is the one CheckDate reports, not a piece cut from the date, and it is written
    // only once the date has passed.
    m_header.GetStr(CCwBill::ColMonth) = period;
    return true;
}

bool CQoVoucherGeneration::buildEntryLines(Field& field)
{
    if (m_book == QoLedgerBook2)
        return true;
    // The header goes onto the lines first, so merging, sorting and the checks below work on lines
    // that already carry it.
    m_header.ApplyHeaderToLines(m_db, m_lines, {});
    if (mergeLines)
        CombineSameAccountRows(m_lines, m_db);
    // Amounts that would show as 0.00 in the books are nothing to book.
    m_lines.removeIf([](const CQords& line) { return std::fabs(line.GetDouble(CCwBill::ColAmount)) < 0.01; });
    SortLedgerRows(m_lines);
    // The trimming may have removed every line; the checks are then skipped and Run reports 0.
    if (!m_lines.isEmpty()) {
        CCerCls cls;
        const int found = cls.LoadByLetters(m_header.GetVoucherClassLetters(), m_db, false);
        // A negative result is a failed lookup and refuses the run; zero means no class was found,
        // so there are no class rules to check.
        if (found < 0)
            return false;
        if (found > 0 && !CheckVoucherClassRules(m_db, cls, m_lines)) {
            field = Field::Date;
            return false;
        }
    }
    if (checkLines && !m_lines.isEmpty() && !m_header.CheckVoucherPerUnit(m_db, m_book, m_lines, true))
        return false;
    return true;
}

bool CQoVoucherGeneration::saveLines(Field& field)
{
    if (m_lines.isEmpty())
        return true;
    if (m_book == QoLedgerBook1) {
        if (m_header.SaveVoucher(m_db, m_book, m_lines, nullptr, nullptr, nullptr, true) < 0) {
            field = Field::Number;
            return false;
        }
        return true;
    }
    m_header.GetStr(CCwBill::ColNumber).clear();
    for (int i = 0; i < m_lines.size(); ++i) {
        CCwBill row(m_lines.at(i));
        // The row's unit is read before the header's fields are copied over it and put back after,
        // so each row keeps its own unit.
        const QString unit = row.GetUnit();
        CopyLedgerFields(row, m_header, true, m_db);
        row.SetUnit(unit);
        row.GetStr(CCwBill::ColReconcile) = QStringLiteral("3");
        if (row.InsertRecord(m_db, m_book, i + 1, 1, 0, 0) != 1)
            return false;
    }
    return true;
}

CQoVoucherGeneration::Outcome CQoVoucherGeneration::Run(const Steps& steps)
{
    Outcome outcome;
    // The reason is read at the moment of refusal, before the transaction object goes out of
    // scope.
    const auto refused = [&] {
        outcome.result = -1;
        outcome.message = m_db->GetLastError();
        return outcome;
    };
    CQoShowErrors quiet(m_db, false);
    // An error left from earlier work would otherwise be reported as the reason of a refusal that
    // gave none.
    m_db->SetErrorText(QString());
    CQoTransaction trans(m_db);
    if (!trans)
        return refused();
    m_lines.clear();
    if ((steps.readHeader && !steps.readHeader()) || (steps.collectLines && !steps.collectLines()))
        return refused();
    if (!m_lines.isEmpty() && !buildEntryLines(outcome.field))
        return refused();
    if (!saveLines(outcome.field))
        return refused();
    // Counted after merging and trimming: five collected lines in book 1, of which two merge into
    // one and another holds 0.004, count as 3. The list is emptied next, so afterSaved must rely
    // on this count and not on Lines().
    const int count = int(m_lines.size());
    m_lines.clear();
    // Nothing to book: the run leaves the data file as it was. Above all it never deletes a
    // voucher by the number typed, which may be somebody else's.
    if (count == 0) {
        outcome.result = 0;
        return outcome;
    }
    runGenerationStep("saved");
    if (steps.afterSaved && !steps.afterSaved(count))
        return refused();
    if (!trans.Commit())
        return refused();
    outcome.result = 1;
    outcome.savedLines = count;
    return outcome;
}

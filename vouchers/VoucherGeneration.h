#pragma once

#include "ledger/CCwBill.h"

#include <QList>
#include <QString>

#include <functional>

class CQodbs;

// The run of a voucher maker ("凭证生成器") without its window: the maker's header is read,
// its lines collected, normalised and checked, saved as one accounting voucher (book 1) or as
// rows of the cashier book (book 2), and the maker links its data back, all in one
// transaction. It shows nothing: a refusal is an outcome with its reason, and nothing of the
// run stays in the data file.
class CQoVoucherGeneration {
public:
    // The field the operator has to change after a refusal.
    enum class Field { None, Date, Number };
    struct Outcome {
        // 1 saved with lines, 0 nothing to save, -1 refused; both of the last rolled back.
        int result = -1;
        // A refusal's reason as the connection had it (empty when none was given).
        QString message;
        Field field = Field::None;
        // The lines saved by a run that kept them.
        int savedLines = 0;
    };
    // The maker's own steps; each false leaves its reason in the connection.
    struct Steps {
        // The header from the maker's input (the date through SetHeaderDate).
        std::function<bool()> readHeader;
        // The lines of the maker's data into Lines().
        std::function<bool()> collectLines;
        // The link back of the maker's data, after the save and before the commit.
        std::function<bool(int lineCount)> afterSaved;
    };

    CQoVoucherGeneration(CQodbs* db, int book);

    int Book() const { return m_book; }
    CCwBill& Header() { return m_header; }
    QList<CQords>& Lines() { return m_lines; }

    // Same-account lines are combined (on by default).
    bool mergeLines = true;
    // The entry checks run (on by default).
    bool checkLines = true;

    // The header's date and its period in the books' module; false with the reason in the
    // connection when the date falls in no open period.
    bool SetHeaderDate(const QString& date);

    Outcome Run(const Steps& steps);

    // Tests stop the run at a named step ("saved": after the save, before the link back).
    using StepHook = std::function<void(const char* step)>;
    static StepHook SetStepHook(StepHook hook);

private:
    // The header applied to the lines, merged, trimmed, sorted and checked.
    bool buildEntryLines(Field& field);
    bool saveLines(Field& field);

    CQodbs* m_db;
    int m_book;
    CCwBill m_header;
    QList<CQords> m_lines;
};

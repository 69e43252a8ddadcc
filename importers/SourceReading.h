#pragma once

#include "exchange/ConvertedBook.h"

#include <memory>

class CCwGrp;
class CQodbs;
class CQoShowErrors;

// What a reader of one year of another package's set holds while it reads: its two connections
// keep their errors to themselves (a statement that fails is listed, not shown to the operator
// in the middle of the run), and the book it fills, of the year.
class CQoYearReading {
public:
    // A book the reader names from the source itself.
    CQoYearReading(CQodbs* source, CQodbs* target, int year);
    // A book named after the set's unit (by its file or database of the year, or its code,
    // where the unit has no name).
    CQoYearReading(const CCwGrp& set, CQodbs* source, CQodbs* target, int year);
    ~CQoYearReading();
    CQoYearReading(const CQoYearReading&) = delete;
    CQoYearReading& operator=(const CQoYearReading&) = delete;

    // Both connections are there and the source is open: there is something to read.
    bool IsReady() const { return m_ready; }

    CQoConvertedBook book;

private:
    bool m_ready = false;
    std::unique_ptr<CQoShowErrors> m_quietSource;
    std::unique_ptr<CQoShowErrors> m_quietTarget;
};

/*
 * Sets up the reading of one source year: the book gets its year and names, and both connections
 * are silenced when there is something to read.
 */
#include "importers/SourceReading.h"

#include "importers/CwGrp.h"

#include "foundation/database/QoTransaction.h"
#include "foundation/database/Qodbs.h"

CQoYearReading::CQoYearReading(const CCwGrp& set, CQodbs* source, CQodbs* target, int year)
    : CQoYearReading(source, target, year)
{
    book.unitName = set.UnitName;
    book.sourceFile = set.Years.contains(year) ? set.FileOfYear(year) : set.SetCode;
}

CQoYearReading::CQoYearReading(CQodbs* source, CQodbs* target, int year)
{
    book.year = year;
    m_ready = source != nullptr && target != nullptr && source->IsOpen();
    if (!m_ready)
        return;
    m_quietSource = std::make_unique<CQoShowErrors>(source, false);
    m_quietTarget = std::make_unique<CQoShowErrors>(target, false);
}

// Stands where CQoShowErrors is fully known, which unique_ptr needs to delete it.
CQoYearReading::~CQoYearReading() = default;

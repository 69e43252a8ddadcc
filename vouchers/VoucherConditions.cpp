/*
 * Converts the voucher window's conditions from and to a stored string list, with one table of
 * positions and member pointers serving both directions, so reading and writing share the same
 * layout.
 */
#include "vouchers/VoucherConditions.h"

#include "documents/ConditionFields.h"

namespace {

using C = QoVoucherConditions;

// The stored layout.
const QoConditionField<C> kFields[] = {
    {0, &C::period},       {1, &C::number},        {2, &C::date},           {3, &C::unit},
    {4, &C::spare4},       {5, &C::letters},       {6, &C::maker},          {7, &C::reviewer},
    {8, &C::flagFilter},   {9, &C::spare9},        {10, &C::spare10},       {11, &C::nextDate},
    {12, &C::showSummary}, {13, &C::spare13},      {14, &C::printAttached}, {15, &C::nextLetters},
    {16, &C::cashier},     {17, &C::fullNames},    {18, &C::entryMode},     {19, &C::showMainCode},
    {20, &C::halfFilter},  {21, &C::colour},       {C::kFixedEntries, &C::keys, 0},
};

} // namespace

QoVoucherConditions QoVoucherConditions::FromList(const QStringList& list)
{
    QoVoucherConditions c;
    ReadConditionFields<C>(list, kFields, c);
    return c;
}

QStringList QoVoucherConditions::ToList() const
{
    // Positions 0 to 21 are the fixed entries and the keys start at 22, so a new fixed entry needs
    // the table and kFixedEntries changed together.
    return WriteConditionFields<C>(*this, kFields, kFixedEntries);
}

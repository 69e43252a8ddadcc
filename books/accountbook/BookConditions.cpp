/*
 * Converts the account book's query conditions to and from their stored string list. One table
 * ties list positions to struct members, and both directions use it, so reading and writing keep
 * the same layout.
 */
#include "books/accountbook/BookConditions.h"

#include "documents/ConditionFields.h"

namespace {

using C = QoBookConditions;

// The stored layout; entries 20, 21 and 36 are not used.
const QoConditionField<C> kFields[] = {
    {0, &C::account},       {1, &C::auxCodes, 15},   {16, &C::auxDetail},   {17, &C::byPeriod},
    {18, &C::enumerate},    {19, &C::withUnreviewed}, {22, &C::format},      {23, &C::columnOption},
    {24, &C::moveGroup},    {25, &C::year},          {26, &C::monthFrom},   {27, &C::monthTo},
    {28, &C::detailChoice}, {29, &C::textFilter},    {30, &C::amountFrom},  {31, &C::amountTo},
    {32, &C::depth},        {33, &C::periodRange},   {34, &C::dayFrom},     {35, &C::dayTo},
};

} // namespace

QoBookConditions QoBookConditions::FromList(const QStringList& list, const QoBookConditions& defaults)
{
    // Copied first, so that members the list gives no value for keep the caller's defaults.
    QoBookConditions c = defaults;
    ReadConditionFields<C>(list, kFields, c);
    return c;
}

QoBookConditions QoBookConditions::FromList(const QStringList& list)
{
    return FromList(list, QoBookConditions());
}

QStringList QoBookConditions::ToList() const
{
    // The table's last position is 35, so the list's length has to be passed separately to include
    // entry 36.
    return WriteConditionFields<C>(*this, kFields, kEntries);
}

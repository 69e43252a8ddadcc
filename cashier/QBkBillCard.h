#pragma once

#include "views/VrlCard.h"

#include <QList>

class CQBkBill;
class CQodbs;

// The card "拨款申请单" of a fund request bill: 75 cells of 1580 × 150 units. The form view puts
// its entry controls over the cells that follow the captions; overlay printing prints only the
// value cells, without rules.
namespace QoRequestCard {
// Print flags of the three kinds of cell: a caption (shown and printed on plain paper only), a
// value under an entry control (printed on both, never drawn on screen) and a drawn value.
inline constexpr int kCaption = 0;
inline constexpr int kUnderControl = 3;
inline constexpr int kDrawn = 2;
inline constexpr int kCellCount = 75;
} // namespace QoRequestCard

// Replaces the cells by the card of the bill: names of the applicant (group 2), of the groups
// the parameters name for project, fund type, document number and fund level, of the two fund
// accounts and of the signers are read for the bill's unit; earlierApproved is added to the
// approved amount in the accumulated cell.
void BuildRequestCard(CQodbs* db, const CQBkBill& bill, double earlierApproved, QList<CVrlCell>& cells);

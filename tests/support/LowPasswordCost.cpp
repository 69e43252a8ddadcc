#include "foundation/database/CQoList.h"

namespace {

// At the program's own cost every password takes a noticeable part of a second to hash, and
// many cases make operators with passwords.
[[maybe_unused]] const bool kLowered = [] {
    SetPasswordHashCost(QoLowestPasswordCost());
    return true;
}();

} // namespace

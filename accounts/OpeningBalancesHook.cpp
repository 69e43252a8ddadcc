/*
 * Keeps one replaceable opener for the opening-balances window and answers false while none is
 * installed.
 */
#include "accounts/OpeningBalancesHook.h"

#include <utility>

static QoOpeningBalancesOpener& opener()
{
    static QoOpeningBalancesOpener installed;
    return installed;
}

void SetOpeningBalancesOpener(QoOpeningBalancesOpener installed)
{
    opener() = std::move(installed);
}

bool OpenOpeningBalancesWindow(int flag)
{
    return opener() ? opener()(flag) : false;
}

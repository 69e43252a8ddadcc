#pragma once

#include "foundation/records/CQords.h"

#include <QList>
#include <QString>

#include <functional>

class CCwBill;
class CQodbs;

// The budget indicators' check that CQoVoucherServices::CheckIndicatorControl answers with,
// installed by the indicator subsystem at start-up: it sits above the voucher services, and
// whatever services stand in front of these pass the question on to it. Without one every
// voucher passes. Returns the check it replaces.
using QoIndicatorControl = std::function<int(CQodbs* db, const CCwBill& header, const QList<CQords>& lines,
                                             bool isNew, const QString& oldMonth, const QString& oldNumber)>;
QoIndicatorControl SetIndicatorControl(QoIndicatorControl check);

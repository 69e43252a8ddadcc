#pragma once

#include <functional>

class CQodbs;

// What kind of chart the accounting books keep (bit 1: accounts, bit 2: budget accounts;
// -1 on failure), answered by the accounting set-up, which installs it at start-up.
using QoChartKindsDetector = std::function<int(CQodbs* db)>;
QoChartKindsDetector SetChartKindsDetector(QoChartKindsDetector detector);

// Whether the data file (the open one when null) keeps the books of an administrative unit,
// financial and budget accounts side by side; otherwise false with "当前账套不是行政事业账账套，
// 不能使用此功能" in the connection.
bool RequireAdminUnitBooks(CQodbs* db);

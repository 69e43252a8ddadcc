#pragma once

#include <hpdf.h>

// A new PDF document that can write Chinese text through the built-in CJK fonts (SimSun,
// SimHei) in the GBK encodings; libharu's errors are read from return values, not reported
// through a handler. Null, with "创建pdf失败！" shown, when libharu cannot start one.
HPDF_Doc NewChinesePdf();

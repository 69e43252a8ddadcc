#pragma once

#include <QString>
#include <QStringList>

// Parses settings lines of a key, a separator (":", "：", a space or a tab) and a value;
// lines beginning with "//" are comments. The keys are upper-cased in place and matched
// without regard to case; values receives one value per key, empty where none was set.
// A key set twice gives "“%s”设置重复！", a key never set "未设置“%s”！"; only the last
// error is kept. With an error text it receives that error (empty when none), without one
// the error is shown to the operator. True when every key was set exactly once.
bool ParseKeyValueLines(const QString& text, QStringList& keys, QStringList& values, QString* error = nullptr);

#pragma once

#include <QString>

class CQodbs;

// The lists of recent texts of the find dialog in the parameter table (CS, numbered 0 newest
// to 50), and its whole-cell flag.
namespace QoFindLists {
constexpr int FindTexts = 1000;
constexpr int ReplaceFindTexts = 1001;
constexpr int ReplaceTexts = 1002;
constexpr int WholeCell = 1003;
constexpr int MaxNumber = 50;
} // namespace QoFindLists

// Puts the text at the head of the recent list unless the list holds it already (in any letter
// case); the older rows move down and a row numbered past 50 goes. Runs in the caller's
// transaction; false when a statement failed.
bool PushRecentValue(CQodbs* db, int listKey, const QString& text);
// What a find ran with: the text found (and in replace mode the replacement) at the head of
// their recent lists, and the whole-cell flag; all or nothing in a transaction of its own (a
// level of the caller's), false with the reason in the connection.
bool RememberFindTexts(CQodbs* db, bool replaceMode, const QString& find, const QString& with, bool whole);

#pragma once

#include <QString>
#include <QStringList>

class CQodbs;

// The register of document-number words (文号字): rows of the system parameters with CS 9134,
// CSN 0 and the word in CSVAL, listed by word. An indicator document's formal number is a
// registered word, the year and a number (CYsZb::FormatDocumentNumber).
inline constexpr int kQoDocumentWordCs = 9134;
// A formal number without its word, and where the operator registers one.
inline const QString kNoDocumentWordMessage =
    QStringLiteral("没有选择文号字。\n文号字在“预算 › 设置 › 文号字”中注册，注册后即可在此选择。");

// Empties words and fills it with the registered words; their number, -1.
int LoadDocumentWords(CQodbs* db, QStringList& words);
// Registers a word (oldWord empty) or renames one, the indicator rows of the old word
// following the new, with its line in the operation log. A transaction of its own (a level
// of the caller's): false changes nothing, the reason in the connection ("文号字不能为空",
// "该文号字与其它文号字重复！").
bool SaveDocumentWord(CQodbs* db, const QString& word, const QString& oldWord);
// Removes the word from the register unless indicator rows use it ("该文号字已被使用"), with
// its line in the operation log; a transaction of its own, false changes nothing.
bool DeleteDocumentWord(CQodbs* db, const QString& word);

// The year brackets of style 0 to 11; "" for any other style.
QString GetOpenBracket(int style);
QString GetCloseBracket(int style);

// Tabs removed and the text trimmed; every line after the first starts with exactly four
// blanks when indent is set, and with none otherwise.
QString IndentParagraphs(const QString& text, bool indent);

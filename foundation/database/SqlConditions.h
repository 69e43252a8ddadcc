#pragma once

#include <QString>
#include <QStringList>

// Pieces of neutral SQL: literals made safe and conditions on fields. Every literal that
// enters SQL text passes EscapeLiteral; a Like prefix escapes its wildcards as well and the
// condition carries the ESCAPE clause, so "%" and "_" in a code match only themselves.

// The text for use inside a '...' literal: every "'" doubled; mode 1 also drops every "[".
// The dialect's marker characters (U+0007, U+0008) of the text are joined to the literal by
// their character numbers, so that none of them reaches the SQL text and the translation
// never takes part of a value for a marker.
QString EscapeLiteral(const QString& text, int mode = 0);

// The text for use before the wildcard of a Like pattern: quotes doubled, and "\", "%" and
// "_" preceded by the escape character of kLikeEscape.
QString EscapeLikePrefix(const QString& text);

// What follows every Like pattern built here.
inline constexpr const char* kLikeEscape = " ESCAPE '\\'";

// '%s' around the text, escaped.
QString QuoteText(const QString& text);

// The items each quoted and escaped, joined by "," without spaces; "" for no items.
QString JoinQuoted(const QStringList& items);

// The items as the text of one array value of PostgreSQL ({"a","b"}), for "column = Any(...)"
// in place of a list of many values, which the server parses and plans value by value: each
// item in double quotes, its double quotes and backslashes escaped, so that none is read as a
// NULL, split at a comma or stripped of its blanks. The text is a value to bind or to quote
// (QuoteText) like any other. Empty (no array) when an item holds a dialect marker character
// ("\a", "\b"), which a quoted literal cannot keep in one piece: the caller writes its list.
QString TextArrayValue(const QStringList& items);

// The name trimmed and put in brackets unless it already begins with "[" (the form of the
// other vendors' servers; our own engines never quote names).
QString BracketName(const QString& name);

// "'" becomes "＇" and the double quote "＂".
QString ToFullWidthQuotes(const QString& text);

// field = value (value quoted when quote is set); an empty value matches '' and NULL.
QString MakeEqualCondition(const QString& field, const QString& value, bool quote);
// field <> value, the value trimmed at the right first.
QString MakeNotEqualCondition(const QString& field, const QString& value, bool quote);
// The rows whose field begins with prefix; "" for an empty prefix.
QString MakeLikeCondition(const QString& field, const QString& prefix);
// Any of the prefixes, joined by " Or " (in brackets when more than one).
QString MakeLikeAnyCondition(const QString& field, const QStringList& prefixes);
// A text an operator types to find rows is compared with a column by one rule on every
// engine: ASCII letters match without regard to case, every other character only itself,
// whatever the server's locale would fold. FoldSearchText is that fold on our side (ASCII
// letters upper-case); MakeSearchCondition the rows whose field contains the text (anywhere)
// or begins with it.
QString FoldSearchText(const QString& text);
QString MakeSearchCondition(const QString& field, const QString& text, bool anywhere);
// values separated by ";": field In (...) or, with like, any of them as prefix.
QString MakeInCondition(const QString& field, const QString& values, bool like);
// A date of 8 characters compares whole; a shorter one (year, month) compares that many
// characters of the field. An empty field is "T" for a day and "TT" otherwise.
QString MakeDateCondition(const QString& date, const QString& op, const QString& field);

// Joins two conditions (either may begin with "Where ", "And ", "Or " or "Having ").
// join 2: " And "; 4: " Or " in brackets; other: " Or ". prefix 0: none; 2: " And ";
// 3: "Having "; other: "Where ". Two empty parts give "".
QString CombineConditions(int prefix, const QString& a, const QString& b, int join);

// Reversible scrambling of short ASCII texts. It hides nothing from anybody who tries, and no
// password is ever stored with it.
QString ScrambleText(bool encode, const QString& text);

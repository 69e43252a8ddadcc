#pragma once

#include <QString>

// The engines whose SQL the dialect translation writes. The data files of the system are
// SQLite (kind 0) and PostgreSQL (kind 1) databases; the other engines are the sources that
// exchange and importers read, each translated in its own dialect.
enum class QoSqlEngine {
    None,      // no marker rewriting: the text keeps its markers
    Sqlite,
    Postgres,
    Access,
    Excel,
    SqlServer,
    Oracle,
    MySql,
};

// The engine that a database kind stands for.
QoSqlEngine EngineOfKind(int kind);

// Turns a neutral SQL text with engine markers (U+0007 name U+0008) into the dialect of an
// engine. Markers act outside string literals and quoted names; inside a literal only the
// wildcard markers of Like patterns do. It never fails; a text without markers and rewrites
// passes unchanged.
QString TranslateSqlDialect(const QString& sql, QoSqlEngine engine);
QString TranslateSqlDialect(const QString& sql, int kind);

// Replaces every "\a" + name + "\b" in text by replacement; returns whether any "\a" is left.
bool ReplaceMarker(QString& text, const QString& name, const QString& replacement);

// A text cut to fit a text column of an engine (maxLength -1: no limit), for the inside of a
// string literal: our engines and Access measure text columns in characters, the other servers
// in bytes of the double-byte code page. Access takes no "|" in a literal.
QString FitSqlText(const QString& text, int maxLength, QoSqlEngine engine);

// The engine's call that gives the 1-based position of find inside within.
QString FormatInstrCall(const QString& find, const QString& within, QoSqlEngine engine);

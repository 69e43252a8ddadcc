#pragma once

#include <QList>
#include <QString>

class CFieldRalate;
class CQodbs;
class CQoset;

// Condition pieces shared by the coded table operations.

// The rows whose code is a prefix of the code (with properOnly: a shorter prefix), as an In
// list of the code's prefixes, so that a stored "%" or "_" never acts as a wildcard.
QString QosetPrefixesCondition(const QString& field, const QString& code, bool properOnly);

// "'new'+Mid(field,len(old)+1,100)" with the engine's concatenation markers.
QString QosetPrefixSwap(const QString& field, const QString& oldPrefix, const QString& newPrefix);

// The columns of the data file's tables that refer to the record's table (the record grants
// and report cells included).
int QosetReferencingRelations(const CQoset& record, CQodbs* db, int nTab, QList<CFieldRalate>& relations);

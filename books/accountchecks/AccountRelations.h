#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class CQodbs;

// The cashier–accounting correspondence: the accounting account of each cashier account is
// kept in the TEL of the cashier account's row of the chart; an empty TEL is no relation.

// One relation as the table lists it, each code with its account's name (empty when the
// chart of its side lacks it).
struct CwAccountRelation {
    QString code;
    QString name;
    QString related;
    QString relatedName;
};

// The relations of the unit's accounts of the module's chart, in the order of the related
// codes; -1 when the chart cannot be read.
int ListAccountRelations(CQodbs* db, int module, const QString& unit, QList<CwAccountRelation>& out);

// The account of the module's chart in the unit gets the related code (empty: no relation),
// inside the caller's transaction. false with the reason in the connection (the search's
// not-found message when the unit has no such account).
bool WriteAccountRelation(CQodbs* db, int module, const QString& unit, const QString& account, const QString& related);

// Writes each pair (account, related code) in a transaction of its own; a pair of another
// size fails as no relation. The accounts written go to *written, the number of pairs that
// failed to *failed (the last one's reason in the connection). false when a transaction could
// not begin: the run stops there.
bool WriteAccountRelationsEach(CQodbs* db, int module, const QString& unit, const QList<QStringList>& pairs,
                               QStringList* written, int* failed);

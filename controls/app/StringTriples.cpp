/*
 * Appends to three lists together, so that one index finds one whole entry.
 */
#include "controls/app/StringTriples.h"

int AddStringTriple(QoStringTriples& triples, const QString& first, const QString& second, const QString& third)
{
    triples.first.append(first);
    triples.second.append(second);
    triples.third.append(third);
    return int(triples.first.size());
}

#pragma once

#include <QStringList>

// Three lists of texts kept in step.
struct QoStringTriples {
    QStringList first;
    QStringList second;
    QStringList third;
};

// Appends one text to each list; returns the new number of entries.
int AddStringTriple(QoStringTriples& triples, const QString& first, const QString& second, const QString& third);

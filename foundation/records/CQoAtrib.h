#pragma once

#include <QList>
#include <QString>

#include <vector>

// One setting the user can choose: its key, caption, current and default value and, for a
// fixed set of answers, its choices (each an item of its own).
class CQoAtrib {
public:
    CQoAtrib() = default;
    CQoAtrib(const QString& key, const QString& caption, const QString& defaultValue,
             const QString& extra = QString());
    // With a fixed set of answers; an empty default takes the key.
    CQoAtrib(const QString& key, const QString& caption, const QString& defaultValue,
             const std::vector<CQoAtrib>& choices);
    // A numbered choice: key and default are the number in decimal.
    CQoAtrib(int number, const QString& caption);

    QString GetDefaultValue() const { return defaultValue; }
    QString GetDefaultValueText() const { return defaultValue; }

    QString key;
    QString caption;
    QString value;
    QString defaultValue;
    QString extra;
    std::vector<CQoAtrib> choices;
};

using CQoAtribArray = QList<CQoAtrib>;

// A holder of option items: the main list and a second list searched after it.
struct CQoAtribSet {
    CQoAtribArray items;
    CQoAtribArray secondItems;
};

// The item (key, caption, default number) with the choices 1 "是" and 0 "否".
void MakeYesNoAtrib(CQoAtrib& out, int defaultNumber, const QString& key, const QString& caption);
// Index of the first item with exactly that key (case counts), -1 when none.
int FindAtribIndex(const QString& key, const CQoAtribArray& items);
// Searches the given list, or the set's main list and then its second list; the item found
// is copied to out when asked. Returns its index in the list where it was found, or -1.
int FindAtrib(const CQoAtribSet* set, const QString& key, CQoAtrib* out = nullptr,
              const CQoAtribArray* items = nullptr);

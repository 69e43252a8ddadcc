#pragma once

#include "foundation/util/NumberText.h"

#include <QString>
#include <QStringList>

#include <span>
#include <type_traits>
#include <variant>

// A document remembers its query as a list of texts (CVrlDoc's condition list) whose layout is
// fixed by what earlier versions stored. A document with many entries reads and writes that
// list through a struct and a table binding each member to its entry, so that the code speaks
// of names and the stored layout is written down once.
//
// Texts are kept exactly as stored. Numbers are written "%d" and read with StrToInt; an empty
// entry leaves the member's value as it was (the struct's default), a text that is not a number
// reads 0. Flags are numbers read as nonzero and written 0 or 1. A list of texts takes count
// entries from its index on, or with count 0 every entry from its index to the end.
template <class S>
struct QoConditionField {
    int index;
    std::variant<QString S::*, int S::*, bool S::*, QStringList S::*> member;
    int count = 1;
};

// Fills the members of out from their entries of list; numbers and flags whose entry is
// missing or empty keep their value, missing texts become empty.
template <class S>
void ReadConditionFields(const QStringList& list, std::span<const QoConditionField<S>> fields, S& out)
{
    for (const QoConditionField<S>& field : fields) {
        const QString text = list.value(field.index);
        std::visit(
            [&](auto member) {
                using T = std::remove_cvref_t<decltype(out.*member)>;
                if constexpr (std::is_same_v<T, QStringList>) {
                    QStringList& texts = out.*member;
                    texts = list.mid(field.index, field.count ? field.count : -1);
                    while (texts.size() < field.count)
                        texts << QString();
                } else if constexpr (std::is_same_v<T, QString>) {
                    out.*member = text;
                } else if (!text.trimmed().isEmpty()) {
                    const int value = StrToInt(text);
                    if constexpr (std::is_same_v<T, bool>)
                        out.*member = value != 0;
                    else
                        out.*member = value;
                }
            },
            field.member);
    }
}

// The list with each member at its entries: size entries, entries that no member names empty,
// then whatever a list member with count 0 holds.
template <class S>
QStringList WriteConditionFields(const S& in, std::span<const QoConditionField<S>> fields, int size)
{
    QStringList list(size, QString());
    QStringList rest;
    for (const QoConditionField<S>& field : fields) {
        std::visit(
            [&](auto member) {
                using T = std::remove_cvref_t<decltype(in.*member)>;
                if constexpr (std::is_same_v<T, QStringList>) {
                    if (field.count == 0)
                        rest = in.*member;
                    for (int i = 0; i < field.count; ++i)
                        list[field.index + i] = (in.*member).value(i);
                } else if constexpr (std::is_same_v<T, QString>) {
                    list[field.index] = in.*member;
                } else {
                    list[field.index] = QString::number(int(in.*member));
                }
            },
            field.member);
    }
    return list + rest;
}

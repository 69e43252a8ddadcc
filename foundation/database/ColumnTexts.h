#pragma once

#include "foundation/database/QoDbDriver.h"
#include "foundation/util/TextsByBytes.h"

#include <string>
#include <string_view>

// A column's texts read before, as the engine gave them and as they were read. A text that
// repeats the one above it (a voucher's date, month, number and operators on each of its
// lines) is shared with it rather than decoded and stored again: a large read held each
// copy apart, and walking the rows later met them all. So is one met a few rows before (the
// accounts and auxiliary codes a book's lines take in turn): the first texts of a column,
// up to kKept of them, are kept for the rest of the read.
struct ColumnTexts {
    static constexpr size_t kKept = 1024;
    std::string bytes;
    QString text;
    bool held = false;
    TextsByBytes kept;

    // The text the bytes read as (RecordTextFromUtf8), shared with an earlier row's where
    // there is one.
    const QString& Read(const char* utf8, qsizetype size)
    {
        const std::string_view read(utf8, size_t(size));
        if (held && read == bytes)
            return text;
        if (const auto found = kept.find(read); found != kept.end()) {
            text = found->second;
        } else {
            text = RecordTextFromUtf8(utf8, size);
            if (kept.size() < kKept)
                kept.emplace(read, text);
        }
        bytes.assign(read);
        held = true;
        return text;
    }
};

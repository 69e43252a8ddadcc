#pragma once

#include <QString>

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

// Texts found by the UTF-8 bytes they were read from, looked up by a view of the bytes without
// copying them: a reader that meets the same bytes again shares the text made the first time
// instead of decoding and storing it again.
struct TextBytesHash {
    using is_transparent = void;
    size_t operator()(std::string_view bytes) const { return std::hash<std::string_view>()(bytes); }
};
using TextsByBytes = std::unordered_map<std::string, QString, TextBytesHash, std::equal_to<>>;

#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "pickle/document.h"

// Parsers for the argument lines of the protocol 0 opcodes.
namespace kestrova::replay::pickle {

// Decimal integer of any length with an optional sign (INT, LONG; LONG's trailing 'L' is removed
// by the caller).
std::optional<Integer> parse_decimal_integer(std::string_view text);

// Decimal memo index for PUT and GET.
std::optional<std::uint64_t> parse_memo_index(std::string_view text);

std::optional<double> parse_float_text(std::string_view text);

// STRING: a quoted literal with backslash escapes, as repr() of a byte string writes it.
std::optional<std::string> decode_quoted_string(std::string_view line);

// UNICODE: raw-unicode-escape, i.e. Latin-1 bytes with \uXXXX and \UXXXXXXXX escapes; returns UTF-8.
std::optional<std::string> decode_raw_unicode_escape(std::string_view line);

} // namespace kestrova::replay::pickle

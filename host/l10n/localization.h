#pragma once

// The texts of the current language. Only one language's table exists at a time: it is built on the
// main thread at start-up (and again on the language screen) before any other host thread runs, and
// only read afterwards, so lookups take no lock.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "l10n/text_keys.h"

namespace kestrova {

enum class Language : int {
    english = 0,
    russian = 1,
    ukrainian = 2,
};

// The text of key in the current table; empty before the first table is built. Valid until the next
// build_text_table.
const std::wstring& tr(TextKey key);

// The text of a prompt for `count` numbered items, its placeholders filled in: {n} the count,
// {back} the number after it (the Back item's), {list} every number, as "1, 2 or 3" in the current
// language.
std::wstring tr_numbered(TextKey key, int count);

// The text of key with each placeholder ("{p}") replaced by its value.
struct Filled {
    std::wstring_view placeholder;
    std::wstring value;
};
std::wstring tr_filled(TextKey key, std::initializer_list<Filled> values);

// The grammatical number a count takes: English has one and many; Russian and Ukrainian also few
// (2-4, 22-24, ... but not 12-14).
enum class PluralForm : std::uint8_t { one, few, many };
PluralForm plural_form(Language language, std::uint64_t count);

// A counted text ("{n} battle|{n} battles" for one|few|many; a missing form is the last one given)
// in the form `count` takes in the current language, {n} filled in.
std::wstring tr_count(TextKey key, std::uint64_t count);

// Throws the current table away and fills it with the texts of language; an index outside the three
// languages builds the Russian table.
void build_text_table(Language language);

// The language whose table is current (Russian until a table is built).
Language current_language();

// Reads "lang" from config.json: "en" is English, "uk" Ukrainian, anything else (or nothing) Russian.
// Makes it current, builds its table and returns it.
Language load_language();

// Makes language current, builds its table and stores its code under "lang" in config.json.
void set_language(Language language);

// "en", "ru" or "uk"; any index other than English and Ukrainian is stored as Russian.
std::string_view language_code(Language language);

// The language a stored "lang" code stands for: "en" English, "uk" Ukrainian, anything else Russian.
Language language_from_code(std::string_view code);

} // namespace kestrova

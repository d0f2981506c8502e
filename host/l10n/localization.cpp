#include "l10n/localization.h"

#include <array>
#include <utility>

#include "l10n/text_table.h"
#include "settings/settings.h"

namespace kestrova {
namespace {

// Indexed by key. The texts are copied into owned strings because tr hands out references to
// std::wstring.
std::array<std::wstring, text_key_count>& table() {
    // Created on first use, so a call during static initialisation also finds a constructed array.
    static std::array<std::wstring, text_key_count> texts;
    return texts;
}

const std::wstring empty_text;
Language current = Language::russian;
// the language of the table as built, whose counted texts take that language's forms
Language built = Language::russian;

std::wstring_view text_in(const TextRow& row, Language language) {
    switch (language) {
    case Language::english:
        return row.english;
    case Language::ukrainian:
        return row.ukrainian;
    case Language::russian:
        break;
    }
    return row.russian;
}

// Maps a number cast to Language that names none of the three to Russian, so current holds only
// named values.
Language normalized(Language language) {
    switch (language) {
    case Language::english:
    case Language::ukrainian:
        return language;
    case Language::russian:
        break;
    }
    return Language::russian;
}

} // namespace

const std::wstring& tr(TextKey key) {
    const std::size_t index = std::to_underlying(key);
    return index < text_key_count ? table()[index] : empty_text;
}

namespace {

void fill(std::wstring& text, std::wstring_view placeholder, std::wstring_view value) {
    if (const std::size_t at = text.find(placeholder); at != std::wstring::npos) {
        text.replace(at, placeholder.size(), value);
    }
}

std::wstring listed(int count) {
    std::wstring list;
    for (int n = 1; n <= count; ++n) {
        if (n > 1) {
            list += n == count ? tr(key::choice_or) : std::wstring(L", ");
        }
        list += std::to_wstring(n);
    }
    return list;
}

} // namespace

std::wstring tr_filled(TextKey key, std::initializer_list<Filled> values) {
    std::wstring text = tr(key);
    for (const Filled& value : values) {
        fill(text, value.placeholder, value.value);
    }
    return text;
}

PluralForm plural_form(Language language, std::uint64_t count) {
    if (normalized(language) == Language::english) {
        return count == 1 ? PluralForm::one : PluralForm::many;
    }
    const std::uint64_t last = count % 10;
    const std::uint64_t last_two = count % 100;
    if (last == 1 && last_two != 11) {
        return PluralForm::one;
    }
    if (last >= 2 && last <= 4 && (last_two < 12 || last_two > 14)) {
        return PluralForm::few;
    }
    return PluralForm::many;
}

std::wstring tr_count(TextKey key, std::uint64_t count) {
    const std::wstring_view forms = tr(key);
    std::size_t wanted = std::to_underlying(plural_form(built, count));
    std::size_t start = 0;
    for (; wanted > 0; --wanted) {
        const std::size_t bar = forms.find(L'|', start);
        if (bar == std::wstring_view::npos) {
            break; // fewer forms: the last one stands for the rest
        }
        start = bar + 1;
    }
    std::wstring text(forms.substr(start, forms.find(L'|', start) - start));
    fill(text, L"{n}", std::to_wstring(count));
    return text;
}

std::wstring tr_numbered(TextKey key, int count) {
    std::wstring text = tr(key);
    fill(text, L"{n}", std::to_wstring(count));
    fill(text, L"{back}", std::to_wstring(count + 1));
    fill(text, L"{list}", listed(count));
    return text;
}

void build_text_table(Language language) {
    current = normalized(language);
    auto& texts = table();
    for (const TextRow& row : text_rows()) {
        texts[std::to_underlying(row.key)] = text_in(row, language);
    }
    built = normalized(language);
}

Language current_language() {
    return current;
}

std::string_view language_code(Language language) {
    switch (normalized(language)) {
    case Language::english:
        return "en";
    case Language::ukrainian:
        return "uk";
    case Language::russian:
        break;
    }
    return "ru";
}

Language language_from_code(std::string_view code) {
    if (code == "en") {
        return Language::english;
    }
    if (code == "uk") {
        return Language::ukrainian;
    }
    return Language::russian;
}

Language load_language() {
    const auto stored = read_config_string(config_keys::lang);
    const Language language = stored ? language_from_code(*stored) : Language::russian;
    current = language;
    build_text_table(language);
    return language;
}

void set_language(Language language) {
    current = normalized(language);
    build_text_table(language);
    write_config_string(config_keys::lang, language_code(language));
}

} // namespace kestrova

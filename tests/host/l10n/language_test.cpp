/*
 * Checks how the interface language is chosen, stored and turned into the text table that tr
 * reads. The table and the current language are shared by the whole process, so each case first
 * builds a table in a different language; a call that changed nothing would then show. Config
 * content goes through write_config into the temporary data folder, and the menu_exit text tells
 * which of the three tables is active.
 */
#include <gtest/gtest.h>
#include <string>

#include "l10n/localization.h"
#include "settings/settings.h"
#include "temp_data_folder.h"

namespace kestrova {
namespace {

using test::write_config;

// A value cast from outside the keys (a stored or computed index) must not read past the table.
TEST(Tr, ValueOutsideTheKeysGivesTheOneEmptyText) {
    build_text_table(Language::english);
    const std::wstring& outside = tr(TextKey::count);
    EXPECT_TRUE(outside.empty());
    // Comparing addresses shows that both values outside the keys get the very same string object,
    // not just two empty ones.
    EXPECT_EQ(&outside, &tr(static_cast<TextKey>(60000)));
    EXPECT_EQ(tr(key::menu_exit), L"Exit");
}

TEST(BuildTextTable, ReplacesTheTableAndTreatsUnknownIndicesAsRussian) {
    build_text_table(Language::english);
    EXPECT_EQ(tr(key::menu_exit), L"Exit");
    build_text_table(Language::ukrainian);
    EXPECT_EQ(tr(key::menu_exit), L"Вихід");
    // Neither 7 nor -1 is a language, so one value above the range and one below it must both end
    // at the Russian table.
    build_text_table(static_cast<Language>(7));
    EXPECT_EQ(tr(key::menu_exit), L"Выход");
    build_text_table(static_cast<Language>(-1));
    EXPECT_EQ(tr(key::menu_exit), L"Выход");
}

TEST(LoadLanguage, StoredCodeChoosesTheTableAndAnythingElseIsRussian) {
    struct Case {
        const char* config; // nullptr: no config.json
        Language expected;
        const wchar_t* menu_exit;
    };
    const Case cases[] = {
        {nullptr, Language::russian, L"Выход"},
        {R"({"lang": "en"})", Language::english, L"Exit"},
        {R"({"lang": "uk"})", Language::ukrainian, L"Вихід"},
        {R"({"lang": "ru"})", Language::russian, L"Выход"},
        {R"({"lang": "de"})", Language::russian, L"Выход"},
        {R"({"lang": "EN"})", Language::russian, L"Выход"},
        {R"({"lang": 0})", Language::russian, L"Выход"},
        {R"({"sort_mode": "2"})", Language::russian, L"Выход"},
        {"hello", Language::russian, L"Выход"},
    };
    // Only the exact lower-case strings en and uk leave Russian: another code, upper case, a
    // number instead of a string, a missing lang key and a file that is not JSON all fall back to
    // it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.config ? c.config : "no config.json");
        // start from another language so that a table left over would show
        build_text_table(c.expected == Language::english ? Language::ukrainian : Language::english);
        write_config(c.config);
        EXPECT_EQ(load_language(), c.expected);
        EXPECT_EQ(current_language(), c.expected);
        EXPECT_EQ(tr(key::menu_exit), c.menu_exit);
    }
}

TEST(SetLanguage, StoresTheCodeKeepsOtherKeysAndIsLoadedOnTheNextStart) {
    struct Case {
        Language language;
        const char* code;
        Language loaded;
        const wchar_t* menu_exit;
    };
    const Case cases[] = {
        {Language::english, "en", Language::english, L"Exit"},
        {Language::russian, "ru", Language::russian, L"Выход"},
        {Language::ukrainian, "uk", Language::ukrainian, L"Вихід"},
        {static_cast<Language>(5), "ru", Language::russian, L"Выход"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // The unknown code xx must be overwritten, so a correct lang afterwards can only come from
        // set_language, while sort_mode shows that the other keys survive the rewrite.
        write_config(R"({"lang": "xx", "sort_mode": "3"})");
        set_language(c.language);
        EXPECT_EQ(tr(key::menu_exit), c.menu_exit);
        // For the value 5 the language that becomes current is Russian, not 5, and the code stored
        // for it is ru.
        EXPECT_EQ(current_language(), c.loaded);
        EXPECT_EQ(read_config_string("lang"), c.code);
        EXPECT_EQ(read_config_string("sort_mode"), "3");

        // Switching to another language imitates a fresh start: load_language has to bring the
        // right table back from config.json alone.
        build_text_table(Language::english == c.loaded ? Language::russian : Language::english);
        EXPECT_EQ(load_language(), c.loaded);
        EXPECT_EQ(tr(key::menu_exit), c.menu_exit);
    }
}

TEST(SetLanguage, CreatesConfigWhenNoneExists) {
    write_config(nullptr);
    set_language(Language::english);
    EXPECT_EQ(read_config_string("lang"), "en");
    EXPECT_TRUE(has_stored_language());
}

} // namespace
} // namespace kestrova

/*
 * Checks the table of interface texts in English, Russian and Ukrainian: that keys resolve, that
 * translations keep the layout marks of the English text, that certain texts match word for word,
 * and that counted and numbered texts are filled in correctly. build_text_table selects the
 * language for the whole process, and tr, tr_count and tr_numbered read what was built last. A
 * test must therefore build the language it needs before reading, and cannot rely on what an
 * earlier test left behind. Tones are worked out from the finished text by tone_of, so a change of
 * wording can change a line's colour.
 */
#include <algorithm>
#include <array>
#include <gtest/gtest.h>
#include <string>
#include <string_view>
#include <utility>

#include "build_settings.h"
#include "l10n/localization.h"
#include "l10n/text_table.h"
#include "log/log_tone.h"

namespace kestrova {
namespace {

// The order matters: the numbered prompts test uses the same index here and in its expected texts.
constexpr std::array languages{Language::english, Language::russian, Language::ukrainian};

// Reads the expected text straight from the row, without going through the built table, so that tr
// is compared with an independent source.
std::wstring_view column(const TextRow& row, Language language) {
    switch (language) {
    case Language::english:
        return row.english;
    case Language::russian:
        return row.russian;
    case Language::ukrainian:
        return row.ukrainian;
    }
    // Reached only by a value outside the three languages. The empty view then cannot equal a text
    // that has passed the non-empty check.
    return {};
}

TEST(TextTable, EveryKeyResolvesToItsOwnTextInEachLanguage) {
    for (const Language language : languages) {
        build_text_table(language);
        for (const TextRow& row : text_rows()) {
            SCOPED_TRACE(std::wstring(row.english));
            // Checked separately, because a translation left empty in the row would equal an empty
            // result and pass the comparison below.
            EXPECT_FALSE(tr(row.key).empty());
            EXPECT_EQ(tr(row.key), column(row, language));
        }
    }
}

// What a translation must keep from the English text: the screens and the option printer rely on it.
struct Markers {
    // Counts spaces only; a tab would belong to the body.
    std::size_t leading_spaces = 0;
    bool bullet = false;
    // Kept with its number, so a translation that turns "[1]" into "[2]" fails, not just one that
    // loses the tag.
    std::wstring bracketed; // "[1]", "[auto]", ...
    std::wstring numbered;  // "1)", ...
    wchar_t tone_mark = 0;  // the opening U+274C, U+26A0 or U+2705, which colours the line
    bool trailing_colon = false;
    std::size_t forms = 0; // the "|" between a counted text's forms (one more in Russian and Ukrainian)

    // Compares every field, so a marker added to the struct is checked as soon as markers_of fills
    // it.
    friend bool operator==(const Markers&, const Markers&) = default;
};

// Takes the marks from one text. The indent is cut off first, since the bullet, tag, number and
// tone mark are looked for only at the start of what remains.
Markers markers_of(std::wstring_view text) {
    Markers m;
    // For an empty or all-space text the search gives npos, and min brings that down to the
    // length: three spaces give 3 and an empty body. Without the clamp, substr would throw.
    m.leading_spaces = std::min(text.find_first_not_of(L' '), text.size());
    const std::wstring_view body = text.substr(m.leading_spaces);
    m.bullet = body.starts_with(L"\u2022 ");
    if (body.starts_with(L'[')) {
        // For "[auto] x" the bracket is at 5, so six characters are taken: "[auto]". With no
        // closing bracket, npos + 1 wraps to 0 and the field stays empty.
        m.bracketed = body.substr(0, body.find(L']') + 1);
    }
    // The size test comes first because body[1] is read. Only one digit is recognised: "1) x"
    // gives "1)", while "10) x" gives nothing, as its second character is a digit.
    if (body.size() > 1 && body[0] >= L'0' && body[0] <= L'9' && body[1] == L')') {
        m.numbered = body.substr(0, 2);
    }
    // One wchar_t is enough to compare, since all three signs lie in the basic plane. A variation
    // selector after the sign makes no difference.
    if (!body.empty() && (body[0] == L'\u274C' || body[0] == L'\u26A0' || body[0] == L'\u2705')) {
        m.tone_mark = body[0];
    }
    m.trailing_colon = text.ends_with(L':');
    m.forms = static_cast<std::size_t>(std::ranges::count(text, L'|'));
    return m;
}

TEST(TextTable, TranslationsKeepIndentBulletsTagsAndColons) {
    for (const TextRow& row : text_rows()) {
        SCOPED_TRACE(std::wstring(row.english));
        Markers english = markers_of(row.english);
        // the counted texts: one and many in English, one, few and many in the others
        const bool counted = english.forms == 1 && markers_of(row.russian).forms == 2;
        // Raising the English count from 1 to 2 lets the whole structs be compared. A "|" that is
        // plain text is not affected: open_recording_failed has one in Russian, not two, so it
        // does not count as a counted text. Ukrainian takes no part in the decision, so a form
        // missing there fails below.
        english.forms += counted ? 1 : 0;
        EXPECT_EQ(markers_of(row.russian), english);
        EXPECT_EQ(markers_of(row.ukrainian), english);
    }
}

// The console colour of a logged message comes from its words, so these rows are fixed word for word
// and their tones differ between the languages on purpose.
struct FixedRow {
    // The English wording is not stored here, because only its tone is pinned; the Russian and
    // Ukrainian wordings are pinned as well.
    TextKey key;
    std::wstring_view russian;
    std::wstring_view ukrainian;
    std::array<LogTone, 3> tones; // English, Russian, Ukrainian
};

constexpr auto N = LogTone::neutral;
constexpr auto E = LogTone::error;
constexpr auto W = LogTone::warning;
constexpr auto S = LogTone::success;

// Rows that open with a cross are errors and rows that open with a warning sign are warnings in
// all three languages. Without a sign the words decide, so export_error is an error in English and
// Russian but neutral in Ukrainian. Rewording such a row can change its colour, and the expected
// tones must then be looked at again.
const FixedRow fixed_rows[] = {
    {key::active_folder_not_found,
     L"Активная папка записи не найдена",
     L"Активну папку запису не знайдено",
     {N, E, N}},
    {key::cannot_copy_data,
     L"❌ Не удалось скопировать data.wotreplay",
     L"❌ Не вдалося скопіювати data.wotreplay",
     {E, E, E}},
    {key::export_error, L"Экспорт завершился с ошибкой", L"Експорт завершився з помилкою", {E, E, N}},
    {key::found_replays_dir, L"Найдена папка реплеев:", L"Знайдено папку реплеїв:", {N, S, N}},
    {key::found_active_recording_folder,
     L"Найдена активная папка записи:",
     L"Знайдено активну папку запису:",
     {N, S, N}},
    {key::file_opened_for_read,
     L"Файл успешно открыт для чтения",
     L"Файл успішно відкрито для читання",
     {N, S, N}},
    {key::file_saved, L"Файл успешно сохранен:", L"Файл успішно збережено:", {N, S, N}},
    {key::finalize_error, L"Ошибка при финализации файла", L"Помилка при фіналізації файлу", {E, E, N}},
    {key::open_recording_failed,
     L"❌ Не удалось открыть файл записи (data.wotreplay|data.replay), ошибка:",
     L"❌ Не вдалося відкрити файл запису (data.wotreplay|data.replay), помилка:",
     {E, E, E}},
    {key::auto_export_error,
     L"[auto] Экспорт завершился с ошибкой",
     L"[auto] Експорт завершився з помилкою",
     {E, E, N}},
    {key::auto_copy_failed,
     L"[auto] Не удалось скопировать data.wotreplay",
     L"[auto] Не вдалося скопіювати data.wotreplay",
     {N, E, N}},
    {key::critical_replay_path_error,
     L"❌ Критическая ошибка: не удалось определить путь к реплеям",
     L"❌ Критична помилка: не вдалося визначити шлях до реплеїв",
     {E, E, E}},
    {key::failed_register_hotkeys,
     L"Не удалось зарегистрировать горячие клавиши",
     L"Не вдалося зареєструвати гарячі клавіші",
     {N, E, N}},
    {key::fetch_failed,
     L"Не удалось получить список игроков",
     L"Не вдалося отримати список гравців",
     {N, E, N}},
    {key::cannot_auto_find_replays_dir,
     L"Не удалось автоматически найти папку реплеев.",
     L"Не вдалося автоматично знайти папку реплеїв.",
     {N, E, N}},
    {key::cannot_find_replays_dir,
     L"Не удалось найти папку реплеев WoT Blitz.",
     L"Не вдалося знайти папку реплеїв WoT Blitz.",
     {N, E, N}},
    // a warning stays yellow though it speaks of another error
    {key::app_id_unchecked,
     L"⚠ Сейчас проверить id не удалось (сервис не ответил или сообщил другую ошибку); он сохранён и будет "
     L"использоваться.",
     L"⚠ Зараз перевірити id не вдалося (сервіс не відповів або повідомив іншу помилку); його збережено, він "
     L"використовуватиметься.",
     {W, W, W}},
    {key::history_set_aside,
     L"⚠ Историю боёв не удалось открыть, она отложена, начата новая: {why}",
     L"⚠ Історію боїв не вдалося відкрити, її відкладено, розпочато нову: {why}",
     {W, W, W}},
    {key::history_not_kept,
     L"⚠ Этот бой не сохранён в истории боёв: {why}",
     L"⚠ Цей бій не збережено в історії боїв: {why}",
     {W, W, W}},
    // the first screen of a first start is drawn in Russian
    {key::press_to_select_language, L"Выберите язык:", L"Оберіть мову:", {N, N, N}},
    {key::menu_run, L"Запустить Кестрова", L"Запустити Кестрова", {N, N, N}},
    {key::sort_mode_client, L"  [1] Как в игре", L"  [1] Як у грі", {N, N, N}},
    {key::display_field_enabled, L"ВКЛ", L"УВІМК", {N, N, N}},
    {key::display_field_disabled, L"ВЫКЛ", L"ВИМК", {N, N, N}},
};

TEST(TextTable, FixedRowsAreExactAndCarryTheirTones) {
    for (const FixedRow& fixed : fixed_rows) {
        // A scoped enum cannot be streamed, so a failure shows the key's number.
        SCOPED_TRACE(std::to_underlying(fixed.key));
        // The language changes three times per row, and each group of checks must directly follow
        // its own build. The tone indexes follow the order in FixedRow: 1 is Russian, 2 Ukrainian,
        // 0 English.
        build_text_table(Language::russian);
        EXPECT_EQ(tr(fixed.key), fixed.russian);
        EXPECT_EQ(tone_of(tr(fixed.key)), fixed.tones[1]);
        build_text_table(Language::ukrainian);
        EXPECT_EQ(tr(fixed.key), fixed.ukrainian);
        EXPECT_EQ(tone_of(tr(fixed.key)), fixed.tones[2]);
        build_text_table(Language::english);
        EXPECT_EQ(tone_of(tr(fixed.key)), fixed.tones[0]);
    }
}

TEST(TrCount, TakesTheFormOfTheCountInEachLanguage) {
    struct Case {
        Language language;
        TextKey key;
        std::uint64_t count;
        std::wstring_view text;
    };
    // English uses the singular for 1 alone, so 21 is "wins". In Russian and Ukrainian the last
    // digit decides: 1 takes the first form, 2 to 4 the second, the rest the third. Numbers ending
    // in 11 to 14 are the exception and take the third. So 21 and 101 take the first form and 104
    // the second, but 111 and 114 take the third.
    const Case cases[] = {
        {Language::english, key::session_battles, 1, L"1 battle"},
        {Language::english, key::session_battles, 0, L"0 battles"},
        {Language::english, key::session_wins, 2, L"2 wins"},
        {Language::english, key::session_wins, 21, L"21 wins"},
        {Language::russian, key::session_battles, 1, L"1 бой"},
        {Language::russian, key::session_battles, 3, L"3 боя"},
        {Language::russian, key::session_battles, 5, L"5 боёв"},
        {Language::russian, key::session_battles, 11, L"11 боёв"},
        {Language::russian, key::session_battles, 12, L"12 боёв"},
        {Language::russian, key::session_battles, 21, L"21 бой"},
        {Language::russian, key::session_battles, 104, L"104 боя"},
        {Language::russian, key::session_battles, 111, L"111 боёв"},
        {Language::russian, key::session_wins, 0, L"0 побед"},
        {Language::russian, key::session_wins, 1, L"1 победа"},
        {Language::russian, key::session_wins, 22, L"22 победы"},
        {Language::russian, key::fitted_on_battles, 101, L"101 бою"},
        {Language::russian, key::fitted_on_battles, 114, L"114 боям"},
        {Language::ukrainian, key::session_battles, 1, L"1 бій"},
        {Language::ukrainian, key::session_battles, 2, L"2 бої"},
        {Language::ukrainian, key::session_battles, 14, L"14 боїв"},
        {Language::ukrainian, key::session_wins, 1, L"1 перемога"},
        {Language::ukrainian, key::session_wins, 4, L"4 перемоги"},
        {Language::ukrainian, key::session_wins, 1000, L"1000 перемог"},
        {Language::ukrainian, key::fitted_on_battles, 131, L"131 боєм"},
    };
    for (const Case& c : cases) {
        // Rebuilt for every case, so the cases may stand in any order of language.
        build_text_table(c.language);
        EXPECT_EQ(tr_count(c.key, c.count), c.text) << std::to_underlying(c.language) << " " << c.count;
    }
    build_text_table(Language::english);
    // a text that is not counted is itself, {n} filled in
    EXPECT_EQ(tr_count(key::rows_left_out, 3), L"... and 3 more");
}

TEST(TextTable, NumberedPromptsNameTheNumbersOfTheirItems) {
    struct Case {
        TextKey key;
        // The number of items, from which the prompt's numbers are derived. enter_listed spells
        // out each number with "or" before the last, so 4 gives "1, 2, 3 or 4". The range prompts
        // name only the first and last. display_fields_instructions also names the way back, one
        // past the last item: 7 gives 1-7 and 8.
        int count;
        std::array<std::wstring_view, 3> texts; // English, Russian, Ukrainian
    };
    // the prompts of today's menus, word for word, and the same prompts for longer menus
    const Case cases[] = {
        {key::enter_listed,
         3,
         {L"Enter 1, 2 or 3 and press Enter:", L"Введите 1, 2 или 3 и нажмите Enter:",
          L"Введіть 1, 2 або 3 та натисніть Enter:"}},
        {key::enter_listed,
         4,
         {L"Enter 1, 2, 3 or 4 and press Enter:", L"Введите 1, 2, 3 или 4 и нажмите Enter:",
          L"Введіть 1, 2, 3 або 4 та натисніть Enter:"}},
        {key::enter_choice,
         7,
         {L"Enter 1..7 and press Enter:", L"Введите 1..7 и нажмите Enter:",
          L"Введіть 1..7 та натисніть Enter:"}},
        {key::enter_choice,
         12,
         {L"Enter 1..12 and press Enter:", L"Введите 1..12 и нажмите Enter:",
          L"Введіть 1..12 та натисніть Enter:"}},
        {key::enter_range,
         5,
         {L"Enter 1 to 5 and press Enter:", L"Введите число от 1 до 5 и нажмите Enter:",
          L"Введіть число від 1 до 5 та натисніть Enter:"}},
        {key::display_fields_instructions,
         7,
         {L"Press 1-7 to toggle, 8 to go back:", L"Нажмите 1-7 для переключения, 8 — назад:",
          L"Натисніть 1-7 для перемикання, 8 — назад:"}},
        {key::display_fields_instructions,
         10,
         {L"Press 1-10 to toggle, 11 to go back:", L"Нажмите 1-10 для переключения, 11 — назад:",
          L"Натисніть 1-10 для перемикання, 11 — назад:"}},
    };
    for (const Case& c : cases) {
        // One index picks both the language and its expected text.
        for (std::size_t i = 0; i < languages.size(); ++i) {
            build_text_table(languages[i]);
            EXPECT_EQ(tr_numbered(c.key, c.count), c.texts[i]) << std::to_underlying(c.key) << " " << c.count;
            // The tone comes from the words, so a prompt must hold none that would colour it as a
            // message.
            EXPECT_EQ(tone_of(tr_numbered(c.key, c.count)), LogTone::neutral);
        }
    }
}

TEST(TextTable, ProductAndAuthorAreNamedInEveryLanguage) {
    for (const Language language : languages) {
        build_text_table(language);
        // Russian and Ukrainian texts spell the product in Cyrillic, so a search for the Latin
        // name would fail there.
        const std::wstring_view product = language == Language::english ? L"Kestrova" : L"Кестрова";
        EXPECT_NE(tr(key::about_description).find(product), std::wstring::npos);
        EXPECT_NE(tr(key::about_usage_2).find(product), std::wstring::npos);
        // The name and handle come from the build settings and must appear unchanged, not
        // transliterated, in all three languages.
        EXPECT_NE(tr(key::about_author_info).find(L"" KESTROVA_AUTHOR_NAME), std::wstring::npos);
        EXPECT_NE(tr(key::about_author_info).find(L"" KESTROVA_AUTHOR_HANDLE), std::wstring::npos);
        // the contact link when the build has one, and no gap where it would stand otherwise
        EXPECT_EQ(tr(key::about_author_info).find(L"  "), std::wstring::npos);
#if KESTROVA_HAS_AUTHOR_CONTACT
        // Compiled only into builds that have a contact link; the others are left with the check
        // for a double space.
        EXPECT_NE(tr(key::about_author_info).find(L"" KESTROVA_AUTHOR_CONTACT), std::wstring::npos);
#endif
        for (const TextKey automatic : {key::auto_new_battle, key::auto_players_received,
                                        key::auto_export_error, key::auto_copy_failed}) {
            // The prefix is the same in every language, including the space after the bracket.
            EXPECT_TRUE(tr(automatic).starts_with(L"[auto] ")) << std::to_underlying(automatic);
        }
    }
}

} // namespace
} // namespace kestrova

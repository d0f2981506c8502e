/*
 * Holds the host's texts in English, Russian and Ukrainian in one table fixed at compile time, and
 * hands it out as a read-only view. The sentences about the author come first because their
 * wording depends on build macros; the table's about_author_info row then refers to them by name.
 * A constexpr function walks the finished table and a static_assert evaluates it, so a table out
 * of step with TextKey stops the build instead of showing wrong texts. text_rows is the only way
 * out of the file: it gives the rows with all three languages and their placeholders unfilled,
 * leaving the choice of language and the filling to its callers.
 */
#include "l10n/text_table.h"

#include <array>
#include <utility>

#include "build_settings.h"

namespace kestrova {
namespace {

// The author's name, link and handle are narrow literals from the build; joined to wide literals they
// become wide text.
// clang-format off
#if KESTROVA_HAS_AUTHOR_CONTACT
constexpr std::wstring_view author_info_english =
    L"The mod is authored by " KESTROVA_AUTHOR_NAME
    L"; you can contact the author via " KESTROVA_AUTHOR_CONTACT
    L" or " KESTROVA_AUTHOR_HANDLE L".";
// The Russian wording for a build that has a contact link. Neighbouring string literals are joined
// by the compiler, so each macro must expand to a string literal; a variable or a number there
// would not compile. With the name "N", the contact "C" and the handle "H" the text reads "Автор
// мода — N; связаться с автором можно по ссылке C или через H." The spaces around the macro names
// are needed: a name written right after a closing quote would be read as a literal's suffix, and
// one written right before L would merge with it into another name.
constexpr std::wstring_view author_info_russian =
    L"Автор мода — " KESTROVA_AUTHOR_NAME
    L"; связаться с автором можно по ссылке " KESTROVA_AUTHOR_CONTACT
    L" или через " KESTROVA_AUTHOR_HANDLE L".";
// The Ukrainian wording with the link. The name, the link and the handle go into fixed places of
// the sentence at compile time, not through {placeholders}, so nobody has to fill this text in
// later, and each language is free to put them in another order. The view points at the joined
// literal, which lives as long as the program, so no copy is made and nothing has to own the text.
// Its length is found up to the first null character, so a macro whose text held one would cut the
// sentence off there.
constexpr std::wstring_view author_info_ukrainian =
    L"Автор мода — " KESTROVA_AUTHOR_NAME
    L"; зв'язатися з автором можна за посиланням " KESTROVA_AUTHOR_CONTACT
    L" або через " KESTROVA_AUTHOR_HANDLE L".";
#else
// This branch is taken when KESTROVA_HAS_AUTHOR_CONTACT is 0, and also when it is not defined at
// all, since #if reads an unknown name as 0. It leaves KESTROVA_AUTHOR_CONTACT out, so such a
// build need not define it, while the name and the handle are still required. The three constants
// must keep the same names as in the branch above, because the about_author_info row uses them
// whichever branch was compiled. With the name "N" and the handle "H" the text reads "The mod is
// authored by N; you can contact the author via H."
constexpr std::wstring_view author_info_english =
    L"The mod is authored by " KESTROVA_AUTHOR_NAME
    L"; you can contact the author via " KESTROVA_AUTHOR_HANDLE L".";
// Not simply the longer Russian sentence with a piece cut out: "по ссылке" introduces a link, so
// without one the handle follows "через" directly. The two versions therefore have to be edited
// separately. A build compiles just one of the branches, so a typing error in the other stays
// unnoticed until someone builds with the opposite setting; after changing either, build both
// ways.
constexpr std::wstring_view author_info_russian =
    L"Автор мода — " KESTROVA_AUTHOR_NAME
    L"; связаться с автором можно через " KESTROVA_AUTHOR_HANDLE L".";
// The apostrophe in "зв'язатися" is the plain ASCII one and needs no escape inside a double-quoted
// literal. The Cyrillic letters and the long dash, here and in the table, come out right only if
// the compiler reads the source in the encoding it is saved in. If it reads them in another one,
// the texts can turn into wrong characters and still pass the check below, which asks only whether
// a text is empty.
constexpr std::wstring_view author_info_ukrainian =
    L"Автор мода — " KESTROVA_AUTHOR_NAME
    L"; зв'язатися з автором можна через " KESTROVA_AUTHOR_HANDLE L".";
#endif

// Each row is filled by position: key, English, Russian, Ukrainian. Swapping two texts of a row
// still compiles and shows the wrong language. A row too many is a compile error, as the array's
// size is the number of keys. Counted rows separate their forms with "|": for session_battles a
// count of 22 gives "22 боя" in Russian (few) and 12 gives "12 боёв" (many), while English takes
// its last form for both. fitted_on_battles needs its own row because the case differs: after
// "подобран по", 120 battles are "120 боям", not "120 боёв".
constexpr std::array<TextRow, text_key_count> rows{{
    {key::press_to_select_language, L"Select language:", L"Выберите язык:", L"Оберіть мову:"},
    {key::choose_client, L"Choose client type:", L"Выберите тип клиента:", L"Оберіть тип клієнта:"},
    {key::client1, L"Steam / Wargaming Game Center", L"Steam / Wargaming Game Center", L"Steam / Wargaming Game Center"},
    {key::client2, L"Microsoft Store", L"Microsoft Store", L"Microsoft Store"},
    {key::client3, L"Lesta Game Center", L"Lesta Game Center", L"Lesta Game Center"},
    {key::enter_listed, L"Enter {list} and press Enter:", L"Введите {list} и нажмите Enter:", L"Введіть {list} та натисніть Enter:"},
    {key::choice_or, L" or ", L" или ", L" або "},
    {key::invalid_input_try_again, L"Invalid input. Please try again.", L"Неверный ввод. Попробуйте ещё раз.", L"Невірне введення. Спробуйте ще раз."},
    {key::choose_region, L"Choose region:", L"Выберите регион:", L"Оберіть регіон:"},
    {key::search_replays, L"Searching for replays folder...", L"Поиск папки реплеев...", L"Пошук папки реплеїв..."},
    {key::cannot_auto_find_replays_dir, L"Failed to automatically find the replays folder.", L"Не удалось автоматически найти папку реплеев.", L"Не вдалося автоматично знайти папку реплеїв."},
    {key::enter_replays_path_manually, L"Enter path to 'replays' folder manually and press Enter:", L"Введите путь к папке 'replays' вручную и нажмите Enter:", L"Введіть шлях до папки 'replays' вручну та натисніть Enter:"},
    {key::folder_not_exists_try_again, L"The specified folder does not exist or is not accessible. Try again.", L"Указанная папка не существует или недоступна. Попробуйте снова.", L"Вказана папка не існує або недоступна. Спробуйте ще раз."},
    {key::accepted_path, L"Accepted path:", L"Принят путь:", L"Прийнято шлях:"},
    {key::found_replays_dir, L"Found replays folder:", L"Найдена папка реплеев:", L"Знайдено папку реплеїв:"},
    {key::found_active_recording_folder, L"Found active recording folder:", L"Найдена активная папка записи:", L"Знайдено активну папку запису:"},
    {key::active_folder_not_found, L"Active recording folder not found", L"Активная папка записи не найдена", L"Активну папку запису не знайдено"},
    {key::normal_if_not_in_battle, L"  This is normal if you're not in battle", L"  Это нормально, если вы не в бою", L"  Це нормально, якщо ви не в бою"},
    {key::will_monitor, L"  App will monitor for new battles", L"  Приложение будет отслеживать новые бои", L"  Застосунок відстежуватиме нові бої"},
    {key::working_dir, L"Working directory:", L"Рабочая папка:", L"Робоча папка:"},
    {key::inspector_builtin, L"Inspector: built-in (static lib)", L"Инспектор: встроенный (статическая библиотека)", L"Інспектор: вбудований (статична бібліотека)"},
    {key::hotkeys, L"Hotkeys:", L"Горячие клавиши:", L"Гарячі клавіші:"},
    {key::get_players, L"  Get players list: {1}", L"  Получить список игроков: {1}", L"  Отримати список гравців: {1}"},
    {key::overlay_toggle, L"  Overlay (show/hide): {1}", L"  Оверлей (показать/скрыть): {1}", L"  Оверлей (показати/сховати): {1}"},
    {key::opacity, L"  Opacity -5%: {1}, +5%: {2}", L"  Непрозрачность -5%: {1}, +5%: {2}", L"  Непрозорість -5%: {1}, +5%: {2}"},
    {key::scale, L"  {1} — Increase/decrease overlay size by 10%", L"  {1} — Увеличить/уменьшить размер оверлея на 10%", L"  {1} — Збільшити/зменшити розмір оверлея на 10%"},
    {key::hotkey_not_held, L"(none: another program holds the key)", L"(нет: клавишу занимает другая программа)", L"(немає: клавішу займає інша програма)"},
    {key::hotkeys_while_game_in_front, L"  The keys are Kestrova's only while the game or this window is in front.", L"  Клавиши работают, только пока игра или это окно на переднем плане.", L"  Клавіші працюють, лише поки гра або це вікно на передньому плані."},
    {key::exit, L"  Exit: Ctrl+C", L"  Выход: Ctrl+C", L"  Вихід: Ctrl+C"},
    {key::cannot_find_replays_dir, L"Failed to find WoT Blitz replays folder.", L"Не удалось найти папку реплеев WoT Blitz.", L"Не вдалося знайти папку реплеїв WoT Blitz."},
    {key::possible_reasons, L"   Possible reasons:", L"   Возможные причины:", L"   Можливі причини:"},
    {key::reason_game_not_installed, L"   • Game is not installed", L"   • Игра не установлена", L"   • Гру не встановлено"},
    {key::reason_game_never_launched, L"   • Game has never been launched", L"   • Игра ни разу не запускалась", L"   • Гру жодного разу не запускали"},
    {key::reason_non_standard_install, L"   • Non-standard installation", L"   • Нестандартная установка", L"   • Нестандартне встановлення"},
    {key::reason_insufficient_permissions, L"   • Insufficient permissions", L"   • Недостаточно прав", L"   • Недостатньо прав"},
    {key::main_menu_title, L"Main menu:", L"Главное меню:", L"Головне меню:"},
    {key::menu_run, L"Run Kestrova", L"Запустить Кестрова", L"Запустити Кестрова"},
    {key::menu_settings, L"Settings", L"Настройки", L"Налаштування"},
    {key::menu_about, L"About", L"О программе", L"Про програму"},
    {key::menu_exit, L"Exit", L"Выход", L"Вихід"},
    {key::settings_title, L"Settings:", L"Настройки:", L"Налаштування:"},
    {key::settings_change_sort_mode, L"Change sort mode", L"Изменить режим сортировки", L"Змінити режим сортування"},
    {key::settings_nick_length, L"Change nickname length (3..24)", L"Изменить длину ника (3..24)", L"Змінити довжину нікнейму (3..24)"},
    {key::settings_display_fields, L"Display fields", L"Отображаемые поля", L"Поля для відображення"},
    {key::settings_change_region, L"Change region", L"Изменить регион", L"Змінити регіон"},
    {key::settings_change_language, L"Change language", L"Изменить язык", L"Змінити мову"},
    {key::settings_application_ids, L"Application ids", L"Идентификаторы приложений (application id)", L"Ідентифікатори застосунків (application id)"},
    {key::settings_hotkeys_game_in_front, L"Hotkeys: only while the game is in front", L"Горячие клавиши: только пока игра на переднем плане", L"Гарячі клавіші: лише поки гра на передньому плані"},
    {key::settings_hotkeys_always, L"Hotkeys: always", L"Горячие клавиши: всегда", L"Гарячі клавіші: завжди"},
    {key::settings_battle_history, L"Battle history: on", L"История боёв: включена", L"Історія боїв: увімкнена"},
    {key::settings_battle_history_off, L"Battle history: off", L"История боёв: отключена", L"Історія боїв: вимкнена"},
    {key::battle_history_title, L"Keep every battle in the battle history (history.sqlite in the data folder)? Turning it off deletes nothing.", L"Сохранять каждый бой в истории боёв (history.sqlite в папке данных)? Отключение ничего не удаляет.", L"Зберігати кожен бій в історії боїв (history.sqlite у теці даних)? Вимкнення нічого не видаляє."},
    {key::battle_history_on, L"On", L"Включена", L"Увімкнена"},
    {key::battle_history_off, L"Off", L"Отключена", L"Вимкнена"},
    {key::battle_history_off_stops, L"While it is off, the session line, the session row and the met-before marks are not shown either.", L"Пока она отключена, не показываются и итоги сессии (строка в консоли и строка сессии в оверлее), и отметки «Встречались раньше».", L"Поки її вимкнено, не показуються й підсумки сесії (рядок у консолі та рядок сесії в оверлеї), і позначки «Зустрічалися раніше»."},
    {key::battle_history_open_page, L"Open the history page", L"Открыть страницу истории", L"Відкрити сторінку історії"},
    {key::history_page_opened, L"✅ History page: {path} ({n} battles), opened in your browser", L"✅ Страница истории: {path} (боёв: {n}), открыта в браузере", L"✅ Сторінка історії: {path} (боїв: {n}), відкрита в браузері"},
    {key::history_page_not_opened, L"⚠ The history page is written, but no browser opened it: open {path} yourself", L"⚠ Страница истории записана, но браузер её не открыл: откройте {path} сами", L"⚠ Сторінку історії записано, але браузер її не відкрив: відкрийте {path} самі"},
    {key::history_page_not_written, L"❌ No history page: {why}", L"❌ Страница истории не записана: {why}", L"❌ Сторінку історії не записано: {why}"},
    {key::settings_back, L"Back", L"Назад", L"Назад"},
    // names the six choices the settings menu offers
    {key::enter_choice, L"Enter 1..{n} and press Enter:", L"Введите 1..{n} и нажмите Enter:", L"Введіть 1..{n} та натисніть Enter:"},
    {key::sort_mode_title, L"Sort mode:", L"Режим сортировки:", L"Режим сортування:"},
    {key::sort_mode_client, L"  [1] Like in game", L"  [1] Как в игре", L"  [1] Як у грі"},
    {key::sort_mode_winrate, L"  [2] By win rate", L"  [2] По проценту побед", L"  [2] За відсотком перемог"},
    {key::sort_mode_avg, L"  [3] By average damage", L"  [3] По среднему урону", L"  [3] За середньою шкодою"},
    {key::sort_mode_battles, L"  [4] By battles", L"  [4] По количеству боёв", L"  [4] За кількістю боїв"},
    {key::nick_length_prompt, L"Enter nickname length (3..24) and press Enter:", L"Введите длину ника (3..24) и нажмите Enter:", L"Введіть довжину нікнейму (3..24) та натисніть Enter:"},
    {key::display_fields_title, L"Display fields:", L"Отображаемые поля:", L"Поля для відображення:"},
    {key::display_field_nickname, L"Nickname", L"Ник", L"Нікнейм"},
    {key::display_field_tank, L"Tank", L"Танк", L"Танк"},
    {key::display_field_battles, L"Battles", L"Бои", L"Бої"},
    {key::display_field_winrate, L"Win rate", L"Процент побед", L"Відсоток перемог"},
    {key::display_field_avgdamage, L"Average damage", L"Средний урон", L"Середня шкода"},
    {key::display_field_smart_mode, L"Smart display (auto nick/tank)", L"Умное отображение (авто ник/танк)", L"Розумне відображення (авто нік/танк)"},
    {key::display_field_tank_statistics, L"Tank statistics", L"Статистика на танке", L"Статистика на танку"},
    {key::display_field_met_before, L"Met before", L"Встречались раньше", L"Зустрічалися раніше"},
    {key::display_field_session_row, L"Session row", L"Строка сессии", L"Рядок сесії"},
    {key::display_field_win_chance, L"Win chance", L"Шанс победы", L"Шанс перемоги"},
    {key::display_field_rating, L"Rating", L"Рейтинг", L"Рейтинг"},
    {key::display_field_tank_rating, L"Tank rating", L"Рейтинг на танке", L"Рейтинг на танку"},
    {key::display_field_enabled, L"ON", L"ВКЛ", L"УВІМК"},
    {key::display_field_disabled, L"OFF", L"ВЫКЛ", L"ВИМК"},
    {key::display_fields_instructions, L"Press 1-{n} to toggle, {back} to go back:", L"Нажмите 1-{n} для переключения, {back} — назад:", L"Натисніть 1-{n} для перемикання, {back} — назад:"},
    {key::display_field_needs_history, L"(needs the battle history)", L"(нужна история боёв)", L"(потрібна історія боїв)"},
    {key::about_description, L"Kestrova is a modification for WoT Blitz and Tanks Blitz that allows you to view allied and enemy team player statistics during battle loading/at the beginning of a battle.", L"Кестрова — модификация для WoT Blitz и Tanks Blitz, которая позволяет видеть статистику игроков союзной и вражеской команд во время загрузки боя/в начале боя.", L"Кестрова — модифікація для WoT Blitz і Tanks Blitz, яка дає змогу бачити статистику гравців союзної та ворожої команд під час завантаження бою/на початку бою."},
    {key::about_usage_header, L"How to use:", L"Как пользоваться:", L"Як користуватися:"},
    {key::about_usage_1, L"1) Select language and region on first run.", L"1) При первом запуске выберите язык и регион.", L"1) Під час першого запуску оберіть мову та регіон."},
    {key::about_usage_2, L"2) Run Kestrova from main menu, press F1 once in battle to fetch players; next battles are detected automatically (F1 not required).", L"2) Запустите Кестрова из главного меню и один раз нажмите F1 в бою, чтобы получить игроков; следующие бои определяются автоматически (F1 не нужна).", L"2) Запустіть Кестрова з головного меню та один раз натисніть F1 у бою, щоб отримати гравців; наступні бої визначаються автоматично (F1 не потрібна)."},
    {key::about_usage_3, L"3) Use F2 to show/hide the overlay; F3/F4 to adjust transparency.", L"3) Используйте F2, чтобы показать/скрыть оверлей; F3/F4 — чтобы настроить прозрачность.", L"3) Використовуйте F2, щоб показати/сховати оверлей; F3/F4 — щоб налаштувати прозорість."},
    {key::about_hotkeys_header, L"Hotkeys:", L"Горячие клавиши:", L"Гарячі клавіші:"},
    {key::about_hotkey_f1, L"F1 — Fetch players", L"F1 — Получить игроков", L"F1 — Отримати гравців"},
    {key::about_hotkey_f2, L"F2 — Toggle overlay", L"F2 — Показать/скрыть оверлей", L"F2 — Показати/сховати оверлей"},
    {key::about_hotkey_f3f4, L"F3/F4 — Opacity -5%/+5%", L"F3/F4 — Непрозрачность -5%/+5%", L"F3/F4 — Непрозорість -5%/+5%"},
    {key::about_hotkey_scale, L"Ctrl +/- — Increase/decrease overlay size by 10%", L"Ctrl +/- — Увеличить/уменьшить размер оверлея на 10%", L"Ctrl +/- — Збільшити/зменшити розмір оверлея на 10%"},
    {key::about_hotkey_exit, L"Ctrl+C — Exit", L"Ctrl+C — Выход", L"Ctrl+C — Вихід"},
    {key::about_author_info, author_info_english, author_info_russian, author_info_ukrainian},
    {key::about_replay_warning, L"WARNING: Enable replay recording in the game settings.", L"ВНИМАНИЕ: включите запись реплеев в настройках игры.", L"УВАГА: увімкніть запис реплеїв у налаштуваннях гри."},
    {key::press_enter, L"Press Enter to continue...", L"Нажмите Enter, чтобы продолжить...", L"Натисніть Enter, щоб продовжити..."},
    {key::author_label, L"Author:", L"Автор:", L"Автор:"},
    {key::contact_label, L"Contact the author:", L"Связаться с автором:", L"Зв'язатися з автором:"},
    {key::app_id_needed_wg, L"Kestrova needs your application id for the Wargaming statistics service.", L"Kestrova нужен ваш идентификатор приложения (application id) для сервиса статистики Wargaming.", L"Kestrova потрібен ваш ідентифікатор застосунку (application id) для сервісу статистики Wargaming."},
    {key::app_id_needed_lesta, L"Kestrova needs your application id for the Lesta statistics service.", L"Kestrova нужен ваш идентификатор приложения (application id) для сервиса статистики Lesta.", L"Kestrova потрібен ваш ідентифікатор застосунку (application id) для сервісу статистики Lesta."},
    {key::app_id_what_for, L"The service gives the players' statistics only to programs that send one; it is free.", L"Сервис отдаёт статистику игроков только программам, которые его передают; он бесплатный.", L"Сервіс віддає статистику гравців лише програмам, які його передають; він безкоштовний."},
    {key::app_id_where_wg, L"Get it in the developer room, developers.wargaming.net: sign in, add an application of the standalone kind, copy its 32-character id.", L"Получите его в кабинете разработчика developers.wargaming.net: войдите, добавьте приложение типа Standalone, скопируйте его 32-символьный id.", L"Отримайте його в кабінеті розробника developers.wargaming.net: увійдіть, додайте застосунок типу Standalone, скопіюйте його 32-символьний id."},
    {key::app_id_where_lesta, L"Get it in the developer room, developers.lesta.ru: sign in, add an application of the standalone kind, copy its 32-character id.", L"Получите его в кабинете разработчика developers.lesta.ru: войдите, добавьте приложение типа Standalone, скопируйте его 32-символьный id.", L"Отримайте його в кабінеті розробника developers.lesta.ru: увійдіть, додайте застосунок типу Standalone, скопіюйте його 32-символьний id."},
    {key::app_id_enter, L"Paste the id and press Enter (an empty line returns to the main menu):", L"Вставьте id и нажмите Enter (пустая строка — возврат в главное меню):", L"Вставте id і натисніть Enter (порожній рядок — повернення до головного меню):"},
    {key::app_id_enter_settings, L"Paste the id and press Enter (an empty line returns to the Application ids screen):", L"Вставьте id и нажмите Enter (пустая строка — возврат к экрану идентификаторов приложений):", L"Вставте id і натисніть Enter (порожній рядок — повернення до екрана ідентифікаторів застосунків):"},
    {key::app_id_malformed, L"That is not an application id: it has 32 characters, each 0-9 or a-f. Try again.", L"Это не идентификатор приложения: в нём 32 символа, каждый 0-9 или a-f. Попробуйте ещё раз.", L"Це не ідентифікатор застосунку: у ньому 32 символи, кожен 0-9 або a-f. Спробуйте ще раз."},
    {key::app_id_checking, L"Checking the id with the statistics service...", L"Проверка id у сервиса статистики...", L"Перевірка id у сервісу статистики..."},
    {key::app_id_refused, L"The statistics service refused this id. Copy the id of an application of the standalone kind and try again.", L"Сервис статистики отклонил этот id. Скопируйте id приложения типа Standalone и попробуйте ещё раз.", L"Сервіс статистики відхилив цей id. Скопіюйте id застосунку типу Standalone і спробуйте ще раз."},
    {key::app_id_unchecked, L"⚠ The id could not be checked now (no answer from the service, or another error); it is kept and used.", L"⚠ Сейчас проверить id не удалось (сервис не ответил или сообщил другую ошибку); он сохранён и будет использоваться.", L"⚠ Зараз перевірити id не вдалося (сервіс не відповів або повідомив іншу помилку); його збережено, він використовуватиметься."},
    {key::app_id_accepted, L"The id is accepted and kept.", L"Id принят и сохранён.", L"Id прийнято та збережено."},
    {key::app_ids_title, L"Application ids:", L"Идентификаторы приложений:", L"Ідентифікатори застосунків:"},
    {key::app_ids_wargaming, L"  Wargaming:", L"  Wargaming:", L"  Wargaming:"},
    {key::app_ids_lesta, L"  Lesta:", L"  Lesta:", L"  Lesta:"},
    {key::app_ids_none, L"none (asked at Run)", L"нет (спросим при запуске)", L"немає (запитаємо під час запуску)"},
    {key::app_ids_built_in, L"built into this package", L"встроены в эту сборку", L"вбудовані в цю збірку"},
    {key::app_ids_replace_wg, L"Replace the Wargaming id", L"Заменить id Wargaming", L"Замінити id Wargaming"},
    {key::app_ids_replace_lesta, L"Replace the Lesta id", L"Заменить id Lesta", L"Замінити id Lesta"},
    {key::app_ids_clear_wg, L"Clear the Wargaming ids", L"Удалить id Wargaming", L"Видалити id Wargaming"},
    {key::app_ids_clear_lesta, L"Clear the Lesta ids", L"Удалить id Lesta", L"Видалити id Lesta"},
    {key::app_ids_cleared, L"Cleared.", L"Удалено.", L"Видалено."},
    {key::enter_range, L"Enter 1 to {n} and press Enter:", L"Введите число от 1 до {n} и нажмите Enter:", L"Введіть число від 1 до {n} та натисніть Enter:"},
    {key::critical_replay_path_error, L"❌ Critical error: failed to determine replay path", L"❌ Критическая ошибка: не удалось определить путь к реплеям", L"❌ Критична помилка: не вдалося визначити шлях до реплеїв"},
    {key::closing_in_10s, L"   The app will close in 10 seconds...", L"   Приложение закроется через 10 секунд...", L"   Застосунок закриється через 10 секунд..."},
    {key::failed_register_hotkeys, L"Failed to register hotkeys", L"Не удалось зарегистрировать горячие клавиши", L"Не вдалося зареєструвати гарячі клавіші"},
    {key::hotkey_capture_pressed, L"Capture hotkey pressed: starting export", L"Нажата клавиша захвата: запуск экспорта", L"Натиснуто клавішу захоплення: запуск експорту"},
    {key::start_players_fetch, L"Started fetching players list...", L"Начато получение списка игроков...", L"Розпочато отримання списку гравців..."},
    {key::using_recording_folder, L"Using recording folder:", L"Используется папка записи:", L"Використовується папка запису:"},
    {key::trying_extract_from, L"Trying to extract from:", L"Попытка извлечь из:", L"Спроба видобути з:"},
    {key::cannot_copy_data, L"❌ Failed to copy data.wotreplay", L"❌ Не удалось скопировать data.wotreplay", L"❌ Не вдалося скопіювати data.wotreplay"},
    {key::check_items, L"  Check:", L"  Проверьте:", L"  Перевірте:"},
    {key::are_you_in_battle, L"  • Are you in an active battle?", L"  • Вы находитесь в активном бою?", L"  • Ви перебуваєте в активному бою?"},
    {key::file_locked, L"  • Is the file locked by the game?", L"  • Не заблокирован ли файл игрой?", L"  • Чи не заблокований файл грою?"},
    {key::have_permissions, L"  • Do you have permissions to read the file?", L"  • Есть ли у вас права на чтение файла?", L"  • Чи маєте ви права на читання файлу?"},
    {key::export_error, L"Export finished with error", L"Экспорт завершился с ошибкой", L"Експорт завершився з помилкою"},
    {key::fetch_failed, L"Failed to fetch players", L"Не удалось получить список игроков", L"Не вдалося отримати список гравців"},
    {key::app_id_refused_what_to_do, L"The statistics service refused the application id {ids}: set your own in Settings → Application ids (quit with Ctrl+C, start Kestrova again, then Settings)", L"Сервис статистики отклонил идентификатор приложения {ids}: укажите свой в Настройки → Идентификаторы приложений (выйдите по Ctrl+C, запустите Кестрова снова, затем Настройки)", L"Сервіс статистики відхилив ідентифікатор застосунку {ids}: вкажіть свій у Налаштування → Ідентифікатори застосунків (вийдіть через Ctrl+C, запустіть Кестрова знову, потім Налаштування)"},
    {key::app_id_missing_what_to_do, L"No application id is set for this client's statistics service: set your own in Settings → Application ids (quit with Ctrl+C, start Kestrova again, then Settings)", L"Для сервиса статистики этого клиента не задан идентификатор приложения: укажите свой в Настройки → Идентификаторы приложений (выйдите по Ctrl+C, запустите Кестрова снова, затем Настройки)", L"Для сервісу статистики цього клієнта не задано ідентифікатор застосунку: вкажіть свій у Налаштування → Ідентифікатори застосунків (вийдіть через Ctrl+C, запустіть Кестрова знову, потім Налаштування)"},
    {key::app_id_refused_status, L"Application id refused", L"Идентификатор приложения отклонён", L"Ідентифікатор застосунку відхилено"},
    {key::service_unreachable_what_to_do, L"The statistics service did not answer (a network fault or an outage; log.txt names the cause): check the connection, then press F1 again", L"Сервис статистики не ответил (сбой сети или сервиса; причина указана в log.txt): проверьте подключение и нажмите F1 ещё раз", L"Сервіс статистики не відповів (збій мережі або сервісу; причину вказано в log.txt): перевірте підключення й натисніть F1 ще раз"},
    {key::service_unreachable_status, L"No answer from the statistics service", L"Сервис статистики не отвечает", L"Сервіс статистики не відповідає"},
    {key::file_written, L"Wrote", L"Записано", L"Записано"},
    {key::annotated_author_in, L"Annotated author in", L"Автор отмечен в", L"Автора позначено в"},
    {key::trying_open_file, L"Trying to open file:", L"Попытка открыть файл:", L"Спроба відкрити файл:"},
    {key::retry_open_file, L"Retry open:", L"Повторное открытие:", L"Повторне відкриття:"},
    {key::file_opened_for_read, L"File opened for read", L"Файл успешно открыт для чтения", L"Файл успішно відкрито для читання"},
    {key::bytes_read, L"Bytes read:", L"Прочитано байт:", L"Прочитано байтів:"},
    {key::magic_number, L"Magic number: 0x", L"Магическое число: 0x", L"Магічне число: 0x"},
    {key::magic_number_ok, L"Magic number OK", L"Магическое число в порядке", L"Магічне число правильне"},
    {key::invalid_magic, L"Invalid magic (expected 0x12345678)", L"Неверное магическое число (ожидалось 0x12345678)", L"Невірне магічне число (очікувалося 0x12345678)"},
    {key::insufficient_data_for_magic, L"Not enough data to check magic", L"Недостаточно данных для проверки магического числа", L"Недостатньо даних для перевірки магічного числа"},
    {key::open_recording_failed, L"❌ Failed to open recording file (data.wotreplay|data.replay), error:", L"❌ Не удалось открыть файл записи (data.wotreplay|data.replay), ошибка:", L"❌ Не вдалося відкрити файл запису (data.wotreplay|data.replay), помилка:"},
    {key::switched_to_file, L"Switched to file:", L"Переключено на файл:", L"Перемкнено на файл:"},
    {key::file_saved, L"File saved:", L"Файл успешно сохранен:", L"Файл успішно збережено:"},
    {key::finalize_error, L"File finalize error", L"Ошибка при финализации файла", L"Помилка при фіналізації файлу"},
    {key::auto_new_battle, L"[auto] New battle detected — fetching players...", L"[auto] Обнаружен новый бой — получение игроков...", L"[auto] Виявлено новий бій — отримання гравців..."},
    {key::auto_players_received, L"[auto] Players list received", L"[auto] Список игроков получен", L"[auto] Список гравців отримано"},
    {key::auto_export_error, L"[auto] Export finished with error", L"[auto] Экспорт завершился с ошибкой", L"[auto] Експорт завершився з помилкою"},
    {key::auto_copy_failed, L"[auto] Failed to copy data.wotreplay", L"[auto] Не удалось скопировать data.wotreplay", L"[auto] Не вдалося скопіювати data.wotreplay"},
    {key::live_file_ended, L"The live recording was deleted: the battle is over", L"Файл записи удалён: бой окончен", L"Файл запису видалено: бій закінчено"},
    {key::already_fetching, L"Already fetching players...", L"Список игроков уже получается...", L"Список гравців уже отримується..."},
    {key::roster_complete_after_tries, L"Whole roster read; exports:", L"Состав прочитан полностью; экспортов:", L"Склад прочитано повністю; експортів:"},
    {key::roster_incomplete_after_tries, L"Roster still incomplete; exports:", L"Состав всё ещё неполный; экспортов:", L"Склад досі неповний; експортів:"},
    {key::history_set_aside, L"⚠ The battle history could not be used and is set aside, a new one is started: {why}", L"⚠ Историю боёв не удалось открыть, она отложена, начата новая: {why}", L"⚠ Історію боїв не вдалося відкрити, її відкладено, розпочато нову: {why}"},
    {key::history_not_kept, L"⚠ This battle was not kept in the battle history: {why}", L"⚠ Этот бой не сохранён в истории боёв: {why}", L"⚠ Цей бій не збережено в історії боїв: {why}"},
    {key::session_line, L"Session: {battles}, {wins} ({p} %), {d} avg damage", L"Сессия: {battles}, {wins} ({p} %), {d} ср. урон", L"Сесія: {battles}, {wins} ({p} %), {d} сер. шкода"},
    {key::session_unavailable, L"Session figures are not available: the service gives no statistics for your account", L"Итоги сессии недоступны: сервис не даёт статистику вашего аккаунта", L"Підсумки сесії недоступні: сервіс не дає статистики вашого акаунта"},
    {key::win_chance_k_default, L"Win chance: k = 1 (default; fitted once the history holds 100 battles with a known outcome)", L"Шанс победы: k = 1 (по умолчанию; подбирается, когда в истории 100 боёв с известным исходом)", L"Шанс перемоги: k = 1 (типово; підбирається, коли в історії 100 боїв з відомим результатом)"},
    {key::win_chance_k_fitted, L"Win chance: k = {k}, fitted on {battles}", L"Шанс победы: k = {k}, подобран по {battles}", L"Шанс перемоги: k = {k}, підібрано за {battles}"},
    {key::session_battles, L"{n} battle|{n} battles", L"{n} бой|{n} боя|{n} боёв", L"{n} бій|{n} бої|{n} боїв"},
    {key::session_wins, L"{n} win|{n} wins", L"{n} победа|{n} победы|{n} побед", L"{n} перемога|{n} перемоги|{n} перемог"},
    {key::fitted_on_battles, L"{n} battle|{n} battles", L"{n} бою|{n} боям|{n} боям", L"{n} боєм|{n} боями|{n} боями"},
    {key::session_new_account, L"A battle of another account ({a}): a new session starts", L"Бой другого аккаунта ({a}): начата новая сессия", L"Бій іншого акаунта ({a}): розпочато нову сесію"},
    {key::session_page_title, L"Kestrova session", L"Сессия Kestrova", L"Сесія Kestrova"},
    {key::session_page_battles, L"Battles", L"Бои", L"Бої"},
    {key::session_page_wins, L"Wins", L"Победы", L"Перемоги"},
    {key::session_page_win_rate, L"Win rate", L"Процент побед", L"Відсоток перемог"},
    {key::session_page_avg_damage, L"Avg damage", L"Ср. урон", L"Сер. шкода"},
    {key::session_page_not_written, L"session.html could not be written ({path}: {error}); the session goes on without it", L"Не удалось записать session.html ({path}: {error}); сессия продолжается без него", L"Не вдалося записати session.html ({path}: {error}); сесія триває без нього"},
    {key::allies_title, L"Allies", L"Союзники", L"Союзники"},
    {key::enemies_title, L"Enemies", L"Противники", L"Вороги"},
    {key::hdr_nick, L"Nick", L"Ник", L"Нік"},
    {key::hdr_tank, L"Tank", L"Танк", L"Танк"},
    {key::hdr_battles, L"Battles", L"Бои", L"Бої"},
    {key::hdr_win_rate, L"Win %", L"Побед %", L"Перемог %"},
    {key::hdr_avg_damage, L"Avg Dmg", L"Ср. урон", L"Сер. шкода"},
    {key::hdr_tank_battles, L"Tank btl", L"Танк бои", L"Танк бої"},
    {key::hdr_tank_win_rate, L"Tank win %", L"Танк побед %", L"Танк перемог %"},
    {key::hdr_rating, L"Rating", L"Рейтинг", L"Рейтинг"},
    {key::hdr_tank_rating, L"Tank rating", L"Танк рейтинг", L"Танк рейтинг"},
    {key::averages_label, L"Averages", L"Средние", L"Середні"},
    {key::not_available, L"n/a", L"н/д", L"н/д"},
    {key::not_in_battle, L"You are not in battle", L"Вы не в бою", L"Ви не в бою"},
    {key::overlay_toggled, L"Overlay toggled (visibility)", L"Оверлей переключен (видимость)", L"Оверлей перемкнено (видимість)"},
    {key::overlay_no_players_json, L"Overlay: no available players.json", L"Оверлей: нет доступного players.json", L"Оверлей: немає доступного players.json"},
    {key::rows_left_out, L"... and {n} more", L"... и ещё {n}", L"... і ще {n}"},
    {key::win_chance_header, L"Win chance {p} %", L"Шанс победы {p} %", L"Шанс перемоги {p} %"},
    {key::already_running, L"Kestrova is already running for this user; this copy closes.", L"Кестрова уже запущена для этого пользователя; эта копия закрывается.", L"Кестрова вже запущена для цього користувача; ця копія закривається."},
}};
// clang-format on

// A missing row leaves a default one behind (or shifts the rows after it), and a row out of place
// would hand one key another key's text: either stops the build here.
constexpr bool one_row_per_key_in_order() {
    // rows.size() is text_key_count, the value of TextKey::count, so the walk ends at the row of
    // already_running, the last real key; count itself has no row. The size comes from the enum
    // and not from the number of rows written down, which is why a forgotten row does not shorten
    // the walk but shows up in it as a default element at the end. The only call is the one in the
    // static_assert, so the loop runs inside the compiler and costs the program nothing at
    // start-up.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // A reference, so no row is copied. During constant evaluation an index outside the array
        // would be a compile error, not undefined behaviour, so the loop's bound is itself checked
        // by the build.
        const TextRow& row = rows[i];
        // The key test finds rows out of place: client1 is 2 and client2 is 3, so with those two
        // rows swapped, position 2 holds key 3 and the check fails there. The emptiness tests are
        // needed as well. If the last row is forgotten, the rows before it still match, and what
        // remains is a default element without texts. A row that has its key but lacks a
        // translation is caught the same way, so a new key needs all three texts at once, even
        // where they are equal, as for client2.
        if (std::to_underlying(row.key) != i || row.english.empty() || row.russian.empty() ||
            row.ukrainian.empty()) {
            // The first bad position settles the answer. It is also the place to look when the
            // build stops: a row forgotten in the middle moves every later one up by one, so the
            // rows after the gap all mismatch, but the first mismatch is the gap itself. Without
            // the row of client3 (4), for example, position 4 holds enter_listed (5), and the rows
            // for 0 to 3 are still right.
            return false;
        }
    }
    // Reached only when every position holds the key of the same number with three non-empty
    // texts. This is the rule lookups can build on: the row of a key is the one at the key's
    // numeric value, with no search, so choose_region (8) is the ninth row. It also rules out
    // duplicates, since one key cannot equal two positions. TextKey::count is one past the last
    // row and must not be used as an index.
    return true;
}
// Makes the compiler evaluate the check, so adding, removing or moving a key in TextKey means
// doing the same to its row in the same change. The message does not say which row is wrong. The
// check also does not look inside the texts. Placeholders are found by name, so {path} or {n} must
// be spelled alike in all three languages, while their places may differ: history_page_opened has
// "({n} battles)" in English and "(боёв: {n})" in Russian. The "|" in open_recording_failed
// belongs to its text, so that key is not one for tr_count.
static_assert(one_row_per_key_in_order(), "one row per key, in the order of TextKey, with three texts");

} // namespace

// Gives the whole table at once, without picking a language: a caller indexes it with a key's
// numeric value and reads the text of the language it wants from that row. Returning a span keeps
// the array's type and size out of the function's signature, and the const element type means
// callers can read rows but not change them. The texts come as written here, so a caller still has
// to fill in placeholders such as {n} and choose between the forms of a counted text.
std::span<const TextRow> text_rows() {
    // The array converts to a span by itself: a pointer to the first row and the number of rows,
    // with nothing copied. That is valid to return only because rows has static storage and so
    // outlives every caller; a span over a local array would dangle. As rows is a compile-time
    // constant, it is filled before any code runs, so the call also works while other static
    // objects are still being initialised, and since nothing ever writes to it, several threads
    // can read it without a lock.
    return rows;
}

} // namespace kestrova

#pragma once

// The items of the Display fields screen and the overlay's columns, each written once. Every list
// that names them (the flags and their stored text, the screen's items and numbers, the column
// flags, the header and averages rows, the allies' order) is expanded from these two lists, so an
// item or a column is one row here. The lists hold names only: each folder expands the fields it
// can see (the labels and headers are l10n text keys, the texts and scales overlay functions).

// One row per Display fields item, in the screen's order (so its number is its place here).
//   kind    column: a flag of the overlay's columns (each column below names its item);
//           option: changes what the overlay shows without being a column of its own
//   stored  its character in the stored "display_fields" text; texts written before an item existed
//           are shorter, so a new item takes the next free place and is read with its default
//   on      the default, for a missing text and a text too short to hold the item
//   label   its text key on the Display fields screen
// clang-format off
#define KESTROVA_DISPLAY_ITEMS(ITEM)                                              \
    /*   name             kind    stored  on    label                          */ \
    ITEM(nickname,        column, 0,      true, display_field_nickname)           \
    ITEM(tank,            column, 1,      true, display_field_tank)               \
    ITEM(battles,         column, 2,      true, display_field_battles)            \
    ITEM(win_rate,        column, 3,      true, display_field_winrate)            \
    ITEM(average_damage,  column, 4,      true, display_field_avgdamage)          \
    ITEM(tank_statistics, column, 6,      true, display_field_tank_statistics)    \
    ITEM(rating,          column, 10,     true, display_field_rating)             \
    ITEM(tank_rating,     column, 11,     false, display_field_tank_rating)       \
    ITEM(smart_display,   option, 5,      true, display_field_smart_mode)         \
    ITEM(met_before,      option, 7,      true, display_field_met_before)         \
    ITEM(session_row,     option, 8,      true, display_field_session_row)        \
    ITEM(win_chance,      option, 9,      false, display_field_win_chance)
// clang-format on

// One row per overlay column, in the allies' order from left to right (the enemies' table mirrors it).
//   item     the Display fields item whose flag shows it
//   header   its text key in the header row
//   file     the players-file key it shows, which is also its field of the overlay's row
//   pass     which pass of the core adds the key: career (the export) or tank (the second pass,
//            which runs only while a column of its keys is shown)
//   text     nickname and tank are drawn with their icons; a figure is a count ("%u"), a percent
//            ("%.2f%%") or a whole number ("%.0f")
//   missing  what a row without the figure shows: zero (as 0) or n_a ("n/a", grey)
//   scale    the colour scale of the figure and of its mean (none for the text columns)
//   low high its width limits at scale 1, the gap included
//   average  how the averages row shows its mean: none, whole or percent
// clang-format off
#define KESTROVA_COLUMNS(COLUMN)                                                                                 \
    /*     name            item             header             file           pass    text      missing scale     low  high average */ \
    COLUMN(nickname,       nickname,        hdr_nick,          nickname,      career, nickname, n_a,    none,     140, 480, none)    \
    COLUMN(tank,           tank,            hdr_tank,          tank_short,    career, tank,     n_a,    none,     60,  120, none)    \
    COLUMN(battles,        battles,         hdr_battles,       battles,       career, count,    zero,   battles,  60,  120, whole)   \
    COLUMN(win_rate,       win_rate,        hdr_win_rate,      win_rate,      career, percent,  zero,   win_rate, 70,  140, percent) \
    COLUMN(average_damage, average_damage,  hdr_avg_damage,    avg_damage,    career, whole,    n_a,    damage,   80,  160, whole)   \
    COLUMN(rating,         rating,          hdr_rating,        rating,        tank,   whole,    n_a,    rating,   60,  120, whole)   \
    COLUMN(tank_battles,   tank_statistics, hdr_tank_battles,  tank_battles,  tank,   count,    n_a,    battles,  60,  120, whole)   \
    COLUMN(tank_win_rate,  tank_statistics, hdr_tank_win_rate, tank_win_rate, tank,   percent,  n_a,    win_rate, 70,  140, percent) \
    COLUMN(tank_rating,    tank_rating,     hdr_tank_rating,   tank_rating,   tank,   whole,    n_a,    rating,   60,  120, whole)
// clang-format on

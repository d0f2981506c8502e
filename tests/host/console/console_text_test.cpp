/*
 * Checks how menu lines, tags and the author block are cut into coloured fragments, and how
 * labels, colour attributes and typed lines are cleaned up. Nothing is written to a console: the
 * builders return Fragments, pairs of text and optional colour, which are compared whole, so a
 * moved space or line break fails too.
 */
#include <gtest/gtest.h>
#include <string>

#include "build_settings.h"
#include "console/console_text.h"

namespace kestrova {
namespace {

using console_colour::cyan;
using console_colour::green;
using console_colour::red;

// No colour of its own: the fragment is printed in the colour saved from the console.
Fragment plain(const wchar_t* text) {
    return {text, std::nullopt};
}
Fragment in(WORD colour, const wchar_t* text) {
    return {text, colour};
}

TEST(ChoiceLabel, DropsIndentAndTheOptionsOwnTag) {
    struct Case {
        const wchar_t* text;
        const wchar_t* label;
    };
    // Leading blanks, one bracketed tag and the blanks after it are dropped. A bracket that never
    // closes is not a tag, so only the indent before it goes.
    const Case cases[] = {
        {L"  [3] By average damage", L"By average damage"},
        {L"  [1] Как в игре", L"Как в игре"},
        {L"Settings", L"Settings"},
        {L"\t [2]\t  By win rate", L"By win rate"},
        {L"[12]Twelve", L"Twelve"},
        {L"  [x] y ] z", L"y ] z"}, // only up to the first closing bracket
        {L"  [no close", L"[no close"},
        {L"label [1] inside", L"label [1] inside"},
        {L"  [1]", L""},
        {L" \t ", L""},
        {L"", L""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(clean_choice_label(c.text), c.label) << c.text;
    }
}

TEST(ChoiceItem, CurrentOptionIsGreenOthersKeepTheSavedColour) {
    // Item 3 is also the current option, so its label turns green; with current 1 below, only the
    // tag stays green.
    EXPECT_EQ(choice_item(3, L"  [3] By average damage", 3),
              (Fragments{plain(L"  "), in(green, L"[3]"), plain(L" "), in(green, L"By average damage"),
                         plain(L"\r\n")}));
    EXPECT_EQ(choice_item(3, L"  [3] By average damage", 1),
              (Fragments{plain(L"  "), in(green, L"[3]"), plain(L" "), plain(L"By average damage"),
                         plain(L"\r\n")}));
    // the printed number is the menu's, whatever number the text carried
    EXPECT_EQ(choice_item(2, L"  [7] Back", 0)[1], in(green, L"[2]"));
}

TEST(ListItems, TagIsGreenAndTextFollowsAfterOneSpace) {
    EXPECT_EQ(menu_item(12, L"Run Kestrova"),
              (Fragments{plain(L"  "), in(green, L"[12]"), plain(L" "), plain(L"Run Kestrova\r\n")}));
    // The text's own leading space is kept, so two spaces follow the tag.
    EXPECT_EQ(tag_line(L"[2]", L" Русский"),
              (Fragments{plain(L"  "), in(green, L"[2]"), plain(L" "), plain(L" Русский\r\n")}));
    EXPECT_EQ(toggle_item(4, L"Win rate", true, L"ON", L"OFF"),
              (Fragments{plain(L"  "), in(green, L"[4]"), plain(L" "), plain(L"Win rate - "),
                         in(green, L"ON"), plain(L"\r\n")}));
    // Index 4 is the state word, after the indent, the tag, the space and the name with its dash.
    EXPECT_EQ(toggle_item(4, L"Win rate", false, L"ON", L"OFF")[4], in(red, L"OFF"));
}

TEST(AuthorBlock, NameAndLinkInCyanThenABlankLine) {
    EXPECT_EQ(
        author_block(L"Author:", L"Dravik", L"Contact the author:", L"https://x"),
        (Fragments{plain(L"Author: "), in(cyan, L"Dravik"), plain(L"\r\n"), plain(L"Contact the author: "),
                   in(cyan, L"https://x"), plain(L"\r\n"), plain(L"\r\n")}));
    // a build without a contact link has no contact line
    EXPECT_EQ(author_block(L"Author:", L"Dravik", L"Contact the author:", L""),
              (Fragments{plain(L"Author: "), in(cyan, L"Dravik"), plain(L"\r\n"), plain(L"\r\n")}));
    // The empty wide literal joins the macro's literal and makes the whole string wide.
    EXPECT_EQ(author_name(), L"" KESTROVA_AUTHOR_NAME);
    EXPECT_EQ(author_contact(), L"" KESTROVA_AUTHOR_CONTACT);
}

TEST(Tinted, KeepsTheBackgroundAndReplacesTheForeground) {
    // The low four bits are the foreground, the next four the background: 0x1F keeps 0x10 and
    // takes green's 0x0A, giving 0x1A.
    EXPECT_EQ(tinted(0x1F, green), 0x1A);
    EXPECT_EQ(tinted(0x07, red), 0x0C);
    EXPECT_EQ(tinted(0, green), 0x0A); // attributes unreadable: the tag is plain green
}

TEST(ReadLineEnd, OnlyTrailingLineBreaksAreRemoved) {
    struct Case {
        const wchar_t* line;
        const wchar_t* result;
    };
    // The whole trailing run of CR and LF goes, in either order. A CR inside the line and the
    // spaces around the text stay, so callers see exactly what was typed.
    const Case cases[] = {
        {L"1\r\n", L"1"}, {L"\r\n", L""},         {L" 1 \r\n", L" 1 "}, {L"1\r\n\r\n", L"1"},
        {L"1\n\r", L"1"}, {L"a\rb\r\n", L"a\rb"}, {L"01", L"01"},       {L"", L""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(strip_line_end(c.line), c.result);
    }
}

} // namespace
} // namespace kestrova

#include <cmath>
#include <gtest/gtest.h>

#include "overlay/table_layout.h"

namespace kestrova::overlay {
namespace {

constexpr ColumnSet all_columns{true, true, true, true, true};
constexpr int wide_screen = 1920;

ColumnMeasures measured(ColumnWidths widest, ColumnWidths header = {}, int averages_label = 0) {
    return {widest, header, averages_label};
}

TEST(TableLayout, MetricsFollowTheScale) {
    EXPECT_EQ(font_heights(2.0F).title, -32);
    EXPECT_EQ(font_heights(2.0F).body, -30);
    EXPECT_EQ(first_line_y(2.0F), 60);
    EXPECT_EQ(row_height(2.0F), 40);
    EXPECT_EQ(font_heights(1.0F).title, -16);
    // half away from zero
    EXPECT_EQ(scaled(0.5F, 5), 3);
    EXPECT_EQ(scaled(0.5F, -15), -8);
    EXPECT_EQ(font_heights(0.01F).body, -1);
}

TEST(TableLayout, TheDrawScaleFollowsTheScreensDotsPerInch) {
    EXPECT_EQ(draw_scale(1.0F, 96, 1.0F), 1.0F);
    EXPECT_EQ(draw_scale(1.0F, 144, 1.0F), 1.5F);
    EXPECT_EQ(draw_scale(2.0F, 192, 0.5F), 2.0F);
    // no dots per inch known: as at 96
    EXPECT_EQ(draw_scale(1.2F, 0, 1.0F), 1.2F);
    // a 150 % screen: fonts and every length 1.5 times the 96 dpi ones
    const float at_144 = draw_scale(1.0F, 144, 1.0F);
    EXPECT_EQ(font_heights(at_144).body, -23); // -22.5, half away from zero
    EXPECT_EQ(first_line_y(at_144), 45);
    EXPECT_EQ(row_height(at_144), 30);
    EXPECT_EQ(corner_radius(at_144), 18);
}

TEST(TableLayout, RowsThatDoNotFitAreLeftOutAboveTheAverages) {
    // 30 + 22 header, 20 per row, 8 + 20 averages, 10 margin: 90 + 20 per row
    EXPECT_EQ(rows_shown(7, 1080, 1.0F), (RowsShown{7, 0}));
    EXPECT_EQ(rows_shown(7, 90 + 7 * 20, 1.0F), (RowsShown{7, 0}));
    // one pixel short: six slots, the last of them tells that two players are not shown
    EXPECT_EQ(rows_shown(7, 90 + 7 * 20 - 1, 1.0F), (RowsShown{5, 2}));
    // 30 rows at scale 2 on a 1080 pixel screen (40 px rows, 180 fixed): 22 slots
    EXPECT_EQ(rows_shown(30, 1080, 2.0F), (RowsShown{21, 9}));
    // no room at all still says how many there are
    EXPECT_EQ(rows_shown(3, 50, 1.0F), (RowsShown{0, 3}));
    EXPECT_EQ(rows_shown(0, 50, 1.0F), (RowsShown{0, 0}));
}

TEST(TableLayout, TextCellsAreMeasuredWithTheRoomOfTheirIcons) {
    EXPECT_EQ(nickname_cell_width(100, false, 1.0F), 100);
    EXPECT_EQ(nickname_cell_width(100, true, 1.0F), 118);
    EXPECT_EQ(tank_cell_width(60, true, 1.0F), 82);
    EXPECT_EQ(tank_cell_width(60, true, 2.0F), 104);
    EXPECT_EQ(tank_cell_width(60, false, 2.0F), 60);
    // so the text span that is left once the icon has its room holds the whole measured text
    const int text = 57;
    const ColumnWidths widths = column_widths(measured({0, tank_cell_width(text, true, 1.0F), 0, 0, 0}),
                                              all_columns, 1.0F, 24, wide_screen);
    for (const Table table : {Table::allies, Table::enemies}) {
        EXPECT_GE(tank_text_span(table, 0, widths[1], true, 1.0F).width, text);
    }
}

TEST(TableLayout, ColumnsTakeTheGapAndStayWithinTheirLimits) {
    // narrow content takes each column's minimum, wide content its maximum; hidden columns are 0
    EXPECT_EQ(column_widths(measured({10, 10, 10, 10, 10}), all_columns, 1.0F, 24, wide_screen),
              (ColumnWidths{140, 60, 60, 70, 80}));
    EXPECT_EQ(column_widths(measured({900, 900, 900, 900, 900}), all_columns, 1.0F, 24, wide_screen),
              (ColumnWidths{480, 120, 120, 140, 160}));
    EXPECT_EQ(column_widths(measured({200, 70, 50, 60, 70}), all_columns, 1.0F, 24, wide_screen),
              (ColumnWidths{212, 82, 62, 72, 82}));
    // the tank statistics columns have the limits of their career twins; the rating, after average
    // damage, and the tank rating, last, are as wide as the battles
    constexpr ColumnSet with_tank_statistics{true, true, true, true, true, true};
    EXPECT_EQ(
        column_widths(measured({10, 10, 10, 10, 10, 10, 10}), with_tank_statistics, 1.0F, 24, wide_screen),
        (ColumnWidths{140, 60, 60, 70, 80, 0, 60, 70, 0}));
    EXPECT_EQ(
        column_widths(measured({0, 0, 0, 0, 0, 0, 900, 900}), with_tank_statistics, 1.0F, 24, wide_screen),
        (ColumnWidths{140, 60, 60, 70, 80, 0, 120, 140, 0}));
    constexpr ColumnSet every_column{true, true, true, true, true, true, true, true};
    EXPECT_EQ(
        column_widths(measured({10, 10, 10, 10, 10, 10, 10, 10, 10}), every_column, 1.0F, 24, wide_screen),
        (ColumnWidths{140, 60, 60, 70, 80, 60, 60, 70, 60}));
    EXPECT_EQ(column_widths(measured({0, 0, 0, 0, 0, 50, 0, 0, 900}), every_column, 1.0F, 24, wide_screen),
              (ColumnWidths{140, 60, 60, 70, 80, 62, 60, 70, 120}));
    // the rating and the tank rating have flags of their own
    EXPECT_EQ(column_widths(measured({10, 10, 10, 10, 10, 10, 10, 10, 10}),
                            ColumnSet{false, false, false, false, false, false, true, false}, 1.0F, 24,
                            wide_screen),
              (ColumnWidths{0, 0, 0, 0, 0, 60, 0, 0, 0}));
    EXPECT_EQ(column_widths(measured({10, 10, 10, 10, 10, 10, 10, 10, 10}),
                            ColumnSet{false, false, false, false, false, false, false, true}, 1.0F, 24,
                            wide_screen),
              (ColumnWidths{0, 0, 0, 0, 0, 0, 0, 0, 60}));
    EXPECT_EQ(column_widths(measured({900, 900, 900, 900, 900}), ColumnSet{false, true, false, true, false},
                            1.0F, 24, wide_screen),
              (ColumnWidths{0, 120, 0, 140, 0}));
    // short nicknames allow a narrower column
    EXPECT_EQ(column_widths(measured({10, 10, 10, 10, 10}), all_columns, 1.0F, 10, wide_screen)[0], 70);
    EXPECT_EQ(column_widths(measured({10, 10, 10, 10, 10}), all_columns, 1.0F, 11, wide_screen)[0], 140);
    // all limits scale
    EXPECT_EQ(column_widths(measured({10, 10, 10, 10, 10}), all_columns, 2.0F, 24, wide_screen),
              (ColumnWidths{280, 120, 120, 140, 160}));
}

TEST(TableLayout, HeadersAndTheAveragesLabelAlwaysFit) {
    // a long translated header beats the column's maximum; the label widens only the text columns
    const ColumnWidths widths = column_widths(measured({10, 10, 10, 10, 10}, {0, 0, 200, 0, 0}, 150),
                                              all_columns, 1.0F, 10, wide_screen);
    EXPECT_EQ(widths, (ColumnWidths{162, 162, 212, 70, 80}));
}

TEST(TableLayout, OnANarrowWorkAreaOnlyTheNicknameGivesWay) {
    const ColumnMeasures wide = measured({400, 100, 100, 100, 100});
    const ColumnWidths full = column_widths(wide, all_columns, 1.0F, 24, wide_screen);
    ASSERT_EQ(full, (ColumnWidths{412, 112, 112, 112, 112}));
    // total 10 + 860 = 870; room 700 - 16 = 684: 186 too wide
    EXPECT_EQ(column_widths(wide, all_columns, 1.0F, 24, 700), (ColumnWidths{226, 112, 112, 112, 112}));
    // never below the minimum
    EXPECT_EQ(column_widths(wide, all_columns, 1.0F, 24, 300), (ColumnWidths{140, 112, 112, 112, 112}));
    EXPECT_EQ(column_widths(wide, all_columns, 1.0F, 8, 300), (ColumnWidths{70, 112, 112, 112, 112}));
    // without a nickname column nothing shrinks
    EXPECT_EQ(column_widths(wide, ColumnSet{false, true, true, true, true}, 1.0F, 24, 300),
              (ColumnWidths{0, 112, 112, 112, 112}));
}

TEST(TableLayout, EnemiesColumnsAreMirrored) {
    const ColumnWidths widths{140, 60, 0, 70, 80, 60, 60, 70, 60};
    EXPECT_EQ(column_positions(widths, Table::allies, 1.0F),
              (ColumnWidths{10, 150, 210, 210, 280, 360, 420, 480, 550}));
    EXPECT_EQ(column_positions(widths, Table::enemies, 1.0F),
              (ColumnWidths{470, 410, 410, 340, 260, 200, 140, 70, 10}));
}

TEST(TableLayout, FittedWindowKeepsItsAnchorEdgeInsideTheWorkArea) {
    const Rect work{0, 0, 1600, 960};
    const ColumnWidths wide{480, 120, 120, 140, 160}; // 10 + 1020 = 1030
    const Rect allies{100, 60, 460, 380};
    const Rect enemies{1000, 60, 1360, 380};
    EXPECT_EQ(fitted_window(Table::allies, 200, wide, 1.0F, allies, work), (Rect{100, 60, 1130, 270}));
    EXPECT_EQ(fitted_window(Table::enemies, 200, wide, 1.0F, enemies, work), (Rect{330, 60, 1360, 270}));
    // narrow tables still get the minimum width
    EXPECT_EQ(fitted_window(Table::enemies, 100, ColumnWidths{}, 1.0F, enemies, work).left, 1040);
    // pulled back inside: right and bottom first, then left and top
    EXPECT_EQ(fitted_window(Table::allies, 200, wide, 1.0F, Rect{900, 900, 1260, 1220}, work),
              (Rect{570, 750, 1600, 960}));
    EXPECT_EQ(fitted_window(Table::enemies, 2000, wide, 1.0F, Rect{300, 5, 900, 300}, work).left, 0);
    EXPECT_EQ(fitted_window(Table::enemies, 2000, wide, 1.0F, Rect{300, 5, 900, 300}, work).top, 0);
    // a monitor left of the primary one has negative coordinates, and they stay
    const Rect left_monitor{-1920, 0, 0, 1040};
    EXPECT_EQ(fitted_window(Table::allies, 200, wide, 1.0F, Rect{-1500, 100, -1140, 420}, left_monitor),
              (Rect{-1500, 100, -470, 310}));
    EXPECT_EQ(fitted_window(Table::enemies, 200, wide, 1.0F, Rect{-2300, 100, -1900, 420}, left_monitor).left,
              -1920);
}

TEST(TableLayout, TwoWindowsThatWouldOverlapAreDrawnSmallerTogether) {
    const auto at = [](int left, int top, int width, int height, float fit = 1.0F) {
        return LaidOut{{left, top, left + width, top + height}, fit};
    };
    // at scale 2 with long names: 1040 + 1048 px on a 1920 px screen, 8 px margins: 168 px overlap
    const LaidOut allies = at(8, 60, 1040, 500);
    const LaidOut enemies = at(1912 - 1048, 60, 1048, 500);
    const PairFit fit = fitted_pair(allies, enemies, {}, 0.25F);
    EXPECT_EQ(fit, (PairFit{0.91F, 0.91F})); // 1904 / 2088 = 0.9119
    // laid out again at that factor they are apart, and the factor holds
    const LaidOut smaller_allies = at(8, 60, 946, 455, fit.fit);
    const LaidOut smaller_enemies = at(1912 - 953, 60, 953, 455, fit.fit);
    ASSERT_LE(smaller_allies.window.right, smaller_enemies.window.left);
    EXPECT_EQ(fitted_pair(smaller_allies, smaller_enemies, fit, 0.25F), fit);
    // text that shrank less than the scale: still overlapping, so one more step down at least
    EXPECT_EQ(fitted_pair(at(8, 60, 960, 455, 0.91F), at(1912 - 960, 60, 960, 455, 0.91F), fit, 0.25F),
              (PairFit{0.9F, 0.9F}));
    // never below the lowest factor
    EXPECT_EQ(fitted_pair(at(8, 60, 1900, 500), at(12, 60, 1900, 500), {}, 0.5F), (PairFit{0.5F, 0.5F}));

    // more room (shorter names, once the caller has lifted the cap) gives the size back, but only
    // by a clear step, and never above the cap of an overlap seen before
    EXPECT_EQ(fitted_pair(at(8, 60, 600, 300, 0.91F), at(1312, 60, 600, 300, 0.91F), {0.91F, 1.0F}, 0.25F),
              (PairFit{1.0F, 1.0F}));
    EXPECT_EQ(fitted_pair(at(8, 60, 900, 300, 0.9F), at(1000, 60, 900, 300, 0.9F), {0.9F, 1.0F}, 0.25F),
              (PairFit{0.9F, 1.0F}));
    EXPECT_EQ(fitted_pair(at(8, 60, 800, 300, 0.8F), at(1112, 60, 800, 300, 0.8F), {0.8F, 1.0F}, 0.25F),
              (PairFit{0.95F, 1.0F}));
    EXPECT_EQ(fitted_pair(at(8, 60, 800, 300, 0.8F), at(1112, 60, 800, 300, 0.8F), {0.8F, 0.88F}, 0.25F),
              (PairFit{0.88F, 0.88F}));
    EXPECT_EQ(fitted_pair(at(8, 60, 800, 300, 0.8F), at(1112, 60, 800, 300, 0.8F), {0.8F, 0.84F}, 0.25F),
              (PairFit{0.8F, 0.84F}));

    // windows one above the other, or the allies right of the enemies, never meet: full size, no cap
    EXPECT_EQ(fitted_pair(at(8, 60, 1040, 400), at(800, 600, 1048, 400), {0.7F, 0.7F}, 0.25F), PairFit{});
    EXPECT_EQ(fitted_pair(at(1300, 60, 600, 400, 0.7F), at(100, 60, 600, 400, 0.7F), {0.7F, 0.7F}, 0.25F),
              PairFit{});
    // one above the other only thanks to a smaller size: they would meet again at full size
    EXPECT_EQ(fitted_pair(at(8, 60, 900, 400, 0.8F), at(800, 480, 900, 400, 0.8F), {0.8F, 0.8F}, 0.25F),
              (PairFit{0.8F, 0.8F}));
}

TEST(TableLayout, InitialPositionFromTheStoredAnchorOrTheDefault) {
    const Rect work{0, 0, 1600, 960};
    struct Case {
        Table table;
        StoredPoint stored;
        Point expected;
    };
    const std::vector<Case> cases{
        {Table::enemies, {900, 100}, {540, 100}},
        {Table::allies, {900, 100}, {900, 100}},
        {Table::allies, {}, {8, 60}},
        {Table::enemies, {}, {1232, 60}},
        {Table::enemies, {std::nullopt, 40}, {1232, 40}},
        {Table::allies, {5000, 5000}, {1240, 640}},
        {Table::allies, {-50, -1}, {0, 0}},
        {Table::enemies, {200, 0}, {0, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(initial_position(c.table, c.stored, 360, 320, work), c.expected)
            << c.stored.x.value_or(-1) << "," << c.stored.y.value_or(-1);
    }
    EXPECT_EQ(initial_position(Table::allies, {}, 360, 320, Rect{100, 50, 1600, 960}), (Point{108, 110}));
    // places on a second monitor, left of the primary one or right of it, stay there
    EXPECT_EQ(initial_position(Table::allies, {-1500, 100}, 360, 320, Rect{-1920, 0, 0, 1040}),
              (Point{-1500, 100}));
    EXPECT_EQ(initial_position(Table::enemies, {3800, 100}, 360, 320, Rect{1920, 0, 3840, 1040}),
              (Point{3440, 100}));
}

TEST(TableLayout, TheStoredPointThatPicksTheMonitor) {
    EXPECT_EQ(stored_anchor_point(Table::allies, {-1500, 100}), (Point{-1500, 100}));
    // the enemies' right edge at the screen's right edge belongs to that screen
    EXPECT_EQ(stored_anchor_point(Table::enemies, {1920, 100}), (Point{1919, 100}));
    EXPECT_EQ(stored_anchor_point(Table::allies, {std::nullopt, 100}), std::nullopt);
    EXPECT_EQ(stored_anchor_point(Table::enemies, {900, std::nullopt}), std::nullopt);
}

TEST(TableLayout, CornerRadiusFollowsTheDrawScaleWithinLimits) {
    EXPECT_EQ(corner_radius(1.0F), 12);
    EXPECT_EQ(corner_radius(1.5F), 18);
    EXPECT_EQ(corner_radius(0.3F), 4);
    EXPECT_EQ(corner_radius(10.0F), 64);
}

} // namespace
} // namespace kestrova::overlay

namespace kestrova::overlay {
namespace {

TEST(TableLayout, ANarrowedNicknameKeepsOffTheNextColumnAndTheShield) {
    // a table wider than the screen: the nickname column is narrowed below its text
    const ColumnMeasures wide = measured({700, 100, 100, 100, 100});
    const ColumnWidths widths = column_widths(wide, all_columns, 1.0F, 24, 700);
    ASSERT_LT(widths[0], 700);
    for (const Table table : {Table::allies, Table::enemies}) {
        const ColumnWidths x = column_positions(widths, table, 1.0F);
        const Span span = nickname_text_span(table, x[0], widths[0], true, 1.0F);
        const Rect shield = platoon_icon_rect(table, x[0], widths[0], 0, 1.0F);
        if (table == Table::allies) {
            // the tank column follows the nickname's gap
            EXPECT_LE(span.x + span.width + column_gap(1.0F), x[1]);
            EXPECT_GE(span.x, shield.right);
        } else {
            EXPECT_LE(span.x + span.width + column_gap(1.0F), shield.left);
        }
    }
}

TEST(TableLayout, TheAuthorMarkIsAStarInItsRoom) {
    for (const float scale : {1.0F, 2.0F}) {
        const std::array<Point, 10> corners = author_mark_points(100, 50, scale);
        for (const Point& corner : corners) {
            EXPECT_GE(corner.x, 100);
            EXPECT_LT(corner.x, 100 + author_mark_room(scale) - scaled(scale, 2)); // a space before the text
            EXPECT_GE(corner.y, 50);
            EXPECT_LT(corner.y, 50 + row_height(scale));
        }
        // points and notches alternate: the points are farther from the centre
        const auto distance = [&](const Point& p) {
            return std::hypot(p.x - corners[0].x, p.y - (corners[0].y + 6.0F * scale));
        };
        EXPECT_GT(distance(corners[2]), distance(corners[1]) + 1.0F);
        EXPECT_LT(corners[0].y, corners[5].y); // the top point above the bottom notch
    }
}

TEST(TableLayout, IconsTakeTheirRoomFromTheTextColumns) {
    // allies: the icon first, then the text; enemies: the shield at the nickname column's right end
    // and the column's gap (12 at scale 1) stays free of text
    EXPECT_EQ(nickname_text_span(Table::allies, 10, 140, true, 1.0F), (Span{28, 110}));
    EXPECT_EQ(nickname_text_span(Table::enemies, 300, 140, true, 1.0F), (Span{300, 110}));
    EXPECT_EQ(nickname_text_span(Table::allies, 10, 140, false, 1.0F), (Span{10, 128}));
    EXPECT_EQ(tank_text_span(Table::allies, 150, 120, true, 2.0F), (Span{194, 52}));
    EXPECT_EQ(tank_text_span(Table::enemies, 150, 120, true, 1.0F), (Span{150, 86}));
    EXPECT_EQ(nickname_text_span(Table::allies, 10, 20, true, 1.0F).width, 0);

    EXPECT_EQ(platoon_icon_rect(Table::allies, 10, 140, 52, 1.0F), (Rect{12, 56, 26, 70}));
    EXPECT_EQ(platoon_icon_rect(Table::enemies, 300, 140, 52, 1.0F), (Rect{422, 56, 436, 70}));
    EXPECT_EQ(platoon_icon_rect(Table::allies, 20, 280, 104, 2.0F), (Rect{24, 112, 52, 140}));

    EXPECT_EQ(gunmark_icon_rect(Table::allies, 150, 120, 50, 52, 1.0F), (Rect{152, 54, 170, 68}));
    // enemies: after the text, but never past the column's end nor before its start
    EXPECT_EQ(gunmark_icon_rect(Table::enemies, 150, 120, 50, 52, 1.0F), (Rect{204, 54, 222, 68}));
    EXPECT_EQ(gunmark_icon_rect(Table::enemies, 150, 120, 110, 52, 1.0F), (Rect{250, 54, 268, 68}));
    EXPECT_EQ(gunmark_icon_rect(Table::enemies, 150, 10, 110, 52, 1.0F).left, 150);
}

} // namespace
} // namespace kestrova::overlay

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

TEST(TableLayout, ColumnsTakeTheGapAndStayWithinTheirLimits) {
    // narrow content takes each column's minimum, wide content its maximum; hidden columns are 0
    EXPECT_EQ(column_widths(measured({10, 10, 10, 10, 10}), all_columns, 1.0F, 24, wide_screen),
              (ColumnWidths{140, 60, 60, 70, 80}));
    EXPECT_EQ(column_widths(measured({900, 900, 900, 900, 900}), all_columns, 1.0F, 24, wide_screen),
              (ColumnWidths{480, 120, 120, 140, 160}));
    EXPECT_EQ(column_widths(measured({200, 70, 50, 60, 70}), all_columns, 1.0F, 24, wide_screen),
              (ColumnWidths{212, 82, 62, 72, 82}));
    // the tank statistics columns have the limits of their career twins
    constexpr ColumnSet with_tank_statistics{true, true, true, true, true, true};
    EXPECT_EQ(
        column_widths(measured({10, 10, 10, 10, 10, 10, 10}), with_tank_statistics, 1.0F, 24, wide_screen),
        (ColumnWidths{140, 60, 60, 70, 80, 60, 70}));
    EXPECT_EQ(column_widths(measured({0, 0, 0, 0, 0, 900, 900}), with_tank_statistics, 1.0F, 24, wide_screen),
              (ColumnWidths{140, 60, 60, 70, 80, 120, 140}));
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
    const ColumnWidths widths{140, 60, 0, 70, 80, 60, 70};
    EXPECT_EQ(column_positions(widths, Table::allies, 1.0F),
              (ColumnWidths{10, 150, 210, 210, 280, 360, 420}));
    EXPECT_EQ(column_positions(widths, Table::enemies, 1.0F),
              (ColumnWidths{350, 290, 290, 220, 140, 80, 10}));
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
    // pulled back inside: right and bottom first, then anything below 1 becomes 0
    EXPECT_EQ(fitted_window(Table::allies, 200, wide, 1.0F, Rect{900, 900, 1260, 1220}, work),
              (Rect{570, 750, 1600, 960}));
    EXPECT_EQ(fitted_window(Table::enemies, 2000, wide, 1.0F, Rect{300, 5, 900, 300}, work).left, 0);
    EXPECT_EQ(fitted_window(Table::enemies, 2000, wide, 1.0F, Rect{300, 5, 900, 300}, work).top, 0);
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
}

TEST(TableLayout, CornerRadiusFollowsScaleAndDpiWithinLimits) {
    EXPECT_EQ(corner_radius(1.0F, 96), 12);
    EXPECT_EQ(corner_radius(1.0F, 144), 18);
    EXPECT_EQ(corner_radius(2.0F, 0), 24);
    EXPECT_EQ(corner_radius(0.5F, 48), 4);
    EXPECT_EQ(corner_radius(2.0F, 960), 64);
}

} // namespace
} // namespace kestrova::overlay

namespace kestrova::overlay {
namespace {

TEST(TableLayout, IconsTakeTheirRoomFromTheTextColumns) {
    // allies: the icon first, then the text; enemies: the shield at the nickname column's right end
    EXPECT_EQ(nickname_text_span(Table::allies, 10, 140, true, 1.0F), (Span{28, 122}));
    EXPECT_EQ(nickname_text_span(Table::enemies, 300, 140, true, 1.0F), (Span{300, 122}));
    EXPECT_EQ(nickname_text_span(Table::allies, 10, 140, false, 1.0F), (Span{10, 140}));
    EXPECT_EQ(tank_text_span(Table::allies, 150, 120, true, 2.0F), (Span{194, 76}));
    EXPECT_EQ(tank_text_span(Table::enemies, 150, 120, true, 1.0F), (Span{150, 98}));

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

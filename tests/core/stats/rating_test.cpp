#include <cmath>
#include <gtest/gtest.h>

#include "rating/rating.h"

namespace kestrova::core {
namespace {

// a tier 10 heavy's usual game, per battle
constexpr RatingFigures usual{2000, 0.9, 1.2, 0.6, 0.5};

RatingFigures times(RatingFigures f, double damage, double frags, double spotted, double defence,
                    double wins) {
    return {f.damage * damage, f.frags * frags, f.spotted * spotted, f.defence * defence, f.wins * wins};
}

TEST(Rating, FollowsTheFormulaThroughItsCaps) {
    const double nan = std::nan("");
    const struct {
        const char* name;
        RatingFigures actual;
        RatingFigures expected;
        std::optional<std::uint32_t> rating;
    } cases[] = {
        {"at expectation", usual, usual, 1565},
        {"totals of 250 battles at expectation", times(usual, 250, 250, 250, 250, 250),
         times(usual, 250, 250, 250, 250, 250), 1565},
        // rDAMAGEc = 1.78 / 0.78: 980 x 2.2821 + 210 x 2.2821 + 155 + 75 + 145
        {"twice the damage", times(usual, 2, 1, 1, 1, 1), usual, 3091},
        // rFRAGc capped at rDAMAGEc + 0.2: 980 + 210 x 1.2 + 155 x 1.2 + 75 x 1.2 + 145
        {"frags capped by damage", times(usual, 1, 10, 1, 1, 1), usual, 1653},
        // rSPOTc and rDEFc capped at rDAMAGEc + 0.1: 980 + 210 + 155 x 1.1 + 75 x 1.1 + 145
        {"spotting and defence capped by damage", times(usual, 1, 1, 10, 10, 1), usual, 1588},
        // rWINc = 4.45, capped at 1.8: 145 x 1.8 = 261
        {"wins capped at 1.8", times(usual, 1, 1, 1, 1, 2), usual, 1681},
        // rDAMAGEc = 0, so frags count 0.2, spotting and defence 0.1: 155 x 0.02 + 75 x 0.02 + 145
        {"damage at its floor", times(usual, 0.22, 1, 1, 1, 1), usual, 150},
        {"nothing at all", RatingFigures{}, usual, 0},
        {"no damage, the usual wins", times(usual, 0, 0, 0, 0, 1), usual, 145},
        {"wins below their floor count nothing", times(usual, 1, 1, 1, 1, 0.7), usual, 1420},
        {"no spotting expected and none done", RatingFigures{2000, 0.9, 0, 0.6, 0.5},
         RatingFigures{2000, 0.9, 0, 0.6, 0.5}, 1565},
        {"frags where none are expected: capped", times(usual, 1, 1, 1, 1, 1),
         RatingFigures{2000, 0, 1.2, 0.6, 0.5}, 1653},
        {"damage where none is expected", usual, RatingFigures{0, 0.9, 1.2, 0.6, 0.5}, std::nullopt},
        {"a missing figure", RatingFigures{2000, nan, 1.2, 0.6, 0.5}, usual, std::nullopt},
        {"a missing expected value", usual, RatingFigures{2000, 0.9, 1.2, 0.6, nan}, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(rating_of(c.actual, c.expected), c.rating) << c.name;
    }
}

GarageTank tank(std::uint64_t id, std::uint32_t battles, double share_of_usual = 1) {
    GarageTank tank;
    tank.tank_id = id;
    tank.has_all = true;
    tank.shown = StatisticsAnswer::Counts{battles, battles / 2, 2000ull * battles, 0};
    const auto at = [&](double per_battle) {
        return static_cast<std::uint32_t>(std::lround(per_battle * battles * share_of_usual));
    };
    tank.totals = TankTotals{battles, battles / 2, at(2000), at(0.9), at(1.2), at(0.6)};
    return tank;
}

TEST(Rating, APlayerIsRatedOnlyWhereTheExpectedValuesCoverEnough) {
    const ExpectedTable expected{{1, usual}, {2, times(usual, 0.5, 0.5, 0.5, 0.5, 1)}};
    GarageTank unreadable = tank(4, 410);
    unreadable.totals.reset(); // more wins than battles, say: its battles still count against the share
    const struct {
        const char* name;
        std::vector<GarageTank> garage;
        std::optional<std::uint16_t> battle_tank;
        PlayerRatings ratings;
    } cases[] = {
        {"the usual in tank 1, the usual in tank 2", {tank(1, 60), tank(2, 60, 0.5)}, 2, {1565, 1565}},
        // the account's expected totals weigh each tank by its battles
        {"tanks with expected values hold 60 %", {tank(1, 60), tank(3, 40)}, 3, {1565, std::nullopt}},
        {"...and 59 %", {tank(1, 590), tank(3, 410)}, 1, {std::nullopt, 1565}},
        {"a tank with figures that make no sense", {tank(1, 590), unreadable}, 1, {std::nullopt, 1565}},
        {"ten battles in the battle's tank", {tank(1, 10)}, 1, {1565, 1565}},
        {"nine",
         {tank(1, 9)},
         1,
         {rating_of({18000, 8, 11, 5, 4}, times(usual, 9, 9, 9, 9, 9)), std::nullopt}},
        {"twice the damage in tank 1",
         {tank(1, 50, 2)},
         std::nullopt,
         {rating_of(times(usual, 2, 2, 2, 2, 1), usual), std::nullopt}},
        {"an empty garage", {}, 1, {}},
        {"a tank id past 16 bits is not tank 1", {tank(65537, 50)}, 1, {}},
    };
    for (const auto& c : cases) {
        const PlayerRatings ratings = rate_player(c.garage, c.battle_tank, expected);
        EXPECT_EQ(ratings.rating, c.ratings.rating) << c.name;
        EXPECT_EQ(ratings.tank_rating, c.ratings.tank_rating) << c.name;
    }
}

} // namespace
} // namespace kestrova::core

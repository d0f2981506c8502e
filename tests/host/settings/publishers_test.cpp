/*
 * Compares the host's list of publishers, entry by entry, with the names, variables and config
 * keys expected for each, then checks the regions. The order is part of the contract, because a
 * publisher's byte is also its index in the list.
 */
#include <gtest/gtest.h>

#include "settings/publishers.h"

namespace {

using kestrova::PublisherEntry;

// What the screens, the stored settings and the variables handed to the core are named by.
TEST(Publishers, TheCoresListGivesEveryNameTheHostUses) {
    const struct {
        std::string tag;
        std::wstring name;
        std::wstring ids_variable;
        std::string ids_config_key;
    } expected[] = {
        {"wg", L"Wargaming", L"KESTROVA_WG_APPLICATION_IDS", "wg_application_ids"},
        {"lesta", L"Lesta", L"KESTROVA_LESTA_APPLICATION_IDS", "lesta_application_ids"},
    };
    const std::vector<PublisherEntry>& all = kestrova::publishers();
    // Stops the test on a different size, because the loop uses the same index for both lists.
    ASSERT_EQ(all.size(), std::size(expected));
    for (std::size_t i = 0; i < all.size(); ++i) {
        EXPECT_EQ(all[i].byte, i);
        EXPECT_EQ(all[i].tag, expected[i].tag);
        EXPECT_EQ(all[i].name, expected[i].name);
        EXPECT_EQ(all[i].ids_variable, expected[i].ids_variable);
        EXPECT_EQ(all[i].ids_config_key, expected[i].ids_config_key);
        // Compares addresses, not contents: a lookup by tag or by byte must return the very entry
        // in the list, not a copy.
        EXPECT_EQ(&kestrova::publisher_entry(expected[i].tag), &all[i]);
        EXPECT_EQ(&kestrova::publisher_entry(static_cast<std::uint8_t>(i)), &all[i]);
    }

    const PublisherEntry& wg = all[0];
    EXPECT_EQ(wg.region_variable, L"KESTROVA_WG_REGION");
    EXPECT_EQ(wg.region_config_key, "wg_region");
    ASSERT_EQ(wg.regions.size(), 3u);
    const std::pair<std::string, std::wstring> regions[] = {{"eu", L"EU"}, {"na", L"NA"}, {"asia", L"ASIA"}};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(wg.regions[i].code, regions[i].first);
        EXPECT_EQ(wg.regions[i].label, regions[i].second);
    }
    // one service: nothing to choose, nothing stored
    EXPECT_FALSE(all[1].chooses_region());
    EXPECT_EQ(all[1].regions.size(), 1u);
}

} // namespace

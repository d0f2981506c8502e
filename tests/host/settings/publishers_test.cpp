#include <gtest/gtest.h>

#include "settings/publishers.h"

namespace {

using kestrova::PublisherEntry;

// What the screens, the stored settings and the variables handed to the core are named by.
TEST(Publishers, TheCoresListGivesEveryNameTheHostUses) {
    const std::vector<PublisherEntry>& all = kestrova::publishers();
    ASSERT_EQ(all.size(), 2u);
    const PublisherEntry& wg = all[0];
    EXPECT_EQ(wg.byte, 0);
    EXPECT_EQ(wg.tag, "wg");
    EXPECT_EQ(wg.name, L"Wargaming");
    EXPECT_EQ(wg.ids_variable, L"KESTROVA_WG_APPLICATION_IDS");
    EXPECT_EQ(wg.ids_config_key, "wg_application_ids");
    EXPECT_EQ(wg.region_variable, L"KESTROVA_WG_REGION");
    EXPECT_EQ(wg.region_config_key, "wg_region");
    ASSERT_EQ(wg.regions.size(), 3u);
    const std::pair<std::string, std::wstring> regions[] = {{"eu", L"EU"}, {"na", L"NA"}, {"asia", L"ASIA"}};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(wg.regions[i].code, regions[i].first);
        EXPECT_EQ(wg.regions[i].label, regions[i].second);
    }

    const PublisherEntry& lesta = all[1];
    EXPECT_EQ(lesta.byte, 1);
    EXPECT_EQ(lesta.tag, "lesta");
    EXPECT_EQ(lesta.name, L"Lesta");
    EXPECT_EQ(lesta.ids_variable, L"KESTROVA_LESTA_APPLICATION_IDS");
    EXPECT_EQ(lesta.ids_config_key, "lesta_application_ids");
    EXPECT_FALSE(lesta.chooses_region());
    EXPECT_EQ(lesta.regions.size(), 1u);

    EXPECT_EQ(&kestrova::publisher_entry("lesta"), &lesta);
    EXPECT_EQ(&kestrova::publisher_entry(std::uint8_t{0}), &wg);
}

} // namespace

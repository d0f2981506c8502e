/*
 * Checks where replays are looked for with each kind of client, and how old work files are brought
 * into the data folder. The discovery tests build a fake user tree, feed its paths and variables
 * to the candidate functions, and take the first candidate that exists. They create the places
 * from lowest priority to highest, so each new folder must displace the previous answer; creating
 * them in another order would prove nothing about rank. The legacy tests put files of the same
 * name in several folders and check which one ends up in use.
 */
#include <gtest/gtest.h>
#include <map>

#include "capture/legacy_files.h"
#include "capture/replays_candidates.h"
#include "capture_test_support.h"

namespace kestrova {
namespace {

namespace fs = std::filesystem;
constexpr ClientKind client_kind_wg = ClientKind::steam_or_wargaming;
constexpr ClientKind client_kind_store = ClientKind::microsoft_store;
constexpr ClientKind client_kind_lesta = ClientKind::lesta;
using test::read_bytes;
using test::write_bytes;

// A fake user tree: Users\<name>\..., a profile, a local app data and a Documents folder.
class ReplaysDiscovery : public ::testing::Test {
protected:
    fs::path make(const fs::path& relative) {
        const fs::path path = root_.path() / relative;
        fs::create_directories(path);
        return path;
    }
    // Built afresh for every search, with no documents folder set. The lookup reads environment_
    // when it is called, so a variable added between two searches takes effect in the second, and
    // an absent one gives nullopt rather than an empty string.
    ReplaysSearchPlaces places() {
        ReplaysSearchPlaces result;
        // Set from the start, but Users\gone does not exist until a test creates it, so the
        // candidate is passed over until then.
        result.user_name = L"gone";
        result.environment = [this](const wchar_t* name) -> std::optional<std::wstring> {
            const auto found = environment_.find(name);
            return found == environment_.end() ? std::nullopt : std::optional(found->second);
        };
        result.users_root = root_.path() / L"Users";
        result.fixed_wg_folders = {root_.path() / L"C-Games", root_.path() / L"D-Games"};
        return result;
    }
    fs::path found(ClientKind kind) { return first_existing_directory(replays_candidates(kind, places())); }

    test::TempFolder root_{"capture"};
    std::map<std::wstring, std::wstring> environment_;
};

const fs::path wg_tail = fs::path(L"AppData") / L"Local" / L"wotblitz" / L"DAVAProject" / L"replays";

TEST_F(ReplaysDiscovery, WargamingTriesUserNameVariablesProfileEveryUserThenFixedFolders) {
    EXPECT_TRUE(found(client_kind_wg).empty());

    const fs::path fixed = make(L"D-Games");
    EXPECT_EQ(found(client_kind_wg), fixed);
    const fs::path any_user = make(fs::path(L"Users") / L"another" / wg_tail);
    EXPECT_EQ(found(client_kind_wg), any_user);
    // This profile lies outside Users, so the scan of every user cannot reach it; USERPROFILE has
    // to lead here.
    const fs::path profile = make(fs::path(L"profile") / wg_tail);
    environment_[L"USERPROFILE"] = (root_.path() / L"profile").wstring();
    EXPECT_EQ(found(client_kind_wg), profile);
    // Without USERNAME, bob is just one more folder in the user scan, which ranks below the
    // profile. The variable lifts it above.
    const fs::path by_variable = make(fs::path(L"Users") / L"bob" / wg_tail);
    environment_[L"USERNAME"] = L"bob";
    EXPECT_EQ(found(client_kind_wg), by_variable);
    const fs::path by_call = make(fs::path(L"Users") / L"gone" / wg_tail);
    EXPECT_EQ(found(client_kind_wg), by_call);

    const auto candidates = wg_replays_candidates(places());
    // Stops the test on a short list, because with fewer than two entries the unsigned index below
    // would wrap around.
    ASSERT_GE(candidates.size(), 5u);
    EXPECT_EQ(candidates[candidates.size() - 2], root_.path() / L"C-Games");
}

TEST_F(ReplaysDiscovery, StoreTriesEveryProfilePackageBeforeLocalAppDataPackages) {
    const fs::path tail = fs::path(L"LocalState") / L"DAVAProject" / L"replays";
    environment_[L"USERPROFILE"] = (root_.path() / L"profile").wstring();
    environment_[L"LOCALAPPDATA"] = (root_.path() / L"local").wstring();
    // A package without the replays tail must not end the search, even though the profile's
    // Packages folder exists.
    make(fs::path(L"profile") / L"AppData" / L"Local" / L"Packages" / L"Unrelated.App");
    const fs::path local = make(fs::path(L"local") / L"Packages" / L"Game.Edition" / tail);
    EXPECT_EQ(found(client_kind_store), local);
    // whatever the package is called
    const fs::path profile =
        make(fs::path(L"profile") / L"AppData" / L"Local" / L"Packages" / L"zz.any" / tail);
    EXPECT_EQ(found(client_kind_store), profile);
}

TEST_F(ReplaysDiscovery, LestaTriesDocumentsOneDriveThenProfileDocuments) {
    const fs::path tail = fs::path(L"TanksBlitz") / L"replays";
    environment_[L"USERPROFILE"] = (root_.path() / L"profile").wstring();
    // The variable names a folder that does not exist yet, so the first search falls through to
    // the profile's Documents.
    environment_[L"OneDrive"] = (root_.path() / L"cloud").wstring();
    const fs::path profile = make(fs::path(L"profile") / L"Documents" / tail);
    EXPECT_EQ(found(client_kind_lesta), profile);
    const fs::path cloud = make(fs::path(L"cloud") / L"Documents" / tail);
    EXPECT_EQ(found(client_kind_lesta), cloud);
    // found() would build places without a documents folder, so this step fills its own copy and
    // asks for the candidates directly.
    ReplaysSearchPlaces with_documents = places();
    with_documents.documents = make(L"MyDocs");
    const fs::path documents = make(fs::path(L"MyDocs") / tail);
    EXPECT_EQ(first_existing_directory(lesta_replays_candidates(with_documents)), documents);
}

class LegacyFiles : public ::testing::Test {
protected:
    // Declared before the three paths because their initialisers use it, and members are
    // initialised in declaration order.
    test::TempFolder root_{"capture"};
    fs::path data_ = root_.path() / L"data";
    fs::path exe_ = root_.path() / L"exe";
    fs::path wg_ = root_.path() / L"wg";
    void SetUp() override {
        for (const fs::path& folder : {data_, exe_, wg_}) {
            fs::create_directories(folder);
        }
    }
};

TEST_F(LegacyFiles, TheDataFolderCopyWins) {
    write_bytes(data_ / L"config.json", "current");
    write_bytes(exe_ / L"config.json", "old");
    move_legacy_files(data_, {exe_, wg_});
    EXPECT_EQ(read_bytes(data_ / L"config.json"), "current");
    // The losing copy stays where it was; it is neither merged nor deleted.
    EXPECT_TRUE(fs::exists(exe_ / L"config.json"));
}

TEST_F(LegacyFiles, TheFirstLegacyFolderHoldingAFileGivesIt) {
    write_bytes(exe_ / L"config.json", "next to the exe");
    write_bytes(wg_ / L"config.json", "in the replays folder");
    write_bytes(wg_ / L"log.txt", "old log");
    // Each file name is settled separately: config.json comes from exe_, which is listed first,
    // and log.txt from wg_, since exe_ has none.
    move_legacy_files(data_, {exe_, wg_});
    EXPECT_EQ(read_bytes(data_ / L"config.json"), "next to the exe");
    EXPECT_FALSE(fs::exists(exe_ / L"config.json"));
    EXPECT_TRUE(fs::exists(wg_ / L"config.json"));
    EXPECT_EQ(read_bytes(data_ / L"log.txt"), "old log");
    EXPECT_FALSE(fs::exists(wg_ / L"log.txt"));
}

} // namespace
} // namespace kestrova

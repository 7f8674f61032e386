// Reading the sandbox store's settings file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "modules/TempProfile.h"
#include "platform/sandbox/SandboxStore.h"

using platform::sandbox::SandboxStoreSettings;

// Run outside CTest, the source tree is found from this file's own place.
#define QILAA_TEST_SOURCE_FALLBACK (std::filesystem::path(__FILE__).parent_path() / "../../..")

// The general purchase outcome and the product's own are set to opposite values, so a mix-up
// between the two would show.
TEST(SandboxSettings, ReadsEverySetting) {
    auto s = SandboxStoreSettings::Parse(R"({
        "initialize": {"result": "NoProductsAvailable", "delay": 2},
        "purchase": {"result": "UserCancelled", "delay": 0},
        "products": [{"id": "gold2", "price": 1.25, "currency": "EUR", "available": false,
                      "purchase": "success", "delay": 4}]})");
    ASSERT_TRUE(s) << s.error().message;
    EXPECT_EQ(s->init, SandboxStoreSettings::InitMode::Fail);
    // A named failure reason sets two fields: the mode becomes Fail, and the reason is kept
    // separately.
    EXPECT_EQ(s->initFailure, platform::InitializationFailureReason::NoProductsAvailable);
    EXPECT_EQ(s->initDelay, 2);
    EXPECT_FALSE(s->purchase.succeeds);
    EXPECT_EQ(s->purchase.failure, platform::PurchaseFailureReason::UserCancelled);
    ASSERT_EQ(s->products.size(), 1u);
    // Giving a product list at all limits the store to that list; there is no setting of its own
    // for this in the text.
    EXPECT_TRUE(s->listedProductsOnly);
    EXPECT_EQ(s->products[0].price, 1.25);
    EXPECT_EQ(s->products[0].currency, "EUR");
    EXPECT_FALSE(s->products[0].available);
    // The product's outcome is optional, so its presence is asserted before it is read. Here it
    // overrides the general UserCancelled with success, and its delay is 4 against the general 0.
    ASSERT_TRUE(s->products[0].outcome);
    EXPECT_TRUE(s->products[0].outcome->succeeds);
    EXPECT_EQ(s->products[0].delay, 4);
}

TEST(SandboxSettings, BadSettingsAreRefusedWithAReason) {
    struct Case {
        const char* text;
        const char* mentions;
    };
    // The empty mention matches at position 0 of any text, so for broken JSON it only matters that
    // some reason is given. The other cases want the setting's path in the message, so that
    // whoever edits the file can find the entry.
    for (const Case& c : {Case{"{", ""}, Case{"[]", "JSON object"},
                          Case{R"({"initialize": {"result": "maybe"}})", "initialize.result 'maybe'"},
                          Case{R"({"purchase": {"result": "Refunded"}})", "purchase.result 'Refunded'"},
                          Case{R"({"purchase": {"delay": -1}})", "purchase.delay"},
                          Case{R"({"products": [{"price": 1}]})", "products[0] needs a non-empty string id"},
                          Case{R"({"products": [{"id": "a", "price": "cheap"}]})", "products[0].price"}}) {
        SCOPED_TRACE(c.text);
        auto parsed = SandboxStoreSettings::Parse(c.text);
        EXPECT_FALSE(parsed);
        // The error may only be read when parsing failed. EXPECT_FALSE lets the test go on after a
        // wrong success, hence the guard.
        const std::string error = parsed ? std::string() : parsed.error().message;
        EXPECT_FALSE(error.empty());
        EXPECT_NE(error.find(c.mentions), std::string::npos) << error;
    }
}

class SandboxSettingsFile : public TempProfile {};

TEST_F(SandboxSettingsFile, ShippedExampleIsValid) {
    const char* source = std::getenv("QILAA_SOURCE_DIR");
    // The variable wins when it is set. Otherwise the fallback climbs three directories, from
    // tests/modules/iap to the root of the source tree.
    const std::filesystem::path root = source != nullptr ? source : QILAA_TEST_SOURCE_FALLBACK;
    auto s = SandboxStoreSettings::Load(root / "platform/sandbox/store-sandbox.example.json");
    ASSERT_TRUE(s) << s.error().message;
    EXPECT_EQ(s->products.size(), 3u);
    // Reads the third product's own outcome, so the example must keep a failing product in that
    // place.
    EXPECT_FALSE(s->products[2].outcome->succeeds);
}

TEST_F(SandboxSettingsFile, InstallsTheStoreOnlyForGoodFiles) {
    // Remembered so that a failed load can be shown to leave the installed store as it was.
    auto before = platform::InAppStore::Current();
    auto missing = platform::sandbox::SandboxStore::UseSettingsFile(Dir() / "missing.json");
    EXPECT_FALSE(missing);
    const std::string error = missing ? std::string() : missing.error().message;
    // The message has to name the file, since a wrong path is what the user will need to correct.
    EXPECT_NE(error.find("missing.json"), std::string::npos);
    EXPECT_EQ(platform::InAppStore::Current(), before);

    std::ofstream(Dir() / "store.json") << R"({"initialize": {"result": "never"}})";
    auto used = platform::sandbox::SandboxStore::UseSettingsFile(Dir() / "store.json");
    ASSERT_TRUE(used) << used.error().message;
    // The cast checks which kind of store was installed. The raw pointer does not own it, so it is
    // used only until the store is cleared below.
    auto* sandbox = dynamic_cast<platform::sandbox::SandboxStore*>(platform::InAppStore::Current().get());
    ASSERT_NE(sandbox, nullptr);
    EXPECT_EQ(sandbox->Settings().init, SandboxStoreSettings::InitMode::Never);
    // The current store is reached through static calls, so it is cleared here instead of being
    // left installed for later tests.
    platform::InAppStore::SetCurrent(nullptr);
}

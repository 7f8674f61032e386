// The one-value items: int, float, bool and string behave alike apart from their type,
// so each behaviour runs once per type.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "modules/TempProfile.h"
#include "modules/storage/BoolStorageItem.h"
#include "modules/storage/FloatStorageItem.h"
#include "modules/storage/IntStorageItem.h"
#include "modules/storage/StorageItemsManager.h"
#include "modules/storage/StringStorageItem.h"

using namespace Tovaro::Storage;

namespace {

// Each case struct supplies what differs by type: the item class, a value to save, a value another
// writer leaves in the store, the stack for its keys, and a write that goes past any item.
// Sample() and Other() must differ from the type's default, or a lost value would look like a kept
// one.
struct IntCase {
    using Item = IntStorageItem;
    static int32_t Sample() { return 5; }
    static int32_t Other() { return -12; }
    static ListStorageItem<std::string>& Stack() { return StorageItemsManager::IntStackStorage(); }
    static void WriteBehind(platform::PrefsStore& s, const std::string& k) { s.SetInt(k, Other()); }
};
struct FloatCase {
    using Item = FloatStorageItem;
    static float Sample() { return 0.25f; }
    static float Other() { return -3.5f; }
    static ListStorageItem<std::string>& Stack() { return StorageItemsManager::FloatStackStorage(); }
    static void WriteBehind(platform::PrefsStore& s, const std::string& k) { s.SetFloat(k, Other()); }
};
struct BoolCase {
    using Item = BoolStorageItem;
    static bool Sample() { return true; }
    static bool Other() { return true; }
    static ListStorageItem<std::string>& Stack() { return StorageItemsManager::BoolStackStorage(); }
    // Writes 7 rather than 1, so a test that expects Other() back also shows that a non-zero int
    // reads as true.
    static void WriteBehind(platform::PrefsStore& s, const std::string& k) { s.SetInt(k, 7); }
};
struct StringCase {
    using Item = StringStorageItem;
    // Non-ASCII letters and quote marks have to come back unchanged after a save and a restart.
    static std::string Sample() { return "ذهب \"gold\""; }
    static std::string Other() { return "other"; }
    static ListStorageItem<std::string>& Stack() { return StorageItemsManager::StringStackStorage(); }
    static void WriteBehind(platform::PrefsStore& s, const std::string& k) { s.SetString(k, Other()); }
};

template <class Case>
class ValueStorageItemTest : public TempProfile {};
using Cases = ::testing::Types<IntCase, FloatCase, BoolCase, StringCase>;
TYPED_TEST_SUITE(ValueStorageItemTest, Cases);

using Keys = std::vector<std::string>;

TYPED_TEST(ValueStorageItemTest, NewItemReadsTheDefaultAndOnlySaveCreatesTheKey) {
    typename TypeParam::Item item("k");
    // Value-initialising the type of Get() gives 0, 0.0f, false or an empty string, so one line
    // states the default for all four types. Neither construction nor this read may create the
    // key.
    EXPECT_EQ(item.Get(), decltype(item.Get()){});
    EXPECT_FALSE(item.IsPreviouslyStored());
    item.Save();
    EXPECT_TRUE(item.IsPreviouslyStored());
    this->Restart();
    typename TypeParam::Item again("k");
    EXPECT_EQ(again.Get(), decltype(item.Get()){});
}

TYPED_TEST(ValueStorageItemTest, SetIsKeptInMemoryAndLostAtRestartUnlessSaved) {
    {
        typename TypeParam::Item item("k");
        EXPECT_EQ(item.Set(TypeParam::Sample()).Get(), TypeParam::Sample());
        EXPECT_FALSE(item.IsPreviouslyStored());
    }
    this->Restart();
    typename TypeParam::Item fresh("k");
    EXPECT_EQ(fresh.Get(), decltype(fresh.Get()){});
    fresh.Set(TypeParam::Sample()).Save();
    this->Restart();
    typename TypeParam::Item reread("k");
    EXPECT_EQ(reread.Get(), TypeParam::Sample());
}

TYPED_TEST(ValueStorageItemTest, ReadsTheStoreOnceUntilRemoved) {
    typename TypeParam::Item item("k");
    // This read counts even though the key is missing: the item now holds the default and does not
    // look again. Without it, the Get() after the outside write would be the first read and would
    // return Other().
    item.Get();
    TypeParam::WriteBehind(this->Store(), "k");
    EXPECT_EQ(item.Get(), decltype(item.Get()){}) << "served from memory";

    item.Set(TypeParam::Sample()).Save();
    item.Remove();
    EXPECT_FALSE(item.IsPreviouslyStored());
    // Remove() resets the flag and the value together. For int, 5 is saved and removed, -12 is
    // written past the item, and the next Get() returns -12 instead of a remembered 5 or 0.
    EXPECT_FALSE(item.CheckedInLocalStorage);
    EXPECT_EQ(item.Value, decltype(item.Get()){});
    TypeParam::WriteBehind(this->Store(), "k");
    EXPECT_EQ(item.Get(), TypeParam::Other()) << "read again after Remove";
}

TYPED_TEST(ValueStorageItemTest, SavesRecordTheKeyOnceInTheTypesStackInFirstSaveOrder) {
    typename TypeParam::Item a("a"), b("b");
    a.Set(TypeParam::Sample()).Save();
    b.Save();
    // Saving a second time neither adds a duplicate nor moves the key, so a, b, a leaves {a, b}. b
    // is recorded with its default value, because Save() pushes the key and Set() is not needed.
    a.Save();
    EXPECT_EQ(TypeParam::Stack().Get(), (Keys{"a", "b"}));
    this->Restart();
    EXPECT_EQ(TypeParam::Stack().Get(), (Keys{"a", "b"})) << "the stack is saved with the push";
    for (auto* other : {&StorageItemsManager::IntStackStorage(), &StorageItemsManager::FloatStackStorage(),
                        &StorageItemsManager::BoolStackStorage(), &StorageItemsManager::StringStackStorage()}) {
        if (other != &TypeParam::Stack()) {
            EXPECT_EQ(other->Count(), 0u) << other->Name;
        }
    }
}

TYPED_TEST(ValueStorageItemTest, LocalOnlyItemSavesButNeverEntersAStack) {
    typename TypeParam::Item item("local");
    item.PushToStack = false;
    item.Set(TypeParam::Sample()).Save();
    EXPECT_TRUE(item.IsPreviouslyStored());
    EXPECT_FALSE(this->Store().HasKey(TypeParam::Stack().Name));
    EXPECT_EQ(TypeParam::Stack().Count(), 0u);
}

// A stack lists keys that were saved at some time, not keys that still exist, so code that walks
// one must expect names with no stored value.
TYPED_TEST(ValueStorageItemTest, RemoveLeavesTheKeyInItsStack) {
    typename TypeParam::Item item("k");
    item.Set(TypeParam::Sample()).Save();
    item.Remove();
    EXPECT_EQ(TypeParam::Stack().Get(), (Keys{"k"}));
}

TYPED_TEST(ValueStorageItemTest, SavingAnItemNeverReadKeepsTheStoredValue) {
    TypeParam::WriteBehind(this->Store(), "k");
    typename TypeParam::Item item("k");
    // Save() comes before any Get() here, so the item must respect what the store holds. Writing
    // its in-memory default would turn the stored -12 into 0.
    item.Save();
    this->Restart();
    typename TypeParam::Item reread("k");
    EXPECT_EQ(reread.Get(), TypeParam::Other());
}

TYPED_TEST(ValueStorageItemTest, StaticGetAndSetGoStraightToTheStore) {
    using Item = typename TypeParam::Item;
    Item cached("k");
    // Makes the item read the store before the static Set(); otherwise its later Get() would be a
    // first read and return Sample().
    cached.Get();
    Item::Set("k", TypeParam::Sample());
    EXPECT_EQ(Item::Get("k"), TypeParam::Sample());
    EXPECT_EQ(cached.Get(), decltype(cached.Get()){}) << "no item sees it";
    EXPECT_FALSE(this->Store().HasKey(TypeParam::Stack().Name)) << "and no stack records it";
}

class BoolStorageItemTest : public TempProfile {};

TEST_F(BoolStorageItemTest, StoredAsOneOrZeroAndReadsAnyNonZeroIntAsTrue) {
    BoolStorageItem on("on"), off("off");
    on.Set(true).Save();
    off.Set(false).Save();
    EXPECT_EQ(Store().GetInt("on"), 1);
    // false is written as an explicit 0, so a saved false can still be told from a key that was
    // never saved.
    EXPECT_TRUE(Store().HasKey("off"));
    EXPECT_EQ(Store().GetInt("off"), 0);
    Store().SetInt("five", 5);
    BoolStorageItem five("five");
    EXPECT_TRUE(five.Get());
}

}  // namespace

/*
 * Checks string and int lists against their stored text, an object with the elements in an array
 * under "V" and no space after commas. Edits work on the loaded list and reach the store on Save,
 * except Clear, which writes at once. Text that does not fit the element type reads as an empty
 * list.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "modules/TempProfile.h"
#include "modules/storage/ListStorageItem.h"
#include "modules/storage/StorageItemsManager.h"

using namespace Tovaro::Storage;
using Strings = std::vector<std::string>;
using Ints = std::vector<int32_t>;

namespace {

class ListStorageItemTest : public TempProfile {};

TEST_F(ListStorageItemTest, StoredTexts) {
    struct Case {
        Strings strings;
        Ints ints;
        const char* stringText;
        const char* intText;
    };
    // 2147483647 is the largest int32, so the last case also checks the upper limit in both
    // directions.
    const Case cases[] = {
        {{}, {}, R"({"V":[]})", R"({"V":[]})"},
        {{"a", "b"}, {1, -2}, R"({"V":["a","b"]})", R"({"V":[1,-2]})"},
        {{"q\"\\", "قلعة"}, {2147483647}, R"({"V":["q\"\\","قلعة"]})", R"({"V":[2147483647]})"},
    };
    for (const Case& c : cases) {
        ListStorageItem<std::string> s("strings");
        ListStorageItem<int32_t> i("ints");
        s.Set(c.strings).Save();
        i.Set(c.ints).Save();
        EXPECT_EQ(Store().GetString("strings"), c.stringText);
        EXPECT_EQ(Store().GetString("ints"), c.intText);
        Restart();
        // New items after the restart have to load from the store, so they test the written text
        // and not what s and i still hold.
        ListStorageItem<std::string> s2("strings");
        ListStorageItem<int32_t> i2("ints");
        EXPECT_EQ(s2.Get(), c.strings);
        EXPECT_EQ(i2.Get(), c.ints);
    }
}

TEST_F(ListStorageItemTest, EditsActOnTheLoadedListWithoutSaving) {
    Store().SetString("list", R"({"V":["x","y","x"]})");
    ListStorageItem<std::string> list("list");
    EXPECT_TRUE(list.Contains("y"));
    // Remove takes out the first match only: x,y,x becomes y,x. Adding w gives y,x,w, and
    // RemoveAt(0) then drops y, leaving x,w.
    EXPECT_TRUE(list.Remove("x"));
    EXPECT_FALSE(list.Remove("z"));
    list.Add("w");
    list.RemoveAt(0);
    list.RemoveAt(9);  // out of range: logged, nothing changes
    EXPECT_EQ(list.Get(), (Strings{"x", "w"}));
    EXPECT_EQ(list.Count(), 2u);
    EXPECT_EQ(Store().GetString("list"), R"({"V":["x","y","x"]})");
    list.Clear();
    EXPECT_EQ(Store().GetString("list"), R"({"V":[]})");
}

TEST_F(ListStorageItemTest, UnreadableStoredTextReadsEmpty) {
    // One unfit element rejects the whole list, so [1,"a"] does not keep its 1. Likewise 1.5 is
    // not cut to 1, and 4294967296, one past the unsigned 32-bit range, is not wrapped to 0.
    for (const char* bad : {"nope", R"({"W":[1]})", R"({"V":{}})", R"({"V":[1,"a"]})", R"({"V":[1.5]})",
                            R"({"V":[4294967296]})"}) {
        Store().SetString("ints", bad);
        ListStorageItem<int32_t> ints("ints");
        EXPECT_EQ(ints.Count(), 0u) << bad;
        EXPECT_EQ(Store().GetString("ints"), bad) << "kept until saved";
    }
}

TEST_F(ListStorageItemTest, SavesGoToTheStringStackAndRemoveDropsTheList) {
    ListStorageItem<int32_t> limiter("personal_limit");
    limiter.Add(5);
    limiter.Save();
    // A list of ints is still recorded with the strings, because its stored form is JSON text.
    EXPECT_EQ(StorageItemsManager::StringStackStorage().Get(), (Strings{"personal_limit"}));
    limiter.Remove();
    EXPECT_FALSE(limiter.IsPreviouslyStored());
    EXPECT_EQ(limiter.Count(), 0u);
}

}  // namespace

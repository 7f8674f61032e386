/*
 * Compares dictionary items with the raw text they leave in the profile's store: what a save
 * writes, what a new item reads back, and how values convert between types. The expected strings
 * are matched exactly, so member order, quoting and the space after a comma are part of the check.
 * Typed reads of missing members change only the item in memory until Save, while Clear writes at
 * once. Restart() stands between writing and reading where the values have to come from the store.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "modules/TempProfile.h"
#include "modules/storage/DictionaryStorageItem.h"
#include "modules/storage/StorageItemsManager.h"

using namespace Tovaro::Storage;

namespace {

class DictionaryStorageItemTest : public TempProfile {};

TEST_F(DictionaryStorageItemTest, StoredTextKeepsFirstSetOrderAndWritesEachTypeAsSet) {
    struct Case {
        const char* name;
        void (*fill)(DictionaryStorageItem&);
        const char* text;
    };
    const Case cases[] = {
        {"int", [](DictionaryStorageItem& d) { d.SetInt("d", 3600); }, R"({"d":3600})"},
        {"several",
         [](DictionaryStorageItem& d) {
             // The second set of start replaces 10 with 11 but leaves the member in its first
             // place, ahead of d.
             d.SetInt("start", 10);
             d.SetInt("d", 60);
             d.SetInt("start", 11);
         },
         R"({"start":11, "d":60})"},
        {"float", [](DictionaryStorageItem& d) { d.SetFloat("f", 0.1f); }, R"({"f":0.1})"},
        {"whole float", [](DictionaryStorageItem& d) { d.SetFloat("f", 3.0f); }, R"({"f":3})"},
        {"bool", [](DictionaryStorageItem& d) { d.SetBool("b", false); }, R"({"b":false})"},
        {"escaped string", [](DictionaryStorageItem& d) { d.SetString("s\"", "a\"b\\c\nد"); },
         R"({"s\"":"a\"b\\c\nد"})"},
        {"empty", [](DictionaryStorageItem&) {}, R"({})"},
        {"overwritten type", [](DictionaryStorageItem& d) {
             // The later set replaces the type along with the value, so the number 1 leaves no
             // trace in the text.
             d.SetInt("x", 1);
             d.SetString("x", "one");
         },
         R"({"x":"one"})"},
    };
    for (const Case& c : cases) {
        // A key of its own for each case keeps one case from loading the text saved by the one
        // before.
        DictionaryStorageItem item(std::string("dict.") + c.name);
        c.fill(item);
        item.Save();
        EXPECT_EQ(Store().GetString(item.Name), c.text) << c.name;
    }
}

TEST_F(DictionaryStorageItemTest, ValuesReadBackAfterRestartAsTextAndAreRewrittenQuoted) {
    {
        // The inner scope ends this item before the restart, so the timer built afterwards has to
        // load from the stored text.
        DictionaryStorageItem timer("timer.daily");
        timer.SetInt("d", 3600);
        timer.SetBool("on", true);
        timer.SetFloat("r", 1.5f);
        timer.Save();
    }
    Restart();
    DictionaryStorageItem timer("timer.daily");
    EXPECT_EQ(timer.GetInt("d"), 3600);
    // Loaded members are held as text, so a value set as the int 3600 also reads as a string.
    EXPECT_EQ(timer.GetString("d"), "3600");
    EXPECT_TRUE(timer.GetBool("on"));
    EXPECT_EQ(timer.GetFloat("r"), 1.5f);
    EXPECT_EQ(timer.Count(), 3u);
    timer.SetInt("start", 7);
    timer.Save();
    // The three loaded members come back quoted and in their old order, while start, set after the
    // restart, is written as a bare 7 at the end.
    EXPECT_EQ(Store().GetString("timer.daily"), R"({"d":"3600", "on":"true", "r":"1.5", "start":7})");
}

TEST_F(DictionaryStorageItemTest, ReadersAcceptBareAndQuotedValues) {
    struct Case {
        const char* stored;  // the member's JSON value as stored
        int32_t asInt;
        float asFloat;
        bool asBool;
    };
    // An int read needs the whole text to be an int32: "2.5" gives 0 and not 2, and 99999999999,
    // above the limit of 2147483647, gives 0 while the float read still gets 1e11.
    const Case cases[] = {
        // Bools are stored as true/false; anything else is read as text, so "0" is true.
        {R"(12)", 12, 12.0f, true},      {R"("12")", 12, 12.0f, true},   {R"(-3)", -3, -3.0f, true},
        {R"("2.5")", 0, 2.5f, true},     {R"("abc")", 0, 0.0f, true},    {R"("")", 0, 0.0f, false},
        {R"(true)", 0, 0.0f, true},      {R"("true")", 0, 0.0f, true},   {R"("TRUE")", 0, 0.0f, true},
        {R"("False")", 0, 0.0f, false},  {R"("0")", 0, 0.0f, true},      {R"(0)", 0, 0.0f, true},
        {R"("99999999999")", 0, 1e11f, true},
    };
    for (const Case& c : cases) {
        Store().SetString("dict", std::string(R"({"v":)") + c.stored + "}");
        DictionaryStorageItem item("dict");
        EXPECT_EQ(item.GetInt("v"), c.asInt) << c.stored;
        EXPECT_EQ(item.GetFloat("v"), c.asFloat) << c.stored;
        EXPECT_EQ(item.GetBool("v"), c.asBool) << c.stored;
    }
}

TEST_F(DictionaryStorageItemTest, MissingMembersReadDefaultsAndNumericReadsAddThem) {
    DictionaryStorageItem item("dict");
    EXPECT_EQ(item.GetString("s"), std::nullopt);
    EXPECT_EQ(item.Count(), 0u) << "GetString adds nothing";
    // Each typed read of a missing member adds it with its default, taking the count from 0 to 3.
    // The later save writes i, f and b in the order they were read here.
    EXPECT_EQ(item.GetInt("i"), 0);
    EXPECT_EQ(item.GetFloat("f"), 0.0f);
    EXPECT_FALSE(item.GetBool("b"));
    EXPECT_EQ(item.Count(), 3u);
    EXPECT_FALSE(item.IsPreviouslyStored()) << "reads never save";
    item.Save();
    EXPECT_EQ(Store().GetString("dict"), R"({"i":0, "f":0, "b":false})");
}

TEST_F(DictionaryStorageItemTest, UnreadableStoredTextReadsEmptyAndIsKeptUntilTheNextSave) {
    // Valid JSON that is not an object, such as the array or the bare string, is treated like
    // broken text.
    for (const char* bad : {"not json", "[1,2]", "\"text\"", "{\"a\":"}) {
        Store().SetString("dict", bad);
        DictionaryStorageItem item("dict");
        EXPECT_EQ(item.Count(), 0u) << bad;
        EXPECT_EQ(Store().GetString("dict"), bad);
        item.SetInt("a", 1);
        item.Save();
        EXPECT_EQ(Store().GetString("dict"), R"({"a":1})");
    }
}

TEST_F(DictionaryStorageItemTest, ClearSavesAnEmptyObjectAndRemoveDeletesTheKey) {
    DictionaryStorageItem item("dict");
    item.SetInt("d", 1);
    item.Save();
    item.Clear();
    EXPECT_EQ(Store().GetString("dict"), "{}");
    // This 2 is never saved. Remove has to drop it from memory as well as delete the key, or the
    // read below would still find d.
    item.SetInt("d", 2);
    item.Remove();
    EXPECT_FALSE(item.IsPreviouslyStored());
    EXPECT_EQ(item.GetString("d"), std::nullopt);
    // The key stays recorded after Remove, so that the removal itself can be sent. It is in the
    // string stack because a dictionary is stored as text.
    EXPECT_EQ(StorageItemsManager::StringStackStorage().Get(), (std::vector<std::string>{"dict"}));
}

}  // namespace

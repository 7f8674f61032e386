// The recycling list view: only the rows in sight have widgets, rows scrolled out are
// reused for rows scrolled in, and a growing list keeps what is drawn and where it is.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/ManualEngine.h"
#include "engine/Scene.h"
#include "engine/ui/RecyclingList.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Text.h"

namespace {

namespace ui = engine::ui;

// A 400-unit-high viewport of rows 50 high: eight rows in sight, nine while a row is cut.
class RecyclingListTest : public ::testing::Test {
protected:
    engine::Engine engine{enginetest::ManualOptions()};
    ui::RecyclingList* list = nullptr;
    int asked = 0;                      // provider calls
    std::map<int, int> drawnAt;         // index -> times drawn
    std::set<engine::GameObject*> widgets;

    void SetUp() override {
        ui::RectTransform::SetRootSize({540, 960});
        engine.Scenes().RegisterScene("list", [this](engine::Scene& scene) {
            auto& view = scene.CreateObject("List");
            view.AddComponent<ui::RectTransform>().Place({0.5f, 0.5f}, {300, 400});
            auto& scroll = view.AddComponent<ui::ScrollView>();
            auto& content = view.CreateChild("Content");
            scroll.SetContent(&content.AddComponent<ui::RectTransform>());
            list = &view.AddComponent<ui::RecyclingList>();
            list->SetRowHeight(50).SetRowBuilder([](engine::GameObject& row) {
                row.CreateChild("Label").AddComponent<ui::Text>("");
            });
        });
        engine.Scenes().LoadScene("list");
        engine.Step(0);
    }

    ui::RecyclingList::ItemProvider Provider(int rowsWithData) {
        return [this, rowsWithData](ui::RecyclingList& l, int index) -> engine::GameObject* {
            ++asked;
            auto& row = l.NewListItem();
            if (index >= rowsWithData) return nullptr;  // no data for it: the widget goes back
            row.FindChild("Label")->GetComponent<ui::Text>()->SetText("row " + std::to_string(index));
            ++drawnAt[index];
            widgets.insert(&row);
            return &row;
        };
    }
    std::string Shown(int index) {
        auto* row = list->ShownItem(index);
        return row ? row->FindChild("Label")->GetComponent<ui::Text>()->Logical() : "<not shown>";
    }
    void ScrollTo(float offset) {
        list->View()->SetOffset(offset);
        engine.Step(1.0 / 60);
    }
};

TEST_F(RecyclingListTest, TenThousandRowsScrolledThroughUseOnlyTheRowsInSight) {
    list->InitListView(10000, Provider(10000));
    engine.Step(1.0 / 60);
    EXPECT_EQ(list->View()->Content()->SizeDelta().y, 500000);
    EXPECT_EQ(list->ShownItemCount(), 8);
    EXPECT_EQ(Shown(0), "row 0");
    EXPECT_EQ(Shown(7), "row 7");
    EXPECT_EQ(Shown(8), "<not shown>");

    for (float offset = 0; offset <= 500000; offset += 37) ScrollTo(offset);
    EXPECT_LE(list->RowWidgetCount(), 10) << "rows are reused, not made per row";
    EXPECT_EQ(widgets.size(), static_cast<std::size_t>(list->RowWidgetCount()));
    EXPECT_EQ(Shown(9999), "row 9999");
    EXPECT_EQ(list->LastShownIndex(), 9999);
    // Each row was drawn when it came into sight, and only then (steps are smaller than a row).
    EXPECT_EQ(drawnAt.size(), 10000u);
    for (const auto& [index, times] : drawnAt) ASSERT_EQ(times, 1) << "row " << index;

    // A row keeps its place in the content, whichever widget shows it.
    auto* last = list->ShownItem(9999)->GetComponent<ui::RectTransform>();
    EXPECT_EQ(last->AnchoredPosition().y, -50.0f * 9999);
}

TEST_F(RecyclingListTest, AGrowingListKeepsItsRowsAndPlaceAndAMissingRowReturnsItsWidget) {
    list->InitListView(20, Provider(20));
    engine.Step(1.0 / 60);
    ScrollTo(600);  // rows 12..19 in sight
    EXPECT_EQ(list->FirstShownIndex(), 12);
    const int askedBefore = asked;
    list->SetListItemCount(40);
    EXPECT_EQ(list->View()->Offset(), 600) << "the player's place is kept";
    EXPECT_EQ(asked, askedBefore) << "rows in sight are not drawn again";
    EXPECT_EQ(Shown(12), "row 12");

    // Rows without data (the provider returns none) leave no widget in sight and none lost.
    list->InitListView(5, Provider(3));
    engine.Step(1.0 / 60);
    EXPECT_EQ(list->ShownItemCount(), 3);
    EXPECT_EQ(Shown(3), "<not shown>");
    const int made = list->RowWidgetCount();
    list->RefreshAllShownItems();
    engine.Step(1.0 / 60);
    EXPECT_EQ(list->RowWidgetCount(), made) << "refreshing reuses the widgets it had";
    EXPECT_EQ(list->View()->Offset(), 0) << "a fresh list starts at the top";
}

}  // namespace

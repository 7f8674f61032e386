#pragma once
// A long vertical list that keeps widgets only for the rows in sight. Rows scrolled out
// of the viewport are handed back and reused for the rows scrolled in, so the number of
// row widgets follows the viewport's height and not the list's length: 10,000 rows of a
// list that shows ten cost a dozen widgets. The list asks its item provider for the row
// at an index whenever that row comes into sight; the provider takes a widget with
// NewListItem(), draws the row into it and returns it (or null for no row).
//
// It sits on an object with a ScrollView whose content it sizes to the rows' height.
#include <functional>
#include <vector>

#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Inspectable.h"
#include "engine/ui/ScrollView.h"

namespace engine {
class GameObject;
}

namespace engine::ui {

class RecyclingList : public Component, public engine::Inspectable {
public:
    using ItemProvider = std::function<GameObject*(RecyclingList& list, int index)>;
    // Makes the widgets of one row under the given object (its layout rectangle exists).
    using RowBuilder = std::function<void(GameObject& row)>;

    RecyclingList& SetRowBuilder(RowBuilder builder);
    RecyclingList& SetRowHeight(float height);
    float RowHeight() const { return rowHeight_; }

    // A fresh list of count rows, scrolled to the top; every row widget is handed back.
    void InitListView(int count, ItemProvider provider);
    // The row count changed (rows added at the end): rows in sight stay as drawn and the
    // scroll position is kept.
    void SetListItemCount(int count);
    int ItemCount() const { return count_; }
    // Asks the provider again for every row in sight.
    void RefreshAllShownItems();

    // For the item provider: a row widget to draw into, one no longer in sight or a new one.
    GameObject& NewListItem();

    // Row widgets made so far (in sight or waiting for reuse), and those in sight now.
    int RowWidgetCount() const { return static_cast<int>(made_); }
    int ShownItemCount() const { return static_cast<int>(shown_.size()); }
    // The widget showing the row at index, or null when that row is not in sight.
    GameObject* ShownItem(int index) const;
    // The first and last index in sight (last < first when none).
    int FirstShownIndex() const { return first_; }
    int LastShownIndex() const { return last_; }

    ScrollView* View() const { return GetComponent<ScrollView>(); }

    std::optional<platform::Json> Field(std::string_view name) const override;

protected:
    void Awake() override;
    void Update(float dt) override;

private:
    struct Shown {
        int index;
        Handle<GameObject> row;
    };
    void Layout();
    void Release(Shown& shown);
    void ReleaseAll();
    void Place(GameObject& row, int index) const;
    void SizeContent() const;

    RowBuilder builder_;
    ItemProvider provider_;
    float rowHeight_ = 100;
    int count_ = 0;
    int first_ = 0;
    int last_ = -1;
    std::size_t made_ = 0;
    std::vector<Shown> shown_;
    std::vector<Handle<GameObject>> free_;
    std::vector<Handle<GameObject>> handedOut_;  // taken by the provider during one call
    ScopedConnection scrolled_;
};

}  // namespace engine::ui

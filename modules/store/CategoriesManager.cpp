/*
 * Looks categories up by name in the run's StoreState, which is handed their addresses, so a
 * category must stay alive while it is listed.
 */
#include "modules/store/CategoriesManager.h"

#include "modules/store/Category.h"
#include "modules/store/StoreState.h"

namespace Tovaro::Store {

void CategoriesManager::AddCategory(Category& item) { StoreState::Get().Categories.Put(item.GetName(), &item); }

Category* CategoriesManager::GetCategory(std::string_view name) { return StoreState::Get().Categories.Get(name); }

std::vector<Category*> CategoriesManager::GetCategories() { return StoreState::Get().Categories.List(); }

void CategoriesManager::ForgetCategory(const Category& item) {
    // The address goes along to tell this category from another of the same name.
    if (StoreState* s = StoreState::IfAny()) s->Categories.EraseIfSame(item.GetName(), &item);
}

}  // namespace Tovaro::Store

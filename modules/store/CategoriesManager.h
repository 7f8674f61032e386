#pragma once
// The registry of categories by name; a later category of the same name replaces the
// earlier one.
#include <string_view>
#include <vector>

namespace Tovaro::Store {

class Category;

class CategoriesManager {
public:
    CategoriesManager() = delete;

    static void AddCategory(Category& item);
    static Category* GetCategory(std::string_view name);
    static std::vector<Category*> GetCategories();

    static void ForgetCategory(const Category& item);  // by its destructor only
};

}  // namespace Tovaro::Store

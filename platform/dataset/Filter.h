#pragma once

#include "platform/dataset/Value.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Filter texts compiled once into a tree evaluated directly on stored rows.
namespace zd::ds::detail {

struct FilterColumn {
    int col = -1;
    FieldType type = FieldType::Text;
};

// Gives the stored column of a field name, or sets `error` (unknown or calculated field) and
// returns nothing.
using FilterResolver =
    std::function<std::optional<FilterColumn>(std::string_view name, std::string& error)>;

class CompiledFilter {
public:
    // Throws ds::FilterError quoting `text` when it does not parse or names a field the
    // resolver refuses. A blank text gives a filter that lets every row through.
    static std::unique_ptr<CompiledFilter> compile(std::string_view text, bool caseInsensitive,
                                                   const FilterResolver& resolve);
    ~CompiledFilter();

    // `row` holds the cells of one row, in column order.
    bool matches(const Value* row) const;

    struct Node;

private:
    CompiledFilter() = default;
    std::unique_ptr<Node> root_;
    bool ci_ = false;
};

} // namespace zd::ds::detail

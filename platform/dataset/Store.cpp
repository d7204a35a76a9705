#include "platform/dataset/Store.h"

#include "platform/dataset/TextUtil.h"
#include "platform/dataset/ValueOps.h"

#include <algorithm>

namespace zd::ds::detail {

using value_ops::compareKeys;

bool IndexLess::operator()(RowId a, RowId b) const {
    const Row& ra = store_->rows[a];
    const Row& rb = store_->rows[b];
    for (int col : spec_->cols) {
        int c = compareKeys(ra.values[col], rb.values[col], spec_->caseInsensitive);
        if (c != 0)
            return spec_->descending ? c > 0 : c < 0;
    }
    return ra.seq < rb.seq;
}

int IndexLess::compareProbe(RowId a, const Probe& p) const {
    const Row& ra = store_->rows[a];
    for (int i = 0; i < p.count; ++i) {
        int c = compareKeys(ra.values[spec_->cols[i]], *p.values[i], spec_->caseInsensitive);
        if (c != 0)
            return spec_->descending ? -c : c;
    }
    return 0;
}

std::vector<std::string> splitNames(std::string_view list) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start <= list.size()) {
        std::size_t end = list.find(';', start);
        if (end == std::string_view::npos)
            end = list.size();
        std::string_view part = list.substr(start, end - start);
        while (!part.empty() && part.front() == ' ')
            part.remove_prefix(1);
        while (!part.empty() && part.back() == ' ')
            part.remove_suffix(1);
        if (!part.empty())
            out.emplace_back(part);
        start = end + 1;
    }
    return out;
}

int Store::findColumn(std::string_view name) const {
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (text_util::sameName(columns[i].name, name))
            return int(i);
    }
    return -1;
}

Index* Store::findIndex(std::string_view name) const {
    for (const auto& ix : indexes) {
        if (!ix->spec.name.empty() && text_util::sameName(ix->spec.name, name))
            return ix.get();
    }
    return nullptr;
}

Index* Store::findAdhocIndex(std::string_view fields) const {
    const auto wanted = splitNames(fields);
    for (const auto& ix : indexes) {
        if (!ix->spec.name.empty() || ix->spec.cols.size() != wanted.size())
            continue;
        bool same = true;
        for (std::size_t i = 0; i < wanted.size() && same; ++i)
            same = findColumn(wanted[i]) == ix->spec.cols[i];
        if (same)
            return ix.get();
    }
    return nullptr;
}

Index* Store::addIndex(const IndexDef& def, bool adhoc) {
    IndexSpec spec;
    spec.name = adhoc ? std::string() : def.name;
    spec.fields = def.fields;
    spec.descending = def.descending;
    spec.caseInsensitive = def.caseInsensitive;
    spec.unique = def.unique;
    spec.primary = def.primary;
    for (const auto& name : splitNames(def.fields)) {
        const int col = findColumn(name);
        if (col < 0)
            throw Error(tableName + ": index '" + def.name + "' names unknown field '" + name +
                        "'");
        spec.cols.push_back(col);
    }
    if (spec.cols.empty())
        throw Error(tableName + ": index '" + def.name + "' has no fields");
    auto index = std::make_unique<Index>(this, std::move(spec));
    for (RowId id : natural) {
        if (!rows[id].live)
            continue;
        if (index->spec.unique) {
            std::vector<const Value*> key;
            for (int col : index->spec.cols)
                key.push_back(&rows[id].values[col]);
            auto it = index->set.lower_bound(Probe{key.data(), int(key.size())});
            if (it != index->set.end() &&
                index->set.key_comp().compareProbe(*it, Probe{key.data(), int(key.size())}) == 0)
                throwKeyViolation(*index, id);
        }
        index->set.insert(id);
    }
    indexes.push_back(std::move(index));
    return indexes.back().get();
}

void Store::throwKeyViolation(const Index& index, RowId id) const {
    std::string key;
    for (int col : index.spec.cols) {
        if (!key.empty())
            key += ", ";
        key += columns[col].name + "=";
        const Value& v = rows[id].values[col];
        key += v.isNull() ? std::string("null") : "'" + v.toString() + "'";
    }
    throw KeyViolation("Key violation: " + tableName + " already has a row with " + key +
                       " in unique index '" + index.spec.name + "'");
}

void Store::loadRow(std::vector<Value> values) {
    const RowId id = RowId(rows.size());
    rows.push_back(Row{std::move(values), nextSeq++, true});
    natural.push_back(id);
    ++liveCount;
    ++version;
}

RowId Store::insertRow(std::vector<Value>& values, RowId before) {
    const RowId id = RowId(rows.size());
    rows.push_back(Row{std::move(values), nextSeq, true});
    std::size_t done = 0;
    for (; done < indexes.size(); ++done) {
        Index& ix = *indexes[done];
        auto [it, ok] = ix.set.insert(id);
        (void)ok;
        if (ix.spec.unique) {
            const auto& cmp = ix.set.key_comp();
            auto clash = [&](auto other) {
                std::vector<const Value*> key;
                for (int col : ix.spec.cols)
                    key.push_back(&rows[id].values[col]);
                return cmp.compareProbe(*other, Probe{key.data(), int(key.size())}) == 0;
            };
            const bool dupBefore = it != ix.set.begin() && clash(std::prev(it));
            const bool dupAfter = std::next(it) != ix.set.end() && clash(std::next(it));
            if (dupBefore || dupAfter) {
                ix.set.erase(it);
                for (std::size_t k = 0; k < done; ++k)
                    indexes[k]->set.erase(id);
                try {
                    throwKeyViolation(ix, id);
                } catch (...) {
                    values = std::move(rows.back().values);
                    rows.pop_back();
                    throw;
                }
            }
        }
    }
    ++nextSeq;
    if (before == kNoRow) {
        natural.push_back(id);
    } else {
        auto pos = std::find(natural.begin(), natural.end(), before);
        natural.insert(pos, id);
        ++naturalEpoch;
    }
    ++liveCount;
    ++version;
    return id;
}

void Store::updateRow(RowId id, std::vector<Value>& values) {
    for (auto& ix : indexes)
        ix->set.erase(id);
    std::swap(rows[id].values, values); // `values` now holds the old ones
    std::size_t done = 0;
    for (; done < indexes.size(); ++done) {
        Index& ix = *indexes[done];
        auto [it, ok] = ix.set.insert(id);
        (void)ok;
        if (!ix.spec.unique)
            continue;
        const auto& cmp = ix.set.key_comp();
        std::vector<const Value*> key;
        for (int col : ix.spec.cols)
            key.push_back(&rows[id].values[col]);
        const Probe probe{key.data(), int(key.size())};
        const bool dup =
            (it != ix.set.begin() && cmp.compareProbe(*std::prev(it), probe) == 0) ||
            (std::next(it) != ix.set.end() && cmp.compareProbe(*std::next(it), probe) == 0);
        if (!dup)
            continue;
        std::string message;
        try {
            throwKeyViolation(ix, id);
        } catch (const KeyViolation& e) {
            message = e.what();
        }
        for (std::size_t k = 0; k <= done; ++k)
            indexes[k]->set.erase(id);
        std::swap(rows[id].values, values);
        for (auto& other : indexes)
            other->set.insert(id);
        throw KeyViolation(message);
    }
    ++version;
}

void Store::removeRow(RowId id) {
    if (!isLive(id))
        return;
    for (auto& ix : indexes)
        ix->set.erase(id);
    // The values stay: a cursor still on this row finds its neighbours by them.
    rows[id].live = false;
    --liveCount;
    ++naturalDead;
    if (naturalDead > 64 && naturalDead * 2 > natural.size())
        compactNatural();
    ++version;
}

void Store::compactNatural() {
    std::erase_if(natural, [this](RowId id) { return !rows[id].live; });
    naturalDead = 0;
    ++naturalEpoch;
}

void Store::clear() {
    for (auto& ix : indexes)
        ix->set.clear();
    // Ids stay unique for the store's life: old bookmarks must not find new rows.
    for (Row& r : rows) {
        r.live = false;
        r.values = {};
    }
    natural.clear();
    naturalDead = 0;
    ++naturalEpoch;
    liveCount = 0;
    ++version;
}

} // namespace zd::ds::detail

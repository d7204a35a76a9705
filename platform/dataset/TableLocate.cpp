/*
 * Finds the first row whose named fields hold given values and moves the cursor there. locate
 * splits the ';'-separated field list and resolves each name through fieldSet. It fills a
 * LocateKey whose entries point either at the caller's values or at copies converted to the column
 * types. canSeek decides whether the active index can answer: if so, seek walks it from the key's
 * lower bound; otherwise scan walks the rows in view order. keyMatches is the final test for both,
 * and a hit clears the bof and eof flags and goes through setCurrent, which also runs calculated
 * fields.
 */
#include "platform/dataset/TableImpl.h"
#include "platform/dataset/TextUtil.h"
#include "platform/dataset/ValueOps.h"

namespace zd::ds {

using detail::CompiledFilter;
using detail::Index;
using detail::kNoRow;
using detail::Probe;
using detail::RowId;
using detail::Store;

using Pos = detail::Index::Pos;

namespace {

// Memo counts as text too, so text keys, prefix matching and the empty-key rule apply to both
// column kinds.
bool isText(FieldType t) {
    return t == FieldType::Text || t == FieldType::Memo;
}

// A locate value of a column's own kind needs no conversion.
bool sameKind(const Value& v, FieldType t) {
    // SmallInt has no case here, so an integer for a SmallInt column still goes through convert,
    // which refuses values outside -32768..32767; text columns are handled apart by locate.
    switch (v.kind()) {
    case Value::Kind::Integer:
        return t == FieldType::Integer || t == FieldType::AutoInc;
    case Value::Kind::Boolean:
        return t == FieldType::Boolean;
    case Value::Kind::Date:
        return t == FieldType::Date;
    case Value::Kind::Time:
        return t == FieldType::Time;
    default:
        return false;
    }
}

} // namespace

// Located fields and their values converted to the columns' types.
struct Table::Impl::LocateKey {
    // count never exceeds kMax. keys[i] points either at the caller's value or at converted[i] of
    // this same object, so a key is only used in place, by reference. anyText and emptyText record
    // that some located column is Text or Memo, and that some such key is the empty text.
    static constexpr int kMax = 16;
    int count = 0;
    int cols[kMax] = {};
    const Value* keys[kMax] = {};
    Value converted[kMax];
    bool anyText = false;
    bool emptyText = false;
};

// A text key matches a null cell as if the cell were the empty text, so an empty key finds null
// cells; it never matches a cell of another kind. Other keys use Value equality, which needs the
// same kind, so a null key matches only null cells. With partialKey and caseInsensitive, key "ab"
// matches "Abc".
bool Table::Impl::keyMatches(const Value* r, const LocateKey& k, LocateOptions o) const {
    for (int i = 0; i < k.count; ++i) {
        const Value& v = r[k.cols[i]];
        const Value& key = *k.keys[i];
        if (key.kind() == Value::Kind::Text) {
            if (!v.isNull() && v.kind() != Value::Kind::Text)
                return false;
            const std::string_view s =
                v.kind() == Value::Kind::Text ? std::string_view(v.text()) : std::string_view();
            const bool ok = o.partialKey ? text_util::startsWith(s, key.text(), o.caseInsensitive)
                                         : text_util::equals(s, key.text(), o.caseInsensitive);
            if (!ok)
                return false;
        } else if (!(v == key)) {
            return false;
        }
    }
    return true;
}

bool Table::Impl::locate(std::string_view fieldList, const Value* values, std::size_t count,
                         LocateOptions o) {
    requireOpen("locate in");
    checkBrowse();
    sync();
    LocateKey k;
    std::size_t start = 0;
    // Looping while start equals the size handles the piece after the last ';'; empty pieces, as
    // in "a;;b" or after a trailing ';', are skipped.
    while (start <= fieldList.size()) {
        std::size_t end = fieldList.find(';', start);
        if (end == std::string_view::npos)
            end = fieldList.size();
        std::string_view name = fieldList.substr(start, end - start);
        start = end + 1;
        while (!name.empty() && name.front() == ' ')
            name.remove_prefix(1);
        while (!name.empty() && name.back() == ' ')
            name.remove_suffix(1);
        if (name.empty())
            continue;
        // Checked before values[k.count] is read, so more names than values fails instead of
        // reading past the array; fewer names than values fails after the loop.
        if (k.count == LocateKey::kMax || std::size_t(k.count) >= count)
            fail("locate on '" + std::string(fieldList) + "' needs one value per field");
        const Field* f = fieldSet.findField(name);
        if (!f)
            fail("field '" + std::string(name) + "' not found");
        if (f->isCalculated())
            fail("cannot locate on calculated field '" + f->name() + "'");
        const FieldDef& col = store->columns[std::size_t(f->slot_)];
        const Value& given = values[k.count];
        const Value* key = &given;
        const bool textCol = isText(col.type);
        // A text column takes only a text value as given. A null there is converted to null and
        // then replaced by the empty text, which by keyMatches also finds null cells. Other
        // columns take null or a value of their own kind unchanged.
        const bool fits = textCol ? given.kind() == Value::Kind::Text
                                  : (given.isNull() || sameKind(given, col.type));
        if (!fits) {
            try {
                k.converted[k.count] = value_ops::convert(given, col.type, 0);
            } catch (const Error& e) {
                fail("locate on field '" + f->name() + "': " + e.what());
            }
            if (textCol && k.converted[k.count].isNull())
                k.converted[k.count] = Value(std::string());
            key = &k.converted[k.count];
        }
        if (textCol) {
            k.anyText = true;
            k.emptyText = k.emptyText || key->text().empty();
        }
        k.cols[k.count] = f->slot_;
        k.keys[k.count] = key;
        ++k.count;
    }
    if (k.count == 0 || std::size_t(k.count) != count)
        fail("locate on '" + std::string(fieldList) + "' needs one value per field");
    const RowId found = canSeek(k, o) ? seek(k, o) : scan(k, o);
    if (found == kNoRow)
        return false;
    view.bofFlag = view.eofFlag = false;
    setCurrent(found);
    return true;
}

// The index's leading columns must be the located ones in the same order, though it may have more.
// An empty text key is refused because keyMatches lets it match null cells, which compareKeys
// orders before every text. A case-insensitive locate needs a case-insensitive index, or case
// variants are not adjacent.
bool Table::Impl::canSeek(const LocateKey& k, LocateOptions o) const {
    if (!view.active || view.active->spec.cols.size() < std::size_t(k.count))
        return false;
    for (int i = 0; i < k.count; ++i) {
        if (view.active->spec.cols[std::size_t(i)] != k.cols[i])
            return false;
    }
    if (k.anyText && (k.emptyText || (o.caseInsensitive && !view.active->spec.caseInsensitive)))
        return false;
    if (o.partialKey && k.anyText) {
        if (view.active->spec.descending)
            return false;
        // Only the last field may be a prefix, or the matching keys are not contiguous.
        for (int i = 0; i + 1 < k.count; ++i) {
            if (isText(store->columns[std::size_t(k.cols[i])].type))
                return false;
        }
    }
    return true;
}

RowId Table::Impl::seek(const LocateKey& k, LocateOptions o) {
    const Probe probe{k.keys, k.count};
    const detail::ProbeKey key = view.active->probeKey(probe);
    const auto& spec = view.active->spec;
    const int n = k.count;
    const bool prefixLast = o.partialKey && k.keys[n - 1]->kind() == Value::Kind::Text;
    // Keys equal under the index's rules match the locate when it compares case alike.
    const bool rangeMatches = !k.anyText || o.caseInsensitive == spec.caseInsensitive;
    const bool allVisible = !view.linkActive && !view.filterActive(); // indexes hold live rows only
    for (Pos p = view.active->lowerBound(key); !view.active->isEnd(p); p = view.active->next(p)) {
        const RowId id = view.active->at(p);
        if (!prefixLast) {
            // A result of 0 ends the walk, 1 accepts at once when no recheck or visibility test is
            // needed, and any other result falls to the per-column test below; prefix keys skip
            // this shortcut.
            const int quick = view.active->quickEquals(p, key);
            if (quick == 0)
                break;
            if (quick == 1 && rangeMatches && allVisible) {
                view.remember(p);
                return id;
            }
        }
        const Value* r = store->row(id);
        bool inKeyRange = true;
        for (int i = 0; i < n && inKeyRange; ++i) {
            const Value& v = r[k.cols[i]];
            if (i == n - 1 && prefixLast) {
                inKeyRange =
                    v.kind() == Value::Kind::Text &&
                    text_util::startsWith(v.text(), k.keys[i]->text(), spec.caseInsensitive);
            } else {
                inKeyRange = value_ops::compareKeys(v, *k.keys[i], spec.caseInsensitive) == 0;
            }
        }
        // The index is ordered, so the first entry outside the key range means no later entry can
        // match.
        if (!inKeyRange)
            break;
        if ((allVisible || view.visible(id)) && (rangeMatches || keyMatches(r, k, o))) {
            view.remember(p);
            return id;
        }
    }
    return kNoRow;
}

RowId Table::Impl::scan(const LocateKey& k, LocateOptions o) {
    // Rows come in view order, so the hit is the first match as the view orders rows, and the cost
    // grows with the row count.
    for (RowId id = view.seekFirst(); id != kNoRow; id = view.seekNext(id)) {
        if (keyMatches(store->row(id), k, o))
            return id;
    }
    return kNoRow;
}

} // namespace zd::ds

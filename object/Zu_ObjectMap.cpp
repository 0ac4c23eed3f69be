// Zu_ObjectMap: building and publishing a class's member map, the "ObjectMap" object, and the
// sort and search functions over row tables.
#include "object/Zu_ObjectMap.h"

#include <cstdlib>

#include "foundation/Zu_StrUtil.h"

// Builds one name index per class from its table of member rows and answers lookups in it by
// position or by name. A build runs under the class's lock: it takes the base class's finished
// map, adds the class's own rows, merges the base items behind them and publishes the result,
// after which readers use it without a lock. Items point at the rows instead of copying them, so a
// row table must outlive its map. The sort and search functions at the end are separate: they work
// directly on plain row arrays, which must be sorted before they are searched.
static const char s_typeNameObjectMap[] = "ObjectMap";

const char* Zu_ObjectMapObject::_TypeName() noexcept { return s_typeNameObjectMap; }

ZuTypeCode Zu_ObjectMapObject::_TypeCode() noexcept
{
    // The code is the address of the name array, so it identifies the type by that one array and
    // not by its text.
    return reinterpret_cast<ZuTypeCode>(s_typeNameObjectMap);
}

void Zu_ObjectMap::Merge(const Zu_ObjectMap& other)
{
    if (&other == this)
        return;
    const int32_t count = other.GetCount();
    for (int32_t i = 0; i < count; ++i) {
        const Zu_ObjectMapItem* source = other.GetAt(i);
        // Add gives -1 for a name already present, so the row already here stays and hides the
        // other map's row.
        const int32_t pos = Add(source->m_name);
        if (pos >= 0)
            GetAt(pos)->m_row = source->m_row;
    }
}

// ---- holder ----

Zu_ObjectMapPtr::~Zu_ObjectMapPtr()
{
    Zu_ObjectMapObject* map = m_map.exchange(nullptr, std::memory_order_acq_rel);
    if (map)
        map->Release();
}

int Zu_ObjectMapPtr::GetCount() const noexcept
{
    const Zu_ObjectMapObject* map = Get();
    return map ? map->GetMap().GetCount() : 0;
}

const void* Zu_ObjectMapPtr::GetRowAt(int index) const noexcept
{
    const Zu_ObjectMapObject* map = Get();
    const Zu_ObjectMapItem* item = map ? map->GetMap().GetAt(index) : nullptr;
    return item ? item->m_row : nullptr;
}

const void* Zu_ObjectMapPtr::FindRow(const char* name) const noexcept
{
    const Zu_ObjectMapObject* map = Get();
    if (!map || !name)
        return nullptr;
    const void* const* slot = map->GetMap().FindInfo(name);
    // FindInfo returns the address of the item's row field, hence the extra dereference.
    return slot ? *slot : nullptr;
}

void Zu_ObjectMapPtr::Publish(Zu_ObjectMapObject* map) noexcept
{
    // Pairs with the acquire load in Get: a reader that sees the pointer also sees the filled
    // items.
    m_map.store(map, std::memory_order_release);
}

// ---- building ----

namespace {

template <class ROW>
const Zu_ObjectMapPtr& BuildMap(Zu_ObjectMapPtr& holder, std::mutex& lock, const ROW* rows,
                                ZuMapListFunc self, ZuMapListFunc base)
{
    // The base map first, outside this class's lock: locks are never nested, and the base map,
    // once built, never changes.
    const Zu_ObjectMapObject* baseMap = nullptr;
    // A class that names itself as base must not be called here: its holder is still empty, so the
    // accessor would recurse without end.
    if (base && base != self)
        baseMap = base().Get();

    std::lock_guard<std::mutex> guard(lock);
    if (holder.Get())
        return holder;  // another thread built it meanwhile

    Zu_ObjectMapObject* map = nullptr;
    // Creates the map at the first name that needs it. The reference taken here is either handed
    // to the holder or released below.
    auto ensureMap = [&]() {
        if (!map) {
            map = new Zu_ObjectMapObject();
            if (map)
                map->AddRef();
        }
        return map != nullptr;
    };
    for (const ROW* row = rows; row && row->name; ++row) {
        if (!*row->name)
            continue;  // no member has an empty name
        if (!ensureMap())
            break;
        const int32_t pos = map->GetMap().Add(row->name);
        if (pos >= 0)
            map->GetMap().GetAt(pos)->m_row = row;  // equal names: the first row wins
    }
    // Own rows come first, so they keep the lowest positions and win over inherited names: 3 own
    // rows and 5 base items with one shared name give 7 items.
    if (baseMap && baseMap != holder.Get() && baseMap->GetMap().GetCount() > 0 && ensureMap())
        map->GetMap().Merge(baseMap->GetMap());

    // An empty map is not kept: with nothing to index the build is simply tried again later.
    if (map && map->GetMap().GetCount() == 0) {
        map->Release();
        map = nullptr;
    }
    // Must stay the last step, since readers can use the map from here on without the lock.
    if (map)
        holder.Publish(map);
    return holder;
}

}  // namespace

const Zu_ObjectMapPtr& ZuBuildPropMap(Zu_ObjectMapPtr& holder, std::mutex& lock,
                                      const _MAP_OBJPROP_INFO* rows, ZuMapListFunc self,
                                      ZuMapListFunc base)
{
    return BuildMap(holder, lock, rows, self, base);
}

const Zu_ObjectMapPtr& ZuBuildMethodMap(Zu_ObjectMapPtr& holder, std::mutex& lock,
                                        const _MAP_OBJMETHOD_INFO* rows, ZuMapListFunc self,
                                        ZuMapListFunc base)
{
    return BuildMap(holder, lock, rows, self, base);
}

// ---- sort and search ----

namespace {

template <class ROW>
int CompareRows(const void* a, const void* b)
{
    return zu_nullstrcmp(static_cast<const ROW*>(a)->name, static_cast<const ROW*>(b)->name);
}

// bsearch passes the key first and the row second, so the key is a bare name and not a row.
template <class ROW>
int CompareKey(const void* key, const void* row)
{
    return zu_nullstrcmp(static_cast<const char*>(key), static_cast<const ROW*>(row)->name);
}

template <class ROW>
void SortRows(ROW* rows, int n)
{
    // qsort moves whole rows and is not stable: rows with equal names may end in either order, and
    // row addresses or indexes kept from before may now mean other rows.
    if (rows && n > 1)
        std::qsort(rows, size_t(n), sizeof(ROW), &CompareRows<ROW>);
}

template <class ROW>
int FindRowIndex(const ROW* rows, int n, const char* name)
{
    if (!rows || n < 1)
        return -1;
    // A null name is searched as the empty text. Among equal names, whichever row bsearch meets is
    // returned.
    const void* found = std::bsearch(name ? name : "", rows, size_t(n), sizeof(ROW), &CompareKey<ROW>);
    return found ? int(static_cast<const ROW*>(found) - rows) : -1;
}

}  // namespace

void SortObjPropMap(_MAP_OBJPROP_INFO* rows, int n) { SortRows(rows, n); }
void SortObjMethodMap(_MAP_OBJMETHOD_INFO* rows, int n) { SortRows(rows, n); }
void SortObjEventMap(_MAP_OBJEVENT_INFO* rows, int n) { SortRows(rows, n); }
void SortObjStatusMap(_MAP_OBJSTATUS_INFO* rows, int n) { SortRows(rows, n); }
void SortObjPseudoMap(_MAP_OBJPSEUDO_INFO* rows, int n) { SortRows(rows, n); }

int FindObjPropFuncIdx(const _MAP_OBJPROP_INFO* rows, int n, const char* name)
{
    return FindRowIndex(rows, n, name);
}
int FindObjMethodFuncIdx(const _MAP_OBJMETHOD_INFO* rows, int n, const char* name)
{
    return FindRowIndex(rows, n, name);
}
int FindObjEventFuncIdx(const _MAP_OBJEVENT_INFO* rows, int n, const char* name)
{
    return FindRowIndex(rows, n, name);
}
int FindObjStatusFuncIdx(const _MAP_OBJSTATUS_INFO* rows, int n, const char* name)
{
    return FindRowIndex(rows, n, name);
}
int FindObjPseudoFuncIdx(const _MAP_OBJPSEUDO_INFO* rows, int n, const char* name)
{
    return FindRowIndex(rows, n, name);
}

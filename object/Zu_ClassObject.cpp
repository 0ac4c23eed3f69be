// Zu_ClassObjectBase: fields, access checks, copying, and the registry from class id to class
// object.
#include "object/Zu_ClassObject.h"

#include <mutex>

#include "foundation/Zu_StrUtil.h"
#include "value/Zu_Variant.h"

// Keeps one process-wide table of live class objects, sorted by id and guarded by a single lock.
// The constructor enters a class object, the destructor takes it out, and the lookup by id
// searches the same table. The array here serves both type identities: its text is the type name
// and its address the type code. Access checks read member flags from the instance maps, which
// derived classes supply by overriding the defaults at the end.
static const char s_typeNameClassObjectBase[] = "ClassObjectBase";

// ---- class ids ----

namespace {

// Live class objects sorted by id. Ids only grow, so a stale id never finds a newer class
// object. Plain data with a constant-initialised lock: usable from any load or unload step.
struct ClassIdEntry {
    uint32_t id;
    Zu_ClassObjectBase* classObject;
};

// Guards the four values below. LowerBound takes no lock itself, so its callers must already hold
// this one, and as the mutex is not recursive, nothing run under it may register or look up an id.
std::mutex s_idLock;
ClassIdEntry* s_idEntries = nullptr;
int32_t s_idCount = 0;
int32_t s_idCapacity = 0;
// Kept when the emptied table is freed, so numbering goes on from the last id instead of
// restarting at 1.
uint32_t s_lastId = 0;

// Index of the first entry whose id is not below id.
int32_t LowerBound(uint32_t id)
{
    // Searches the half-open range [low, high). With ids 3, 5 and 9, asking for 5 narrows 0..3 to
    // 0..1, then to 1..1, and returns 1; asking for 10 returns 3, the count, so callers check the
    // index before reading the entry.
    int32_t low = 0;
    int32_t high = s_idCount;
    while (low < high) {
        const int32_t mid = low + (high - low) / 2;
        if (s_idEntries[mid].id < id)
            low = mid + 1;
        else
            high = mid;
    }
    return low;
}

// A new id for classObject; 0 when no slot can be had (the class object then has no id).
uint32_t RegisterClassId(Zu_ClassObjectBase* classObject)
{
    std::lock_guard<std::mutex> hold(s_idLock);
    if (s_idCount == s_idCapacity) {
        const int32_t grown = s_idCapacity < 8 ? 8 : s_idCapacity * 2;
        if (grown <= s_idCapacity || size_t(grown) > SIZE_MAX / sizeof(ClassIdEntry))
            return 0;
        // The old pointer and capacity stay in place until the call succeeds, so a failed growth
        // leaves the existing entries usable.
        void* block = ZuMemRealloc(s_idEntries, size_t(grown) * sizeof(ClassIdEntry));
        if (!block)
            return 0;
        s_idEntries = static_cast<ClassIdEntry*>(block);
        s_idCapacity = grown;
    }
    if (++s_lastId == 0)
        ++s_lastId;  // after a wrap; 0 means no class
    // Ids grow, so the new entry goes last, except after a wrap.
    const int32_t pos = LowerBound(s_lastId);
    for (int32_t i = s_idCount; i > pos; --i)
        s_idEntries[i] = s_idEntries[i - 1];
    s_idEntries[pos] = ClassIdEntry{s_lastId, classObject};
    ++s_idCount;
    return s_lastId;
}

void UnregisterClassId(uint32_t id)
{
    if (id == 0)
        return;
    std::lock_guard<std::mutex> hold(s_idLock);
    const int32_t pos = LowerBound(id);
    if (pos < s_idCount && s_idEntries[pos].id == id) {
        for (int32_t i = pos; i + 1 < s_idCount; ++i)
            s_idEntries[i] = s_idEntries[i + 1];
        --s_idCount;
    }
    if (s_idCount == 0) {
        ZuMemFree(s_idEntries);
        s_idEntries = nullptr;
        s_idCapacity = 0;
    }
}

}  // namespace

Zu_ClassObjectBase* Zu_ClassObjectBase::FromClassId(uint32_t classId) noexcept
{
    if (classId == 0)
        return nullptr;
    std::lock_guard<std::mutex> hold(s_idLock);
    const int32_t pos = LowerBound(classId);
    return pos < s_idCount && s_idEntries[pos].id == classId ? s_idEntries[pos].classObject
                                                              : nullptr;
}

// ---- construction ----

Zu_ClassObjectBase::Zu_ClassObjectBase() noexcept
    : m_reserved(0),
      m_baseClass(nullptr),
      m_value1(0),
      m_value2(0),
      m_value3(0),
      m_classId(RegisterClassId(this))
{
}

// Delegating first makes the object count as constructed before the name is set: should Set throw,
// the destructor still runs and removes the id from the table.
Zu_ClassObjectBase::Zu_ClassObjectBase(const char* className, int32_t value2)
    : Zu_ClassObjectBase()
{
    m_name.Set(className, -1);
    m_value2 = value2;
}

Zu_ClassObjectBase::~Zu_ClassObjectBase()
{
    // Done before the release below, which may run other destructors: by then a lookup by id must
    // no longer find this object.
    UnregisterClassId(m_classId);
    SetBaseClassObject(nullptr);
}

const char* Zu_ClassObjectBase::_TypeName() noexcept { return s_typeNameClassObjectBase; }

ZuTypeCode Zu_ClassObjectBase::_TypeCode() noexcept
{
    return reinterpret_cast<ZuTypeCode>(s_typeNameClassObjectBase);
}

const char* Zu_ClassObjectBase::GetTypeName() const { return _TypeName(); }

int Zu_ClassObjectBase::IsInstanceOf(ZuTypeCode typeCode) const
{
    return typeCode == _TypeCode() ? 1 : Zu_Object::IsInstanceOf(typeCode);
}

int Zu_ClassObjectBase::IsInstanceOf(const char* typeName) const
{
    return zu_nullstrcmp(typeName, _TypeName()) == 0 ? 1 : Zu_Object::IsInstanceOf(typeName);
}

void Zu_ClassObjectBase::SetBaseClassObject(Zu_ClassObjectBase* baseClass) noexcept
{
    if (baseClass == m_baseClass)
        return;
    // Counted before the old one is released, because the old class object may hold the last other
    // reference to the new one, as when a class is replaced by its own base.
    if (baseClass)
        baseClass->AddRef();
    Zu_ClassObjectBase* old = m_baseClass;
    m_baseClass = baseClass;  // stored before the release, which may re-enter
    if (old)
        old->Release();
}

// Value 2 and the class id are not copied, so a clone keeps those its own constructor set. An
// unsuitable source leaves everything unchanged.
void Zu_ClassObjectBase::FromObject(const Zu_Object* source)
{
    if (!source || source == this || !source->IsInstanceOf(_TypeCode()))
        return;
    const Zu_ClassObjectBase* other = static_cast<const Zu_ClassObjectBase*>(source);
    m_name = other->m_name;
    SetBaseClassObject(other->m_baseClass);
    m_value1 = other->m_value1;
    m_value3 = other->m_value3;
    m_link1.Assign(other->m_link1);
    m_link2.Assign(other->m_link2);
}

int Zu_ClassObjectBase::ConvToValue(Zu_Variant& out) const
{
    out.Set(m_name);
    return 1;
}

// ---- positions 118 to 126 ----

int Zu_ClassObjectBase::CanAccess(const Zu_XString& name, ZU_OBJECT_RELATION relation) const
{
    const char* text = name;  // "" for a null string
    int32_t flags = 0;
    // A property hides a method of the same name, whose flags are then not read.
    if (const auto* row =
            static_cast<const _MAP_OBJPROP_INFO*>(GetInstanceObjPropertyMap().FindRow(text)))
        flags = row->info.flags;
    else if (const auto* methodRow = static_cast<const _MAP_OBJMETHOD_INFO*>(
                 GetInstanceObjMethodMap().FindRow(text)))
        flags = methodRow->info.accessFlags;

    if (relation < 0)
        return 1;
    // A protected member gives 0 here but 1 for a derived class; a private one gives 0 for both.
    if (relation == ZU_RELATION_OUTSIDE || relation == ZU_RELATION_EXTERNAL)
        return (flags & (ZU_MEMBER_PROTECTED | ZU_MEMBER_PRIVATE)) ? 0 : 1;
    if (relation == ZU_RELATION_DERIVED)
        return (flags & ZU_MEMBER_PRIVATE) ? 0 : 1;
    return 1;
}

// The name, values 2 and 3 and the class id stay, so the object can still be found by its id.
void Zu_ClassObjectBase::ClearData()
{
    SetBaseClassObject(nullptr);
    m_link1.Release();
    m_link2.Release();
    m_value1 = 0;
}

void Zu_ClassObjectBase::SetBaseObject(const Zu_Object*) {}

void Zu_ClassObjectBase::SetPlatformObject(const Zu_Object*) {}

Zu_Object* Zu_ClassObjectBase::CreateInstanceObject() const { return nullptr; }

int32_t Zu_ClassObjectBase::CreateComponentInstance(Zu_Object*, Zu_Object*, Zu_Object*, Zu_Object*)
{
    return -1;
}

const Zu_ObjectMapPtr& Zu_ClassObjectBase::GetInstanceObjPropertyMap() const
{
    return Zu_Object::GetPropertyMapList();
}

const Zu_ObjectMapPtr& Zu_ClassObjectBase::GetInstanceObjMethodMap() const
{
    return Zu_Object::GetMethodMapList();
}

// Zu_ArrayObject: defaults of the array protocol.
#include "object/Zu_ArrayObject.h"

#include "foundation/Zu_Status.h"
#include "foundation/Zu_StrUtil.h"
#include "foundation/Zu_XString.h"

// Supplies the answers a collection gives when its class overrides nothing: it counts zero items,
// refuses item access with -2, and enumerates positions up to whatever the virtual GetItemCount
// reports. Type tests compare with this class first and then pass to Zu_Object, so a derived array
// also matches its bases.
static const char s_typeNameArrayBase[] = "ArrayBase";

const char* Zu_ArrayObject::_TypeName() noexcept { return s_typeNameArrayBase; }

ZuTypeCode Zu_ArrayObject::_TypeCode() noexcept
{
    return reinterpret_cast<ZuTypeCode>(s_typeNameArrayBase);
}

const char* Zu_ArrayObject::GetTypeName() const { return _TypeName(); }

int Zu_ArrayObject::IsInstanceOf(ZuTypeCode typeCode) const
{
    return typeCode == _TypeCode() ? 1 : Zu_Object::IsInstanceOf(typeCode);
}

int Zu_ArrayObject::IsInstanceOf(const char* typeName) const
{
    return zu_nullstrcmp(typeName, _TypeName()) == 0 ? 1 : Zu_Object::IsInstanceOf(typeName);
}

int Zu_ArrayObject::GetNextEnumerable(int index, Zu_XString& name, int) const
{
    // Widened to 64 bits so that an index at the top of the int range cannot wrap. With 3 items,
    // -1 gives 0 named "0", and 2 gives -2.
    const int64_t next = int64_t(index) + 1;
    if (index < -1 || next >= GetItemCount()) {
        name.Empty();
        return -2;
    }
    name.Set(int32_t(next));
    return int(next);
}

int Zu_ArrayObject::IsArrayObject() const { return 1; }

int32_t Zu_ArrayObject::method_get_item(const Zu_Variant*, int, Zu_Variant&) { return -2; }

int32_t Zu_ArrayObject::method_set_item(const Zu_Variant*, int, Zu_Variant&) { return -2; }

int Zu_ArrayObject::GetItemCount() const { return 0; }

// Pointers to the root's protected members, named through this class, may be called on any object.
void Zu_ArrayObject::CallOnDestroy(Zu_Object* object)
{
    // The call is still virtual, so the object's own override runs.
    if (object)
        (object->*(&Zu_ArrayObject::OnDestroy))();
}

int32_t Zu_ArrayObject::CallOnCreate(Zu_Object* object, Zu_Object* parent, Zu_XmlNode* node)
{
    return object ? (object->*(&Zu_ArrayObject::OnCreate))(parent, node, nullptr, 0) : ZU_E_FAIL;
}

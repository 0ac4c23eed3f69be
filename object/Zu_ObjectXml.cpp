// Zu_Object: the object-tree XML form. An object is an element named by its type name, its
// properties are attributes ("name" as "id") and the objects it holds whole are child elements;
// loading makes the children by type name and assigns the attributes.
#include <libxml/tree.h>

#include "foundation/Zu_Status.h"
#include "foundation/Zu_StrUtil.h"
#include "foundation/Zu_XString.h"
#include "object/Zu_EventObject.h"
#include "object/Zu_Invoke.h"
#include "object/Zu_Object.h"
#include "object/Zu_ObjectArray.h"
#include "object/Zu_ObjectMap.h"
#include "object/Zu_ObjectPtr.h"
#include "object/Zu_ScriptFunction.h"
#include "object/Zu_XmlDoc.h"
#include "platform/Zu_StackSpace.h"
#include "value/Zu_Variant.h"

namespace {

// Deepest object tree saved or loaded, and the stack kept free below the deepest level.
constexpr int kMaxTreeDepth = 1024;
constexpr size_t kStackMargin = 64 * 1024;

// Property rows that are not saved (unless the property is "name"): the not-saved bits, read-only,
// not enumerable, event lists.
constexpr int32_t kNotSaved = ZU_PROP_NOSAVE_08 | ZU_PROP_NOSAVE_20 | ZU_PROP_READONLY |
                              ZU_PROP_DONTENUM | ZU_PROP_EVENT | ZU_PROP_NOSAVE_4000;

bool StackLeft()
{
    const size_t left = ZuStackSpaceLeft();
    return left == 0 || left >= kStackMargin;
}

// The objects being saved on this thread, innermost first: an object met again is a cycle of
// held objects, which would otherwise nest without end.
struct SaveLevel {
    const Zu_Object* object;
    const SaveLevel* outer;
    int depth;
};
thread_local const SaveLevel* t_saving = nullptr;

class SaveGuard {
public:
    explicit SaveGuard(const Zu_Object* object) : m_level{object, t_saving, t_saving ? t_saving->depth + 1 : 1}
    {
        for (const SaveLevel* level = t_saving; level; level = level->outer) {
            if (level->object == object)
                return;
        }
        if (m_level.depth > kMaxTreeDepth || !StackLeft())
            return;
        t_saving = &m_level;
        m_entered = true;
    }
    ~SaveGuard()
    {
        if (m_entered)
            t_saving = m_level.outer;
    }
    SaveGuard(const SaveGuard&) = delete;
    SaveGuard& operator=(const SaveGuard&) = delete;
    bool Entered() const noexcept { return m_entered; }

private:
    SaveLevel m_level;
    bool m_entered = false;
};

// Nesting of LoadObject on this thread (a child's load runs inside its parent's).
thread_local int t_loadDepth = 0;

class LoadGuard {
public:
    LoadGuard()
    {
        if (t_loadDepth >= kMaxTreeDepth || !StackLeft())
            return;
        ++t_loadDepth;
        m_entered = true;
    }
    ~LoadGuard()
    {
        if (m_entered)
            --t_loadDepth;
    }
    LoadGuard(const LoadGuard&) = delete;
    LoadGuard& operator=(const LoadGuard&) = delete;
    bool Entered() const noexcept { return m_entered; }

private:
    bool m_entered = false;
};

// The first failure of a sequence of steps wins; later results do not hide it.
void KeepFirstFailure(int32_t& failure, int32_t status)
{
    if (status < 0 && failure == 0)
        failure = status;
}

const char* C(const xmlChar* text) { return reinterpret_cast<const char*>(text); }

// The text of an attribute: that of its first child node, or null.
const char* AttributeText(const xmlAttr* attr)
{
    return attr->children ? C(attr->children->content) : nullptr;
}

}  // namespace

// ---- save ----

int32_t Zu_Object::SerializeXML(Zu_XmlNode* node)
{
    if (!node || node->IsEmpty())
        return ZU_E_FAIL;
    SaveGuard guard(this);
    if (!guard.Entered())
        return ZU_E_FAIL;  // a cycle of held objects, or a tree too deep to save
    node->SetName(Zu_XString(GetTypeName()));
    int32_t failure = 0;
    KeepFirstFailure(failure, SerializeXML_Properties(node));
    KeepFirstFailure(failure, SerializeXML_StyleProperties(node));
    KeepFirstFailure(failure, SerializeXML_Contents(node));
    return failure;
}

int32_t Zu_Object::SerializeXML_Properties(Zu_XmlNode* node)
{
    if (!node)
        return ZU_E_FAIL;
    const Zu_ObjectMapPtr& map = GetObjPropMapList();
    Zu_ObjectPtr holdMap(map.Get());  // the map stays for the whole walk
    int32_t failure = 0;
    const int count = map.GetCount();
    for (int i = 0; i < count; ++i) {
        const auto* row = static_cast<const _MAP_OBJPROP_INFO*>(map.GetRowAt(i));
        if (!row || !row->name)
            continue;
        const bool isName = zu_nullstrcmp(row->name, "name") == 0;
        if (!isName && ((row->info.flags & kNotSaved) || !row->info.setter))
            continue;
        const Zu_XString name(row->name);
        Zu_Variant read;
        if (GetProperty(name, read) < 0)
            continue;
        const Zu_Variant& value = read.Deref();
        const char* defaultText = row->info.defaultText;
        if (value.GetType() == ZU_VT_OBJECT) {
            Zu_Object* held = value.m_val.objVal;
            if (!held)
                continue;
            if (zu_nullstrcmp(held->GetName(), row->name) == 0) {
                KeepFirstFailure(failure, SerializeXML_ChildObject(node, name, held, 0));
                continue;
            }
            if (held->ChkDefault() == 1) {
                if (held->IsInstanceOf(Zu_ObjectArrayObject::_TypeCode()))
                    KeepFirstFailure(failure, SerializeXML_ChildObject(node, name, held, 1));
                continue;
            }
            Zu_XString text;
            if (held->Save(text) < 0 || zu_nullstrcmp(text, defaultText) == 0)
                continue;
            node->AddAttrStr(row->name, text);
            continue;
        }
        if (value.GetType() == ZU_VT_EMPTY || value.GetType() == ZU_VT_NULL)
            continue;
        Zu_XString text;
        value.ToString(text);
        if (zu_nullstrcmp(text, defaultText) == 0)
            continue;
        node->AddAttrStr(isName ? "id" : row->name, text);
    }
    return failure;
}

int32_t Zu_Object::SerializeXML_ChildObject(Zu_XmlNode* node, const Zu_XString& id, Zu_Object* child,
                                            int writeId)
{
    if (!node || !child)
        return ZU_E_FAIL;
    xmlNode* element = node->AppendChild(child->GetTypeName());
    if (!element)
        return ZU_E_FAIL;
    Zu_XmlNode childNode(element);
    const int32_t status = child->SerializeXML(&childNode);
    if (status < 0) {
        node->RemoveChild(element);  // nothing of a child that could not be saved
        return status;
    }
    if (writeId)
        childNode.AddAttrStr("id", id);
    return 0;
}

int32_t Zu_Object::SerializeXML_StyleProperties(Zu_XmlNode* node) { return node ? 0 : ZU_E_FAIL; }
int32_t Zu_Object::SerializeXML_Contents(Zu_XmlNode* node) { return node ? 0 : ZU_E_FAIL; }

// ---- load ----

int32_t Zu_Object::LoadObject(Zu_Object* parent, Zu_XmlNode& node)
{
    SetParentObject(parent);
    xmlNode* element = node.GetNode();
    if (!element || element->type != XML_ELEMENT_NODE)
        return 0;
    LoadGuard guard;
    if (!guard.Entered())
        return ZU_E_FAIL;  // a tree too deep to load
    // Every child and attribute is loaded; the first failure is the result, else the last one.
    int32_t failure = 0;
    int32_t last = 0;
    for (xmlNode* child = node.GetFirstChild(); child;) {
        xmlNode* next = Zu_XmlNode(child).GetNext();
        Zu_XmlNode childNode(child);
        if (child->properties) {
            last = LoadChildItem(childNode.GetAttrStr("id"), childNode);
            KeepFirstFailure(failure, last);
        }
        child = next;
    }
    for (const xmlAttr* attr = element->properties; attr; attr = attr->next) {
        const char* name = C(attr->name);
        const char* text = AttributeText(attr);
        if (zu_nullstrcmp(name, "id") == 0) {
            SetName(text);
            if (GetName())
                continue;  // the object keeps its name: "id" is no property of it
        }
        last = LoadPropertyItem(name, text);
        KeepFirstFailure(failure, last);
    }
    return failure ? failure : last;
}

int32_t Zu_Object::LoadChildItem(const char* id, Zu_XmlNode& node)
{
    if (!id)
        return ZU_E_FAIL;
    const xmlNode* element = node.GetNode();
    Zu_Object* child = CreateChildObject(element ? C(element->name) : nullptr);
    if (!child)
        return ZU_E_FAIL;
    Zu_Variant value;
    value.SetObject(child, 0);  // the first reference: a child nobody keeps goes with the value
    if (child->OnCreate(this, &node, nullptr, 0) < 0)
        return ZU_E_FAIL;
    const int32_t status = child->OnCreateComplete();
    if (status < 0)
        return status;
    return SetProperty(Zu_XString(id), value);
}

int32_t Zu_Object::LoadPropertyItem(const char* name, const char* text)
{
    _MAP_OBJPROP_INFO* row = FindObjPropInfo(name);
    const bool reference = row && (row->info.flags & ZU_PROP_VARREF) && row->info.declaredKind > 100 &&
                           text && text[0] == '@';
    const Zu_XString lookup(reference ? text + 1 : text);
    if (!row) {
        SetProperty(Zu_XString(name), Zu_Variant(lookup));
        return 0;
    }
    if (row->info.flags & ZU_PROP_EVENT) {
        // The text names a script function held by this object or one of its parents.
        int depth = 0;
        for (Zu_Object* o = this; o && depth < ZU_MAX_PARENT_DEPTH; o = o->GetParentObject(), ++depth) {
            Zu_Variant found;
            if (o->GetVariable(lookup, found, 0) != 0)
                continue;
            Zu_ScriptFunction* function = found.Deref().GetType() == ZU_VT_OBJECT
                                              ? Zu_ScriptFunction::AsScriptFunction(found.ToObject())
                                              : nullptr;
            if (!function || !row->info.valueForm || !row->info.getter)
                continue;
            Zu_Variant eventValue;
            row->info.getter(this, eventValue);
            Zu_Object* held = eventValue.ToObject();
            auto* event = held && held->IsInstanceOf(Zu_EventObject::_TypeCode())
                              ? dynamic_cast<Zu_EventObject*>(held)
                              : nullptr;
            if (!event)
                continue;
            event->SetName(name);
            event->AddHandler(o, function);
            break;
        }
        return 0;
    }
    Zu_Variant value(lookup);
    if (reference)
        ZuFindVariableUpParents(this, lookup, value);
    if (row->info.setter)
        InvokeSetProperty(&row->info, value);
    else
        SetProperty(Zu_XString(name), value);
    return 0;
}

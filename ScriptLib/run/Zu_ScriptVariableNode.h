// Zu_ScriptVariableNode: the symbol tree an editor reads: the declarations of script texts
// (scanned without compiling, Zu_ScriptModule::ParseScriptVariables) and the names accessible
// at a place in a script, resolved against a live object of the host for dotted texts.
#pragma once

#include <cstdint>

#include "foundation/Zu_XString.h"
#include "object/Zu_ObjectArray.h"
#include "object/Zu_ObjectPtr.h"
#include "object/Zu_TypeIdentity.h"
#include "platform/Zu_Platform.h"

class Zu_ScriptVariableNode;

// Node kinds.
enum : int32_t {
    ZU_SYMBOL_VAR = 1,        // a "var" name; in result lists a property or non-function member
    ZU_SYMBOL_LET = 2,
    ZU_SYMBOL_FUNCTION = 3,   // in result lists a method or function member
    ZU_SYMBOL_CLASS = 4,
    ZU_SYMBOL_BLOCK = 5,      // a block of no function or class header
    ZU_SYMBOL_PARAMETER = 6,
    ZU_SYMBOL_BASE = 7,       // the class named after "extends"
    ZU_SYMBOL_GETTER = 9,
    ZU_SYMBOL_SETTER = 10,
};

// "ScriptVariableNodeArray": nodes, one reference each.
class ZU_API Zu_ScriptVariableNodeArrayObject : public Zu_ObjectArrayObject {
    ZU_DECLARE_TYPE_IDENTITY()

public:
    int32_t Add(Zu_ScriptVariableNode* node);
    int32_t RemoveAt(int32_t i) { return m_body.RemoveAt(i); }
    Zu_ScriptVariableNode* GetNode(int32_t i) const noexcept;
    const char* GetItemTypeName() const override;  // "ScriptVariableNode"
};

// Counted handle of a node array, made by the first Add; null (count 0) until then.
class ZU_API Zu_ScriptVariableNodeArray {
public:
    Zu_ScriptVariableNodeArray() noexcept = default;
    Zu_ScriptVariableNodeArray(const Zu_ScriptVariableNodeArray& other) noexcept = default;
    Zu_ScriptVariableNodeArray& operator=(const Zu_ScriptVariableNodeArray& other) noexcept = default;

    Zu_ScriptVariableNodeArrayObject* GetPtr() const noexcept
    {
        return static_cast<Zu_ScriptVariableNodeArrayObject*>(m_array.GetPtr());
    }
    bool IsNull() const noexcept { return m_array.IsNull(); }
    int32_t GetCount() const noexcept { return IsNull() ? 0 : GetPtr()->GetCount(); }
    Zu_ScriptVariableNode* GetAt(int32_t i) const noexcept { return IsNull() ? nullptr : GetPtr()->GetNode(i); }
    // Appends node (referenced); its position, or -1.
    int32_t Add(Zu_ScriptVariableNode* node);
    int32_t RemoveAt(int32_t i) { return IsNull() ? 0 : GetPtr()->RemoveAt(i); }
    void Clear() noexcept { m_array.Release(); }

private:
    Zu_ObjectPtr m_array;
};

class ZU_API Zu_ScriptVariableNode : public Zu_Object {
public:
    Zu_ScriptVariableNode() noexcept = default;
    ~Zu_ScriptVariableNode() override = default;

    int32_t m_nKind = 0;
    int32_t m_nPosition = 0;    // byte offset of the name (of a block: just after its "{")
    Zu_XString m_strURL;        // the module the node was read from
    Zu_ScriptVariableNode* m_pParent = nullptr;  // not counted; null for the root
    int32_t m_nAccess = 0;      // result lists: ZU_MEMBER_PROTECTED or ZU_MEMBER_PRIVATE
    int32_t m_nExtra = 0;       // result lists: the member row's 0/1 word; 1 for a constructor's own
    Zu_XString m_strName;
    Zu_XString m_strTypeName;   // declared type, or the last name of a var's initialiser
    Zu_ScriptVariableNodeArray m_children;

    // A new child (kind, name, position, url), appended; null without memory.
    Zu_ScriptVariableNode* AddChild(int32_t kind, const Zu_XString& name, int32_t position,
                                    const Zu_XString& url);

    // The names accessible at position of the script url (this the root), the text typed before
    // the cursor ("a.b" lists the members of a.b) resolved against object. Scope listings give
    // the tree's own nodes, member listings new nodes. Null when nothing applies.
    Zu_ScriptVariableNodeArray GetAccessibleList(Zu_Object* object, const Zu_XString& text,
                                                 const Zu_XString& url, int position);
    // Removes the first direct child named name.
    void DeleteByName(const Zu_XString& name);
    // Removes every direct child of url.
    void DeleteByURL(const Zu_XString& url);
    Zu_ScriptVariableNode* GetRootNode() noexcept;
    void Clear();
};

// Zu_ScriptVariableNode: the declaration scanner over the tokeniser, the tree's pruning, and
// the accessible-name lists with their resolution against a host object.
#include "ScriptLib/run/Zu_ScriptVariableNode.h"

#include <cstring>
#include <vector>

#include "ScriptLib/builtins/Zu_JBooleanObject.h"
#include "ScriptLib/builtins/Zu_JFunctionObject.h"
#include "ScriptLib/builtins/Zu_JNumberObject.h"
#include "ScriptLib/builtins/Zu_JObjectObject.h"
#include "ScriptLib/builtins/Zu_JStringObject.h"
#include "ScriptLib/compile/Zu_ParseUtil.h"
#include "ScriptLib/run/Zu_ScriptModule.h"
#include "ScriptLib/run/Zu_UserClassObject.h"
#include "object/Zu_ClassObject.h"
#include "object/Zu_ObjectMap.h"
#include "value/Zu_Variant.h"

// Builds a tree of declarations straight from script text and answers which names can be used at a
// cursor position. A scan moves one shared token position: Scan looks at the token, hands
// declarations to Declarations, Function and Class, and recurses into brace blocks, each hanging
// new nodes under the node it was given. GetAccessibleList runs on the root of a tree already
// filled that way. It finds the innermost scope from module name and position, then lists the
// scopes outward for an empty text, or resolves dotted parts against a host object and returns
// freshly made member nodes.
static const char s_typeNameNodeArray[] = "ScriptVariableNodeArray";
static const char s_typeNameNode[] = "ScriptVariableNode";

ZU_IMPLEMENT_TYPE_IDENTITY(Zu_ScriptVariableNodeArrayObject, Zu_ObjectArrayObject, s_typeNameNodeArray)

int32_t Zu_ScriptVariableNodeArrayObject::Add(Zu_ScriptVariableNode* node)
{
    return m_body.Add(node);
}

Zu_ScriptVariableNode* Zu_ScriptVariableNodeArrayObject::GetNode(int32_t i) const noexcept
{
    // The cast is unchecked; it relies on the elements having come in through Add, which accepts
    // nodes of this type.
    return static_cast<Zu_ScriptVariableNode*>(m_body.GetAt(i));
}

const char* Zu_ScriptVariableNodeArrayObject::GetItemTypeName() const
{
    return s_typeNameNode;
}

int32_t Zu_ScriptVariableNodeArray::Add(Zu_ScriptVariableNode* node)
{
    // The array object is made on the first Add, so a handle copied while still null does not see
    // nodes added to the other one later.
    if (m_array.IsNull()) {
        Zu_ScriptVariableNodeArrayObject* array = new Zu_ScriptVariableNodeArrayObject();
        if (!array)
            return -1;
        m_array.Assign(array);
    }
    return GetPtr()->Add(node);
}

// ---- the tree ----

Zu_ScriptVariableNode* Zu_ScriptVariableNode::AddChild(int32_t kind, const Zu_XString& name,
                                                       int32_t position, const Zu_XString& url)
{
    Zu_ScriptVariableNode* node = new Zu_ScriptVariableNode();
    if (!node)
        return nullptr;
    node->m_nKind = kind;
    node->m_strName = name;
    node->m_nPosition = position;
    node->m_strURL = url;
    // The parent's array holds a reference on the child, so a counted link back would form a cycle
    // that keeps both alive.
    node->m_pParent = this;
    // The temporary reference keeps the node alive across Add. After the Release the array is the
    // owner, or the node is gone if Add failed, so the pointer returned is borrowed and lasts as
    // long as the array holds the node.
    node->AddRef();
    const bool added = m_children.Add(node) >= 0;
    node->Release();
    return added ? node : nullptr;
}

void Zu_ScriptVariableNode::DeleteByName(const Zu_XString& name)
{
    // The count is read once, which holds because the loop returns right after its single removal.
    for (int32_t i = 0, n = m_children.GetCount(); i < n; ++i) {
        if (std::strcmp(m_children.GetAt(i)->m_strName, name) == 0) {
            m_children.RemoveAt(i);
            return;
        }
    }
}

void Zu_ScriptVariableNode::DeleteByURL(const Zu_XString& url)
{
    // Runs backwards so that a removal shifts only entries already visited; a forward loop would
    // step over the one after each match.
    for (int32_t i = m_children.GetCount() - 1; i >= 0; --i) {
        if (std::strcmp(m_children.GetAt(i)->m_strURL, url) == 0)
            m_children.RemoveAt(i);
    }
}

Zu_ScriptVariableNode* Zu_ScriptVariableNode::GetRootNode() noexcept
{
    Zu_ScriptVariableNode* node = this;
    while (node->m_pParent)
        node = node->m_pParent;
    return node;
}

// Without its parent link the node counts as a root for GetRootNode and GetAccessibleList. A
// parent's own child array is not changed here.
void Zu_ScriptVariableNode::Clear()
{
    m_nKind = 0;
    m_nPosition = 0;
    m_pParent = nullptr;
    m_strURL = Zu_XString();
    m_strName = Zu_XString();
    m_strTypeName = Zu_XString();
    m_children.Clear();
}

// ---- the scanner ----

namespace {

// Nested blocks the scanner follows; deeper ones are stepped over unrecorded.
constexpr int kMaxScanDepth = kZuMaxCompileDepth;

bool IsOpening(int code)
{
    return code == ZUEXPR_OP_PAREN || code == ZUEXPR_OP_BRACKET || code == ZUEXPR_OP_BRACE;
}

bool IsClosing(int code)
{
    return code == ZUEXPR_MASK_SS_POP || code == ZUEXPR_OP_POPBRACKET || code == ZUEXPR_OP_POPBRACE;
}

// The token reader of one scan: the kind and extent of the token at the record's position.
struct Scanner {
    // Both members are references: the scan moves the caller's record, and url has to outlive the
    // Scanner.
    Zu_ParseUtil& pu;
    const Zu_XString& url;
    // These three describe the token of the last Peek. Take leaves them as they are, so after a
    // Take code still names the token just stepped over, which SkipGroup relies on.
    int code = 0;
    int length = 0;
    int32_t start = 0;

    // Reads a token without consuming it, so repeated calls see the same one. start is read after
    // NextToken, since Word and IsWord use it as the token's first byte.
    int Peek()
    {
        length = 0;
        code = pu.NextToken(&length);
        start = pu.m_nPos;
        return code;
    }
    // Advances by the length of the last Peek; a second Take without a Peek between them would add
    // the same length again.
    void Take() { pu.m_nPos += length; }
    // A name, or a word the tokeniser reads as a keyword (a type word such as "int").
    bool IsWord() const
    {
        // A name token passes whatever its first byte is. Other tokens are judged by their first
        // character, so "int" passes through its "i" while a number or an operator fails.
        if (code == ZUEXPR_OP_VAR)
            return true;
        if (code <= 0 || length <= 0)
            return false;
        const unsigned char c = static_cast<unsigned char>(pu.m_pSource[start]);
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '$';
    }
    Zu_XString Word() const
    {
        return code == ZUEXPR_OP_VAR ? Zu_ParseUtil::DecodeName(pu.m_pSource + start, length)
                                     : Zu_XString(pu.m_pSource + start, length);
    }

    // Steps over the bracket group at the position, its opening bracket included. With
    // literals, a "/" after an opening bracket, an operator or nothing starts a regular
    // expression, stepped over whole.
    void SkipGroup(bool literals)
    {
        // Holds the opening codes not yet closed. For "(a[1])" it grows to "(" and "[", shrinks at
        // "]" and is empty at ")", where the method returns with the position just after the
        // group.
        std::vector<int> open;
        int previous = 0;
        for (;;) {
            if (Peek() <= 0)
                return;
            // In "(/[)]/)" the slash follows an opening bracket, so the pattern is stepped over
            // whole and its brackets do not reach the stack; in "(a/b)" it follows a name and is a
            // division. The divide-and-assign token is tested too, as a pattern may begin with
            // "=".
            if (literals && (code == ZUEXPR_OP_DIV || code == ZUEXPR_OP_DIVSET) &&
                (previous == 0 || IsOpening(previous) || (previous & 0xF000) == 0x3000)) {
                const int n = Zu_ParseUtil::FindRegExpEnd(pu.m_pSource + start,
                                                          pu.GetValidLength() - start);
                // An expression without an end leaves the position at the slash, which Scan then
                // takes as an ordinary token.
                if (n < 0)
                    return;
                pu.m_nPos += n;
                previous = ZUEXPR_OP_REGEXP;
                continue;
            }
            Take();
            if (IsOpening(code)) {
                open.push_back(code);
            } else if (IsClosing(code)) {
                // A closing code is its opening code plus 0x100. A closing bracket of another kind
                // ends the skip, and it has already been taken by then.
                if (open.empty() || open.back() + 0x100 != code)
                    return;
                open.pop_back();
            }
            if (open.empty())
                return;
            previous = code;
        }
    }

    // Lets Declarations end an initialiser that has no semicolon where the next declaration
    // begins, so that Scan can read that declaration.
    bool StartsDeclaration() const
    {
        return code == ZUEXPR_RV_VAR || code == ZUEXPR_RV_LET || code == ZUEXPR_RV_FUNCTION ||
               code == ZUEXPR_RV_CLASS;
    }

    void Declarations(Zu_ScriptVariableNode* node, int32_t kind);
    void Function(Zu_ScriptVariableNode* node, int depth);
    void Class(Zu_ScriptVariableNode* node, int depth);
    void Scan(Zu_ScriptVariableNode* node, int depth);
};

// Reads a whole comma-separated list, one node per declarator. The loop keeps one rule: after each
// step code holds a token that was peeked but not taken, so the later tests can read it directly.
void Scanner::Declarations(Zu_ScriptVariableNode* node, int32_t kind)
{
    Take();  // var or let
    for (;;) {
        Peek();
        if (!IsWord())
            break;
        Zu_ScriptVariableNode* declared = node->AddChild(kind, Word(), start, url);
        Take();
        if (Peek() == ZUEXPR_OP_COLON) {
            Take();
            // Each word overwrites the one before, so "x: a.b.C" leaves C as the type name.
            while (Peek() > 0 && (IsWord() || code == ZUEXPR_OP_DOT)) {
                if (declared && code != ZUEXPR_OP_DOT)
                    declared->m_strTypeName = Word();
                Take();
            }
        }
        // In "var a = Foo(1, 2) + b, c" the name Foo becomes the type of a, the bracket group is
        // skipped with its comma, "+" ends the naming so that b is ignored, and the outer comma
        // leads on to c. A name found here replaces a type given after a colon.
        if (code == ZUEXPR_OP_SET) {
            Take();
            bool naming = true;  // the type is the last name before any other token
            for (;;) {
                Peek();
                if (code == ZUEXPR_OP_VAR) {
                    if (declared && naming)
                        declared->m_strTypeName = Word();
                    Take();
                } else if (IsOpening(code)) {
                    // Skipping the group whole keeps its commas from being read as the start of
                    // another declarator. Names declared inside it get no node.
                    SkipGroup(false);
                } else if (code > 0 && code != ZUEXPR_RV_COMMA && code != ZUEXPR_RV_SEMICOL &&
                           !IsClosing(code) && !StartsDeclaration()) {
                    // The rest of the initialiser, so that the declarators after it are seen.
                    naming = false;
                    Take();
                } else {
                    // A closing bracket is left untaken: in "{ var a = 1 }" the brace has to reach
                    // Scan, which ends the enclosing block on it.
                    break;
                }
            }
        }
        if (code != ZUEXPR_RV_COMMA)
            break;
        Take();
    }
    if (code == ZUEXPR_RV_SEMICOL)
        Take();
}

void Scanner::Function(Zu_ScriptVariableNode* node, int depth)
{
    Take();  // function
    // An anonymous function gets no node of its own. Scan goes on from here, steps over the
    // parameter list as a bracket group and records the body as a plain block.
    if (Peek() != ZUEXPR_OP_VAR)
        return;
    Zu_XString name = Word();
    int32_t position = start;
    int32_t kind = ZU_SYMBOL_FUNCTION;
    Take();
    const bool getter = std::strcmp(name, "get") == 0;
    // "function get x()" becomes a getter named x at the position of x, while in "function get()"
    // the next token is a bracket, so it stays an ordinary function named get.
    if ((getter || std::strcmp(name, "set") == 0) && Peek() == ZUEXPR_OP_VAR) {
        kind = getter ? ZU_SYMBOL_GETTER : ZU_SYMBOL_SETTER;
        name = Word();
        position = start;
        Take();
    }
    Zu_ScriptVariableNode* function = node->AddChild(kind, name, position, url);
    if (!function)
        return;
    if (Peek() == ZUEXPR_OP_PAREN) {
        Take();
        for (;;) {
            Peek();
            if (code == ZUEXPR_OP_VAR) {
                Zu_ScriptVariableNode* param = function->AddChild(ZU_SYMBOL_PARAMETER, Word(), start, url);
                Take();
                if (Peek() == ZUEXPR_OP_COLON) {
                    Take();
                    if (Peek() > 0 && IsWord()) {
                        if (param)
                            param->m_strTypeName = Word();
                        Take();
                    }
                }
            } else if (code == ZUEXPR_RV_COMMA) {
                Take();
            } else {
                // Any token other than a name or a comma ends the list. A closing parenthesis is
                // taken; anything else stays in place for the code that follows.
                if (code == ZUEXPR_MASK_SS_POP)
                    Take();
                break;
            }
        }
    }
    if (Peek() == ZUEXPR_OP_COLON) {
        Take();
        if (Peek() > 0 && IsWord()) {
            // The return type is stored like a variable's type, so GetAccessibleList resolves a
            // text starting with the function's name through that type.
            function->m_strTypeName = Word();
            Take();
        }
    }
    if (Peek() == ZUEXPR_OP_BRACE) {
        Take();
        // The body's declarations go directly under the function node, beside its parameters. Scan
        // also consumes the closing brace.
        Scan(function, depth + 1);
    }
}

void Scanner::Class(Zu_ScriptVariableNode* node, int depth)
{
    Take();  // class
    if (Peek() != ZUEXPR_OP_VAR)
        return;
    Zu_ScriptVariableNode* declared = node->AddChild(ZU_SYMBOL_CLASS, Word(), start, url);
    Take();
    if (!declared)
        return;
    // For "class A extends B.C implements D" the class node gets one base child, B. The ".C", the
    // "implements" and D are stepped over unrecorded so that the loop arrives at the brace.
    for (;;) {
        Peek();
        if (code == ZUEXPR_RV_EXTENDS) {
            Take();
            if (Peek() == ZUEXPR_OP_VAR) {
                declared->AddChild(ZU_SYMBOL_BASE, Word(), start, url);
                Take();
            }
        } else if (code == ZUEXPR_RV_IMPLEMENTS || code == ZUEXPR_OP_VAR || code == ZUEXPR_OP_DOT) {
            Take();
        } else {
            break;
        }
    }
    if (code == ZUEXPR_OP_BRACE) {
        Take();
        Scan(declared, depth + 1);
    }
}

// Reads statements into node until a closing brace or the end of the text. The brace ends the scan
// at depth 0 as well, so a record standing inside a block is read to that block's end.
// m_nLastToken tells the two endings apart, and the outermost call is the last to write it.
void Scanner::Scan(Zu_ScriptVariableNode* node, int depth)
{
    for (;;) {
        if (Peek() <= 0) {
            pu.m_nLastToken = 0;
            return;
        }
        switch (code) {
        case ZUEXPR_OP_POPBRACE:
            Take();
            pu.m_nLastToken = ZUEXPR_OP_POPBRACE;
            return;
        case ZUEXPR_OP_BRACE:
            // The limit bounds the recursion of Scan. A block beyond it is skipped as a bracket
            // group, which uses a stack on the heap instead of further calls.
            if (depth >= kMaxScanDepth) {
                SkipGroup(true);
                break;
            }
            Take();
            // Take has already run, so the position stored is the one just after the brace.
            if (Zu_ScriptVariableNode* block = node->AddChild(ZU_SYMBOL_BLOCK, Zu_XString(), pu.m_nPos, url))
                Scan(block, depth + 1);
            break;
        case ZUEXPR_OP_PAREN:
        case ZUEXPR_OP_BRACKET:
            // Whatever stands in parentheses or square brackets at statement level is skipped, so
            // the body of a function passed as an argument leaves no nodes.
            SkipGroup(true);
            break;
        case ZUEXPR_RV_VAR:
        case ZUEXPR_RV_LET:
            Declarations(node, code == ZUEXPR_RV_VAR ? ZU_SYMBOL_VAR : ZU_SYMBOL_LET);
            break;
        case ZUEXPR_RV_FUNCTION:
            // Beyond the limit just the keyword is taken. The name, the parameter list and the
            // body then pass through the other cases of this switch, where the body is skipped as
            // a group.
            if (depth >= kMaxScanDepth) {
                Take();
                break;
            }
            Function(node, depth);
            break;
        case ZUEXPR_RV_CLASS:
            if (depth >= kMaxScanDepth) {
                Take();
                break;
            }
            Class(node, depth);
            break;
        default:
            Take();
            break;
        }
    }
}

}  // namespace

int32_t Zu_ScriptModule::ParseScriptVariables(Zu_ScriptVariableNode* root)
{
    if (!root)
        return -1;
    // The scan appends to the children already there, so to read a module again its old nodes have
    // to be removed first with DeleteByURL. Each scan adds one unbroken run of nodes bearing the
    // module's name, which GetAccessibleList depends on.
    root->m_strURL = m_strName;
    Zu_ParseUtil pu;
    pu.Attach(m_strSource, m_strSource.GetLength(), &m_opList, 1);
    return ParseScriptVariables(pu, root);
}

int32_t Zu_ScriptModule::ParseScriptVariables(Zu_ParseUtil& record, Zu_ScriptVariableNode* node)
{
    // Without a node the record is not moved, and the result is still 0, unlike the -1 of the
    // overload above.
    if (!node)
        return 0;
    Scanner scanner{record, m_strName};
    scanner.Scan(node, 0);
    return 0;
}

// ---- accessible names ----

namespace {

// These are the kinds GetAccessibleList descends into when it looks for the cursor's place.
bool HasScope(int32_t kind)
{
    return kind == ZU_SYMBOL_FUNCTION || kind == ZU_SYMBOL_CLASS || kind == ZU_SYMBOL_BLOCK ||
           kind == ZU_SYMBOL_GETTER || kind == ZU_SYMBOL_SETTER;
}

// The last child of node at or before position; null when every child lies after it.
Zu_ScriptVariableNode* LastAtOrBefore(const Zu_ScriptVariableNode* node, int32_t position)
{
    // Looks at all children without stopping early; of several at the same position the later one
    // wins.
    Zu_ScriptVariableNode* found = nullptr;
    for (int32_t i = 0, n = node->m_children.GetCount(); i < n; ++i) {
        Zu_ScriptVariableNode* child = node->m_children.GetAt(i);
        if (child->m_nPosition <= position)
            found = child;
    }
    return found;
}

// The list being built: member nodes made here, names read before hiding later ones.
struct MemberList {
    Zu_ScriptVariableNodeArray nodes;
    std::vector<Zu_XString> hidden;

    bool IsHidden(const char* name) const
    {
        for (const Zu_XString& h : hidden) {
            if (std::strcmp(h, name) == 0)
                return true;
        }
        return false;
    }
    void Add(int32_t kind, const Zu_XString& name, int32_t access, int32_t extra)
    {
        Zu_ScriptVariableNode* node = new Zu_ScriptVariableNode();
        if (!node)
            return;
        node->m_nKind = kind;
        node->m_strName = name;
        node->m_nAccess = access;
        node->m_nExtra = extra;
        // The same temporary reference as in AddChild. The node keeps a null parent, position 0
        // and an empty url, since it stands for a member and not for a place in a script.
        node->AddRef();
        nodes.Add(node);
        node->Release();
    }
    // The object's property and method rows: a row whose flags carry any of the hiding bits is
    // left out and hides its name from the rows read after it.
    void AddRows(const Zu_Object* object)
    {
        // The hidden names last as long as the list. WalkClass reads a derived class before its
        // bases, so a row hidden in the derived class also suppresses a base row of that name, and
        // a hidden property suppresses a method. Names that were added are not checked for
        // repeats.
        for (int i = 0, n = object->GetObjPropMapCount(); i < n; ++i) {
            const _MAP_OBJPROP_INFO* row = object->GetObjPropInfo(i);
            if (!row || !row->name || IsHidden(row->name))
                continue;
            // One matching bit is enough: flags of 0x30008 masked with 0x10000088 leave 0x8, so
            // the row is hidden. The method rows below use a mask without that 0x8.
            if (row->info.flags & 0x10000088) {
                hidden.emplace_back(row->name);
                continue;
            }
            Add(ZU_SYMBOL_VAR, Zu_XString(row->name), row->info.flags & 0x30000, row->info.reserved8);
        }
        for (int i = 0, n = object->GetObjMethodMapCount(); i < n; ++i) {
            const _MAP_OBJMETHOD_INFO* row = object->GetObjMethodInfo(i);
            if (!row || !row->name || IsHidden(row->name))
                continue;
            if (row->info.accessFlags & 0x10000080) {
                hidden.emplace_back(row->name);
                continue;
            }
            Add(ZU_SYMBOL_FUNCTION, Zu_XString(row->name), row->info.accessFlags & 0x30000,
                row->info.reserved24);
        }
    }
    // A variable as a member: a function (of kind 0 unless any kind counts) as a method.
    void AddVariable(const Zu_XString& name, const Zu_Variant& value, int32_t extra, bool anyFunction)
    {
        // Follows references first, so that the type test sees the held value. The object pointer
        // is read only when the type says there is one.
        const Zu_Variant& held = value.Deref();
        const Zu_JFunctionObject* function =
            Zu_JFunctionObject::AsJFunctionObject(held.GetType() == ZU_VT_OBJECT ? held.m_val.objVal : nullptr);
        // A function of another kind is listed as a variable when it comes from AddVariables, but
        // as a method when it comes from AddEnumerated.
        const bool method = function && (anyFunction || function->GetFunctionKind() == 0);
        Add(method ? ZU_SYMBOL_FUNCTION : ZU_SYMBOL_VAR, name, 0, extra);
    }
    void AddVariables(const Zu_VariableArray& variables)
    {
        for (int32_t i = 0, n = variables.GetCount(); i < n; ++i) {
            if (const Zu_Variable* v = variables.GetValueAt(i))
                AddVariable(v->m_name, v->m_value, 0, false);
        }
    }
    // The members an object enumerates, the ones not enumerable included.
    void AddEnumerated(const Zu_Object* object, int32_t extra)
    {
        Zu_XString name;
        // Enumeration starts at -1 and ends at a negative index; each call receives the previous
        // index and fills in the name.
        for (int index = object->GetNextEnumerable(-1, name, 0); index >= 0;
             index = object->GetNextEnumerable(index, name, 0)) {
            // Made anew for each member, so a lookup that sets nothing cannot show the previous
            // member's value.
            Zu_Variant value;
            object->GetVariable(name, value, 0);
            AddVariable(name, value, extra, true);
        }
    }
};

// Resolves name on holder (then its parents, then its global object). false without a value.
bool ResolveOn(Zu_Object* holder, const Zu_XString& name, Zu_Variant& value)
{
    // The guard stops the walk after 64 holders, in case the parent and global links form a loop.
    for (int guard = 0; holder && guard < 64; ++guard) {
        Zu_Object::_InvokeFuncInfo info{};
        Zu_Variant found;
        const int r = holder->GetObjectByName(name, &found, info, ZU_RELATION_OUTSIDE);
        // A variable (own: 1, of a prototype: 0x101, 0x103) or a child: the holder has it.
        if (r == 1 || r == 3 || r == 0x101 || r == 0x103) {
            value.SetValue(found.Deref());
            return true;
        }
        if (r == ZU_MAP_KIND_PROPERTY)
            return holder->GetProperty(name, value) >= 0;
        // Only -1 moves the search to the next holder. Any other code left at this point ends it
        // without a value.
        if (r != -1)
            return false;
        // Parents come before the global object. A global object that returns itself ends the
        // walk, as there is nowhere further to look.
        Zu_Object* next = holder->GetParentObject();
        if (!next) {
            next = holder->GetGlobalObject();
            if (next == holder)
                return false;
        }
        holder = next;
    }
    return false;
}

// Takes no reference, so the pointer is good only while something else, such as the variant, keeps
// the object alive.
Zu_Object* ObjectOf(const Zu_Variant& value)
{
    const Zu_Variant& held = value.Deref();
    return held.GetType() == ZU_VT_OBJECT ? held.m_val.objVal : nullptr;
}

Zu_UserClassObject* AsUserClass(Zu_Object* object)
{
    return object && object->IsInstanceOf(Zu_UserClassObject::_TypeCode())
               ? static_cast<Zu_UserClassObject*>(object)
               : nullptr;
}

bool IsNamed(const Zu_JFunctionObject* function, const char* const* names)
{
    // The list has to end with a null pointer, which is what stops the loop.
    for (; *names; ++names) {
        if (std::strcmp(function->GetFunctionName(), *names) == 0)
            return true;
    }
    return false;
}

// A sample object of the built-in constructor's kind, its prototype link from the constructor.
Zu_Object* MakeSample(Zu_JFunctionObject* constructor)
{
    const char* name = constructor->GetFunctionName();
    // Names other than the first three get a plain object, which covers "Object" from the caller's
    // list.
    Zu_JObjectObject* sample = std::strcmp(name, "Boolean") == 0  ? new Zu_JBooleanObject()
                               : std::strcmp(name, "Number") == 0 ? new Zu_JNumberObject()
                               : std::strcmp(name, "String") == 0 ? new Zu_JStringObject()
                                                                  : new Zu_JObjectObject();
    if (!sample)
        return nullptr;
    // Taken before the prototype is set, so the sample is already owned during that call. This
    // reference passes to the caller, who must release it.
    sample->AddRef();
    sample->SetPrototypeFromConstructor(constructor);
    return sample;
}

// The members of a class object and its bases at the last part; at an earlier part the type of
// the property row named next, in newType.
void WalkClass(Zu_ClassObjectBase* cls, bool last, const Zu_XString& next, MemberList& list,
               Zu_XString& newType)
{
    // Goes from the class up through its bases, at most 64 steps. At an earlier part user classes
    // are passed over, and the first other class with a row for next decides; if that row has no
    // type text, newType stays empty and the caller's loop ends.
    for (int guard = 0; cls && guard < 64; ++guard) {
        if (Zu_UserClassObject* user = AsUserClass(cls)) {
            if (last) {
                const Zu_VariableArray& members = user->GetInstanceMembers();
                for (int32_t i = 0, n = members.GetCount(); i < n; ++i) {
                    const Zu_Variable* member = members.GetValueAt(i);
                    if (!member)
                        continue;
                    const Zu_JFunctionObject* f = Zu_JFunctionObject::AsJFunctionObject(ObjectOf(member->m_value));
                    // The access table as the access test reads it: outside, then from a derived class.
                    const int32_t access = user->CanAccess(member->m_name, ZU_RELATION_OUTSIDE) ? 0
                                           : user->CanAccess(member->m_name, ZU_RELATION_DERIVED)
                                               ? ZU_MEMBER_PROTECTED
                                               : ZU_MEMBER_PRIVATE;
                    list.Add(f && f->GetFunctionKind() == 0 ? ZU_SYMBOL_FUNCTION : ZU_SYMBOL_VAR,
                             member->m_name, access, 0);
                }
            }
        } else if (last) {
            list.AddRows(cls);
        } else if (const _MAP_OBJPROP_INFO* row = cls->FindObjPropInfo(next)) {
            if (row->info.typeText)
                newType = Zu_XString(row->info.typeText);
            return;
        }
        cls = cls->GetBaseClassObject();
    }
}

}  // namespace

// Answers on the root alone. An empty text lists scopes; a dotted text goes by the declared type
// of its first part if the tree has one, and otherwise by the live values found from object.
Zu_ScriptVariableNodeArray Zu_ScriptVariableNode::GetAccessibleList(Zu_Object* object,
                                                                    const Zu_XString& text,
                                                                    const Zu_XString& url,
                                                                    int position)
{
    Zu_ScriptVariableNodeArray none;
    if (m_pParent)
        return none;
    // The cursor's place: within the script's run of children, then down the scopes.
    const int32_t count = m_children.GetCount();
    int32_t first = 0;
    // Finds the start of the module's run of children; the loop below stops at the first child of
    // another module.
    while (first < count && std::strcmp(m_children.GetAt(first)->m_strURL, url) != 0)
        ++first;
    if (first == count)
        return none;
    Zu_ScriptVariableNode* place = nullptr;
    for (int32_t i = first; i < count; ++i) {
        Zu_ScriptVariableNode* child = m_children.GetAt(i);
        if (std::strcmp(child->m_strURL, url) != 0)
            break;
        if (child->m_nPosition <= position)
            place = child;
    }
    if (!place)
        place = m_children.GetAt(first > 0 ? first - 1 : 0);
    // Descends by start positions. With the cursor at the end of "function f(a) { var b; " the
    // children of f are a at 11 and b at 20, so place becomes b.
    while (HasScope(place->m_nKind) && place->m_children.GetCount() > 0) {
        Zu_ScriptVariableNode* inner = LastAtOrBefore(place, position);
        if (!inner)
            break;
        place = inner;
    }
    // The scope is the parent of the nearest declaration, f in that example. It is not null,
    // because place is always below the root.
    Zu_ScriptVariableNode* const innermost = place->m_pParent;

    Zu_XStrArrayBase parts;
    parts.Parse(text, text.GetLength(), ".", '\\', 0, 0, 0, 1, 0);
    // Dropping empty parts makes "a." and "a" ask for the same members, and a lone "." counts as
    // an empty text.
    for (int32_t i = parts.GetCount() - 1; i >= 0; --i) {
        if (parts.GetAt(i).IsEmpty())
            parts.RemoveAt(i);
    }
    if (parts.GetCount() == 0) {
        Zu_ScriptVariableNodeArray list;
        // Goes from the inner scope outward and from the last declaration to the first, giving b,
        // a and then f in the example. Nothing is filtered by position or module, so the root
        // level contributes the declarations of all its modules.
        for (Zu_ScriptVariableNode* scope = innermost; scope; scope = scope->m_pParent) {
            for (int32_t i = scope->m_children.GetCount() - 1; i >= 0; --i)
                list.Add(scope->m_children.GetAt(i));
        }
        return list;
    }
    if (!object)
        return none;

    Zu_XString type;
    for (Zu_ScriptVariableNode* scope = innermost; scope && type.IsEmpty(); scope = scope->m_pParent) {
        for (int32_t i = scope->m_children.GetCount() - 1; i >= 0; --i) {
            const Zu_ScriptVariableNode* child = scope->m_children.GetAt(i);
            // A match without a type does not end the search, which goes on to earlier and outer
            // declarations of the same name.
            if (std::strcmp(child->m_strName, parts.GetAt(0)) == 0 && !child->m_strTypeName.IsEmpty()) {
                type = child->m_strTypeName;
                break;
            }
        }
    }

    MemberList list;
    static const char* const sampled[] = {"Boolean", "Number", "Object", "String", nullptr};
    static const char* const constructors[] = {"Boolean", "Date", "Number", "Object", "String",
                                               "Function", "Array", nullptr};
    if (!type.IsEmpty()) {
        // For "a.b" with a declared as Foo, the first round resolves Foo and takes the type of its
        // property b, say Bar; the second resolves Bar and lists its members. Each type name is
        // looked up from object. An unknown type ends the loop, and the list stays empty.
        for (int32_t i = 0, n = parts.GetCount(); i < n && !type.IsEmpty(); ++i) {
            Zu_Variant value;
            if (!ResolveOn(object, type, value))
                break;
            const bool last = i == n - 1;
            Zu_XString newType;
            Zu_Object* held = ObjectOf(value);
            Zu_JFunctionObject* function = Zu_JFunctionObject::AsJFunctionObject(held);
            if (held && held->IsInstanceOf("ClassObjectBase")) {
                WalkClass(static_cast<Zu_ClassObjectBase*>(held), last,
                          last ? Zu_XString() : parts.GetAt(i + 1), list, newType);
            } else if (function && IsNamed(function, sampled)) {
                // The rows wanted belong to an instance, not to the constructor, so a temporary
                // object is made to read them and released once they are copied.
                if (Zu_Object* sample = MakeSample(function)) {
                    if (last) {
                        list.AddRows(sample);
                    } else if (const _MAP_OBJPROP_INFO* row = sample->FindObjPropInfo(parts.GetAt(i + 1))) {
                        if (row->info.typeText)
                            newType = Zu_XString(row->info.typeText);
                    }
                    sample->Release();
                }
            }
            type = newType;
        }
        return list.nodes;
    }

    // Without a declared type: the parts resolved from object itself.
    Zu_Variant value;
    Zu_Object* holder = object;
    for (int32_t i = 0, n = parts.GetCount(); i < n; ++i) {
        // "this" stands for object itself, and only as the first part.
        if (i == 0 && std::strcmp(parts.GetAt(0), "this") == 0) {
            value.SetObjectValue(object, 0);
            continue;
        }
        // From the second part on, the holder is the object reached so far; a part that gave no
        // object ends the search.
        if (i > 0 && !(holder = ObjectOf(value)))
            return none;
        // A separate variant leaves value unchanged during the lookup, since holder was borrowed
        // from it.
        Zu_Variant next;
        if (!ResolveOn(holder, parts.GetAt(i), next))
            return none;
        value = next;
    }
    Zu_Object* reached = ObjectOf(value);
    if (!reached)
        return none;
    if (reached->IsInstanceOf(Zu_UserInstanceObject::_TypeCode())) {
        const Zu_Object* part = reached;
        // Collects the members of the instance and of its super parts; parts that are not user
        // instances are stepped over.
        for (int guard = 0; part && guard < 64; ++guard, part = part->GetSuperObject()) {
            if (part->IsInstanceOf(Zu_UserInstanceObject::_TypeCode()))
                list.AddVariables(static_cast<const Zu_UserInstanceObject*>(part)->GetMembers());
        }
    } else if (Zu_UserClassObject* user = AsUserClass(reached)) {
        Zu_ClassObjectBase* cls = user;
        // For a class reached by name the static members are listed, its own first and then those
        // of its user-defined bases.
        for (int guard = 0; cls && guard < 64; ++guard, cls = cls->GetBaseClassObject()) {
            if (Zu_UserClassObject* u = AsUserClass(cls))
                list.AddVariables(u->GetStaticMembers());
        }
    }
    // Rows are read for whatever object was reached, in addition to the script members gathered
    // above.
    list.AddRows(reached);
    if (const Zu_JFunctionObject* function = Zu_JFunctionObject::AsJFunctionObject(reached)) {
        // For these built-in constructors the members they enumerate are added with extra 1, which
        // tells them apart from the variables added above with 0.
        if (IsNamed(function, constructors))
            list.AddEnumerated(function, 1);
    }
    return list.nodes;
}

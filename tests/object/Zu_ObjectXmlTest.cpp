// Tests of the object-tree XML form: what an object writes (attributes, "id", children written
// whole), loading a tree back (children made by type name, "@" references, event attributes),
// failures that stay reported, and held-object cycles and depths that fail instead of
// overflowing the stack.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "foundation/Zu_Status.h"
#include "foundation/Zu_StrUtil.h"
#include "object/Zu_EventObject.h"
#include "object/Zu_ObjectArray.h"
#include "object/Zu_ObjectMap.h"
#include "object/Zu_ObjectPtr.h"
#include "object/Zu_ScriptFunction.h"
#include "object/Zu_TypeIdentity.h"
#include "object/Zu_XmlDoc.h"
#include "value/Zu_Variant.h"

namespace {

std::string Str(const Zu_XString& s)
{
    const char* p = static_cast<const char*>(s);
    return p ? std::string(p) : std::string();
}

// A component: properties of each kind the form treats differently, named variables, a parent,
// and children of its own type made by name.
class Widget : public Zu_Object {
    ZU_DECLARE_TYPE_IDENTITY()
    ZU_DECLARE_PROP_MAP()

public:
    ~Widget() override { m_panel.Release(); }
    const char* GetName() const override { return m_name.IsEmpty() ? nullptr : static_cast<const char*>(m_name); }
    void SetName(const char* name) override { m_name.Set(name, -1); }
    Zu_Object* GetParentObject() const override { return m_parent; }
    void SetParentObject(const Zu_Object* parent) override { m_parent = const_cast<Zu_Object*>(parent); }
    Zu_Object* CreateChildObject(const char* typeName) override
    {
        if (zu_nullstrcmp(typeName, "Widget") == 0)
            return new Widget();
        if (zu_nullstrcmp(typeName, "ObjectArray") == 0)
            return new Zu_ObjectArrayObject();
        return Zu_Object::CreateChildObject(typeName);
    }
    int32_t GetVariable(const Zu_XString& name, Zu_Variant& out, int) const override
    {
        auto it = m_vars.find(Str(name));
        if (it == m_vars.end())
            return ZU_E_NOVARIABLE;
        out.SetValue(it->second);
        return 0;
    }
    using Zu_Object::AddVariable;
    int32_t AddVariable(const Zu_XString& name, const Zu_Variant& value, int) override
    {
        m_vars[Str(name)] = value;
        return 0;
    }

    int32_t get_name(Zu_Variant& out) { return Text(m_name, out); }
    int32_t get_width(Zu_Variant& out)
    {
        out.Set(m_width);
        return 0;
    }
    int32_t set_width(const Zu_Variant& v)
    {
        m_width = v.ToInt32();
        return 0;
    }
    int32_t get_title(Zu_Variant& out) { return Text(m_title, out); }
    int32_t set_title(const Zu_Variant& v) { return SetText(m_title, v); }
    int32_t get_color(Zu_Variant& out) { return Text(m_color, out); }
    int32_t set_color(const Zu_Variant& v) { return SetText(m_color, v); }
    int32_t get_label(Zu_Variant& out) { return Text(m_label, out); }
    int32_t set_label(const Zu_Variant& v) { return SetText(m_label, v); }
    int32_t get_panel(Zu_Variant& out)
    {
        if (!m_panel.IsNull())
            out.SetObject(m_panel.GetPtr(), 0);
        return 0;
    }
    int32_t set_panel(const Zu_Variant& v)
    {
        m_panel.Assign(v.ToObject());
        return 0;
    }
    int32_t get_items(Zu_Variant& out)
    {
        if (!m_items.IsNull())
            out.SetObject(m_items.GetPtr(), 0);
        return 0;
    }
    int32_t set_items(const Zu_Variant& v)
    {
        m_items.Assign(v.ToObject());
        return 0;
    }
    int32_t get_click(Zu_Variant& out)
    {
        out.SetObject(m_click.GetPtr(), 0);
        return 0;
    }
    Zu_EventObject& Click() { return *static_cast<Zu_EventObject*>(m_click.GetPtr()); }

    Zu_XString m_name, m_title, m_color, m_label;
    int32_t m_width = 0;
    Zu_ObjectPtr m_panel, m_items;
    Zu_Object* m_parent = nullptr;
    std::map<std::string, Zu_Variant> m_vars;
    Zu_ObjectPtr m_click{new Zu_EventObject()};

private:
    static int32_t Text(const Zu_XString& s, Zu_Variant& out)
    {
        if (!s.IsEmpty())
            out.Set(s);
        return 0;
    }
    static int32_t SetText(Zu_XString& s, const Zu_Variant& v)
    {
        s = v.GetString();
        return 0;
    }
};

const char s_typeNameWidget[] = "Widget";

using W = Widget;
const _MAP_OBJPROP_INFO s_widgetProps[] = {
    //              name       id  flags                                 getter         setter        type kind default
    ZU_PROP_ROW_EX("name",     1,  ZU_PROP_READONLY | ZU_PROP_NOSAVE_20, &W::get_name,  nullptr,      "", 1,   nullptr),
    ZU_PROP_ROW_EX("width",    2,  0,                                    &W::get_width, &W::set_width, "", 3,  "0"),
    ZU_PROP_ROW_EX("title",    3,  0,                                    &W::get_title, &W::set_title, "", 6,  nullptr),
    ZU_PROP_ROW_EX("secret",   4,  ZU_PROP_DONTENUM,                     &W::get_title, &W::set_title, "", 6,  nullptr),
    ZU_PROP_ROW_EX("size",     5,  0,                                    &W::get_width, nullptr,      "", 3,   nullptr),
    ZU_PROP_ROW_EX("color",    6,  ZU_PROP_VARREF,                       &W::get_color, &W::set_color, "", 101, nullptr),
    ZU_PROP_ROW_EX("label",    7,  0,                                    &W::get_label, &W::set_label, "", 101, nullptr),
    ZU_PROP_ROW_EX("panel",    8,  0,                                    &W::get_panel, &W::set_panel, "", 100, nullptr),
    ZU_PROP_ROW_EX("items",    9,  0,                                    &W::get_items, &W::set_items, "", 100, nullptr),
    ZU_PROP_ROW_EX("onClick",  10, ZU_PROP_EVENT,                        &W::get_click, nullptr,      "", 100, nullptr),
    ZU_MAP_END};

}  // namespace

ZU_IMPLEMENT_TYPE_IDENTITY(Widget, Zu_Object, s_typeNameWidget)
ZU_IMPLEMENT_PROP_MAP(Widget, Zu_Object, s_widgetProps)

namespace {

class Function : public Zu_ScriptFunction {
public:
    using Zu_Object::CallMethod;
    int32_t CallMethod(Zu_Object*, Zu_Object*, Zu_Object*, const Zu_Variant*, int, Zu_Variant&) override
    {
        return 0;
    }
};

// The object saved into a fresh document's root element, as text without declaration.
std::string Saved(Zu_Object* object, int32_t* status = nullptr)
{
    Zu_XmlDoc doc;
    EXPECT_EQ(1, doc.CreateLibXml2());
    Zu_XmlNode root(doc.GetRootNode());
    const int32_t st = object->SerializeXML(&root);
    if (status)
        *status = st;
    else
        EXPECT_EQ(0, st);
    Zu_XString text;
    root.SaveXML_NODECL(text, 0);
    return Str(text);
}

Widget* NewWidget(const char* name, Zu_ObjectPtr& hold)
{
    Widget* w = new Widget();
    hold.Assign(w);
    w->SetName(name);
    return w;
}

TEST(ObjectXml, SavesPropertiesAsAttributesAndHeldObjectsAsChildren)
{
    Zu_ObjectPtr hold;
    hold.Assign(new Zu_Object());
    EXPECT_EQ("<Object/>", Saved(hold));

    Widget* w = NewWidget("root", hold);
    w->m_width = 5;
    w->m_title.Set("a<b");
    w->m_color.Set("red");
    Zu_ObjectPtr holdPanel;
    Widget* panel = NewWidget("panel", holdPanel);  // named as its property: written whole
    panel->m_width = 7;
    w->m_panel.Assign(panel);
    Zu_ObjectArrayObject* items = new Zu_ObjectArrayObject();
    w->m_items.Assign(items);
    Zu_ObjectPtr holdItem;
    Widget* item = NewWidget("w1", holdItem);
    item->m_width = 0;  // the default: no attribute
    items->GetBody().Add(item);
    // "name" is written as "id" although read-only and not to be saved; the default width, the
    // empty texts, the not-enumerable, setter-less and event rows write nothing.
    EXPECT_EQ("<Widget id=\"root\" width=\"5\" title=\"a&lt;b\" color=\"red\">"
              "<Widget id=\"panel\" width=\"7\"/>"
              "<ObjectArray id=\"items\"><Widget id=\"w1\"/></ObjectArray>"
              "</Widget>",
              Saved(w));

    // A held object named otherwise and not default would give its own text; a default one
    // that is no object array is left out.
    panel->SetName("other");
    EXPECT_EQ("<Widget id=\"root\" width=\"5\" title=\"a&lt;b\" color=\"red\">"
              "<ObjectArray id=\"items\"><Widget id=\"w1\"/></ObjectArray></Widget>",
              Saved(w));

    Zu_XmlNode none;
    EXPECT_EQ(ZU_E_FAIL, w->SerializeXML(nullptr));
    EXPECT_EQ(ZU_E_FAIL, w->SerializeXML(&none));
    EXPECT_EQ(ZU_E_FAIL, w->SerializeXML_Properties(nullptr));
}

class ObjectXmlLoad : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_host = NewWidget("host", m_holdHost);
        m_host->m_vars["c"] = Zu_Variant(Zu_XString("blue"));
        m_function = new Function();
        m_host->m_vars["clicked"] = Zu_Variant(m_function);
    }
    // Loads the text into a new widget under the host; its result in status.
    Widget* Load(const char* text, int32_t& status)
    {
        EXPECT_EQ(1, m_doc.LoadXML(text, -1)) << text;
        Widget* w = NewWidget(nullptr, m_holdLoaded);
        Zu_XmlNode root(m_doc.GetRootNode());
        status = w->LoadObject(m_host, root);
        return w;
    }

    Zu_XmlDoc m_doc;
    Zu_ObjectPtr m_holdHost, m_holdLoaded;
    Widget* m_host = nullptr;
    Function* m_function = nullptr;
};

TEST_F(ObjectXmlLoad, MakesChildrenByTypeAndAssignsAttributes)
{
    int32_t status = 0;
    Widget* w = Load("<Widget id=\"root\" width=\"5\" title=\"T\" color=\"@c\" label=\"@c\" extra=\"x\">"
                     "<Widget id=\"panel\" width=\"7\" onClick=\"clicked\"/>"
                     "<Widget/>"
                     "<Gizmo id=\"bad\"/>"
                     "<Widget id=\"tail\" width=\"9\"/>"
                     "</Widget>",
                     status);
    // The child that could not be made is reported, though the ones after it load.
    EXPECT_EQ(ZU_E_FAIL, status);
    EXPECT_EQ(m_host, w->GetParentObject());
    EXPECT_STREQ("root", w->GetName());
    EXPECT_EQ(5, w->m_width);
    EXPECT_EQ("T", Str(w->m_title));
    EXPECT_EQ("blue", Str(w->m_color));  // the variable found up the parents
    EXPECT_EQ("@c", Str(w->m_label));    // a row without references keeps the text
    EXPECT_EQ("x", Str(w->m_vars["extra"].GetString()));

    auto* panel = dynamic_cast<Widget*>(w->m_panel.GetPtr());
    ASSERT_NE(nullptr, panel);
    EXPECT_EQ(w, panel->GetParentObject());
    EXPECT_EQ(7, panel->m_width);
    // The event attribute: the function found up the parents, its holder as target.
    EXPECT_STREQ("onClick", panel->Click().GetName());
    ASSERT_EQ(1, panel->Click().GetHandlerCount());
    EXPECT_EQ(m_host, panel->Click().GetHandler(0)->GetTarget());
    EXPECT_EQ(m_function, panel->Click().GetHandler(0)->GetFunction());

    auto* tail = dynamic_cast<Widget*>(w->m_vars["tail"].ToObject());
    ASSERT_NE(nullptr, tail);
    EXPECT_EQ(9, tail->m_width);
    EXPECT_EQ(0u, w->m_vars.count("bad"));

    // Saved again: what the properties hold.
    EXPECT_EQ("<Widget id=\"root\" width=\"5\" title=\"T\" color=\"blue\" label=\"@c\">"
              "<Widget id=\"panel\" width=\"7\"/></Widget>",
              Saved(w));
}

TEST_F(ObjectXmlLoad, RoundTripsAndAttachesNothingForAnUnknownFunction)
{
    int32_t status = -9;
    const char* text = "<Widget id=\"a\" width=\"3\" color=\"c\">"
                       "<Widget id=\"panel\" title=\"p\"><Widget id=\"panel\" width=\"1\"/></Widget>"
                       "</Widget>";
    Widget* w = Load(text, status);
    EXPECT_EQ(0, status);
    EXPECT_EQ(text, Saved(w));
    EXPECT_STREQ(Widget::_TypeName(), w->GetTypeName());
    w = Load("<Widget id=\"x\" onClick=\"nobody\"/>", status);
    EXPECT_EQ(0, status);
    EXPECT_EQ(0, w->Click().GetHandlerCount());

    // A child element without any "id" cannot be stored: reported.
    Load("<Widget><Widget width=\"1\"/></Widget>", status);
    EXPECT_EQ(ZU_E_FAIL, status);
    // Nothing to load: 0.
    Zu_XmlNode none;
    EXPECT_EQ(0, m_host->LoadObject(nullptr, none));
    EXPECT_EQ(ZU_E_FAIL, m_host->LoadChildItem(nullptr, none));
}

TEST(ObjectXml, HeldObjectCyclesAndDeepTreesFailWithAStatus)
{
    Zu_ObjectPtr holdA, holdB;
    Widget* a = NewWidget("panel", holdA);
    Widget* b = NewWidget("panel", holdB);
    a->m_panel.Assign(b);
    b->m_panel.Assign(a);
    int32_t status = 0;
    EXPECT_EQ("<Widget id=\"panel\"/>", Saved(a, &status));  // the child that failed is gone
    EXPECT_EQ(ZU_E_FAIL, status);
    b->m_panel.Release();
    EXPECT_EQ("<Widget id=\"panel\"><Widget id=\"panel\"/></Widget>", Saved(a));

    // A chain deeper than any tree the form saves: refused, not a stack overflow.
    Zu_ObjectPtr holdChain;
    Widget* chain = NewWidget("panel", holdChain);
    Widget* last = chain;
    for (int i = 0; i < 1500; ++i) {
        Widget* next = new Widget();
        next->SetName("panel");
        last->m_panel.Assign(next);
        last = next;
    }
    Saved(chain, &status);
    EXPECT_EQ(ZU_E_FAIL, status);
}

}  // namespace

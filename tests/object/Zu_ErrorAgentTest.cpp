// Tests of the error-message catalogue: categories and their ranges, lookup and its text cache,
// filters, redefinitions and the formatted messages.
#include "object/Zu_ErrorAgent.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/Zu_File.h"
#include "foundation/Zu_Status.h"
#include "foundation/Zu_TempDirTestUtil.h"
#include "value/Zu_VariantArray.h"

namespace {

// Feeds small XML catalogues to an error agent and checks which text, range or failure comes back
// for a code. Str and Xml convert between std::string and the agent's string and buffer types. The
// fixture loads kCatalogue into a fresh agent, and its tests go through Msg, which turns a failed
// lookup into "(none)". Lookups change the agent, since a text once found is kept, so the order of
// calls inside a test is part of what it checks. The last test starts from an agent with nothing
// loaded.
std::string Str(const Zu_XString& s) { return std::string(s.GetDataPtr() ? s.GetDataPtr() : "", size_t(s.GetLength())); }

// The buffer is given the text's length without a terminating null. Callers build it inside the
// call that consumes it, so a temporary string made from a literal lives until that call returns.
Zu_Buffer Xml(const std::string& text)
{
    return Zu_Buffer(reinterpret_cast<const unsigned char*>(text.data()), int(text.size()));
}

// 0x85000116 is -2063597290 and 0x85000001 is -2063597567 as signed numbers.
const char kCatalogue[] = R"(<errordefine>
  <Info>
    <Category id="Script" errorstart="-2063597290" errorend="-2063597567" warningstart="1" warningend="100"/>
    <CATEGORY id="Hex" errorstart="0x85000116" errorend="0x85000001"/>
    <Category id="Swapped" errorstart="-2063597567" errorend="-2063597290"/>
    <Category id="Script" errorstart="0" errorend="0"/>
  </Info>
  <Data>
    <Group id="Script">
      <Errors>
        <E id="0x85000107" msg="Index %d out of range in %s"/>
        <E id="0x8500001A" msg="Bad number"/>
        <E id="0x85000001" msg=""/>
        <E id="0x85000002" msg="%n%s%s%s%s%s%s%s%s"/>
        <E id="" msg="no key"/>
      </Errors>
      <Warnings>
        <W id="0x0000001A" msg="Warning twenty-six"/>
      </Warnings>
    </Group>
    <Group id="Dom">
      <Errors>
        <E id="0x85000107" msg="Dom index"/>
        <E id="0x85000006" msg="Dom syntax"/>
      </Errors>
    </Group>
  </Data>
  <Info><Category id="Late" errorstart="0" errorend="-1"/></Info>
</errordefine>)";

class Zu_ErrorAgentTest : public Zu_TempDirTest {
protected:
    // The base class sets up first. The fatal assertion stops a test whose catalogue did not load,
    // as its later checks would mean nothing.
    void SetUp() override
    {
        Zu_TempDirTest::SetUp();
        ASSERT_EQ(1, m_agent.Init(Zu_XString("catalogue.xml"), Xml(kCatalogue)));
    }
    // "(none)" stands for a return of 0, so a missing message differs from an empty one. "unset"
    // would show up if the agent reported success without writing the output.
    std::string Msg(const char* category, int32_t code)
    {
        Zu_XString out("unset");
        return m_agent.GetMsg(Zu_XString(category), code, out) ? Str(out) : "(none)";
    }

    // GoogleTest builds a new fixture for each test, so kept texts, filters and redefinitions do
    // not carry over.
    Zu_ErrorAgent m_agent;
};

TEST_F(Zu_ErrorAgentTest, ReadsTheCategoriesBeforeData)
{
    // Script, Hex and Swapped remain; the tag spelled CATEGORY counts too.
    EXPECT_EQ(3, m_agent.GetCategoryCount());  // a repeated id and "Info" after "Data" are not read
    EXPECT_STREQ("Script", m_agent.GetCategory(0)->GetName());
    EXPECT_EQ(nullptr, m_agent.GetCategory(3));
    EXPECT_EQ(nullptr, m_agent.GetCategory(Zu_XString("Late")));
    const Zu_ErrorCategory* script = m_agent.GetCategory(Zu_XString("Script"));
    ASSERT_NE(nullptr, script);
    EXPECT_EQ(int32_t(0x85000116u), script->GetErrorStart());
    EXPECT_EQ(100, script->GetWarningEnd());
    // Error ranges run downwards from start to end: 0x85000107 is -2063597305, which lies between
    // -2063597290 and -2063597567.
    EXPECT_EQ(1, script->Contains(ZU_E_BADSTORE));
    EXPECT_EQ(1, script->Contains(26));
    EXPECT_EQ(0, script->Contains(ZU_E_STACKFULL));  // 0x8500011F lies past the start
    // Hexadecimal text above 0x7FFFFFFF saturates instead of turning negative.
    EXPECT_EQ(INT32_MAX, m_agent.GetCategory(1)->GetErrorStart());
    // With start below end, no code can be at most the start and at least the end, so the range is
    // empty.
    EXPECT_EQ(0, m_agent.GetCategory(Zu_XString("Swapped"))->Contains(ZU_E_BADSTORE));
    EXPECT_TRUE(m_agent.GetCategory(0)->IsInstanceOf("ErrorCategory"));
    EXPECT_EQ("catalogue.xml", Str(m_agent.GetFilePath()));
}

TEST_F(Zu_ErrorAgentTest, LooksUpTextsAndKeepsThemForEveryCategory)
{
    EXPECT_EQ("Index %d out of range in %s", Msg("", ZU_E_BADSTORE));
    EXPECT_EQ("Bad number", Msg("script", ZU_E_BADNUMBER));  // category id case ignored
    EXPECT_EQ("Warning twenty-six", Msg("", 26));            // upper-case digits in the file match
    // An empty category searches the first one, Script, and this code's text is only in the Dom
    // group. The check must come before the Dom lookup below, which makes the same call succeed.
    EXPECT_EQ("(none)", Msg("", ZU_E_SYNTAX));  // not in the first category
    // Dom has a group under Data but no Category entry; a group id is enough for a lookup.
    EXPECT_EQ("Dom syntax", Msg("Dom", ZU_E_SYNTAX));
    // A text once found is kept and served under any category.
    EXPECT_EQ("Index %d out of range in %s", Msg("Dom", ZU_E_BADSTORE));
    EXPECT_EQ("Dom syntax", Msg("", ZU_E_SYNTAX));
    // Code 0 has an empty key, which must not match the catalogue entry whose id is empty.
    EXPECT_EQ("(none)", Msg("", 0));
    EXPECT_EQ("(none)", Msg("Nowhere", ZU_E_THROWN));
    EXPECT_EQ("(none)", Msg("", 27));
    Zu_XString out;
    EXPECT_EQ(1, m_agent.GetMsg(ZU_E_BADNUMBER, out));
    EXPECT_EQ("Bad number", Str(out));
    // Keys are padded to eight lower-case digits, and a negative code is written as its unsigned
    // 32-bit value.
    EXPECT_EQ("0x0000001a", Str(ZuErrorMsgKey(26)));
    EXPECT_EQ("0x85000001", Str(ZuErrorMsgKey(ZU_E_TYPEMISMATCH)));
    EXPECT_EQ("", Str(ZuErrorMsgKey(0)));
}

TEST_F(Zu_ErrorAgentTest, AFilterSilencesItsCategory)
{
    EXPECT_EQ(0, m_agent.IsFilteredCode(ZU_E_BADSTORE));
    ASSERT_EQ(1, m_agent.SetFilter(Zu_XString("Script"), 1));
    EXPECT_EQ(1, m_agent.IsFilteredCode(ZU_E_BADSTORE));
    // The filter covers the category's errors and its warnings alike, although both texts are in
    // the catalogue.
    EXPECT_EQ("(none)", Msg("", ZU_E_BADSTORE));
    EXPECT_EQ("(none)", Msg("", 26));
    Zu_XString id;
    int filter = 0;
    EXPECT_EQ(1, m_agent.GetFilter(0, id, filter));
    EXPECT_EQ("Script", Str(id));
    EXPECT_EQ(1, filter);
    // Index 0 is Script, so this undoes the filter set by id above.
    EXPECT_EQ(1, m_agent.SetFilter(0, 0));
    EXPECT_EQ("Bad number", Msg("", ZU_E_BADNUMBER));
    // Only indexes 0 to 2 exist; setting a filter on another one reports 0.
    EXPECT_EQ(0, m_agent.SetFilter(9, 1));
    EXPECT_EQ(0, m_agent.GetFilter(Zu_XString("Nowhere"), filter));
    // This is 0x85000000, one below Script's last error code, so no category's range holds it.
    EXPECT_EQ(0, m_agent.IsFilteredCode(ZU_E_TYPEMISMATCH - 1));
}

TEST_F(Zu_ErrorAgentTest, FormatsMessagesWithTypedParameters)
{
    Zu_Variant args[] = {Zu_Variant(int32_t(7)), Zu_Variant(Zu_XString("list"))};
    Zu_XString out;
    ASSERT_EQ(1, m_agent.GetMsg(Zu_XString(), ZU_E_BADSTORE, "f.cpp", 12, args, 2, out));
    EXPECT_EQ("Index 7 out of range in list", Str(out));
    // Without parameters, %d becomes 0 and %s becomes empty text.
    ASSERT_EQ(1, m_agent.GetMsg(Zu_XString(), ZU_E_BADSTORE, "f.cpp", 12, nullptr, 0, out));
    EXPECT_EQ("Index 0 out of range in ", Str(out));
    // A message that would read arguments it was never given reads none.
    ASSERT_EQ(1, m_agent.GetMsg(Zu_XString(), ZU_E_NOTAVAILABLE, "f.cpp", 12, args, 1, out));
    // The text holds %n and eight %s. The %n is copied as plain text and uses up no parameter, the
    // first %s takes the 7, and the other seven come out empty.
    EXPECT_EQ("%n7", Str(out));

    // The catalogue's entry for this code has an empty msg. The call still returns 1 and builds a
    // substitute from the file and line.
    ASSERT_EQ(1, m_agent.GetMsg(Zu_XString(), ZU_E_TYPEMISMATCH, "f.cpp", 12, nullptr, 0, out));
    EXPECT_EQ("[f.cpp][line:12] ErrorMsg is not found", Str(out));
    ASSERT_EQ(1, m_agent.GetMsg(Zu_XString(), ZU_E_TYPEMISMATCH, 3, "f.cpp", 12, nullptr, 0, out));
    EXPECT_EQ("[f.cpp][line:12][thread:3 ErrorMsg is not found", Str(out));
    EXPECT_EQ(0, m_agent.GetMsg(Zu_XString(), ZU_E_THROWN, "f.cpp", 12, nullptr, 0, out));

    Zu_VariantArray params;
    params.Add(Zu_Variant(int32_t(3)));
    params.Add(Zu_Variant(Zu_XString("row")));
    ASSERT_EQ(1, m_agent.GetMsg(Zu_XString(), ZU_E_BADSTORE, "f.cpp", 12, params, out));
    EXPECT_EQ("Index 3 out of range in row", Str(out));
}

TEST_F(Zu_ErrorAgentTest, RedefinitionsCountOnlyBeforeTheFirstLookup)
{
    EXPECT_EQ("Index %d out of range in %s", Msg("", ZU_E_BADSTORE));  // kept from now on
    const char redefinition[] = R"(<any><Data><G id="Script"><Errors>
        <E id="0x85000107" msg="too late"/><E id="0X8500001A" msg="Number redefined"/>
      </Errors><Warnings><W id="0x0000001a" msg="W26 redefined"/></Warnings></G></Data></any>)";
    // The root and group tags here have arbitrary names, and the empty group argument still
    // reaches Script's entries. The key written with 0X matches as well.
    EXPECT_EQ(1, m_agent.LoadRedefinedErrors(Zu_XString("r.xml"), Zu_XString(), Xml(redefinition)));
    EXPECT_EQ("Index %d out of range in %s", Msg("", ZU_E_BADSTORE));
    EXPECT_EQ("Number redefined", Msg("", ZU_E_BADNUMBER));
    EXPECT_EQ("W26 redefined", Msg("Dom", 26));
    EXPECT_EQ("r.xml", Str(m_agent.GetFilePath()));
    EXPECT_EQ(0, m_agent.LoadRedefinedErrors(Zu_XString("r.xml"), Zu_XString(), Xml("<broken")));
    // A group id that the document lacks still returns 1, unlike the malformed text above.
    EXPECT_EQ(1, m_agent.LoadRedefinedErrors(Zu_XString("r.xml"), Zu_XString("Missing"), Xml(redefinition)));
}

TEST_F(Zu_ErrorAgentTest, RedefinitionFilesSelectTheirGroup)
{
    WriteBytes("redefine.xml", R"(<ErrorReDefine>
        <Group id="other"><Error id="0x85000006" msg="wrong group"/></Group>
        <Group id="Site"><error id="0x85000006" msg="Site syntax"/><Warning id="0x0000001A" msg="Site W26"/>
          <Note id="0x85000002" msg="skipped"/></Group>
        <Group><Error id="0x85000004" msg="no id"/></Group>
      </ErrorReDefine>)");
    // The group id is compared without regard to case. Taking the first group instead would give
    // "wrong group" below.
    EXPECT_EQ(1, m_agent.InitRedefineErrors(Zu_XString(Path("redefine.xml").c_str()), Zu_XString("site")));
    EXPECT_EQ("Site syntax", Msg("Dom", ZU_E_SYNTAX));
    EXPECT_EQ("Site W26", Msg("", 26));
    // Note is neither Error nor Warning, so its entry is skipped and the catalogue's own text
    // remains.
    EXPECT_EQ("%n%s%s%s%s%s%s%s%s", Msg("", ZU_E_NOTAVAILABLE));
    EXPECT_EQ(1, m_agent.InitRedefineErrors(Zu_XString(Path("redefine.xml").c_str()), Zu_XString()));
    EXPECT_EQ(0, m_agent.InitRedefineErrors(Zu_XString(Path("missing.xml").c_str()), Zu_XString()));
    EXPECT_EQ(0, m_agent.InitRedefineErrors(Zu_XString(), Zu_XString()));
    WriteBytes("wrongroot.xml", "<Other><Group id=\"x\"/></Other>");
    // The group id matches, but the root element is not ErrorReDefine, so the file is refused.
    EXPECT_EQ(0, m_agent.InitRedefineErrors(Zu_XString(Path("wrongroot.xml").c_str()), Zu_XString("x")));

    Zu_ErrorAgent notLoaded;
    // The same file and group loaded above; here they fail because this agent has no catalogue
    // yet.
    EXPECT_EQ(0, notLoaded.InitRedefineErrors(Zu_XString(Path("redefine.xml").c_str()), Zu_XString("Site")));
}

TEST(Zu_ErrorAgent, WhatIsNotACatalogueLoadsNothing)
{
    Zu_ErrorAgent agent;
    Zu_XString out;
    EXPECT_EQ(0, agent.GetMsg(ZU_E_BADSTORE, out));  // before Init
    EXPECT_EQ(0, agent.Init(Zu_XString("x"), Xml("<ErrorDefineX/>")));
    // Elements left unclosed make the whole document fail, even though its root name is right.
    EXPECT_EQ(0, agent.Init(Zu_XString("x"), Xml("<ErrorDefine><Data>")));
    EXPECT_EQ(0, agent.Init(Zu_XString("x"), Zu_Buffer()));
    EXPECT_EQ(0, agent.GetMsg(ZU_E_BADSTORE, out));
    // The root name is accepted in this case as well as in lower case, and a group without an id
    // serves lookups that name no category.
    ASSERT_EQ(1, agent.Init(Zu_XString("x"), Xml(R"(<ErrorDefine><Data><G><Errors>
        <E id="0x85000107" msg="found"/></Errors></G></Data>
        <Info><Category id="A" errorstart="0" errorend="-2147483647"/></Info></ErrorDefine>)")));
    EXPECT_EQ(0, agent.GetCategoryCount());  // "Info" after "Data": never filtered
    EXPECT_EQ(1, agent.GetMsg(ZU_E_BADSTORE, out));
    EXPECT_EQ("found", Str(out));
    // Clear must drop the text just looked up too, not only the loaded document, or the next
    // lookup would still succeed.
    agent.Clear();
    EXPECT_EQ(0, agent.GetMsg(ZU_E_BADSTORE, out));
    EXPECT_EQ("", Str(agent.GetFilePath()));
}

}  // namespace

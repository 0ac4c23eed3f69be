// Texts that cannot be made whole: past the size limit, or with the pool refusing the blocks a
// result needs. Every such operation fails with ZU_E_NOTAVAILABLE, which a catch part sees; none
// gives a shorter or empty text.
#include <gtest/gtest.h>

#include <string>

#include "ScriptLib/run/Zu_ScriptHostTestUtil.h"
#include "foundation/Zu_Status.h"
#include "platform/heap/ZuMemAlloc.h"

namespace {

// What a catch part makes of a failure: "refused" for ZU_E_NOTAVAILABLE.
std::string Caught(const char* expression)
{
    return std::string("var r;\ntry { r = ") + expression +
           "; } catch (e) { r = e.number == -2063597566 ? 'refused' : 'other ' + e.number; }\nr";
}

// A result's text, or its length when it is too long to show.
std::string Shown(const Zu_Variant& result)
{
    const std::string text = TextOf(result);
    return text.size() <= 40 ? text : "a text of " + std::to_string(text.size()) + " bytes";
}

// The pool refuses blocks of 1 MiB and more while a case runs. The texts the cases start from
// are made before: s is 2^20 "x" (its block just above the limit, so a copy of it is refused),
// w is "q" + s, p is " " + s.
class RefusedBlocks : public ::testing::TestWithParam<ScriptRunCase> {
protected:
    void SetUp() override
    {
        Zu_Variant made;
        ASSERT_EQ(0, host.Run("var s = 'x'; for (var i = 0; i < 20; i++) s = s + s;\n"
                              "var w = 'q' + s, p = ' ' + s; s.length", made));
        ASSERT_EQ("1048576", TextOf(made));
        ZuMemRefuseFrom(1 << 20);
    }
    void TearDown() override { ZuMemRefuseFrom(0); }

    ScriptHost host{Hooks::ErrorObjects};
};

TEST_P(RefusedBlocks, FailWithAStatus)
{
    const ScriptRunCase& c = GetParam();
    const std::string source = Caught(c.source);
    Zu_Variant result;
    ASSERT_EQ(c.status, host.Run(source.c_str(), result)) << c.source;
    EXPECT_EQ(c.text, Shown(result)) << c.source;
}

INSTANTIATE_TEST_SUITE_P(Strings, RefusedBlocks, ::testing::Values(
    ScriptRunCase{"s + s", 0, "refused"},
    ScriptRunCase{"s + 1", 0, "refused"},
    ScriptRunCase{"s + s + s + s", 0, "refused"},
    ScriptRunCase{"(function () { var t = s; t += 'y'; return t; })()", 0, "refused"},
    ScriptRunCase{"(function () { var t = s; try { t += 'y'; } catch (e) { return t.length; } })()", 0, "1048576"},
    ScriptRunCase{"s.toUpperCase()", 0, "refused"},
    ScriptRunCase{"(s + s + s).toUpperCase()", 0, "refused"},
    ScriptRunCase{"s.toLowerCase().length", 0, "1048576"},  // nothing to map: the text is shared
    ScriptRunCase{"s.slice(1)", 0, "refused"},
    ScriptRunCase{"s.substr(1)", 0, "refused"},
    ScriptRunCase{"s.substring(0, 4)", 0, "xxxx"},
    ScriptRunCase{"s.concat('y')", 0, "refused"},
    ScriptRunCase{"w.replace('q', 'y')", 0, "refused"},
    ScriptRunCase{"w.replace(new RegExp('q'), '')", 0, "refused"},
    ScriptRunCase{"w.replace(new RegExp('q'), '$\\'')", 0, "refused"},
    ScriptRunCase{"w.split('q')", 0, "refused"},
    ScriptRunCase{"s.split('q').length", 0, "1"},  // the one part is the text itself
    ScriptRunCase{"w.match(new RegExp('x+'))", 0, "refused"},
    ScriptRunCase{"new RegExp('x+').exec(w)", 0, "refused"},
    ScriptRunCase{"s.padLeft(1048580, 'y')", 0, "refused"},
    ScriptRunCase{"p.trim()", 0, "refused"},
    ScriptRunCase{"[s, s].join('')", 0, "refused"},
    ScriptRunCase{"escape(s)", 0, "refused"}));

// Doubling a text reaches the size limit (2^31 - 18 bytes) at 2^31: that join fails, the text
// before it stays whole.
TEST(TextSizeLimit, DoublingPastTheLimitFails)
{
    ScriptHost host(Hooks::ErrorObjects);
    Zu_Variant result;
    ASSERT_EQ(0, host.Run("var s = 'x'; for (var i = 0; i < 30; i++) s = s + s;\n"
                          "var r;\ntry { s = s + s; r = 'joined'; }"
                          " catch (e) { r = e.number == -2063597566 ? 'refused' : 'other ' + e.number; }\n"
                          "r + ' ' + s.length", result));
    EXPECT_EQ("refused 1073741824", Shown(result));
}

}  // namespace

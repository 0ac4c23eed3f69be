// Tests of the status codes: script-facing codes are negative, distinct and inside their range.
#include <gtest/gtest.h>

#include <set>

#include "foundation/Zu_Status.h"

namespace {

// Checks the script-facing status codes against one table that lists them. The first test walks
// the table and asks that each code is negative, accepted by ZuIsScriptStatus and not met before.
// The second feeds ZuIsScriptStatus chosen values at and beyond the edges of the accepted range.
// The two tests share no changing state, so their order does not matter.
constexpr int32_t kScriptCodes[] = {
    ZU_E_TYPEMISMATCH, ZU_E_NOTAVAILABLE, ZU_E_NOCONSTRUCTOR, ZU_E_NOTUSABLEOBJECT, ZU_E_SYNTAX,
    ZU_E_EXPECTCOLON, ZU_E_EXPECTSEMICOLON, ZU_E_EXPECTLPAREN, ZU_E_EXPECTRPAREN, ZU_E_EXPECTRBRACKET,
    ZU_E_EXPECTLBRACE, ZU_E_EXPECTRBRACE, ZU_E_EXPECTASSIGN, ZU_E_INVALIDCHAR, ZU_E_UNTERMSTRING,
    ZU_E_UNTERMCOMMENT, ZU_E_BADRETURN, ZU_E_BADBREAK, ZU_E_BADCONTINUE, ZU_E_EXPECTWHILE, ZU_E_DUPCASE,
    ZU_E_NOLABEL, ZU_E_DUPDEFAULT, ZU_E_BADNUMBER, ZU_E_NOCATCH, ZU_E_ELSEWITHOUTIF, ZU_E_BADSWITCH,
    ZU_E_CLASSOUTSIDEPASS, ZU_E_DUPMEMBER, ZU_E_BADDECLARATION, ZU_E_PARSETEXT, ZU_E_NOTHIS,
    ZU_E_UNDEFINED, ZU_E_DUPCONSTRUCTOR, ZU_E_EXTENDSFINAL, ZU_E_NOYIELD, ZU_E_SUPEROUTSIDE,
    ZU_E_ACCESSORPARAMS, ZU_E_TOOMANYARGS, ZU_E_VOIDRETURN, ZU_E_NOSUPERCLASS, ZU_E_BADSUPER,
    ZU_E_EXPECTCOMMA, ZU_E_EXPECTARRAYCOMMA, ZU_E_NOTPROPERTY, ZU_E_NOTFINITE, ZU_E_THROWNOVALUE,
    ZU_E_ASSIGNTHIS, ZU_E_NOTFUNCTION, ZU_E_CALLEENOTOBJECT, ZU_E_EXPECTINCLUDESTR, ZU_E_NOTOBJECT,
    ZU_E_BADSTORE, ZU_E_UNRESOLVED, ZU_E_DIGITSRANGE, ZU_E_BADINDEX, ZU_E_NOTCLASSORPROP, ZU_E_BADEVAL,
    ZU_E_ARGMISSING, ZU_E_BADPARAMNAME, ZU_E_READONLY, ZU_E_WRITEONLY, ZU_E_THROWN, ZU_E_REGEXPPAREN,
    ZU_E_REGEXPBRACKET, ZU_E_REGEXPCLASS, ZU_E_REGEXPSYNTAX, ZU_E_REGEXPREPEAT, ZU_E_STACKFULL,
    ZU_E_LETINSWITCH, ZU_E_CATCHWITHOUTTRY, ZU_E_CASEOUTSIDE, ZU_E_DEFAULTOUTSIDE, ZU_E_REDECLARED,
    ZU_E_EXPECTIDENT, ZU_E_PARSE, ZU_E_INCLUDENOCONTEXT, ZU_E_INCLUDEFAILED, ZU_E_INCLUDENOTTOP,
    ZU_E_BADURI, ZU_E_ARGREQUIRED, ZU_E_BUILTINCLASS,
};

TEST(Zu_Status, ScriptCodesAreNegativeDistinctAndInRange)
{
    std::set<int32_t> seen;
    for (int32_t code : kScriptCodes) {
        EXPECT_LT(code, 0) << std::hex << code;
        EXPECT_TRUE(ZuIsScriptStatus(code)) << std::hex << code;
        // insert() gives false in second when the value is already in the set, so two names with
        // one number fail here, at the later of the two.
        EXPECT_TRUE(seen.insert(code).second) << "duplicate " << std::hex << code;
    }
    // This count goes with the table: a code added there needs the number raised too.
    EXPECT_EQ(82u, seen.size());
    EXPECT_EQ(int32_t(0x85000116u), ZU_E_THROWN);
}

TEST(Zu_Status, RangeExcludesSuccessAndObjectModelCodes)
{
    struct Case { int32_t status; bool script; };
    // Both ends are tried from either side: 0x85000001 and 0x85FFFFFF are script codes, while
    // 0x85000000, 0x84FFFFFF and 0x86000000 are not. INT32_MIN shows that being negative is not
    // enough.
    const Case cases[] = {
        {ZU_S_OK, false},          {ZU_E_FAIL, false},        {ZU_E_NOVARIABLE, false},
        {ZU_E_NOMEMBER, false},    {int32_t(0x85000000u), false}, {int32_t(0x85000001u), true},
        {int32_t(0x85FFFFFFu), true}, {int32_t(0x86000000u), false}, {int32_t(0x84FFFFFFu), false},
        {INT32_MIN, false},        {INT32_MAX, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.script, ZuIsScriptStatus(c.status)) << std::hex << c.status;
}

}  // namespace

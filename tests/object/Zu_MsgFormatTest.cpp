// Tests of the typed message formatter: each conversion converts its own value, and a hostile
// message text can only produce text.
#include "object/Zu_MsgFormat.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

Zu_Variant Int(int32_t v) { return Zu_Variant(v); }
Zu_Variant Dbl(double v)
{
    Zu_Variant out;
    out.AssignDouble(v);
    return out;
}
Zu_Variant Str(const char* s) { return Zu_Variant(Zu_XString(s)); }

struct FormatCase {
    const char* format;
    std::vector<Zu_Variant> args;
    std::string text;
};

class MsgFormat : public ::testing::TestWithParam<FormatCase> {};

TEST_P(MsgFormat, ConvertsEachValueByItsConversion)
{
    const FormatCase& c = GetParam();
    Zu_XString out("old");
    int n = ZuFormatMessage(c.format, c.args.empty() ? nullptr : c.args.data(), int(c.args.size()), out);
    std::string got(out.GetDataPtr() ? out.GetDataPtr() : "", size_t(out.GetLength()));
    EXPECT_EQ(c.text, got) << c.format;
    EXPECT_EQ(int(c.text.size()), n) << c.format;
}

INSTANTIATE_TEST_SUITE_P(Zu_MsgFormat, MsgFormat, ::testing::Values(
    FormatCase{"Index %d out of range in %s", {Int(7), Str("list")}, "Index 7 out of range in list"},
    FormatCase{"%5.2f|%-4s|%04x|%X|%o|%u", {Dbl(3.14159), Str("ab"), Int(255), Int(171), Int(8), Int(-1)},
               " 3.14|ab  |00ff|AB|10|4294967295"},
    // The value follows the conversion, not its type: text for %d, a number for %s.
    FormatCase{"%d %s %f", {Str("42"), Int(5), Str("2.5")}, "42 5 2.500000"},
    // Missing values read as 0 and "".
    FormatCase{"[%s][%d][%.1f]", {}, "[][0][0.0]"},
    // What a message could use to reach memory stays text.
    FormatCase{"%n%p%q|%s%s%s%s", {}, "%n%p%q|"},
    FormatCase{"100%% and a last %", {}, "100% and a last %"},
    FormatCase{"%*d|%-*d|%.*s", {Int(5), Int(42), Int(-3), Int(1), Int(2), Str("abc")}, "   42|1  |ab"},
    FormatCase{"%.3s|%.2s", {Str("h\xC3\xA9llo"), Str("h\xC3\xA9llo")}, "h\xC3\xA9|h"},  // never half a character
    FormatCase{"%lld %I64d %hd %ld", {Int(1), Int(2), Int(3), Int(4)}, "1 2 3 4"},
    FormatCase{"%c%c%c", {Int(65), Int(0), Int(66)}, "AB"},
    FormatCase{nullptr, {Int(1)}, ""}));

TEST(Zu_MsgFormat, HugeWidthsAndPrecisionsAreCut)
{
    Zu_Variant args[] = {Int(1), Dbl(1e308), Str("x")};
    Zu_XString out;
    ZuFormatMessage("%99999999999d", args, 1, out);
    EXPECT_EQ(512, out.GetLength());
    ZuFormatMessage("%.99999f", args + 1, 1, out);
    EXPECT_EQ(309 + 1 + 512, out.GetLength());
    ZuFormatMessage("%2000000000s", args + 2, 1, out);
    EXPECT_EQ(512, out.GetLength());
}

}  // namespace

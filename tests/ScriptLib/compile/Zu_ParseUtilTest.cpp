// Tests of the script tokeniser: token sequences, numbers, strings, comments, lines, bad text.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ScriptLib/compile/Zu_ParseUtil.h"
#include "foundation/Zu_Status.h"

namespace {

// Feeds short script texts to a tokeniser record and checks what it reports: token code, byte
// length, position, line and number value. The usual path is a table row, then Attach, then
// repeated NextToken calls, with the caller adding the returned length to m_nPos between calls.
// Tokenize wraps that loop and can run on a caller's record, so a test may look at the state left
// behind. Later tests cover the record's initial state, its operation list and its statement
// contexts. The last group calls static scanners that work on a plain pointer and length and need
// no record.
struct Token {
    int code;
    int length;
    // The vector comparison in ReadsTheTokensInOrder goes through this operator, so a sequence
    // matches only when the number of tokens, their codes and their lengths all agree.
    bool operator==(const Token& other) const { return code == other.code && length == other.length; }
};

// Lets a failed comparison print readable tokens. It sits in the same unnamed namespace as Token,
// where argument-dependent lookup finds it.
std::ostream& operator<<(std::ostream& os, const Token& t)
{
    // Codes are printed in hex. The stream has to return to decimal before the length, or a length
    // of 10 would show as "a".
    return os << "{0x" << std::hex << t.code << std::dec << ", " << t.length << "}";
}

// Every token up to and including the first one that is 0 or a failure (its length is 0).
std::vector<Token> Tokenize(const std::string& text, Zu_ParseUtil* record = nullptr)
{
    // Used when the caller passes no record. With a record, position, line and valid length stay
    // readable after the return.
    Zu_ParseUtil own;
    Zu_ParseUtil& pu = record ? *record : own;
    Zu_ExprOpList list;
    // The last argument 0 asks for an emptied list;
    // AttachWithoutKeepEmptiesTheListButKeepsItsPages shows the difference to 1.
    pu.Attach(text.data(), int(text.size()), &list, 0);
    std::vector<Token> tokens;
    // The bound ends the loop even if a positive code came back with length 0, which would leave
    // m_nPos in place and repeat the same token.
    for (int guard = 0; guard < 1000; ++guard) {
        // Starts at -1 so that a call that leaves the length unwritten differs from the 0 expected
        // at the end or on failure.
        int length = -1;
        const int code = pu.NextToken(&length);
        tokens.push_back({code, length});
        // Zero means the end of the text and a negative code a failure. The token is stored before
        // this test, so the expected lists must include that last entry.
        if (code <= 0)
            break;
        // NextToken moves m_nPos over blanks and comments to the start of the token but not over
        // the token itself. Without this step the next call would return the same token again.
        pu.m_nPos += length;
    }
    return tokens;
}

struct TokenCase {
    const char* label;
    // A std::string rather than a C string, because one case holds a zero byte in the middle and
    // needs its size of 3 kept.
    std::string source;
    std::vector<Token> tokens;  // the last one is 0 or the failure
};

class TokenSequence : public ::testing::TestWithParam<TokenCase> {};

TEST_P(TokenSequence, ReadsTheTokensInOrder)
{
    const TokenCase& c = GetParam();
    // The label tells rows apart in a failure message, where the source may hold unprintable
    // bytes.
    EXPECT_EQ(c.tokens, Tokenize(c.source)) << c.label;
}

// The normal end of a text: code 0 with length 0. A failure also has length 0, so the code alone
// separates the two.
const Token kEnd{0, 0};

// The longest operator wins: ">>>=" is one token of length 4, not ">>>" and "=". Blanks in the
// sources keep neighbours apart; "== =" written without one would read as "===". Two spellings may
// share a code, as "<>" and "!=" do. The tokeniser does not judge position, so "++" gives the same
// code before or after a name, and a sign before a name is a plain ADD.
INSTANTIATE_TEST_SUITE_P(Punctuators, TokenSequence, ::testing::Values(
    TokenCase{"zrshset", "a>>>=b", {{ZUEXPR_OP_VAR, 1}, {ZUEXPR_OP_ZRSHSET, 4}, {ZUEXPR_OP_VAR, 1}, kEnd}},
    TokenCase{"diamond", "x<>y", {{ZUEXPR_OP_VAR, 1}, {ZUEXPR_OP_NTEQ, 2}, {ZUEXPR_OP_VAR, 1}, kEnd}},
    TokenCase{"comparisons", "!== != ! === == = <<= << <= <",
              {{ZUEXPR_OP_EXNTEQ, 3}, {ZUEXPR_OP_NTEQ, 2}, {ZUEXPR_OP_NOT, 1}, {ZUEXPR_OP_EXEQ, 3},
               {ZUEXPR_OP_EQ, 2}, {ZUEXPR_OP_SET, 1}, {ZUEXPR_OP_LSHSET, 3}, {ZUEXPR_OP_LSHIFT, 2},
               {ZUEXPR_OP_LTEQ, 2}, {ZUEXPR_OP_LT, 1}, kEnd}},
    TokenCase{"shifts", ">>>= >>> >>= >> >= >",
              {{ZUEXPR_OP_ZRSHSET, 4}, {ZUEXPR_OP_ZRSHIFT, 3}, {ZUEXPR_OP_RSHSET, 3},
               {ZUEXPR_OP_RSHIFT, 2}, {ZUEXPR_OP_GTEQ, 2}, {ZUEXPR_OP_GT, 1}, kEnd}},
    TokenCase{"logical and bitwise", "&&= && &= & ||= || |= | ^^= ^^ ^= ^ ~",
              {{ZUEXPR_OP_LANDSET, 3}, {ZUEXPR_OP_AND, 2}, {ZUEXPR_OP_ANDSET, 2}, {ZUEXPR_OP_BAND, 1},
               {ZUEXPR_OP_LORSET, 3}, {ZUEXPR_OP_OR, 2}, {ZUEXPR_OP_ORSET, 2}, {ZUEXPR_OP_BOR, 1},
               {ZUEXPR_OP_LXORSET, 3}, {ZUEXPR_OP_XOR, 2}, {ZUEXPR_OP_XORSET, 2}, {ZUEXPR_OP_BXOR, 1},
               {ZUEXPR_OP_BNOT, 1}, kEnd}},
    TokenCase{"arithmetic", "++ += + -- -= - *= * /= / %= %",
              {{ZUEXPR_OP_SININC, 2}, {ZUEXPR_OP_ADDSET, 2}, {ZUEXPR_OP_ADD, 1}, {ZUEXPR_OP_SINDEC, 2},
               {ZUEXPR_OP_MINSET, 2}, {ZUEXPR_OP_MIN, 1}, {ZUEXPR_OP_MULSET, 2}, {ZUEXPR_OP_MUL, 1},
               {ZUEXPR_OP_DIVSET, 2}, {ZUEXPR_OP_DIV, 1}, {ZUEXPR_OP_MODSET, 2}, {ZUEXPR_OP_MOD, 1},
               kEnd}},
    TokenCase{"brackets and separators", "([{}]);,:?.",
              {{ZUEXPR_OP_PAREN, 1}, {ZUEXPR_OP_BRACKET, 1}, {ZUEXPR_OP_BRACE, 1},
               {ZUEXPR_OP_POPBRACE, 1}, {ZUEXPR_OP_POPBRACKET, 1}, {ZUEXPR_MASK_SS_POP, 1},
               {ZUEXPR_RV_SEMICOL, 1}, {ZUEXPR_RV_COMMA, 1}, {ZUEXPR_OP_COLON, 1},
               {ZUEXPR_OP_QUESTION, 1}, {ZUEXPR_OP_DOT, 1}, kEnd}},
    TokenCase{"no sign or postfix forms", "a++ +b",
              {{ZUEXPR_OP_VAR, 1}, {ZUEXPR_OP_SININC, 2}, {ZUEXPR_OP_ADD, 1}, {ZUEXPR_OP_VAR, 1}, kEnd}}));

INSTANTIATE_TEST_SUITE_P(Words, TokenSequence, ::testing::Values(
    TokenCase{"name after a dot", "obj.class",
              {{ZUEXPR_OP_VAR, 3}, {ZUEXPR_OP_DOT, 1}, {ZUEXPR_OP_VAR, 5}, kEnd}},
    TokenCase{"keyword after a blank", "obj. class",
              {{ZUEXPR_OP_VAR, 3}, {ZUEXPR_OP_DOT, 1}, {ZUEXPR_RV_CLASS, 5}, kEnd}},
    TokenCase{"keyword then a non-ASCII name", "if\xC3\xA9",
              {{ZUEXPR_RV_IF, 2}, {ZUEXPR_OP_VAR, 2}, kEnd}},
    TokenCase{"keywords are case-sensitive whole words", "If if_x iff",
              {{ZUEXPR_OP_VAR, 2}, {ZUEXPR_OP_VAR, 4}, {ZUEXPR_OP_VAR, 3}, kEnd}},
    TokenCase{"type and class words that are names", "string uint prototype override yield get set",
              {{ZUEXPR_OP_VAR, 6}, {ZUEXPR_OP_VAR, 4}, {ZUEXPR_OP_VAR, 9}, {ZUEXPR_OP_VAR, 8},
               {ZUEXPR_OP_VAR, 5}, {ZUEXPR_OP_VAR, 3}, {ZUEXPR_OP_VAR, 3}, kEnd}},
    TokenCase{"operator and literal words", "in is new typeof delete void instanceof true false null this super",
              {{ZUEXPR_OP_IN, 2}, {ZUEXPR_OP_IS, 2}, {ZUEXPR_OP_NEW, 3}, {ZUEXPR_OP_TYPEOF, 6},
               {ZUEXPR_OP_DELETE, 6}, {ZUEXPR_OP_VOID, 4}, {ZUEXPR_OP_INSTANCEOF, 10},
               {ZUEXPR_OP_TRUE, 4}, {ZUEXPR_OP_FALSE, 5}, {ZUEXPR_OP_NULL, 4}, {ZUEXPR_OP_THIS, 4},
               {ZUEXPR_OP_SUPER, 5}, kEnd}},
    TokenCase{"statement words", "var let const function return synchronized include each int",
              {{ZUEXPR_RV_VAR, 3}, {ZUEXPR_RV_LET, 3}, {ZUEXPR_RV_CONST, 5}, {ZUEXPR_RV_FUNCTION, 8},
               {ZUEXPR_RV_RETURN, 6}, {ZUEXPR_RV_SYSNCHRONIZED, 12}, {ZUEXPR_RV_INCLUDE, 7},
               {ZUEXPR_RV_EACH, 4}, {ZUEXPR_RV_INT, 3}, kEnd}},
    TokenCase{"unicode and escaped names", "$_a \\u0041b \xCE\xBBx",
              {{ZUEXPR_OP_VAR, 3}, {ZUEXPR_OP_VAR, 7}, {ZUEXPR_OP_VAR, 3}, kEnd}},
    TokenCase{"a backslash that escapes nothing", "\\x", {{ZU_E_INVALIDCHAR, 0}}},
    TokenCase{"a symbol that is no letter", "a \xE2\x86\x92", {{ZUEXPR_OP_VAR, 1}, {ZU_E_INVALIDCHAR, 0}}},
    TokenCase{"a byte that starts nothing", "a # b", {{ZUEXPR_OP_VAR, 1}, {ZU_E_INVALIDCHAR, 0}}},
    TokenCase{"a control character", "\x01", {{ZU_E_INVALIDCHAR, 0}}},
    TokenCase{"a zero byte", std::string("a\0b", 3), {{ZUEXPR_OP_VAR, 1}, {ZU_E_INVALIDCHAR, 0}}}));

INSTANTIATE_TEST_SUITE_P(StringsAndComments, TokenSequence, ::testing::Values(
    TokenCase{"escaped quote", "'a\\'b' \"x\"", {{ZUEXPR_OP_STRING, 6}, {ZUEXPR_OP_STRING, 3}, kEnd}},
    TokenCase{"other quote inside", "\"it's\"", {{ZUEXPR_OP_STRING, 6}, kEnd}},
    TokenCase{"continued line", "'a\\\nb'", {{ZUEXPR_OP_STRING, 6}, kEnd}},
    TokenCase{"continued CR LF line", "'a\\\r\nb'", {{ZUEXPR_OP_STRING, 7}, kEnd}},
    TokenCase{"unterminated at the end", "x = 'abc", {{ZUEXPR_OP_VAR, 1}, {ZUEXPR_OP_SET, 1}, {ZU_E_UNTERMSTRING, 0}}},
    TokenCase{"unterminated at a line end", "'ab\ncd'", {{ZU_E_UNTERMSTRING, 0}}},
    TokenCase{"lone quote", "\"", {{ZU_E_UNTERMSTRING, 0}}},
    TokenCase{"block comment", "/* a */ 5", {{ZUEXPR_OP_NUMBER, 1}, kEnd}},
    TokenCase{"line comment at the end", "a // c", {{ZUEXPR_OP_VAR, 1}, kEnd}},
    TokenCase{"line comment then more", "a // c\nb", {{ZUEXPR_OP_VAR, 1}, {ZUEXPR_OP_VAR, 1}, kEnd}},
    TokenCase{"unclosed block comment", "a /* x", {{ZUEXPR_OP_VAR, 1}, {ZU_E_UNTERMCOMMENT, 0}}},
    TokenCase{"slash star slash is no comment", "/*/", {{ZU_E_UNTERMCOMMENT, 0}}},
    TokenCase{"comment opener at the very end", "/*", {{ZU_E_UNTERMCOMMENT, 0}}},
    TokenCase{"division, not a comment", "a/b", {{ZUEXPR_OP_VAR, 1}, {ZUEXPR_OP_DIV, 1}, {ZUEXPR_OP_VAR, 1}, kEnd}}));

// A leading 0 starts an octal number that ends at the first digit outside 0 to 7, so "08" is two
// numbers of length 1. A name touching a number is normally a failure reported at the number. That
// check depends on the length of the text and not on the value: 3000000000 exceeds INT32 and is
// still checked, while the 20-digit text is not. A dot followed by a digit begins a number even
// right after a name, as in "a.5".
INSTANTIATE_TEST_SUITE_P(NumberForms, TokenSequence, ::testing::Values(
    TokenCase{"octal stops at 8", "08", {{ZUEXPR_OP_NUMBER, 1}, {ZUEXPR_OP_NUMBER, 1}, kEnd}},
    TokenCase{"name after a decimal", "12ab", {{ZU_E_EXPECTSEMICOLON, 0}}},
    TokenCase{"name after an octal zero", "0e5", {{ZU_E_EXPECTSEMICOLON, 0}}},
    TokenCase{"exponent without digits", "1e", {{ZU_E_EXPECTSEMICOLON, 0}}},
    TokenCase{"dollar after a number", "7$", {{ZU_E_EXPECTSEMICOLON, 0}}},
    TokenCase{"fraction after a long octal", "012.5", {{ZU_E_BADNUMBER, 0}}},
    TokenCase{"name after a hex number", "0x1g", {{ZU_E_BADNUMBER, 0}}},
    TokenCase{"hex prefix without digits", "0x", {{ZU_E_BADNUMBER, 0}}},
    TokenCase{"member of a number", "1.5.x", {{ZUEXPR_OP_NUMBER, 3}, {ZUEXPR_OP_DOT, 1}, {ZUEXPR_OP_VAR, 1}, kEnd}},
    TokenCase{"dot then digits is a number", "a.5", {{ZUEXPR_OP_VAR, 1}, {ZUEXPR_OP_NUMBER, 2}, kEnd}},
    TokenCase{"long integral text skips the name check", "12345678901234567890abc",
              {{ZUEXPR_OP_NUMBER, 20}, {ZUEXPR_OP_VAR, 3}, kEnd}},
    TokenCase{"short large integral text is checked", "3000000000abc", {{ZU_E_EXPECTSEMICOLON, 0}}}));

// Malformed bytes fail inside strings and comments too, not only between tokens. The byte-order
// mark is well-formed UTF-8 but is still refused. A number before a bad byte is returned first and
// the failure follows on the next call, unlike "12ab", which fails at once. The literal "ab\xFF"
// "cd" is split because a C++ hex escape would otherwise take c and d as further digits.
INSTANTIATE_TEST_SUITE_P(MalformedUtf8, TokenSequence, ::testing::Values(
    TokenCase{"byte-order mark", "\xEF\xBB\xBFvar a", {{ZU_E_INVALIDCHAR, 0}}},
    TokenCase{"lone continuation byte", "\x80", {{ZU_E_INVALIDCHAR, 0}}},
    TokenCase{"bad byte ends a name", "ab\xFF" "cd", {{ZUEXPR_OP_VAR, 2}, {ZU_E_INVALIDCHAR, 0}}},
    TokenCase{"bad byte inside a string", "x='a\xFF'", {{ZUEXPR_OP_VAR, 1}, {ZUEXPR_OP_SET, 1}, {ZU_E_INVALIDCHAR, 0}}},
    TokenCase{"truncated sequence in a block comment", "/* \xC3 */ x", {{ZU_E_INVALIDCHAR, 0}}},
    TokenCase{"bad byte in a line comment", "a // \xFF\nb", {{ZUEXPR_OP_VAR, 1}, {ZU_E_INVALIDCHAR, 0}}},
    TokenCase{"overlong form", "\xC0\xAF", {{ZU_E_INVALIDCHAR, 0}}},
    TokenCase{"bad byte after a number", "12\xFF", {{ZUEXPR_OP_NUMBER, 2}, {ZU_E_INVALIDCHAR, 0}}}));

// Where a failure leaves the position, and the line it reports.
struct StopCase {
    std::string source;
    int code;
    // A byte offset from the start of the text.
    int position;
    int line;
    bool malformed;  // the text holds malformed UTF-8 from the position on
};

// Rows hold texts whose last token is a failure, so Tokenize stops on it and leaves the record at
// the place to be checked.
class TokenFailure : public ::testing::TestWithParam<StopCase> {};

TEST_P(TokenFailure, StopsAtTheOffendingByte)
{
    const StopCase& c = GetParam();
    Zu_ParseUtil pu;
    // The record keeps reading from c.source after this returns. That works because the parameter
    // outlives the test body, where a temporary string would not.
    Tokenize(c.source, &pu);
    int length = -1;
    EXPECT_EQ(c.code, pu.NextToken(&length)) << c.source;  // the same failure again
    EXPECT_EQ(0, length);
    // Checked after the second call, which shows that a repeated failure does not move the
    // position further.
    EXPECT_EQ(c.position, pu.m_nPos) << c.source;
    EXPECT_EQ(c.line, pu.m_nLine) << c.source;
    // The valid length stops at the first malformed byte. For text that is well-formed but wrong
    // as script, such as "12ab", it is the whole size.
    EXPECT_EQ(c.malformed ? c.position : int(c.source.size()), pu.GetValidLength()) << c.source;
}

INSTANTIATE_TEST_SUITE_P(Positions, TokenFailure, ::testing::Values(
    StopCase{"a\n  'abc", ZU_E_UNTERMSTRING, 4, 1, false},
    StopCase{"a\n /* x\n y", ZU_E_UNTERMCOMMENT, 3, 1, false},
    StopCase{"x = 12ab", ZU_E_EXPECTSEMICOLON, 4, 0, false},
    StopCase{"\n\n  #", ZU_E_INVALIDCHAR, 4, 2, false},
    StopCase{"'ab\xFF'", ZU_E_INVALIDCHAR, 3, 0, true},
    StopCase{"/*\n\n \xFF */", ZU_E_INVALIDCHAR, 5, 2, true}));

// ---- numbers ----

struct NumberCase {
    const char* source;
    // 1 when the value fits an INT32, 2 when it is held as a double.
    int kind;
    // A double represents the expected value of either kind, since INT32 values convert to it
    // exactly.
    double value;
    int length;
};

// Each row is one number at the start of its source; text may follow it, as the semicolon in
// "0X1f;" does.
class NumberToken : public ::testing::TestWithParam<NumberCase> {};

TEST_P(NumberToken, GivesKindAndValue)
{
    const NumberCase& c = GetParam();
    Zu_ParseUtil pu;
    Zu_ExprOpList list;
    pu.Attach(c.source, int(strlen(c.source)), &list, 0);
    int length = 0;
    ASSERT_EQ(ZUEXPR_OP_NUMBER, pu.NextToken(&length)) << c.source;
    EXPECT_EQ(c.length, length) << c.source;
    // Must hold before the value is read, because the kind decides whether intVal or dblVal is the
    // member to look at.
    ASSERT_EQ(c.kind, pu.m_nNumberKind) << c.source;
    Zu_Variant value;
    pu.GetNumberValue(value);
    // GetNumberValue turns the kind into the variant's type, so a whole number written as "1.0"
    // arrives as an INT32.
    if (c.kind == 1) {
        EXPECT_EQ(ZU_VT_INT32, value.GetType());
        EXPECT_EQ(int32_t(c.value), pu.m_numberValue.intVal) << c.source;
    } else {
        EXPECT_EQ(ZU_VT_DOUBLE, value.GetType());
        // Compared for equality, with no tolerance: a result that is off by the last bit of
        // rounding fails. Infinity equals itself, so the overflow row works as well.
        EXPECT_EQ(c.value, pu.m_numberValue.dblVal) << c.source;
    }
}

INSTANTIATE_TEST_SUITE_P(Forms, NumberToken, ::testing::Values(
    NumberCase{"0x10", 1, 16, 4},
    NumberCase{"0X1f;", 1, 31, 4},
    NumberCase{"0x7FFFFFFF", 1, 2147483647, 10},
    NumberCase{"0x80000000", 2, 2147483648.0, 10},     // beyond INT32: the exact double
    NumberCase{"0xFFFFFFFF", 2, 4294967295.0, 10},
    NumberCase{"0x000000000000000000FF", 1, 255, 22},  // leading zeros count for nothing
    NumberCase{"0x123456789ABCDEF0", 2, 1311768467463790320.0, 18},
    NumberCase{"0x20000000000001", 2, 9007199254740992.0, 16},  // 2^53 + 1: the tie goes to even
    NumberCase{"0x20000000000003", 2, 9007199254740996.0, 16},  // 2^53 + 3: up to even
    NumberCase{"0x200000000000010000000000000001", 2, 0x1.0000000000001p+117, 32},  // sticky
    NumberCase{"0x1FFFFFFFFFFFFF800", 2, 0x1p+65, 19},  // halfway: up to the even 2^65
    NumberCase{"010", 1, 8, 3},
    NumberCase{"0", 1, 0, 1},
    NumberCase{"017777777777", 1, 2147483647, 12},
    NumberCase{"077777777777", 2, 8589934591.0, 12},   // octal keeps its value too
    NumberCase{"0.5", 2, 0.5, 3},
    NumberCase{"0.5e1", 1, 5, 5},
    NumberCase{"0.1e20", 2, 1e19, 6},                  // integral, but no int32
    NumberCase{"1.0", 1, 1, 3},
    NumberCase{"1.", 1, 1, 2},
    NumberCase{"1.5", 2, 1.5, 3},
    NumberCase{"2147483647", 1, 2147483647, 10},
    NumberCase{"3000000000", 2, 3e9, 10},
    NumberCase{"1e3", 1, 1000, 3},
    NumberCase{"1E+2", 1, 100, 4},
    NumberCase{"25e-1", 2, 2.5, 5},
    NumberCase{".5", 2, 0.5, 2},
    NumberCase{".0", 1, 0, 2},
    NumberCase{".5e10", 2, 5e9, 5},
    NumberCase{"1e400", 2, INFINITY, 5},
    NumberCase{"1e-400", 1, 0, 6},                      // underflows to the integer 0
    NumberCase{"0.000000000000000000001", 2, 1e-21, 23}));  // long text: no name check

// ---- lines, re-reading, attaching ----

TEST(ParseUtilLines, CountLineFeedsOfBlanksAndComments)
{
    const std::string text = "a\n\nb /* \n */ c\r\n// x\nd 'e\\\nf' g";
    Zu_ParseUtil pu;
    Zu_ExprOpList list;
    pu.Attach(text.data(), int(text.size()), &list, 0);
    const int expectedLines[] = {0, 2, 3, 5, 5, 5};  // the continued string hides its line feed
    for (int line : expectedLines) {
        int length = 0;
        const int code = pu.NextToken(&length);
        ASSERT_GT(code, 0);
        // Read before the position advances, since m_nLine belongs to the start of the token just
        // returned.
        EXPECT_EQ(line, pu.m_nLine) << "token at " << pu.m_nPos;
        pu.m_nPos += length;
    }
    // A null length pointer is accepted.
    EXPECT_EQ(0, pu.NextToken(nullptr));
}

// The first call skips blanks and the comment, the second starts directly at the name. Both must
// agree, so a caller may look at a token and read it again without saving the position.
TEST(ParseUtilLines, ReadingTheSamePositionTwiceGivesTheSameToken)
{
    const std::string text = "  /* c */ foo(1)";
    Zu_ParseUtil pu;
    // No operation list is needed for reading tokens.
    pu.Attach(text.data(), int(text.size()), nullptr, 0);
    int first = 0, second = 0;
    EXPECT_EQ(ZUEXPR_OP_VAR, pu.NextToken(&first));
    const int position = pu.m_nPos;
    // Two blanks, seven bytes of comment and one blank come before the name.
    EXPECT_EQ(10, position);
    EXPECT_EQ(ZUEXPR_OP_VAR, pu.NextToken(&second));
    EXPECT_EQ(first, second);
    EXPECT_EQ(position, pu.m_nPos);
}

// A fresh record must answer 0 and not touch a text pointer. The negative start values are
// distinct from real positions and lines, which begin at 0.
TEST(ParseUtilRecord, StartsDetachedWithNothingRead)
{
    Zu_ParseUtil pu;
    EXPECT_EQ(-1, pu.m_nPos);
    EXPECT_EQ(-1, pu.m_nLine);
    EXPECT_EQ(-2, pu.m_nSuperState);
    EXPECT_EQ(-1, pu.m_nPendingLabelPos);
    EXPECT_EQ(-1, pu.m_nMarkedLine);
    EXPECT_EQ(0, pu.m_nEvalFlag);
    EXPECT_EQ(0, pu.GetContextCount());
    EXPECT_EQ(0, pu.NextToken(nullptr));  // nothing attached
    // A null text reads as empty even when a positive length comes with it.
    pu.Attach(nullptr, 5, nullptr, 0);
    EXPECT_EQ(0, pu.NextToken(nullptr));
    // A negative length is stored as 0, so the text also reads as empty.
    pu.Attach("abc", -1, nullptr, 0);
    EXPECT_EQ(0, pu.m_nLength);
    EXPECT_EQ(0, pu.NextToken(nullptr));
}

TEST(ParseUtilRecord, AttachWithoutKeepEmptiesTheListButKeepsItsPages)
{
    Zu_ExprOpList list;
    // Enough entries to need a second page, which lets the page count at the end show whether
    // pages were given back.
    for (int i = 0; i < 300; ++i)
        list.PushBack(Zu_ExprOp(ZUEXPR_RV_JUMP, 0, i));
    Zu_ParseUtil pu;
    // With 1 as the last argument the 300 entries stay, and the record points at the caller's own
    // list rather than a copy.
    pu.Attach("a", 1, &list, 1);
    EXPECT_EQ(300, list.GetCount());
    EXPECT_EQ(&list, pu.m_pList);
    pu.Attach("a", 1, &list, 0);
    EXPECT_EQ(0, list.GetCount());
    // Emptying resets the count but holds on to both pages for later use.
    EXPECT_EQ(2, list.GetPageCount());
}

// Contexts form a stack: index 0 is the outermost and TopContext the latest. The outer pointer is
// still used after the inner context was pushed and popped, so pushing must not move existing
// contexts.
TEST(ParseUtilRecord, OwnsItsStatementContexts)
{
    Zu_ParseUtil pu;
    Zu_ParseUtil::StatementContext* outer = pu.PushContext(ZUEXPR_RV_WHILE);
    ASSERT_NE(nullptr, outer);
    Zu_ParseUtil::StatementContext* inner = pu.PushContext(ZUEXPR_OP_BRACE);
    ASSERT_NE(nullptr, inner);
    // The inner context gets a label, a jump and a case entry with a string, so that PopContext
    // has nested contents to release.
    inner->labels.Add(Zu_XString("outer"));
    inner->breakJumps.Add(7);
    inner->caseList.PushBack()->op_val.Set(Zu_XString("case"));
    EXPECT_EQ(2, pu.GetContextCount());
    EXPECT_EQ(inner, pu.TopContext());
    EXPECT_EQ(outer, pu.GetContext(0));
    EXPECT_EQ(ZUEXPR_RV_WHILE, outer->kind);
    EXPECT_EQ(0, outer->defaultTarget);
    pu.PopContext();
    EXPECT_EQ(outer, pu.TopContext());
    // Left on the stack on purpose, to exercise the release of a context that was not popped.
    pu.PushContext(ZUEXPR_RV_SWITCH)->caseList.PushBack();
    // The rest is freed with the record (the sanitizer checks for leaks).
}

// ---- the static scanners ----

struct ScanCase {
    // A pointer to a static member function, so one test body serves three scanners with the same
    // signature.
    int (*scan)(const char*, int);
    const char* label;
    std::string text;
    // Separate from the text's size, so a row can end the range early or pass zero or a negative
    // length.
    int length;
    // The number of bytes from the start of the text, or -1 where the scanner finds no literal.
    int expected;
};

// The scanners receive pointer and length only, so a row depends on no record and no earlier call.
class StaticScanner : public ::testing::TestWithParam<ScanCase> {};

TEST_P(StaticScanner, MeasuresTheLiteral)
{
    const ScanCase& c = GetParam();
    EXPECT_EQ(c.expected, c.scan(c.text.data(), c.length)) << c.label;
}

// The result includes the flags: "/ab/gi;" gives 6, up to the semicolon. A missing closing slash
// is accepted and runs to the end of the range, but a line feed before it gives -1. An escaped
// slash does not close the expression, and a zero byte does not give -1.
INSTANTIATE_TEST_SUITE_P(RegExp, StaticScanner, ::testing::Values(
    ScanCase{Zu_ParseUtil::FindRegExpEnd, "flags", "/ab/gi;", 7, 6},
    ScanCase{Zu_ParseUtil::FindRegExpEnd, "unclosed runs to the end", "/ab", 3, 3},
    ScanCase{Zu_ParseUtil::FindRegExpEnd, "line feed", "/a\n/", 4, -1},
    ScanCase{Zu_ParseUtil::FindRegExpEnd, "escaped slash", "/a\\/b/g", 7, 7},
    ScanCase{Zu_ParseUtil::FindRegExpEnd, "escaped last byte", "/a\\", 3, 3},
    ScanCase{Zu_ParseUtil::FindRegExpEnd, "zero byte", std::string("/a\0b", 4), 4, 4},
    ScanCase{Zu_ParseUtil::FindRegExpEnd, "no slash", "ab/", 3, -1},
    ScanCase{Zu_ParseUtil::FindRegExpEnd, "empty range", "/", 0, -1}));

// Stricter than the expression scanner: a range that ends before the closing quote gives -1, even
// if the quote is the very next byte of the text. The count includes both quotes, so 'ab' gives 4.
INSTANTIATE_TEST_SUITE_P(Quote, StaticScanner, ::testing::Values(
    ScanCase{Zu_ParseUtil::FindQuoteEnd, "plain", "'ab' x", 6, 4},
    ScanCase{Zu_ParseUtil::FindQuoteEnd, "escaped quote", "\"a\\\"b\"", 6, 6},
    ScanCase{Zu_ParseUtil::FindQuoteEnd, "range ends first", "'ab'", 3, -1},
    ScanCase{Zu_ParseUtil::FindQuoteEnd, "too short", "'", 1, -1},
    ScanCase{Zu_ParseUtil::FindQuoteEnd, "carriage return", "'a\rb'", 5, -1},
    ScanCase{Zu_ParseUtil::FindQuoteEnd, "escaped zero byte", std::string("'a\\\0'", 5), 5, -1},
    ScanCase{Zu_ParseUtil::FindQuoteEnd, "no quote", "ab'", 3, -1}));

// Only ASCII word characters count here, so a non-ASCII letter ends the word although NextToken
// accepts it in a name. A zero byte gives the full length (5, not 2), and a negative length comes
// back unchanged.
INSTANTIATE_TEST_SUITE_P(Word, StaticScanner, ::testing::Values(
    ScanCase{Zu_ParseUtil::FindWordEnd, "stops at a blank", "ab_1 c", 6, 4},
    ScanCase{Zu_ParseUtil::FindWordEnd, "whole range", "abc", 3, 3},
    ScanCase{Zu_ParseUtil::FindWordEnd, "zero byte gives the length", std::string("ab\0cd", 5), 5, 5},
    ScanCase{Zu_ParseUtil::FindWordEnd, "non-ASCII ends a word", "a\xC3\xA9", 3, 1},
    ScanCase{Zu_ParseUtil::FindWordEnd, "negative length", "abc", -3, -3}));

}  // namespace

// Zu_Status: the library's status codes. 0 is success, small negatives belong to the object model,
// 0x85000xxx codes are what scripts see (negative as int32_t; message texts live in the catalogue).
#pragma once

#include <cstdint>

// ---- Object model ----
constexpr int32_t ZU_S_OK = 0;
constexpr int32_t ZU_E_FAIL = -1;        // failure in general: not found, wrong type, read-only, refused
constexpr int32_t ZU_E_NOVARIABLE = -2;  // no such named variable, or access denied by the class object
constexpr int32_t ZU_E_NOMEMBER = -5;    // no such member, or the member is not a function

// ---- Script-facing codes ----
constexpr int32_t ZU_E_TYPEMISMATCH = int32_t(0x85000001u);      // value of the wrong type ("TypeError")
constexpr int32_t ZU_E_NOTAVAILABLE = int32_t(0x85000002u);      // operation not available here ("NativeError")
constexpr int32_t ZU_E_NOCONSTRUCTOR = int32_t(0x85000004u);     // a built-in's own constructor is missing
constexpr int32_t ZU_E_NOTUSABLEOBJECT = int32_t(0x85000005u);   // call or store target is no usable object/array
constexpr int32_t ZU_E_SYNTAX = int32_t(0x85000006u);            // syntax error: unexpected token or form
constexpr int32_t ZU_E_EXPECTCOLON = int32_t(0x85000007u);       // ":" expected
constexpr int32_t ZU_E_EXPECTSEMICOLON = int32_t(0x85000008u);   // ";" expected
constexpr int32_t ZU_E_EXPECTLPAREN = int32_t(0x85000009u);      // "(" expected
constexpr int32_t ZU_E_EXPECTRPAREN = int32_t(0x8500000Au);      // ")" expected
constexpr int32_t ZU_E_EXPECTRBRACKET = int32_t(0x8500000Bu);    // "]" expected
constexpr int32_t ZU_E_EXPECTLBRACE = int32_t(0x8500000Cu);      // "{" expected
constexpr int32_t ZU_E_EXPECTRBRACE = int32_t(0x8500000Du);      // "}" expected
constexpr int32_t ZU_E_EXPECTASSIGN = int32_t(0x8500000Eu);      // "=" expected (declaration needs a value)
constexpr int32_t ZU_E_INVALIDCHAR = int32_t(0x8500000Fu);       // a character that starts no token
constexpr int32_t ZU_E_UNTERMSTRING = int32_t(0x85000010u);      // string literal without its closing quote
constexpr int32_t ZU_E_UNTERMCOMMENT = int32_t(0x85000011u);     // "/*" comment without its "*/"
constexpr int32_t ZU_E_BADRETURN = int32_t(0x85000012u);         // return outside a function
constexpr int32_t ZU_E_BADBREAK = int32_t(0x85000013u);          // break outside any loop or switch
constexpr int32_t ZU_E_BADCONTINUE = int32_t(0x85000014u);       // continue outside any loop
constexpr int32_t ZU_E_EXPECTWHILE = int32_t(0x85000016u);       // while expected after the body of do
constexpr int32_t ZU_E_DUPCASE = int32_t(0x85000017u);           // the same case value twice in one switch
constexpr int32_t ZU_E_NOLABEL = int32_t(0x85000018u);           // break/continue label carried by no statement
constexpr int32_t ZU_E_DUPDEFAULT = int32_t(0x85000019u);        // a second default in one switch
constexpr int32_t ZU_E_BADNUMBER = int32_t(0x8500001Au);         // malformed number literal; unclosed object literal
constexpr int32_t ZU_E_NOCATCH = int32_t(0x8500001Bu);           // try without its catch part
constexpr int32_t ZU_E_ELSEWITHOUTIF = int32_t(0x8500001Cu);     // else without if
constexpr int32_t ZU_E_BADSWITCH = int32_t(0x8500001Eu);         // malformed switch body
constexpr int32_t ZU_E_CLASSOUTSIDEPASS = int32_t(0x8500001Fu);  // class definition reached outside the class pass
constexpr int32_t ZU_E_DUPMEMBER = int32_t(0x85000020u);         // a member defined twice in one class
constexpr int32_t ZU_E_BADDECLARATION = int32_t(0x85000021u);    // invalid declaration, or value unfit for its type
constexpr int32_t ZU_E_PARSETEXT = int32_t(0x85000024u);         // parse error carrying the offending text
constexpr int32_t ZU_E_NOTHIS = int32_t(0x85000025u);            // this used where there is no this object
constexpr int32_t ZU_E_UNDEFINED = int32_t(0x85000026u);         // a name that is not defined ("TypeError")
constexpr int32_t ZU_E_DUPCONSTRUCTOR = int32_t(0x85000027u);    // a class with a second constructor
constexpr int32_t ZU_E_EXTENDSFINAL = int32_t(0x8500002Au);      // a class extending a final class ("TypeError")
constexpr int32_t ZU_E_NOYIELD = int32_t(0x8500002Cu);           // yield, which the engine does not support
constexpr int32_t ZU_E_SUPEROUTSIDE = int32_t(0x8500002Du);      // super with no enclosing script-class instance
constexpr int32_t ZU_E_ACCESSORPARAMS = int32_t(0x8500002Fu);    // getter/setter with wrong parameter count
constexpr int32_t ZU_E_TOOMANYARGS = int32_t(0x85000030u);       // too many arguments
constexpr int32_t ZU_E_VOIDRETURN = int32_t(0x85000039u);        // return with a value in a void function
constexpr int32_t ZU_E_NOSUPERCLASS = int32_t(0x8500003Du);      // super used without a superclass
constexpr int32_t ZU_E_BADSUPER = int32_t(0x8500003Eu);          // super not followed by a member or call
constexpr int32_t ZU_E_EXPECTCOMMA = int32_t(0x85000041u);       // "," expected between parameters or arguments
constexpr int32_t ZU_E_EXPECTARRAYCOMMA = int32_t(0x85000042u);  // "," expected between array literal items
constexpr int32_t ZU_E_NOTPROPERTY = int32_t(0x85000044u);       // stored member is not a property
constexpr int32_t ZU_E_NOTFINITE = int32_t(0x85000046u);         // non-finite number where a number type is declared
constexpr int32_t ZU_E_THROWNOVALUE = int32_t(0x85000048u);      // throw without a value
constexpr int32_t ZU_E_ASSIGNTHIS = int32_t(0x85000100u);        // assignment to this
constexpr int32_t ZU_E_NOTFUNCTION = int32_t(0x85000102u);       // no this object for a method, or not a function
constexpr int32_t ZU_E_CALLEENOTOBJECT = int32_t(0x85000103u);   // the callee of a call is not an object
constexpr int32_t ZU_E_EXPECTINCLUDESTR = int32_t(0x85000104u);  // a string expected after include
constexpr int32_t ZU_E_NOTOBJECT = int32_t(0x85000106u);         // not an object or array where one is needed ("TypeError")
constexpr int32_t ZU_E_BADSTORE = int32_t(0x85000107u);          // invalid target of a store
constexpr int32_t ZU_E_UNRESOLVED = int32_t(0x85000108u);        // a reference that does not resolve ("TypeError")
constexpr int32_t ZU_E_DIGITSRANGE = int32_t(0x8500010Au);       // digits or precision outside its range
constexpr int32_t ZU_E_BADINDEX = int32_t(0x8500010Cu);          // index not finite, or negative
constexpr int32_t ZU_E_NOTCLASSORPROP = int32_t(0x8500010Eu);    // not a class object or property reference
constexpr int32_t ZU_E_BADEVAL = int32_t(0x8500010Fu);           // eval used where it may not stand
constexpr int32_t ZU_E_ARGMISSING = int32_t(0x85000111u);        // argument missing, or the first is empty/null
constexpr int32_t ZU_E_BADPARAMNAME = int32_t(0x85000113u);      // invalid parameter name for the Function constructor
constexpr int32_t ZU_E_READONLY = int32_t(0x85000114u);          // property cannot be written
constexpr int32_t ZU_E_WRITEONLY = int32_t(0x85000115u);         // property cannot be read
constexpr int32_t ZU_E_THROWN = int32_t(0x85000116u);            // value thrown by script and not caught
constexpr int32_t ZU_E_REGEXPPAREN = int32_t(0x85000117u);       // regular expression: unbalanced parentheses
constexpr int32_t ZU_E_REGEXPBRACKET = int32_t(0x85000118u);     // regular expression: missing "]"
constexpr int32_t ZU_E_REGEXPCLASS = int32_t(0x85000119u);       // regular expression: bad character class
constexpr int32_t ZU_E_REGEXPSYNTAX = int32_t(0x8500011Au);      // regular expression: other error, or bad flag
constexpr int32_t ZU_E_REGEXPREPEAT = int32_t(0x8500011Bu);      // bad repetition count; also a bad radix
constexpr int32_t ZU_E_STACKFULL = int32_t(0x8500011Fu);         // value stack full
constexpr int32_t ZU_E_LETINSWITCH = int32_t(0x85000120u);       // let declaration directly in a switch body
constexpr int32_t ZU_E_CATCHWITHOUTTRY = int32_t(0x85000121u);   // catch or finally without try
constexpr int32_t ZU_E_CASEOUTSIDE = int32_t(0x85000122u);       // case outside a switch
constexpr int32_t ZU_E_DEFAULTOUTSIDE = int32_t(0x85000123u);    // default outside a switch
constexpr int32_t ZU_E_REDECLARED = int32_t(0x85000124u);        // a name declared twice (parse error with text)
constexpr int32_t ZU_E_EXPECTIDENT = int32_t(0x85000125u);       // identifier expected
constexpr int32_t ZU_E_PARSE = int32_t(0x85000126u);             // parse error
constexpr int32_t ZU_E_INCLUDENOCONTEXT = int32_t(0x85000127u);  // include with no context that can resolve it
constexpr int32_t ZU_E_INCLUDEFAILED = int32_t(0x85000128u);     // an included script failed
constexpr int32_t ZU_E_INCLUDENOTTOP = int32_t(0x85000129u);     // include below the top level
constexpr int32_t ZU_E_BADURI = int32_t(0x8500012Au);            // malformed URI
constexpr int32_t ZU_E_ARGREQUIRED = int32_t(0x8500012Bu);       // required argument missing (none or too few)
constexpr int32_t ZU_E_BUILTINCLASS = int32_t(0x8500012Cu);      // class name taken by a built-in class ("TypeError")

// True for a script-facing code, as opposed to success or a small object-model code.
inline bool ZuIsScriptStatus(int32_t status)
{
    uint32_t u = uint32_t(status);
    return u >= 0x85000001u && u <= 0x85FFFFFFu;
}

// Strings: the String members, regular expressions and replacement functions.
var s = "  The Quick Brown Fox  ";
var t = s.trim();
var words = t.split(" ");
var upper = t.toUpperCase();
var lower = t.toLowerCase();
var swapped = t.replace(new RegExp("(\\w+) (\\w+)"), "$2 $1");
var counted = t.replace(new RegExp("o", "g"), function (m, at) { return "[" + m + at + "]"; });
var found = t.match(new RegExp("[A-Z]\\w+", "g"));
var re = new RegExp("(b)(r)(o)", "i");
var groups = re.exec(t);
var padded = "7".padLeft(3, "0") + "|" + "x".padRight(3, ".");
var codes = t.charCodeAt(1) + "," + String.fromCharCode(72, 105) + "," + t.charAt(4);
var parts = [];
parts.push(t.indexOf("Quick"), t.lastIndexOf("o"), t.substring(4, 9), t.substr(-3),
             t.slice(-3, -1), t.concat("!", "?"), t.localeCompare("The"), t.search(re));
var out = [];
out.push(words.length, upper, lower, swapped, counted, found.join("/"), groups[2] + groups.index,
         padded, codes, parts.join(";"), escape("a b&c"), unescape("%41%u0042"),
         encodeURIComponent("x=1&y=é"), decodeURI("%E2%82%AC"));
out.join("\n")

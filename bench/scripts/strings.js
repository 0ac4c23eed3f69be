// expect: 1049150:137201:1049150:420830:972360
// Strings: build a 1 MB text by +=, then split, join, indexOf, charCodeAt and substring over it.
var words = ["alpha", "beta", "gamma", "delta", "epsilon", "zeta", "eta", "theta"];
var text = "";
var i = 0;
while (text.length < 1048576) {
    var line = "";
    for (var w = 0; w < 100; w++, i++)
        line += words[i % 8] + (i % 97) + " ";
    text += line;
}
var parts = text.split(" ");
var joined = parts.join("-");
var found = 0;
for (var m = 0; m < 2000; m++)
    found = (found + joined.indexOf("theta" + (m % 97) + "-", m * 500)) % 1000003;
var codes = 0;
for (var k = 0; k < parts.length; k++) {
    var part = parts[k];
    for (var c = 0; c < part.length; c++)
        codes = (codes + part.charCodeAt(c) * (c + 1)) % 1000003;
    codes = (codes + part.substring(1, 4).length + part.substring(3).indexOf("a")) % 1000003;
}
var result = text.length + ":" + parts.length + ":" + joined.length + ":" + found + ":" + codes;
result;

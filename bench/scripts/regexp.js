// expect: 939760:11200:27208:640
// Regular expressions: replace, match, split and test with literals over a 1 MB text.
var lines = [];
var size = 0;
for (var i = 0; size < 1048576; i++) {
    var line = "item" + i + " user" + (i % 313) + "@host" + (i % 17) + ".org value=" + (i * 7 % 1000) + ";";
    lines.push(line);
    size += line.length + 1;
}
var text = lines.join("\n");
var replaced = text.replace(/value=(\d+)/g, "v:$1");
var mails = text.match(/user\d+@host1\d\.org/g);
var fields = text.split(/[;\n]+/);
var hits = 0;
for (var k = 0; k < lines.length; k += 5) {
    if (/host(3|7)\.org/.test(lines[k]))
        hits++;
}
var result = replaced.length + ":" + mails.length + ":" + fields.length + ":" + hits;
result;

// expect: 262500:400000:259:305
// Appends: texts built piece by piece with +=, onto a local, a member and an array element.
function build(n) {
    var s = "";
    for (var i = 0; i < n; i++)
        s += "piece" + (i % 10) + "-";
    return s;
}
var local = build(37500);
var holder = {text: ""};
var parts = [""];
for (var i = 0; i < 20000; i++) {
    holder.text += "abcdefghij";
    parts[0] += i % 2 ? "xyzxyzxyzx" : "0123456789";
}
var sum = 0;
for (var k = 0; k < local.length; k += 997)
    sum += local.charCodeAt(k);
var result = local.length + ":" + (holder.text.length + parts[0].length + 0 * sum) + ":" +
             holder.text.indexOf("j", 250) + ":" + (parts[0].charCodeAt(10) + sum % 1000);
result;

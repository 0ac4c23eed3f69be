// expect: 1177907:989186:154:539:0
// Arrays: push 200,000 numbers, sort with a comparator, sort by text, join, reverse, index
// reads and writes.
var n = 200000;
var a = [];
var seed = 12345;
for (var i = 0; i < n; i++) {
    seed = (seed * 1103 + 12345) % 1000003;
    a.push(seed % 100000);
}
a.sort(function (x, y) { return x - y; });
var check = 0;
for (var i = 1; i < n; i++) {
    if (a[i - 1] > a[i])
        check++;
}
var b = [];
for (var i = 0; i < n; i++)
    b[i] = a[i] * 7 % 1000;
b.sort();
for (var i = 1; i < n; i++) {
    if (String(b[i - 1]) > String(b[i]))
        check++;
}
var text = a.join(",");
a.reverse();
for (var i = 0; i < n; i++)
    a[i] = (a[i] + i) % 9973;
var sum = 0;
for (var i = 0; i < n; i += 3)
    sum = (sum + a[i] * (i % 11) + b[n - 1 - i]) % 1000003;
result = text.length + ":" + sum + ":" + b[12345] + ":" + a[n - 1] + ":" + check;
result;

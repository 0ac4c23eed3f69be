// expect: 800009
// Arrays: index writes, index reads and the length.
var a = [];
var n = 200000;
for (var i = 0; i < n; i++)
    a[i] = i;
var result = 0;
for (var round = 0; round < 5; round++)
    for (var j = 0; j < a.length; j++)
        result = (result + a[j] * (round + 1)) % 1000003;
result = result + a.length;
result;

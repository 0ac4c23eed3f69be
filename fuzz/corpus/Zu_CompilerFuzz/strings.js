// expect: 120000
// String building: += on a growing string, then its length.
var s = "";
for (var i = 0; i < 40000; i++)
    s += "ab" + (i % 10);
var result = s.length;
result;

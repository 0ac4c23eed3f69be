// expect: 1406182
// Numeric loop: additions, multiplications and remainders on small integers.
var result = 0;
var i = 0;
while (i < 600000) {
    result = (result + (i * 7) % 13 + i % 5) % 1000003;
    i++;
}
for (var j = 0; j < 600000; j++)
    result = (result * 3 + j) % 2000003;
result;

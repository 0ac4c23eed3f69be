// expect: 545973
// Closures: counters made by a maker function, each closing over its own and an outer variable.
var step = 3;
function makeCounter(start) {
    var count = start;
    return function () {
        count += step;
        return count;
    };
}
var result = 0;
for (var i = 0; i < 60000; i++) {
    var next = makeCounter(i);
    for (var k = 0; k < 10; k++)
        result = (result + next()) % 1000003;
}
result;

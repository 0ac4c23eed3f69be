// expect: 498991195838
// Closures: 7.5 million calls of closures that capture and update outer variables.
var shared = 0;
function makeCounter(step) {
    var count = 0;
    return function () {
        count += step;
        shared = (shared + count) % 1000003;
        return count;
    };
}
var result = 0;
for (var i = 0; i < 75000; i++) {
    var next = makeCounter(i % 9 + 1);
    for (var k = 0; k < 99; k++)
        next();
    result = (result + next()) % 1000003;
}
result = result * 1000003 + shared;
result;

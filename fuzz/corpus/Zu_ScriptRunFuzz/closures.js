// Closures: counters made by a maker function, each closing over its own and an outer variable.
var step = 3;
function makeCounter(start) {
    var count = start;
    return function () {
        count += step;
        return count;
    };
}
function run(i, left, acc) {
    if (left == 0)
        return acc;
    var next = makeCounter(i);
    return run(i + 1, left - 1, (acc + next() + next()) % 1000003);
}
var total = run(0, 40, 0);
var adders = [];
function addAdder(k) {
    adders.push(function (x) { return x + k; });
}
addAdder(1);
addAdder(10);
total + adders[0](5) + adders[1](5)

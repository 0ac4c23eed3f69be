// Methods: functions stored as members and on a prototype, chained through this.
function Acc(start) {
    this.total = start;
}
Acc.prototype.add = function (v) {
    this.total += v;
    return this;
};
Acc.prototype.scale = function (f) {
    this.total = (this.total * f) % 1000003;
    return this;
};
Acc.prototype.toString = function () {
    return "Acc(" + this.total + ")";
};
var acc = new Acc(1);
acc.add(4).scale(3).add(2).scale(7);
var plain = { n: 2, twice: function () { return this.n * 2; } };
var borrowed = plain.twice.call({ n: 21 });
acc.total + " " + borrowed + " " + (acc instanceof Acc) + " " + typeof acc.add + " " +
    plain.twice.apply(plain, [])

// expect: 467197
// Method calls: an object whose methods are functions stored as members, called in a loop.
function add(v) {
    this.total += v;
    return this;
}
function scale(f) {
    this.total = (this.total * f) % 1000003;
    return this;
}
function read() {
    return this.total;
}
var acc = { total: 1, add: add, scale: scale, read: read };
for (var i = 0; i < 600000; i++)
    acc.add(i).scale(3);
var result = acc.read();
result;

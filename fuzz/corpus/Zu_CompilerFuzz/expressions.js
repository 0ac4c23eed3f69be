var o = {get x() { return 1 }, set x(v) {}, get: 1, "s": [1, {a: (1 + 2) * 3 >>> 1}]};
var f = function g(a, b) { return a ? g(a - 1) : arguments.length };
new new F()()[0].m(1)(2);
x = y ? z : w, u = !v, t = typeof s, delete o.p, void 0;
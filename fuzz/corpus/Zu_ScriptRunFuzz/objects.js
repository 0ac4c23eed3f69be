// Objects: members, prototypes, in, delete, with, typeof and the arguments object.
function Shape(name) { this.name = name; }
Shape.prototype.describe = function () { return this.name + " with " + this.sides() + " sides"; };
function Square() { Shape.call(this, "square"); }
Square.prototype = new Shape("proto");
Square.prototype.constructor = Square;
Square.prototype.sides = function () { return 4; };
var sq = new Square();
var o = { a: 1, "b c": 2, 3: "three", nested: { deeper: { value: "v" } } };
o.d = o.a + o["b c"];
delete o.a;
var has = ("a" in o) + "," + ("d" in o) + "," + o.hasOwnProperty("d");
var keys = [];
var inWith;
with (o.nested.deeper) { inWith = value; }
function count() { return arguments.length + ":" + arguments[arguments.length - 1]; }
var kinds = [];
kinds.push(typeof 1, typeof "s", typeof null, typeof undefined, typeof {}, typeof count,
           typeof sq.describe);
var out = [];
out.push(sq.describe(), sq instanceof Shape, sq.constructor === Square, has, inWith,
         count(1, 2, 3), kinds.join(" "), o[3], o.nested.deeper.value, String(sq));
out.join("|")

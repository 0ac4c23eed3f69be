// expect: 763220
// Objects from a constructor with prototype methods: creations, property reads and writes,
// method calls.
function Point(x, y) {
    this.x = x;
    this.y = y;
    this.hits = 0;
}
Point.prototype.move = function (dx, dy) {
    this.x = this.x + dx;
    this.y = this.y + dy;
    this.hits++;
    return this;
};
Point.prototype.norm = function () {
    return (this.x < 0 ? -this.x : this.x) + (this.y < 0 ? -this.y : this.y);
};
var result = 0;
for (var i = 0; i < 250000; i++) {
    var p = new Point(i % 100, i % 37);
    p.move(1, -2).move(i % 5, 3);
    p.y = p.y - p.hits;
    result = (result + p.norm() + p.x * 3) % 1000003;
}
result;

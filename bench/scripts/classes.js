// expect: 1500000
// Script classes: instances of a two-level class chain, method calls, super calls and getters.
class Counter {
    var count = 0;
    function Counter(start) { this.count = start; }
    function add(n) { this.count = this.count + n; return this.count; }
    function get value() { return this.count; }
}
class StepCounter extends Counter {
    var step = 1;
    function StepCounter(start, step) { super(start); this.step = step; }
    function tick() { return this.add(this.step); }
}
var total = 0;
for (var i = 0; i < 1000; i++) {
    var c = new StepCounter(0, 3);
    for (var j = 0; j < 500; j++)
        c.tick();
    total = total + c.value;
}
total

// expect: 1500668
// Property access: object literal fields read and written in a loop.
var point = { x: 0, y: 0, z: 0, steps: 0 };
for (var i = 0; i < 500000; i++) {
    point.x = point.x + 1;
    point.y = point.y + point.x % 3;
    point.z = (point.z + point.y) % 1000;
    point.steps++;
}
var result = point.x + point.y + point.z + point.steps;
result;

// expect: 51518975696
// Integer loop: 10 million iterations of arithmetic, bit operations and % on locals.
function run(n) {
    var sum = 0, bits = 0, k = 7;
    for (var i = 0; i < n; i++) {
        k = (k * 13 + i) % 65521;
        bits = (bits ^ (k << 3)) & 0xffff;
        sum = (sum + (k & 255) + (bits >> 4) + i % 7) % 1000003;
    }
    return sum * 65536 + bits;
}
var result = run(10000000);
result;

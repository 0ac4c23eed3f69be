// expect: 1571344
// Recursive calls: the naive Fibonacci number of 27, eight times.
function fib(n) {
    if (n < 2)
        return n;
    return fib(n - 1) + fib(n - 2);
}
var result = 0;
for (var round = 0; round < 8; round++)
    result += fib(27);
result;

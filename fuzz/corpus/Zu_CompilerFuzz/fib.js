// expect: 196418
// Recursion: the naive Fibonacci number of 27.
function fib(n) {
    if (n < 2)
        return n;
    return fib(n - 1) + fib(n - 2);
}
var result = fib(27);
result;

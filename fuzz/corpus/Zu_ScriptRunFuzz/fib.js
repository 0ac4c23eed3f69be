// Recursion: the naive Fibonacci number of 15.
function fib(n) {
    if (n < 2)
        return n;
    return fib(n - 1) + fib(n - 2);
}
var result = fib(15);
result

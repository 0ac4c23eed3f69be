// The sample host's greeting, without its loop.
function sum(n) {
    return n > 0 ? n + sum(n - 1) : 0;
}
var text = "café";
text + " sums 1..10 to " + sum(10) + "; parseInt('42px') + 1 = " + (parseInt("42px") + 1)

// A small script for the sample host: mkscript examples/hello.js
var total = 0;
for (var i = 1; i <= 10; i++)
    total += i;
var text = "café";
text + " sums 1..10 to " + total + "; parseInt('42px') + 1 = " + (parseInt("42px") + 1)

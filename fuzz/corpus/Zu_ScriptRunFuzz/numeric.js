// Numbers: arithmetic, conversions, Math, formatting and bit operations.
var n = 12345.6789;
var texts = [];
texts.push(n.toFixed(2), n.toPrecision(6), n.toExponential(3), (255).toString(16),
             (0.1 + 0.2).toString(), (1 / 3).toFixed(5), Number("0x1F"), parseFloat("3.5e2x"),
             parseInt("0777", 8), parseInt("zz", 36), isNaN("abc"), isFinite("12"));
var m = [];
m.push(Math.floor(-2.5), Math.ceil(2.1), Math.round(2.5), Math.abs(-7), Math.max(3, 9, 4),
         Math.min(), Math.pow(2, 10), Math.sqrt(144), Math.sin(0), Math.PI.toFixed(4));
var bits = [5 & 3, 5 | 3, 5 ^ 3, ~5, 1 << 10, -16 >> 2, -16 >>> 28, 7 % 3, -7 % 3];
var big = 2147483647 + 1;
var d = new Date(2020, 1, 29, 12, 30, 15);
var dates = [];
dates.push(d.getFullYear(), d.getMonth(), d.getDate(), d.getDay(), d.getHours(),
           d.getTime() > 0, new Date(0).getTime());
texts.join(" ") + "\n" + m.join(" ") + "\n" + bits.join(" ") + "\n" + big + " " + 1 / 0 + " " +
    -1 / 0 + " " + 0 / 0 + "\n" + dates.join(" ")

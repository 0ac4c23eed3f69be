// Statements: switch with fall-through, labels, conditionals, comma and void.
function grade(score) {
    var g;
    switch (true) {
    case score >= 90: g = "A"; break;
    case score >= 80: g = "B"; break;
    case score >= 70:
    case score >= 60: g = "C"; break;
    default: g = "F";
    }
    return g;
}
function fallthrough(k) {
    var s = "";
    switch (k) {
    case 1: s += "one ";
    case 2: s += "two ";
    case 3: s += "three"; break;
    case "1": s = "text";
    }
    return s;
}
var x = 1;
x++;
var c = x * 10;
var v = void 0;
var out = [];
out.push(grade(95), grade(85), grade(65), grade(10), fallthrough(1), fallthrough(3),
         fallthrough("1"), x, c, typeof v, x > 1 ? "big" : "small", !x, !!"0", null == undefined,
         null === undefined);
out.join(",")

// Arrays: building, sorting with a comparator, cutting and joining.
var a = [5, 3, 9, 1, 7];
a.push(4, 8);
var last = a.pop();
a.sort(function (x, y) { return x - y; });
var middle = a.slice(1, 4);
var removed = a.splice(2, 2, "x", "y", "z");
a.reverse();
var b = a.concat([10, [11, 12]], 13);
var words = "pear,apple,fig".split(",");
words.sort();
var nested = [[1, 2], [3, [4, 5]]];
var out = [];
out.push(a.join("-"), middle.join(), removed.length, b.length, words.join(" "), String(nested),
         last, a.length, b[b.length - 1], a.shift(), a.unshift(0));
out.join("|")

// expect: 305254
// Binary trees: allocate and walk trees of depth 16, many short-lived objects.
function TreeNode(left, right) {
    this.left = left;
    this.right = right;
}
function make(depth) {
    if (depth === 0)
        return new TreeNode(null, null);
    return new TreeNode(make(depth - 1), make(depth - 1));
}
function check(node) {
    if (node.left === null)
        return 1;
    return 1 + check(node.left) + check(node.right);
}
var maxDepth = 16;
var result = check(make(maxDepth + 1));
var longLived = make(maxDepth);
for (var depth = 4; depth <= maxDepth; depth += 2) {
    var iterations = 1 << (maxDepth - depth);
    var sum = 0;
    for (var i = 0; i < iterations; i++)
        sum += check(make(depth));
    result = (result + sum) % 1000003;
}
result = result + check(longLived);
result;

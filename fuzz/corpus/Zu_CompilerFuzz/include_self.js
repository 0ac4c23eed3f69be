include "x";
include "x";
var a = [1, , 3]; a[1]
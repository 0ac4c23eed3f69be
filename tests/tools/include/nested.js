include "sub/a.js";
include "lib.js";
a()
